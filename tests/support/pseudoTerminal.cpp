#include "support/pseudoTerminal.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    // The slave is opened by the host alone, so the master notices its opens
    // and closes (and a hang-up of the master reaches the host).
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The kernel hands a closed terminal's number to the next one opened, by
    // this test or by another one running beside it; a host still holding the
    // old port would then reach a stranger's firmware. The host gets a name
    // of its own instead, gone with the terminal.
    char folder[] = "/tmp/vandro-pty-XXXXXX";
    if (!::mkdtemp(folder)) {
        ::close(master);
        return;
    }
    const QByteArray link = QByteArray(folder) + "/tty" + QByteArray(folder).right(6);
    if (::symlink(name, link.constData()) != 0) {
        ::rmdir(folder);
        ::close(master);
        return;
    }
    masterFd = master;
    linkFolder = QString::fromLocal8Bit(folder);
    path = QString::fromLocal8Bit(link);
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

void PseudoTerminal::close()
{
    if (masterFd >= 0)
        ::close(masterFd);
    masterFd = -1;
    if (!linkFolder.isEmpty()) {
        ::unlink(path.toLocal8Bit().constData());
        ::rmdir(linkFolder.toLocal8Bit().constData());
        linkFolder.clear();
    }
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    qint64 done = 0;
    QElapsedTimer clock;
    clock.start();
    while (masterFd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(masterFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (clock.elapsed() > 5000)
            return false;
        pollfd p { masterFd, POLLOUT, 0 };
        ::poll(&p, 1, 10);
    }
    return done == bytes.size();
}

QByteArray PseudoTerminal::readAvailable(int waitMsecs)
{
    QByteArray bytes;
    if (masterFd < 0)
        return bytes;
    pollfd p { masterFd, POLLIN, 0 };
    if (::poll(&p, 1, waitMsecs) <= 0 || !(p.revents & POLLIN))
        return bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<int>(n));
    }
    return bytes;
}

QByteArray PseudoTerminal::readCount(int count, int waitMsecs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (bytes.size() < count && clock.elapsed() < waitMsecs)
        bytes += readAvailable(10);
    return bytes;
}

bool PseudoTerminal::isSlaveRaw() const
{
    termios settings {};
    // On Linux the terminal settings asked through the master are the slave's.
    if (masterFd < 0 || ::tcgetattr(masterFd, &settings) != 0)
        return false;
    return !(settings.c_lflag & (ICANON | ECHO));
}
