#pragma once

#include "machine/machineLinkOptions.h"
#include "machine/serialPortEntry.h"

#include <QList>

#include <mutex>

// The ports a machine link under test may discover. The worker thread lists
// them while the test changes them, hence the lock.
class SimulatedPortList
{
public:
    void set(const QList<SerialPortEntry> &ports);
    QList<SerialPortEntry> ports() const;
    // Options whose lister reads this list; the list must outlive the link.
    MachineLinkOptions options(int greetingTimeoutMsecs = 5000) const;

private:
    mutable std::mutex mutex;
    QList<SerialPortEntry> entries;
};
