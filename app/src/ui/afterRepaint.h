#pragma once

#include <QObject>

#include <functional>

// Calls a function once the work already waiting in the event queue, and the
// repaints that work asks for, have been handled: what the user just did is
// shown before slower follow-up work runs. Requests made while one waits are
// one call.
class AfterRepaint : public QObject
{
public:
    explicit AfterRepaint(std::function<void()> call, QObject *parent = nullptr);

    void request();

protected:
    bool event(QEvent *event) override;

private:
    std::function<void()> call;
    bool pending = false;
};
