#pragma once

#include <QPushButton>

class QEvent;
class QMouseEvent;

// A push button that shows its tooltip together with its keyboard shortcut at
// once, near its lower-left corner, instead of Qt's delayed tooltip.
class CustomPushButton : public QPushButton
{
public:
    explicit CustomPushButton(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
