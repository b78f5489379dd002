#pragma once

#include <QSerialPort>

class QSerialPortInfo;

// The machine's serial port with the link's settings. After a fatal port error
// the next read or write closes the port instead of touching it, so the worker
// finds the link down in its next cycle.
class Device : public QSerialPort
{
    Q_OBJECT

public:
    Device(const QSerialPortInfo &info, QObject *parent);
    Device(const QString &systemLocation, QObject *parent);
    ~Device() override;

    QByteArray safeRead(qint64 maxSize);
    qint64 safeWrite(const char *data);

private slots:
    void onErrorOccurred(QSerialPort::SerialPortError error);

private:
    void applySettings();

    bool fatalError = false;
};
