#include "ui/widgets/customPushButton.h"

#include <QEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QToolTip>

CustomPushButton::CustomPushButton(QWidget *parent)
    : QPushButton(parent)
{
    setMouseTracking(true);
}

bool CustomPushButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // Taken as handled: an unhandled tooltip event travels on to the
        // parents, and a parent with a tooltip would show it over the button.
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void CustomPushButton::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    const QString text = toolTip() + QLatin1Char(' ') + shortcut().toString(QKeySequence::NativeText);
    QToolTip::showText(mapToGlobal(QPoint(0, height() - 11)), text);
}
