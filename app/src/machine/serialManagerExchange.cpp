/*
 * Runs one step of the exchange: read what the firmware sent, note a grant, handle complete status
 * lines, then write a chunk of the queue or, when it is empty, poll the status. The allowance in
 * nRequested limits ordinary writes, and when it is used up a request character asks for more.
 * After a line feed has been handed to the port, forceReadMode holds back further writes until the
 * firmware answers with something other than a ready character. A stop reported in a status line
 * empties the queue before the same step gets to writing.
 */
#include "machine/serialManager.h"

#include "machine/device.h"
#include "machine/util/debug.h"

#include <QDebug>

namespace {
const int ioWaitMsecs = 100;
const int statusPollMsecs = 1000;
const int readyRequestSeconds = 3;
}

qint64 SerialManager::wholeSecondsNow() const
{
    return options.clock() / 1000;
}

void SerialManager::waitForInput(int msecs)
{
    // Qt's read notifier has often buffered the firmware's bytes already;
    // waitForReadyRead() would then block for bytes that come after them, and
    // the exchange would crawl at one step per time-out.
    if (device->bytesAvailable() > 0)
        return;
    device->waitForReadyRead(msecs);
}

qint64 SerialManager::writeAndWait(const char *data)
{
    const qint64 written = device->safeWrite(data);
    if (written > 0)
        device->waitForBytesWritten(ioWaitMsecs);
    return written;
}

void SerialManager::applyRequestRule()
{
    // A request sent at second 10 blocks another at 12 and allows it at 13. Zero means none is
    // pending and lets the request go out at once.
    if (lastReadyRequest != 0 && wholeSecondsNow() - lastReadyRequest < readyRequestSeconds)
        return;
    const char request[2] = { requestReadyChar, '\0' };
    if (writeAndWait(request) == 1)
        lastReadyRequest = wholeSecondsNow();
}

void SerialManager::send_queue_as_ready()
{
    if (!device || status.paused)
        return;

    waitForInput(ioWaitMsecs);
    QByteArray bytes = device->safeRead(readSize);
    if (bytes.contains(readyChar)) {
        // The allowance is set, not added to: several ready characters in one read still grant 64.
        nRequested = txChunkSize;
        // Removed so that they neither end up in a status line nor count as the answer
        // forceReadMode waits for.
        bytes.replace(QByteArray(1, readyChar), QByteArray());
    }
    if (forceReadMode && bytes.isEmpty())
        return;
    forceReadMode = false;

    if (!bytes.isEmpty()) {
        const int nul = bytes.indexOf('\0');
        rxBuffer += QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
        // A line may arrive over several reads; its unfinished tail stays in rxBuffer until the
        // line feed comes.
        int lineEnd = rxBuffer.indexOf(QLatin1Char('\n'));
        while (lineEnd >= 0) {
            const QString line = rxBuffer.left(lineEnd);
            rxBuffer.remove(0, lineEnd + 1);
            process_status_line(line);
            lineEnd = rxBuffer.indexOf(QLatin1Char('\n'));
        }
    }

    if (!is_queue_empty()) {
        if (nRequested < 1) {
            const QChar first = txQueue.front();
            // These two characters go out without an allowance and take nothing from it, so they
            // need not wait for a ready character.
            if (first == QLatin1Char('!') || first == QLatin1Char('~')) {
                const char single[2] = { first.toLatin1(), '\0' };
                const qint64 written = writeAndWait(single);
                if (written > 0)
                    txQueue.drop(static_cast<int>(written));
            } else {
                applyRequestRule();
            }
            return;
        }
        const QByteArray chunk = txQueue.peek(nRequested);
        const qint64 written = writeAndWait(chunk.constData());
        // A failed write leaves queue and allowance as they were, and the next step tries the same
        // characters again.
        if (written == -1)
            return;
        if (chunk.contains('\n'))
            forceReadMode = true;
        // A short write is normal: if 40 of 64 bytes were taken, 40 characters leave the queue and
        // 24 may still be sent.
        txQueue.drop(static_cast<int>(written));
        nRequested -= static_cast<int>(written);
        // With the allowance spent, the next request need not wait out the three seconds.
        if (nRequested < 1)
            lastReadyRequest = 0;
        return;
    }

    if (nRequested < 1) {
        applyRequestRule();
    } else if (options.clock() - lastStatusRequest > statusPollMsecs) {
        const qint64 written = writeAndWait("?\n");
        if (written != -1) {
            lastStatusRequest = options.clock();
            // The status query is charged to the allowance like queued text, two characters at a
            // time.
            nRequested -= static_cast<int>(written);
            forceReadMode = true;
        }
    }
    // Reached one step after the last characters went out, since the writing branch returns. From
    // here on the percentage is -1.
    if (jobActive) {
        qDebug() << "tx_buffer is empty, job done...";
        jobSize = 0;
        jobActive = false;
    }
}

int SerialManager::take_firmware_stop_percent()
{
    const int percent = firmwareStopPercent;
    firmwareStopPercent = -1;
    return percent;
}

void SerialManager::process_status_line(const QString &line)
{
    if (line.left(3).contains(QLatin1Char('#'))) {
        Debug::plain(line);
        return;
    }
    if (line.contains(QLatin1Char('^')))
        return;
    if (line.contains(QLatin1Char('!'))) {
        // The share has to be read before cancel_queue() sets the job size to zero.
        if (!is_queue_empty())
            firmwareStopPercent = qMax(0, get_queue_percentage_done());
        cancel_queue();
        qCritical() << "Chatch Exception";
    }

    const auto has = [&line](char letter) { return line.contains(QLatin1Char(letter)); };
    // These three error flags stay set until reset_status(); the ones assigned directly below
    // follow the latest line, so a line without their letter clears them.
    if (has('N')) {
        status.badNumberFormat = true;
        qCritical() << "Bad Number Error";
    }
    if (has('E')) {
        status.expectedCommandLetter = true;
        qCritical() << "Command Letter Error";
    }
    if (has('U')) {
        status.unsupportedStatement = true;
        qCritical() << "Unsupported Error";
    }
    status.bufferOverflow = has('B');
    if (status.bufferOverflow)
        qCritical() << "Buffer Over Flow";
    status.transmissionError = has('T');
    if (status.transmissionError)
        qCritical() << "Transmission Error";
    status.powerOff = has('P');
    status.limitHit = has('L');
    status.stopRequest = has('R');
    status.doorOpen = has('D');
    status.chillerOff = has('C');

    const int version = line.indexOf(QLatin1Char('V'));
    if (version >= 0)
        status.firmwareVersion = line.mid(version + 1);
}
