#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

// The longest time between two timeouts of a 1 ms timer on the calling
// thread, from start() on: how long that thread's event loop stalled. On a
// loaded machine a stall may be the scheduler's, so the most CPU time the
// thread spent between two timeouts (its own work) is kept as well.
//
// Beside it, a second thread posts a ping to the calling thread every 2 ms
// and the longest a ping waited to be handled is kept: what a user's input
// waits for, posted events and timers the thread runs in between included.
class StallWatch
{
public:
    StallWatch();
    ~StallWatch();
    StallWatch(const StallWatch &) = delete;
    StallWatch &operator=(const StallWatch &) = delete;

    void start();
    void stop();
    double longestGapMsecs() const { return longest / 1e6; }
    double longestBusyMsecs() const { return longestCpu / 1e6; }
    double longestPingMsecs() const { return longestPing / 1e6; }

    static qint64 threadCpuNanoseconds();

private:
    void tick();
    void stopPinging();
    void answer(qint64 sentAt);

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 lastCpu = 0;
    qint64 longestCpu = 0;

    // Pings still queued when the watch goes are dropped with their receiver.
    std::unique_ptr<QObject> receiver;
    std::thread pinger;
    std::atomic<bool> pinging {false};
    // The send time of the oldest ping not yet handled, or -1.
    std::atomic<qint64> oldestUnanswered {-1};
    qint64 longestPing = 0;
};
