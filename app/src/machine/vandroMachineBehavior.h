#pragma once

#include "machine/machineLinkOptions.h"
#include "machine/vandroMachineState.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class SerialManager;

// The machine worker: lives in the link's own thread, owns the serial manager
// and runs one exchange (or search) cycle 5 ms after the previous one ended.
class VandroMachineBehavior : public QObject
{
    Q_OBJECT

public:
    explicit VandroMachineBehavior(const MachineLinkOptions &options = MachineLinkOptions());
    ~VandroMachineBehavior() override;

    void updateState();

signals:
    void processRateUpdate(int rate);
    void sendGCodeFinish();
    void machineStateUpdate(VandroMachineState state);
    // Sent just before sendGCodeFinish() when the port was lost with part of
    // the text still queued; percentSent is the share written until then.
    void queueCutOff(int percentSent);
    // Sent just before sendGCodeFinish() when the firmware stopped the text
    // with "!"; percentSent is the share written until then.
    void queueStoppedByMachine(int percentSent);
    // Sent just before every sendGCodeFinish(): how many job texts (stop
    // lines included) the worker had taken when its queue ran empty, so that
    // the end of an earlier text is not taken for the end of a later job.
    void queueEnded(int jobTextsTaken);

public slots:
    void process();
    void run_with_callback();
    void executeGCode(QString gcode);
    // A job in groups: every piece of every group in order, joined with line
    // feeds. Streamed from the pieces, never joined.
    void executeGCode(QList<QStringList> groups);
    void executeMaintenance(QString gcode);
    void setPauseMode(bool value);
    // Connected directly to the thread's finished(), so the port and the timer
    // go away in the thread they belong to.
    void finish();

private:
    MachineLinkOptions options;
    SerialManager *serialManager = nullptr;
    bool jobActive = false;
    int cutOffPercent = -1;
    int machineStopPercent = -1;
    int jobTextsTaken = 0;
    VandroMachineState state;
    QTimer *timer = nullptr;
};
