#pragma once

#include <QStringList>

// Records every "QObject::connect" warning printed while it is installed (a
// connection made with a misspelt signature fails only with such a warning);
// other messages pass on to the handler installed before.
class ConnectWarningGuard
{
public:
    ConnectWarningGuard();
    ~ConnectWarningGuard();

    static QStringList warnings();
    static void reset();
};
