#pragma once

#include "machine/machineLinkOptions.h"
#include "machine/vandroMachineState.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;
class VandroMachineBehavior;

// The GUI thread's handle on the machine link: hands job and maintenance
// texts to the worker thread and relays progress, job end, machine state and
// the safety stop.
class VandroMachine : public QObject
{
    Q_OBJECT

public:
    explicit VandroMachine(QObject *parent = nullptr,
                           const MachineLinkOptions &options = MachineLinkOptions());
    ~VandroMachine() override;

    void setGCode(const QString &gcode);
    void setGCode(const QStringList &gcode);
    // Every piece of every group in order, joined with line feeds. The
    // worker thread joins them, so the caller hands over a job of any size
    // by sharing its lists.
    void setGCode(const QList<QStringList> &groups);
    void start();
    void stop();
    void pause(bool value);
    void maintenance(const QString &gcode);
    void maintenance(const QStringList &gcode);
    void goToOrigin();
    void setParameter(const QString &gcode);
    void setParameter(const QStringList &gcode);
    VandroMachineState getState() const;
    // While sendGCodeDidFinished() is being handled: the percentage of the
    // text that had been written when the port was lost and the rest of it
    // was dropped, or -1 when the text was not cut off by a lost port.
    int lostConnectionPercent() const { return cutOffPercent; }
    // Likewise, the share written when the firmware stopped the text with
    // "!", or -1.
    int stoppedByMachinePercent() const { return machineStopPercent; }
    // True from start() or stop() until the worker has reported the end of
    // that text: a job (or the stop line) is still queued or about to be.
    bool isJobQueued() const { return jobTextsEnded != jobTextsSent; }

signals:
    void setPauseMode(bool value);
    void sendGCode(QString gcode);
    void sendJobGCode(QList<QStringList> groups);
    void sendMaintenanceGCode(QString gcode);

    void processRateDidUpdated(int rate);
    void sendGCodeDidFinished();
    void machineStateDidUpdated();
    void stopProcessBySafetyWarning();

public slots:
    void processRateUpdated(int rate);
    void sendGCodeFinished();
    void machineStateUpdated(VandroMachineState state);
    void queueCutOff(int percentSent);
    void queueStoppedByMachine(int percentSent);
    void queueEnded(int jobTextsTaken);

private:
    QList<QStringList> jobGCode;
    QThread *thread = nullptr;
    VandroMachineBehavior *behavior = nullptr;
    VandroMachineState state;
    bool safetyStopArmed = false;
    int cutOffPercent = -1;
    int machineStopPercent = -1;
    int jobTextsSent = 0;
    int jobTextsEnded = 0;
};
