#pragma once

#include <QPointer>
#include <QTableWidget>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;

// The parameter table of one panel. Dragging a row's colour swatch onto the
// swatch of another row of the same table reports the move of that row.
class CustomTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit CustomTableWidget(QWidget *parent = nullptr);

signals:
    void moveRow(int oldRow, int newRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int dragRow = -1;
    // The swatch being dragged, while its drag runs. A drop that moves its row
    // deletes it inside the drag's own event loop, hence the guard.
    QPointer<QWidget> draggedSwatch;
};
