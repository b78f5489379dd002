#include "support/limitedChild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

#include <csignal>

#include <malloc.h>

#include <sys/wait.h>
#include <unistd.h>

bool LimitedChild::limitAddressSpace(rlim_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes)
        bytes = limit.rlim_max;
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

int LimitedChild::runLimited(rlim_t bytes, const std::function<int()> &body, int seconds)
{
    // The child has none of the parent's threads: pooled threads it believed
    // idle would never take the work handed to them, so the pool is emptied
    // before the fork.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t child = fork();
    if (child < 0)
        return ForkFailed;
    if (child == 0) {
        // A crash ends the child quietly, without the test's own handlers
        // reporting it as the parent's failure, and leaves no core file.
        for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE})
            std::signal(signal, SIG_DFL);
        rlimit noCore{};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = bytes;
        const int outcome = setrlimit(RLIMIT_AS, &limit) == 0 ? body() : int(LimitNotSet);
        ::_exit(outcome);
    }
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, seconds > 0 ? WNOHANG : 0);
        if (ended == child)
            break;
        if (ended < 0)
            return Crashed;
        if (clock.elapsed() > qint64(seconds) * 1000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return TimedOut;
        }
        usleep(20 * 1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : int(Crashed);
}

size_t LimitedChild::heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long long LimitedChild::addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}
