/*
 * Supplies the default port lister, which wraps each port Qt reports, and the default clock.
 */
#include "machine/machineLinkOptions.h"

#include <QSerialPortInfo>

#include <chrono>

QList<SerialPortEntry> MachineLinkOptions::systemPorts()
{
    QList<SerialPortEntry> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(SerialPortEntry(info));
    return ports;
}

// The clock's starting point is arbitrary, so only differences between readings mean anything.
qint64 MachineLinkOptions::monotonicMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
