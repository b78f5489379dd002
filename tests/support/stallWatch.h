#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest time between two timeouts of a 1 ms timer on the calling
// thread, from start() on: how long that thread's event loop stalled. On a
// loaded machine a stall may be the scheduler's, so the most CPU time the
// thread spent between two timeouts (its own work) is kept as well.
class StallWatch
{
public:
    StallWatch();
    void start();
    void stop();
    double longestGapMsecs() const { return longest / 1e6; }
    double longestBusyMsecs() const { return longestCpu / 1e6; }

    static qint64 threadCpuNanoseconds();

private:
    void tick();

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;
};
