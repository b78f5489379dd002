#include "machine/device.h"

#include <QSerialPortInfo>

Device::Device(const QSerialPortInfo &info, QObject *parent)
    : QSerialPort(parent)
{
    setPort(info);
    applySettings();
}

Device::Device(const QString &systemLocation, QObject *parent)
    : QSerialPort(parent)
{
    setPortName(systemLocation);
    applySettings();
}

Device::~Device()
{
    close();
}

void Device::applySettings()
{
    setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    setDataBits(QSerialPort::Data8);
    setParity(QSerialPort::NoParity);
    setStopBits(QSerialPort::OneStop);
    setFlowControl(QSerialPort::NoFlowControl);
    connect(this, SIGNAL(errorOccurred(QSerialPort::SerialPortError)),
            this, SLOT(onErrorOccurred(QSerialPort::SerialPortError)));
}

QByteArray Device::safeRead(qint64 maxSize)
{
    if (fatalError) {
        close();
        return QByteArray();
    }
    return read(maxSize);
}

qint64 Device::safeWrite(const char *data)
{
    if (fatalError) {
        close();
        return 0;
    }
    return write(data);
}

void Device::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // On Linux a port whose device went away (USB cable pulled, other end of a
    // pseudo-terminal closed) reports only end-of-file reads, which Qt turns
    // into ReadError; as long as the host only reads, a ResourceError never
    // comes and the read notifier keeps firing. So a read error is as fatal as
    // a lost resource here.
    if (error == QSerialPort::ResourceError || error == QSerialPort::UnknownError
        || error == QSerialPort::ReadError)
        fatalError = true;
}
