#include "ui/afterRepaint.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Widgets post their repaints at Qt::LowEventPriority, and the canvas posts
// its own only while it handles the changes queued before. The first hop lets
// those queued changes run; the second is posted below the repaints they
// posted, and events posted during one pass of the queue wait for the next.
const QEvent::Type QueueHop = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type RepaintHop = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

AfterRepaint::AfterRepaint(std::function<void()> call, QObject *parent)
    : QObject(parent)
    , call(std::move(call))
{
}

void AfterRepaint::request()
{
    if (pending)
        return;
    pending = true;
    QCoreApplication::postEvent(this, new QEvent(QueueHop));
}

bool AfterRepaint::event(QEvent *event)
{
    if (event->type() == QueueHop) {
        QCoreApplication::postEvent(this, new QEvent(RepaintHop), Qt::LowEventPriority - 1);
        return true;
    }
    if (event->type() == RepaintHop) {
        pending = false;
        call();
        return true;
    }
    return QObject::event(event);
}
