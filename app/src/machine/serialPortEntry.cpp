/*
 * Copies location and description out of the port information, so an entry stays usable without
 * the QSerialPortInfo it came from.
 */
#include "machine/serialPortEntry.h"

#include <QSerialPortInfo>

SerialPortEntry::SerialPortEntry(const QString &systemLocation, const QString &description)
    : m_systemLocation(systemLocation)
    , m_description(description)
{
}

SerialPortEntry::SerialPortEntry(const QSerialPortInfo &info)
    : m_systemLocation(info.systemLocation())
    , m_description(info.description())
{
}
