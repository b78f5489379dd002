#include "machine/serialManager.h"

#include "machine/device.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

const int greetingSliceMsecs = 50;

bool shuttingDown()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// Waits up to msecs for the first bytes of the greeting, in short slices, so
// that the link's shut-down (an interruption request on the worker thread)
// ends the wait at once instead of after a silent port's whole time-out.
// False when the wait was cut short that way.
bool waitForGreeting(Device *device, int msecs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (device->bytesAvailable() == 0) {
        if (shuttingDown())
            return false;
        const qint64 left = msecs - elapsed.elapsed();
        if (left <= 0)
            break;
        // Anything but a slice's time-out (a hung-up port) ends the wait as
        // a single long wait would have ended.
        if (!device->waitForReadyRead(int(qMin<qint64>(left, greetingSliceMsecs)))
            && device->error() != QSerialPort::TimeoutError)
            break;
    }
    return true;
}

} // namespace

SerialPortEntry SerialManager::match_device(const QString &description)
{
    const QList<SerialPortEntry> ports = options.portLister();
    for (const SerialPortEntry &port : ports) {
        if (port.description() != description)
            continue;
        if (shuttingDown())
            break;
        if (!connect(port))
            return SerialPortEntry();

        if (!waitForGreeting(device, options.greetingTimeoutMsecs)) {
            qDebug() << "Greeting wait cut short: the link is shutting down.";
            discardDevice();
            break;
        }
        const QByteArray bytes = device->safeRead(32);
        const int nul = bytes.indexOf('\0');
        const QString greeting = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
        qDebug() << "<<<<< CONNECT >>>>>>" << greeting;

        bool named = false;
        for (const QString &board : qAsConst(boardNames)) {
            if (greeting.contains(board)) {
                named = true;
                break;
            }
        }
        discardDevice();
        if (named)
            return port;
    }
    return SerialPortEntry();
}
