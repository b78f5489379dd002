#pragma once

#include <QString>

class QSerialPortInfo;

// One serial port as discovery sees it: where the system reaches it and what
// its driver calls it. Pseudo-terminals cannot be held in a QSerialPortInfo,
// so the link carries ports in this form and opens them by system location.
class SerialPortEntry
{
public:
    SerialPortEntry() = default;
    SerialPortEntry(const QString &systemLocation, const QString &description);
    explicit SerialPortEntry(const QSerialPortInfo &info);

    QString systemLocation() const { return m_systemLocation; }
    QString description() const { return m_description; }

private:
    QString m_systemLocation;
    QString m_description;
};
