#pragma once

#include <QString>

// Diagnostics outputs of the machine link: log lines for the application's
// log handler and the echo of firmware comment lines on standard output.
class Debug
{
public:
    static void log(const QString &message);
    static void plain(const QString &text);
};
