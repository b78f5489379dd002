/*
 * Plays the device end of a serial line on a pseudo-terminal, with a worker thread that answers
 * the host. The worker holds the mutex except while it waits, so callers change settings or queue
 * output under the mutex and then wake it through an eventfd. Inotify tells it when the host opens
 * and closes the port, which starts and ends a session. Host bytes are checked against the granted
 * credit on arrival, wait in the inbox until their byte time has passed, and are then gathered
 * into lines and answered.
 */
#include "support/firmwareSimulator.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// The simulator sends readyChar to grant the host grantSize bytes; the host sends requestReadyChar
// to ask for a grant.
const char readyChar = 0x12;
const char requestReadyChar = 0x14;

qint64 monotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
}

FirmwareSimulator::FirmwareSimulator(GrantMode mode)
    : path(pty.slavePath())
    , mode(mode)
    , greeting("# VandroLito 1.0\n")
{
    if (!pty.isValid())
        return;
    // Any failure from here on returns without a worker, which is what isValid reports. The watch
    // is set before the constructor ends, so no later opening by the host is missed.
    inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotifyFd < 0 || wakeFd < 0
        || ::inotify_add_watch(inotifyFd, path.toLocal8Bit().constData(),
                               IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0)
        return;
    worker = std::thread([this] { run(); });
}

FirmwareSimulator::~FirmwareSimulator()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    // The worker may be waiting without a timeout and would not see quit by itself. It polls both
    // descriptors, so they are closed only after the join.
    wake();
    if (worker.joinable())
        worker.join();
    if (inotifyFd >= 0)
        ::close(inotifyFd);
    if (wakeFd >= 0)
        ::close(wakeFd);
}

bool FirmwareSimulator::isValid() const
{
    // Also false after hangUp, which joins the worker.
    return worker.joinable();
}

SerialPortEntry FirmwareSimulator::portEntry(const QString &description) const
{
    return SerialPortEntry(path, description);
}

void FirmwareSimulator::wake()
{
    // Wakes that come before the worker reads add up in the eventfd's counter and end as one.
    // Nothing is lost, since each turn of the loop looks at the whole state afresh.
    if (wakeFd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
}

// The lock is dropped before the wake, so the worker does not wake only to wait for the mutex.
#define SIMULATOR_SETTER(name, field, type) \
    void FirmwareSimulator::name(type value) \
    { \
        { \
            std::lock_guard<std::mutex> lock(mutex); \
            field = value; \
        } \
        wake(); \
    }

SIMULATOR_SETTER(setGreeting, greeting, const QByteArray &)
SIMULATOR_SETTER(setVersion, version, const QByteArray &)
SIMULATOR_SETTER(setDoorOpen, doorOpen, bool)
SIMULATOR_SETTER(setChillerOff, chillerOff, bool)
SIMULATOR_SETTER(setLimitHit, limitHit, bool)
SIMULATOR_SETTER(setWithholdGrants, withholdGrants, bool)
SIMULATOR_SETTER(setWithholdAcks, withholdAcks, bool)
SIMULATOR_SETTER(setByteTimeMicroseconds, byteTimeMicroseconds, int)

void FirmwareSimulator::sendStatusLine()
{
    {
        // The letters are taken from the settings now, not when the line goes out. A line queued
        // while the port is closed stays queued and follows the greeting of the next session.
        std::lock_guard<std::mutex> lock(mutex);
        outgoing.push_back(statusLetters() + '\n');
    }
    wake();
}

void FirmwareSimulator::inject(const QByteArray &bytes)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        outgoing.push_back(bytes);
    }
    wake();
}

void FirmwareSimulator::hangUp()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!isValid() || hungUp)
        return;
    // The worker closes the pseudo-terminal itself, so it never happens in the middle of its poll.
    // The mutex has to be free before the join, because the worker needs it to see the request.
    hangUpRequested = true;
    lock.unlock();
    wake();
    worker.join();
}

// The value is copied while the mutex is held; field may be an expression, as in openers > 0.
#define SIMULATOR_GETTER(type, name, field) \
    type FirmwareSimulator::name() const \
    { \
        std::lock_guard<std::mutex> lock(mutex); \
        return field; \
    }

SIMULATOR_GETTER(int, openCount, opens)
SIMULATOR_GETTER(int, closeCount, closes)
SIMULATOR_GETTER(bool, isOpenByHost, openers > 0)
SIMULATOR_GETTER(QByteArray, received, stream)
SIMULATOR_GETTER(QList<QByteArray>, lines, processedLines)
SIMULATOR_GETTER(int, requestCount, requests)
SIMULATOR_GETTER(int, grantCount, grants)
SIMULATOR_GETTER(int, pollCount, polls)
SIMULATOR_GETTER(int, stopCount, stops)
SIMULATOR_GETTER(int, resumeCount, resumes)
SIMULATOR_GETTER(int, violationCount, violations)

void FirmwareSimulator::clearReceived()
{
    // The counters stay, and so do bytes not yet processed: a half-received line still turns up in
    // lines() once it ends.
    std::lock_guard<std::mutex> lock(mutex);
    stream.clear();
    processedLines.clear();
}

qint64 FirmwareSimulator::threadCpuNanoseconds() const
{
    return cpuNanoseconds.load();
}

// Takes no lock, so the caller must hold the mutex. Door open and limit hit give "DL"; with no
// flag set the result is empty, and an acknowledgement is then a bare line feed.
QByteArray FirmwareSimulator::statusLetters() const
{
    QByteArray letters;
    if (doorOpen)
        letters += 'D';
    if (chillerOff)
        letters += 'C';
    if (limitHit)
        letters += 'L';
    return letters;
}

void FirmwareSimulator::send(const QByteArray &bytes)
{
    if (openers > 0)
        pty.write(bytes);
}

void FirmwareSimulator::startSession()
{
    // Runs when the number of openers goes from 0 to 1, not for a second opener. It resets the
    // protocol state but keeps counters, settings, recorded data and queued output.
    greetingPending = !greeting.isEmpty();
    hostSpoke = false;
    requestPending = false;
    credit = 0;
    pollLineFeedExpected = false;
    heldQuestionMark = false;
    arrivalAtLineStart = true;
    inbox.clear();
    currentLine.clear();
}

void FirmwareSimulator::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        if (hangUpRequested) {
            pty.close();
            hungUp = true;
            openers = 0;
            break;
        }

        pollfd fds[3] = { { wakeFd, POLLIN, 0 }, { inotifyFd, POLLIN, 0 }, { pty.master(), POLLIN, 0 } };
        // The terminal is left out while nobody has it open: its master end would report a hang-up
        // at once, and the loop would spin.
        const nfds_t count = openers > 0 && pty.isValid() ? 3 : 2;
        timespec timeout {};
        timespec *timeoutPointer = nullptr;
        // A change of terminal mode raises no event, so a pending greeting is retried every
        // millisecond. Otherwise the wait lasts until the next byte is due, or without limit when
        // the inbox is empty.
        if (greetingPending) {
            timeout.tv_nsec = 1000000;
            timeoutPointer = &timeout;
        } else if (!inbox.isEmpty()) {
            // An overdue byte would give a negative time, which ppoll rejects, hence the floor of
            // 0. A wait of 1.5 seconds splits into 1 and 500000000.
            const qint64 wait = qMax<qint64>(0, nextByteDueNsecs - monotonicNanoseconds());
            timeout.tv_sec = wait / 1000000000;
            timeout.tv_nsec = wait % 1000000000;
            timeoutPointer = &timeout;
        }
        lock.unlock();
        ::ppoll(fds, count, timeoutPointer, nullptr);
        lock.lock();

        if (fds[0].revents & POLLIN) {
            quint64 value = 0;
            // Reading sets the counter back to 0; otherwise every later poll would return at once.
            [[maybe_unused]] const ssize_t n = ::read(wakeFd, &value, sizeof value);
        }
        if (fds[1].revents & POLLIN) {
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(inotifyFd, events, sizeof events);
            // Events vary in length: each is a header followed by len bytes of name. A failed read
            // gives -1 and skips the loop.
            for (ssize_t offset = 0; offset < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + offset);
                if (event->mask & IN_OPEN) {
                    ++opens;
                    if (++openers == 1)
                        startSession();
                }
                if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                    ++closes;
                    openers = qMax(0, openers - 1);
                    if (openers == 0)
                        greetingPending = false;
                }
                offset += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        // Handled after the open events, because startSession empties the inbox and would throw
        // away bytes of the new session read before it.
        if (count == 3 && (fds[2].revents & POLLIN)) {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(pty.master(), buffer, sizeof buffer);
                if (n <= 0)
                    break;
                receive(buffer, int(n));
            }
        } else if (count == 3 && (fds[2].revents & POLLHUP)) {
            // The host closed the slave; its close event is on the way.
            lock.unlock();
            ::usleep(1000);
            lock.lock();
        }

        // Until the host has switched the terminal to raw mode, it could echo the greeting back,
        // and the simulator would take its own text for host bytes.
        if (greetingPending && pty.isSlaveRaw()) {
            greetingPending = false;
            send(greeting);
        }
        if (openers > 0 && !greetingPending) {
            while (!outgoing.empty()) {
                send(outgoing.front());
                outgoing.pop_front();
            }
        }
        // Processing comes first, since it frees the inbox room that a grant needs.
        processDue(lock);
        maybeGrant();

        timespec cpu {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        cpuNanoseconds = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    }
}

void FirmwareSimulator::receive(const char *data, int size)
{
    for (int i = 0; i < size; ++i) {
        const char byte = data[i];
        // A request is neither charged to the credit nor recorded nor queued.
        if (byte == requestReadyChar) {
            ++requests;
            requestPending = true;
            hostSpoke = true;
            continue;
        }
        hostSpoke = true;

        // Kept before arrivalAtLineStart moves on, as the tests below ask where this byte stood.
        const bool lineStart = arrivalAtLineStart;
        // With a credit of 1, a poll's '?' takes it to 0 and its line feed passes through the
        // exception below. Any other byte at 0 is a violation.
        if (credit > 0) {
            --credit;
        } else if (byte == '!' || byte == '~') {
            // Out-of-band characters: the host may send them without a grant.
        } else if (byte == '\n' && pollLineFeedExpected) {
            // A status poll sent on the last byte of a grant overruns it by its
            // line feed; the host does that by design.
        } else {
            ++violations;
        }
        pollLineFeedExpected = byte == '?' && lineStart;
        arrivalAtLineStart = byte == '\n';

        // The recorded stream leaves out the status polls.
        if (heldQuestionMark) {
            // A '?' at the start of a line is held until the next byte tells what it was: "?\n"
            // leaves no trace in the stream, "?x" is recorded whole.
            heldQuestionMark = false;
            if (byte != '\n') {
                stream += '?';
                stream += byte;
            }
        } else if (byte == '?' && lineStart) {
            heldQuestionMark = true;
        } else {
            stream += byte;
        }

        // Counted on arrival, ahead of whatever waits in the inbox; the byte itself is still
        // queued like the others.
        if (byte == '!')
            ++stops;
        if (byte == '~')
            ++resumes;
        // Only the first byte of an empty inbox starts the clock; later ones follow at the set
        // pace. At 100 microseconds, three bytes arriving together are due after 100, 200 and 300.
        if (inbox.isEmpty())
            nextByteDueNsecs = monotonicNanoseconds() + qint64(byteTimeMicroseconds) * 1000;
        inbox += byte;
    }
}

void FirmwareSimulator::processDue(std::unique_lock<std::mutex> &lock)
{
    Q_UNUSED(lock)
    if (byteTimeMicroseconds <= 0) {
        // Without a byte time everything that has arrived is processed at once.
        const QByteArray due = inbox;
        inbox.clear();
        for (const char byte : due)
            processByte(byte);
        return;
    }
    const qint64 now = monotonicNanoseconds();
    int done = 0;
    while (done < inbox.size() && nextByteDueNsecs <= now) {
        processByte(inbox.at(done++));
        // Steps from the due time, not from now, so a late worker catches up: at 100 microseconds
        // per byte, 250 after the first due time, three bytes are processed.
        nextByteDueNsecs += qint64(byteTimeMicroseconds) * 1000;
    }
    inbox.remove(0, done);
}

void FirmwareSimulator::processByte(char byte)
{
    if (byte != '\n') {
        currentLine += byte;
        return;
    }
    const QByteArray line = currentLine;
    currentLine.clear();
    // A poll is answered but left out of processedLines. With the door open and version "1.2" the
    // reply is "DV1.2".
    if (line == "?") {
        ++polls;
        if (!withholdAcks)
            send(statusLetters() + 'V' + version + '\n');
        return;
    }
    // Recorded even when the acknowledgement is withheld; an empty line counts as well.
    processedLines.append(line);
    if (!withholdAcks)
        send(statusLetters() + '\n');
}

void FirmwareSimulator::maybeGrant()
{
    if (withholdGrants || openers == 0 || greetingPending || !pty.isValid())
        return;
    // Unprocessed bytes and a full grant must fit into the buffer together. A request refused here
    // stays pending and is tried again on each turn of the loop.
    if (inbox.size() > bufferCapacity - grantSize)
        return;
    // Unasked grants wait for the host's first byte of a session: bytes left
    // in the pseudo-terminal when the host closes it would reach its next
    // opening, and a stale grant there would be one the firmware never made.
    const bool due = requestPending || (mode == GrantMode::Unasked && hostSpoke && credit == 0);
    if (!due)
        return;
    // Replaces the credit instead of adding to it, so unused bytes of an earlier grant do not pile
    // up.
    credit = grantSize;
    requestPending = false;
    ++grants;
    send(QByteArray(1, readyChar));
}
