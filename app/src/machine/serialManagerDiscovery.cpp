#include "machine/serialManager.h"

#include "machine/device.h"

#include <QDebug>

SerialPortEntry SerialManager::match_device(const QString &description)
{
    const QList<SerialPortEntry> ports = options.portLister();
    for (const SerialPortEntry &port : ports) {
        if (port.description() != description)
            continue;
        if (!connect(port))
            return SerialPortEntry();

        waitForInput(options.greetingTimeoutMsecs);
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
