/*
 * Manages the device's lifetime and what is queued for it, while the exchange step elsewhere in
 * the class does the reading and writing. Connecting starts from an empty queue and no allowance,
 * so text has to be queued after the port is open. The ratio of txQueue's length to jobSize gives
 * the progress, which is why the two are reset or extended together.
 */
#include "machine/serialManager.h"

#include "machine/device.h"

#include <QDebug>
#include <QSerialPortInfo>

SerialManager::SerialManager(const MachineLinkOptions &options)
    : options(options)
{
    lastStatusRequest = this->options.clock();
}

SerialManager::~SerialManager()
{
    discardDevice();
}

// Bytes still buffered in an open device are flushed before it closes, and the allowance goes with
// the port that granted it.
void SerialManager::discardDevice()
{
    if (device) {
        if (device->isOpen())
            device->flush();
        device->close();
        delete device;
        device = nullptr;
    }
    nRequested = 0;
}

// Not a pure query: a device found closed is deleted here, so after false the pointer is null.
bool SerialManager::is_connected()
{
    if (!device)
        return false;
    if (!device->isOpen()) {
        delete device;
        device = nullptr;
        return false;
    }
    return true;
}

bool SerialManager::connect(const QSerialPortInfo &port)
{
    return connect(SerialPortEntry(port));
}

bool SerialManager::connect(const SerialPortEntry &port)
{
    rxBuffer.clear();
    clearQueue();
    jobSize = 0;
    reset_status();
    // A newly opened firmware has granted nothing yet: start the exchange from
    // scratch so that no byte goes out before its first ready character and no
    // stale force-read wait or request time carries over from the last port.
    nRequested = 0;
    forceReadMode = false;
    lastReadyRequest = 0;

    if (device)
        discardDevice();
    device = new Device(port.systemLocation(), this);
    return device->open(QIODevice::ReadWrite);
}

void SerialManager::queue_gcode_line(QString gcode)
{
    queue_gcode(std::make_shared<const PieceText>(gcode));
}

void SerialManager::queue_gcode_line(const QList<QStringList> &groups)
{
    queue_gcode(std::make_shared<const PieceText>(groups));
}

void SerialManager::queue_gcode(std::shared_ptr<const PieceText> gcode)
{
    qDebug() << "@SerialManager::queue_gcode_line()";
    forceReadMode = false;

    if (gcode->isEmpty() || !device)
        return;
    if (!device->isOpen()) {
        delete device;
        device = nullptr;
        return;
    }

    // Runs of line feeds become one and the text is trimmed; what is left
    // decides how it is queued.
    const PieceText::Position begin = gcode->firstNonBlank();
    const bool blank = !(begin < gcode->end());
    if (!blank && gcode->at(begin) == QLatin1Char('%'))
        return;
    if (!blank && gcode->at(begin) == QLatin1Char('!')) {
        // Resetting the status also lifts a pause, which would otherwise keep the stop character
        // from being sent.
        reset_status();
        clearQueue();
        // Whatever followed the "!" is dropped; with its closing line feed the job size is 2.
        jobSize = txQueue.append(QStringLiteral("!"), 0);
        jobActive = true;
        return;
    }
    // Added rather than assigned, so progress spans all texts queued since the last reset. A blank
    // text still adds 1, its line feed.
    jobSize += txQueue.append(std::move(gcode), begin);
    jobActive = true;
}

void SerialManager::clearQueue()
{
    txQueue.clear();
}

void SerialManager::cancel_queue()
{
    clearQueue();
    jobSize = 0;
    jobActive = false;
}

bool SerialManager::is_queue_empty() const
{
    return queuedLength() == 0;
}

int SerialManager::get_queue_percentage_done() const
{
    if (jobSize == 0)
        return -1;
    // With 200 characters queued in total and 50 left this gives 75; fractions are cut off, so 1
    // left of 3 gives 66.
    return static_cast<int>(100.0 - static_cast<double>(queuedLength()) / jobSize * 100.0);
}

bool SerialManager::set_pause(bool value)
{
    // With nothing queued the pause flag keeps its value.
    if (is_queue_empty())
        return false;
    status.paused = value;
    return value;
}

SerialManager::Status SerialManager::getState() const
{
    return status;
}

void SerialManager::reset_status()
{
    status = Status();
}

void SerialManager::setForceReadMode(bool value)
{
    forceReadMode = value;
}
