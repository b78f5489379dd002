#include "support/stallWatch.h"

#include <ctime>

#include <algorithm>

StallWatch::StallWatch()
{
    timer.setInterval(1);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
}

void StallWatch::start()
{
    clock.start();
    last = 0;
    longest = 0;
    lastCpu = threadCpuNanoseconds();
    longestCpu = 0;
    timer.start();
}

void StallWatch::stop()
{
    tick();
    timer.stop();
}

qint64 StallWatch::threadCpuNanoseconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void StallWatch::tick()
{
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
    const qint64 cpu = threadCpuNanoseconds();
    longestCpu = std::max(longestCpu, cpu - lastCpu);
    lastCpu = cpu;
}
