#include "ui/widgets/customTableWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString swatchName = QStringLiteral("PathColor");
}

CustomTableWidget::CustomTableWidget(QWidget *parent)
    : QTableWidget(parent)
{
    setAcceptDrops(true);
}

bool CustomTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    // While its drag runs the swatch sees nothing but the drag entering it;
    // its deferred deletion must still go through.
    if (draggedSwatch && watched == draggedSwatch.data() && event->type() != QEvent::DragEnter
        && event->type() != QEvent::DeferredDelete)
        return true;
    return QTableWidget::eventFilter(watched, event);
}

void CustomTableWidget::mousePressEvent(QMouseEvent *event)
{
    // The table's own press handling (selection, current cell) never runs.
    if (event->button() != Qt::LeftButton)
        return;
    dragRow = -1;
    QWidget *swatch = QApplication::widgetAt(event->globalPos());
    if (!swatch || swatch->objectName() != swatchName)
        return;
    dragRow = indexAt(event->pos()).row();
    draggedSwatch = swatch;
    swatch->installEventFilter(this);
    auto *drag = new QDrag(swatch);
    // The drop may delete the swatch before the drag returns; the drag object
    // must not go with it.
    drag->setParent(this);
    drag->setMimeData(new QMimeData);
    drag->exec(Qt::MoveAction);
    if (draggedSwatch)
        draggedSwatch->removeEventFilter(this);
    draggedSwatch = nullptr;
}

void CustomTableWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void CustomTableWidget::dragMoveEvent(QDragMoveEvent *)
{
}

void CustomTableWidget::dropEvent(QDropEvent *event)
{
    auto *source = qobject_cast<QWidget *>(event->source());
    const QPoint dropPoint = event->pos();
    QWidget *target = QApplication::widgetAt(viewport()->mapToGlobal(dropPoint));
    if (!source || !target || source == target || source->parentWidget() != target->parentWidget()
        || source->objectName() != swatchName || target->objectName() != swatchName)
        return;
    const int targetRow = indexAt(dropPoint).row();
    if (dragRow < 0 || targetRow < 0)
        return;
    event->acceptProposedAction();
    emit moveRow(dragRow, targetRow);
}
