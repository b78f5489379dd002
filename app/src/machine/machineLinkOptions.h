#pragma once

#include "machine/serialPortEntry.h"

#include <QList>

#include <functional>

// What the machine link takes from its surroundings. The defaults are the
// production ones; tests pass a lister of pseudo-terminals, a shorter greeting
// time-out or a clock they drive themselves.
class MachineLinkOptions
{
public:
    using PortLister = std::function<QList<SerialPortEntry>()>;
    using Clock = std::function<qint64()>;

    // The system's serial ports, as Qt Serial Port lists them.
    static QList<SerialPortEntry> systemPorts();
    // Milliseconds of a monotonic clock: the status poll and the request
    // character are paced by it, so a change of wall time or midnight does
    // not hold them back.
    static qint64 monotonicMsecs();

    PortLister portLister = &MachineLinkOptions::systemPorts;
    int greetingTimeoutMsecs = 30000;
    Clock clock = &MachineLinkOptions::monotonicMsecs;
};
