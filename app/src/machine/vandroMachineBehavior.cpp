/*
 * Runs the link in the worker thread as a chain of short cycles. A cycle either performs one
 * exchange step or, without a port, drops the queue and searches for the machine; then it reports
 * progress or the end of the text and publishes the state. Slots called from the GUI thread run
 * between cycles, so they share the serial manager and the job fields without locks. An empty
 * queue is what ends a job, whether it was sent, stopped or cut off, and the two percentages tell
 * these cases apart.
 */
#include "machine/vandroMachineBehavior.h"

#include "machine/serialManager.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

namespace {
const char *const machineDescription = "STM32 Virtual ComPort";
const int cycleIntervalMsecs = 5;
}

VandroMachineBehavior::VandroMachineBehavior(const MachineLinkOptions &options)
    : options(options)
{
}

VandroMachineBehavior::~VandroMachineBehavior()
{
    finish();
}

// May run twice, at the thread's end and from the destructor; the null pointers make the second
// call do nothing.
void VandroMachineBehavior::finish()
{
    if (timer) {
        timer->stop();
        delete timer;
        timer = nullptr;
    }
    delete serialManager;
    serialManager = nullptr;
}

void VandroMachineBehavior::process()
{
    // Made here rather than in the constructor so that manager and timer belong to the worker
    // thread. The thread emits started() before its event loop runs, so queued slots find the
    // manager in place.
    serialManager = new SerialManager(options);
    timer = new QTimer(this);
    connect(timer, SIGNAL(timeout()), this, SLOT(run_with_callback()));
    run_with_callback();
}

void VandroMachineBehavior::run_with_callback()
{
    // Stopped during the cycle and restarted at its end, which leaves 5 ms between cycles however
    // long the port blocks.
    timer->stop();

    if (serialManager->is_connected()) {
        serialManager->send_queue_as_ready();
        const int stoppedAt = serialManager->take_firmware_stop_percent();
        if (jobActive && stoppedAt >= 0 && cutOffPercent < 0)
            machineStopPercent = stoppedAt;
    } else {
        // Text still queued when the port went away was cut off, not sent:
        // remember how far it got so that its end is not reported as complete.
        if (jobActive && !serialManager->is_queue_empty())
            cutOffPercent = qMax(0, serialManager->get_queue_percentage_done());
        // Comes after the percentage is read, because cancelling resets it. The empty queue then
        // ends the job further down in this same cycle.
        serialManager->cancel_queue();
        const SerialPortEntry port = serialManager->match_device(QLatin1String(machineDescription));
        if (!port.description().isEmpty()) {
            qDebug() << "ConnectThread connect to port : " << port.description();
            // The search closes the port it has probed, so the match must be opened again.
            serialManager->connect(port);
        }
    }

    if (jobActive) {
        if (serialManager->is_queue_empty()) {
            jobActive = false;
            // A text that was cut off did not reach its end.
            const int reached = cutOffPercent >= 0 ? cutOffPercent
                : machineStopPercent >= 0        ? machineStopPercent
                                                 : 100;
            if (cutOffPercent >= 0)
                emit queueCutOff(cutOffPercent);
            else if (machineStopPercent >= 0)
                emit queueStoppedByMachine(machineStopPercent);
            // Sent before the finish signal, so that isJobQueued() is up to date when that signal
            // is handled.
            emit queueEnded(jobTextsTaken);
            emit sendGCodeFinish();
            emit processRateUpdate(reached);
            cutOffPercent = -1;
            machineStopPercent = -1;
            state.setProcessState(VandroMachineState::Idle);
        } else {
            emit processRateUpdate(serialManager->get_queue_percentage_done());
        }
    }

    updateState();
    timer->start(cycleIntervalMsecs);
}

void VandroMachineBehavior::updateState()
{
    state.setPortState(serialManager->is_connected() ? VandroMachineState::Connected
                                                     : VandroMachineState::Disconnected);
    state.setMachineState(serialManager->getState());
    emit machineStateUpdate(state);
}

void VandroMachineBehavior::executeGCode(QString gcode)
{
    executeGCode(QList<QStringList> {QStringList {gcode}});
}

void VandroMachineBehavior::executeGCode(QList<QStringList> groups)
{
    serialManager->queue_gcode_line(groups);
    // Counted even when the manager queued nothing, so that the next cycle still reports this text
    // as ended. Texts that overlap share one report carrying the latest count.
    ++jobTextsTaken;
    jobActive = true;
    state.setProcessState(VandroMachineState::Processing);
}

void VandroMachineBehavior::executeMaintenance(QString gcode)
{
    if (state.getProcessState() == VandroMachineState::Processing)
        return;
    // Manual moves must never fire the laser: every power value, fractions,
    // lower-case letters and blanks after the letter included, becomes S0 (a
    // plain digit match would leave S12.5 as S0.5 and "S 80" as it is).
    static const QRegularExpression power(
        QStringLiteral("[Ss][ \\t]*[+-]?[ \\t]*(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)"));
    gcode.replace(power, QStringLiteral("S0"));
    // The text "G1 X5 s 80.5" is queued as S0, a line feed and "G1 X5 S0", so zero power is set
    // before the first move.
    serialManager->queue_gcode_line(QStringLiteral("S0\n") + gcode);
    // Maintenance leaves jobTextsTaken alone; its end repeats the previous count and does not pass
    // for the end of a job.
    jobActive = true;
    state.setProcessState(VandroMachineState::Maintenance);
}

void VandroMachineBehavior::setPauseMode(bool value)
{
    serialManager->set_pause(value);
}
