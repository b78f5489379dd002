#pragma once

#include <QPointer>
#include <QWidget>

// A flag a view sets once on its viewport, as a dynamic property, for the
// items it shows to ask at every paint. Looking the property up by its name
// each time cost more than the rest of a handle's paint, so the answer for
// the widget asked last is kept.
class ViewportFlag
{
public:
    explicit ViewportFlag(const char *name)
        : name(name)
    {
    }

    bool isSetOn(QWidget *widget)
    {
        if (!widget)
            return false;
        if (widget != lastAsked) {
            lastAsked = widget;
            lastAnswer = widget->property(name).toBool();
        }
        return lastAnswer;
    }

private:
    const char *name;
    QPointer<QWidget> lastAsked;
    bool lastAnswer = false;
};
