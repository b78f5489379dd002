#include "limitedChild.h"

#include <QThreadPool>

#include <csignal>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

int LimitedChild::run(rlim_t bytes, const std::function<int()> &body)
{
    // The child has none of the parent's threads: pooled threads it believed
    // idle would never take the work Qt hands them, so the pool is emptied
    // before the fork.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t child = ::fork();
    if (child < 0)
        return -2;
    if (child == 0) {
        // A crash ends the child quietly, without the test's own handlers
        // reporting it as the parent's failure, and leaves no core file.
        for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE})
            std::signal(signal, SIG_DFL);
        rlimit noCore {};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = bytes;
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes)
            ::_exit(253);
        ::_exit(setrlimit(RLIMIT_AS, &limit) == 0 ? body() : 253);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 253 ? -3 : WEXITSTATUS(status);
}

size_t LimitedChild::heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
