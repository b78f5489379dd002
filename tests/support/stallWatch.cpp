/*
 * Measures how long the thread that calls start leaves its event loop unserved. A timer's ticks
 * record wall and CPU time since the previous tick, while a second thread queues timestamped pings
 * that the watched thread answers. The longest values are written on the watched thread alone;
 * what the two threads both touch while running are atomics and the already started clock.
 */
#include "support/stallWatch.h"

#include <ctime>

#include <algorithm>
#include <chrono>

namespace {

constexpr auto PingInterval = std::chrono::milliseconds(2);

} // namespace

StallWatch::StallWatch()
{
    timer.setInterval(1);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
}

StallWatch::~StallWatch()
{
    stopPinging();
}

void StallWatch::start()
{
    stopPinging();
    clock.start();
    last = 0;
    longest = 0;
    lastCpu = threadCpuNanoseconds();
    longestCpu = 0;
    timer.start();

    longestPing = 0;
    oldestUnanswered = -1;
    receiver = std::make_unique<QObject>();
    pinging = true;
    QObject *target = receiver.get();
    pinger = std::thread([this, target] {
        while (pinging) {
            const qint64 sentAt = clock.nsecsElapsed();
            qint64 none = -1;
            // Succeeds only while the slot holds -1, so later pings leave the oldest waiting send
            // time in place.
            oldestUnanswered.compare_exchange_strong(none, sentAt);
            QMetaObject::invokeMethod(target, [this, sentAt] { answer(sentAt); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(PingInterval);
        }
    });
}

void StallWatch::stop()
{
    // A last tick counts the stretch since the latest timeout, which no timeout has measured yet.
    tick();
    timer.stop();
    stopPinging();
}

void StallWatch::stopPinging()
{
    if (!pinger.joinable())
        return;
    pinging = false;
    pinger.join();
    // A ping still waiting has waited at least this long.
    const qint64 oldest = oldestUnanswered.exchange(-1);
    if (oldest >= 0)
        longestPing = std::max(longestPing, clock.nsecsElapsed() - oldest);
    // The receiver may go only after the join, as the pinger posts to it through a raw pointer.
    receiver.reset();
}

void StallWatch::answer(qint64 sentAt)
{
    longestPing = std::max(longestPing, clock.nsecsElapsed() - sentAt);
    // Pings are handled in the order they were sent: the next one waiting,
    // if any, was sent about one interval later.
    qint64 expected = sentAt;
    oldestUnanswered.compare_exchange_strong(expected, -1);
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
