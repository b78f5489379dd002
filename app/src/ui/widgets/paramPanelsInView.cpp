/*
 * Builds panel tables lazily, as their panels come into view. Scrolling calls buildShown()
 * directly, while range changes and layout events go through queueBuild(), which merges a burst of
 * them into one later pass.
 */
#include "ui/widgets/paramPanelsInView.h"

#include "ui/widgets/paramWidget.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

ParamPanelsInView::ParamPanelsInView(QScrollArea *area)
    : QObject(area)
    , area(area)
{
    // The scroll area moves its widget on the same signal, connected first.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ParamPanelsInView::buildShown);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ParamPanelsInView::queueBuild);
    area->viewport()->installEventFilter(this);
    // A column given to the scroll area after this point is not watched.
    if (area->widget())
        area->widget()->installEventFilter(this);
}

bool ParamPanelsInView::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::LayoutRequest:
        queueBuild();
        break;
    default:
        break;
    }
    return false;
}

void ParamPanelsInView::queueBuild()
{
    if (queued)
        return;
    queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so that events caused by building a table can queue another pass.
            queued = false;
            buildShown();
        },
        Qt::QueuedConnection);
}

void ParamPanelsInView::buildShown()
{
    QWidget *column = area->widget();
    if (!column || !area->viewport()->isVisible())
        return;
    // The viewport in column coordinates: a column at y = -300 under a viewport 200 high gives
    // rows 300 to 499.
    const QRect view(-column->pos(), area->viewport()->size());
    // This walks the live child list, so buildTable() must not add or remove children of the
    // column.
    for (QObject *child : column->children()) {
        auto *panel = qobject_cast<ParamWidget *>(child);
        if (panel && !panel->hasTable() && panel->isVisible() && panel->geometry().intersects(view))
            panel->buildTable();
    }
}
