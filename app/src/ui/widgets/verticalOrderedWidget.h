#pragma once

#include <QVBoxLayout>
#include <QWidget>

class QDragEnterEvent;
class QDropEvent;
class QMouseEvent;

// The column of parameter panels. Dragging a panel's title onto another
// panel's title moves the panel there and reports the move, so that the
// processing order can follow the column.
class VerticalOrderedWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VerticalOrderedWidget(QWidget *parent = nullptr);

    void addWidget(QWidget *panel);
    // Appends the panels in order and shows them with one relayout of the
    // column, however many they are.
    void addWidgets(const QList<QWidget *> &panels);

signals:
    void changeOrder(int prev, int curr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The panel whose title (or a child of the title) is w, else null.
    static QWidget *panelOfTitle(QWidget *w);

    QVBoxLayout layout;
    int dragIndex = -1;
};
