#pragma once

#include "machine/serialPortEntry.h"
#include "support/pseudoTerminal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// A laser firmware on a pseudo-terminal, run on a thread of its own. On every
// open of the slave side by the host it sends a greeting naming a board; it
// grants 64-byte allowances with 0x12 (in answer to 0x14, or unasked whenever
// it has room), answers every line with a status line of flag letters and the
// poll "?" with the flags, "V" and its version. Bytes beyond its grant count
// as protocol violations; "!" and "~" sent without a grant are taken as the
// out-of-band characters they are.
class FirmwareSimulator
{
public:
    enum class GrantMode { OnRequest, Unasked };

    explicit FirmwareSimulator(GrantMode mode = GrantMode::OnRequest);
    ~FirmwareSimulator();
    FirmwareSimulator(const FirmwareSimulator &) = delete;
    FirmwareSimulator &operator=(const FirmwareSimulator &) = delete;

    bool isValid() const;
    QString portName() const { return path; }
    SerialPortEntry portEntry(const QString &description = QStringLiteral("STM32 Virtual ComPort")) const;

    // What the firmware says and how it behaves.
    void setGreeting(const QByteArray &greeting); // empty: silent
    void setVersion(const QByteArray &version);
    void setDoorOpen(bool on);
    void setChillerOff(bool on);
    void setLimitHit(bool on);
    void sendStatusLine();                 // an unasked status line with the flags
    void inject(const QByteArray &bytes);  // raw bytes to the host
    void setWithholdGrants(bool on);
    void setWithholdAcks(bool on);
    // Time the firmware takes for one received byte (0: no pacing).
    void setByteTimeMicroseconds(int microseconds);
    void hangUp();

    // What the host did.
    int openCount() const;
    int closeCount() const;
    bool isOpenByHost() const;
    QByteArray received() const; // everything but requests and status polls
    void clearReceived();
    QList<QByteArray> lines() const; // processed lines, polls excluded
    int requestCount() const;
    int grantCount() const;
    int pollCount() const;
    int stopCount() const;   // "!" received
    int resumeCount() const; // "~" received
    int violationCount() const;
    qint64 threadCpuNanoseconds() const;

private:
    void run();
    void startSession();
    void receive(const char *data, int size);
    void processDue(std::unique_lock<std::mutex> &lock);
    void processByte(char byte);
    void maybeGrant();
    QByteArray statusLetters() const;
    void send(const QByteArray &bytes);
    void wake();

    static const int grantSize = 64;
    static const int bufferCapacity = 128;

    PseudoTerminal pty;
    QString path;
    const GrantMode mode;
    int inotifyFd = -1;
    int wakeFd = -1;
    std::thread worker;

    mutable std::mutex mutex;
    bool quit = false;
    bool hangUpRequested = false;
    bool hungUp = false;

    QByteArray greeting;
    QByteArray version = "1.0";
    bool doorOpen = false;
    bool chillerOff = false;
    bool limitHit = false;
    bool withholdGrants = false;
    bool withholdAcks = false;
    int byteTimeMicroseconds = 0;
    std::deque<QByteArray> outgoing;

    int openers = 0;
    int opens = 0;
    int closes = 0;
    bool greetingPending = false;
    bool hostSpoke = false;
    bool requestPending = false;
    int credit = 0;
    bool pollLineFeedExpected = false;
    bool heldQuestionMark = false;
    bool arrivalAtLineStart = true;
    QByteArray inbox;
    QByteArray currentLine;
    QByteArray stream;
    QList<QByteArray> processedLines;
    int requests = 0;
    int grants = 0;
    int polls = 0;
    int stops = 0;
    int resumes = 0;
    int violations = 0;
    std::atomic<qint64> cpuNanoseconds { 0 };
    qint64 nextByteDueNsecs = 0;
};
