#pragma once

#include <QObject>

class QScrollArea;

// Builds the tables of the parameter panels that come into the view of the
// panel list's scroll area: when the list scrolls, its length or the view's
// size changes, the view is shown, or panels are added, moved, collapsed or
// expanded. Panels built with their table left for later cost their light
// part only until the user scrolls to them. It builds before the view is
// painted again, so a blank never shows.
class ParamPanelsInView : public QObject
{
public:
    // Owned by the scroll area; its widget is the panel column.
    explicit ParamPanelsInView(QScrollArea *area);

    // Builds the tables of the panels in view now.
    void buildShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // After the event at hand has had its effect (a layout that places the
    // panels anew), but ahead of the repaint, which Qt posts at low priority.
    void queueBuild();

    QScrollArea *area = nullptr;
    bool queued = false;
};
