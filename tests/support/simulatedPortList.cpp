/*
 * Holds a mutex-guarded port list and hands a machine link options whose lister calls back into
 * it, so each listing copies what set stored last.
 */
#include "support/simulatedPortList.h"

void SimulatedPortList::set(const QList<SerialPortEntry> &ports)
{
    std::lock_guard<std::mutex> lock(mutex);
    entries = ports;
}

QList<SerialPortEntry> SimulatedPortList::ports() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
}

MachineLinkOptions SimulatedPortList::options(int greetingTimeoutMsecs) const
{
    MachineLinkOptions options;
    options.portLister = [this] { return ports(); };
    options.greetingTimeoutMsecs = greetingTimeoutMsecs;
    return options;
}
