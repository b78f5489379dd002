#include "ui/widgets/verticalOrderedWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {
const QString titleName = QStringLiteral("ImageNameTitle");
const QString panelName = QStringLiteral("ParamWidget");
}

VerticalOrderedWidget::VerticalOrderedWidget(QWidget *parent)
    : QWidget(parent)
{
    layout.setObjectName(QStringLiteral("paramLayout"));
    layout.setSizeConstraint(QLayout::SetFixedSize);
    layout.setSpacing(10);
    layout.setContentsMargins(5, 5, 5, 5);
    setLayout(&layout);
    setAcceptDrops(true);
}

void VerticalOrderedWidget::addWidget(QWidget *panel)
{
    addWidgets({panel});
}

// A panel that becomes visible lays out the whole column again: shown one by
// one, as the layout shows them later on its own, n panels would cost n
// relayouts of up to n panels each. So the layout waits until all are shown.
void VerticalOrderedWidget::addWidgets(const QList<QWidget *> &panels)
{
    if (panels.isEmpty())
        return;
    const bool wasEnabled = layout.isEnabled();
    layout.setEnabled(false);
    for (QWidget *panel : panels) {
        layout.addWidget(panel, 0, Qt::AlignTop);
        if (isVisible() && !panel->testAttribute(Qt::WA_WState_ExplicitShowHide))
            panel->show();
    }
    layout.setEnabled(wasEnabled);
    layout.activate();
}

QWidget *VerticalOrderedWidget::panelOfTitle(QWidget *w)
{
    if (!w)
        return nullptr;
    if (w->objectName() == titleName)
        return w->parentWidget();
    QWidget *parent = w->parentWidget();
    if (parent && parent->objectName() == titleName)
        return parent->parentWidget();
    return nullptr;
}

void VerticalOrderedWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragIndex = -1;
    QWidget *panel = panelOfTitle(QApplication::widgetAt(event->globalPos()));
    if (!panel)
        return;
    dragIndex = layout.indexOf(panel);
    if (dragIndex < 0)
        return;
    auto *drag = new QDrag(panel);
    drag->setMimeData(new QMimeData);
    drag->exec(Qt::MoveAction);
}

void VerticalOrderedWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void VerticalOrderedWidget::dropEvent(QDropEvent *event)
{
    auto *source = qobject_cast<QWidget *>(event->source());
    if (dragIndex < 0 || !source || source->objectName() != panelName)
        return;
    // A stale index from an earlier drag must not move another panel than the
    // one being dragged.
    if (layout.indexOf(source) != dragIndex)
        return;
    QWidget *under = QApplication::widgetAt(mapToGlobal(event->pos()));
    if (!under || under == source)
        return;
    QWidget *target = panelOfTitle(under);
    if (!target)
        return;
    const int to = layout.indexOf(target);
    if (to < 0)
        return;
    layout.insertItem(to, layout.takeAt(dragIndex));
    event->acceptProposedAction();
    emit changeOrder(dragIndex, to);
}
