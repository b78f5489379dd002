#pragma once

#include "machine/machineLinkOptions.h"
#include "machine/sendQueue.h"
#include "machine/serialPortEntry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class Device;
class QSerialPortInfo;

// The host side of the firmware's serial protocol: finds the machine, keeps
// the send queue, writes it in the allowances the firmware grants and parses
// the firmware's status lines. Driven by the machine worker, one exchange step
// per cycle, in the worker thread.
class SerialManager : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        bool paused = false;
        bool bufferOverflow = false;
        bool transmissionError = false;
        bool badNumberFormat = false;
        bool expectedCommandLetter = false;
        bool unsupportedStatement = false;
        bool powerOff = false;
        bool limitHit = false;
        bool stopRequest = false;
        bool doorOpen = false;
        bool chillerOff = false;
        QString firmwareVersion;
    };

    explicit SerialManager(const MachineLinkOptions &options = MachineLinkOptions());
    ~SerialManager() override;

    bool is_connected();
    SerialPortEntry match_device(const QString &description);
    bool connect(const SerialPortEntry &port);
    bool connect(const QSerialPortInfo &port);
    void queue_gcode_line(QString gcode);
    // The text that every piece of every group gives joined with line feeds,
    // queued without joining it.
    void queue_gcode_line(const QList<QStringList> &groups);
    void send_queue_as_ready();
    void cancel_queue();
    bool is_queue_empty() const;
    int get_queue_percentage_done() const;
    bool set_pause(bool value);
    Status getState() const;
    void reset_status();
    void setForceReadMode(bool value);
    void process_status_line(const QString &line);
    // The share of the queued text that had been written when the firmware
    // stopped it with "!", once; -1 when it did not since the last call.
    int take_firmware_stop_percent();

private:
    void queue_gcode(std::shared_ptr<const PieceText> gcode);
    void discardDevice();
    void waitForInput(int msecs);
    qint64 writeAndWait(const char *data);
    void applyRequestRule();
    qint64 wholeSecondsNow() const;
    int queuedLength() const { return txQueue.size(); }
    void clearQueue();

    MachineLinkOptions options;

    Device *device = nullptr;
    QString rxBuffer;
    SendQueue txQueue;
    int txChunkSize = 64;
    int readSize = 256;
    int nRequested = 0;
    int jobSize = 0;
    bool jobActive = false;
    Status status;
    QStringList boardNames { QStringLiteral("LasaurGrbl"), QStringLiteral("ArcLito"),
                             QStringLiteral("VandroLito"), QStringLiteral("VandroTorch"),
                             QStringLiteral("ArcTorch"), QStringLiteral("VandroSlate") };
    char readyChar = 0x12;
    char requestReadyChar = 0x14;
    // Whole seconds of the link's monotonic clock; 0 means no request pending.
    qint64 lastReadyRequest = 0;
    // Milliseconds of the link's monotonic clock.
    qint64 lastStatusRequest = 0;
    bool forceReadMode = false;
    int firmwareStopPercent = -1;
};
