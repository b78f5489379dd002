/*
 * Starts the worker thread and talks to it through signals, which Qt queues across the threads and
 * delivers in the order they were emitted. A job is stored by setGCode() and handed over by
 * start(); stop() and maintenance texts take the same route. On the way back, the reasons for an
 * early end and the count of finished texts arrive before the finish signal, so its handlers can
 * query them. Comparing the texts sent with those the worker reports as ended tells whether a job
 * is still outstanding.
 */
#include "machine/vandroMachine.h"

#include "machine/util/debug.h"
#include "machine/vandroMachineBehavior.h"

#include <QThread>

VandroMachine::VandroMachine(QObject *parent, const MachineLinkOptions &options)
    : QObject(parent)
{
    thread = new QThread(this);
    // Created without a parent, because Qt cannot move an object with a parent to another thread;
    // the destructor therefore deletes it.
    behavior = new VandroMachineBehavior(options);
    behavior->moveToThread(thread);
    connect(thread, SIGNAL(started()), behavior, SLOT(process()));
    // The port and the cycle timer belong to the worker thread: release them
    // there, as the thread ends, rather than from the GUI thread afterwards.
    connect(thread, SIGNAL(finished()), behavior, SLOT(finish()), Qt::DirectConnection);

    // Queued connections copy their arguments, which requires the type to be registered with Qt
    // under the name used in the signature.
    qRegisterMetaType<VandroMachineState>("VandroMachineState");

    connect(behavior, SIGNAL(processRateUpdate(int)), this, SLOT(processRateUpdated(int)));
    connect(behavior, SIGNAL(queueCutOff(int)), this, SLOT(queueCutOff(int)));
    connect(behavior, SIGNAL(queueStoppedByMachine(int)), this, SLOT(queueStoppedByMachine(int)));
    connect(behavior, SIGNAL(queueEnded(int)), this, SLOT(queueEnded(int)));
    connect(behavior, SIGNAL(sendGCodeFinish()), this, SLOT(sendGCodeFinished()));
    connect(behavior, SIGNAL(machineStateUpdate(VandroMachineState)),
            this, SLOT(machineStateUpdated(VandroMachineState)));
    connect(this, SIGNAL(setPauseMode(bool)), behavior, SLOT(setPauseMode(bool)));
    connect(this, SIGNAL(sendGCode(QString)), behavior, SLOT(executeGCode(QString)));
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    connect(this, SIGNAL(sendJobGCode(QList<QStringList>)), behavior, SLOT(executeGCode(QList<QStringList>)));
    connect(this, SIGNAL(sendMaintenanceGCode(QString)), behavior, SLOT(executeMaintenance(QString)));

    thread->start();
}

VandroMachine::~VandroMachine()
{
    // The interruption request ends a search for the machine that is waiting
    // for a silent port's greeting, so the window does not freeze on close.
    thread->requestInterruption();
    thread->quit();
    // The worker has to be finished before its objects are deleted. By then finish() has already
    // run in that thread, and the behavior's destructor finds nothing left to release.
    thread->wait();
    delete thread;
    thread = nullptr;
    delete behavior;
    behavior = nullptr;
}

void VandroMachine::setGCode(const QString &gcode)
{
    setGCode(QList<QStringList> {QStringList {gcode}});
}

void VandroMachine::setGCode(const QStringList &gcode)
{
    setGCode(QList<QStringList> {gcode});
}

void VandroMachine::setGCode(const QList<QStringList> &groups)
{
    Debug::log(QStringLiteral("VandroMachine::setGCode"));
    // The job is kept after sending, so start() can run it again until another one is set.
    jobGCode = groups;
}

void VandroMachine::start()
{
    Debug::log(QStringLiteral("VandroMachine::run()"));
    safetyStopArmed = true;
    // Counted before the signal goes out, so isJobQueued() is true even while the worker has not
    // yet seen the text.
    ++jobTextsSent;
    // Emitted ahead of the job so that the worker handles the change of pause first.
    emit setPauseMode(false);
    emit sendJobGCode(jobGCode);
    emit processRateDidUpdated(0);
}

void VandroMachine::stop()
{
    Debug::log(QStringLiteral("VandroMachine::stop()"));
    safetyStopArmed = false;
    ++jobTextsSent;
    emit setPauseMode(false);
    // The worker's queue is cleared when a text starting with "!" comes in, so the stop does not
    // wait behind the rest of the job.
    emit sendGCode(QStringLiteral("!\n"));
}

void VandroMachine::pause(bool value)
{
    Debug::log(QStringLiteral("VandroMachine::pause()"));
    emit setPauseMode(value);
}

void VandroMachine::maintenance(const QString &gcode)
{
    Debug::log(QStringLiteral("VandroMachine::maintenance()"));
    emit setPauseMode(false);
    emit sendMaintenanceGCode(gcode);
}

void VandroMachine::maintenance(const QStringList &gcode)
{
    maintenance(gcode.join(QLatin1Char('\n')));
}

void VandroMachine::goToOrigin()
{
    Debug::log(QStringLiteral("VandroMachine::goToOrigin()"));
    emit setPauseMode(false);
    maintenance(QStringLiteral("~\nG30\n"));
}

void VandroMachine::setParameter(const QString &gcode)
{
    Debug::log(QStringLiteral("VandroMachine::setParamater"));
    maintenance(gcode);
}

void VandroMachine::setParameter(const QStringList &gcode)
{
    setParameter(gcode.join(QLatin1Char('\n')));
}

VandroMachineState VandroMachine::getState() const
{
    return state;
}

void VandroMachine::processRateUpdated(int rate)
{
    emit processRateDidUpdated(rate);
}

void VandroMachine::queueCutOff(int percentSent)
{
    cutOffPercent = percentSent;
}

void VandroMachine::queueStoppedByMachine(int percentSent)
{
    machineStopPercent = percentSent;
}

void VandroMachine::queueEnded(int jobTextsTaken)
{
    // The worker's running count is taken over, not incremented: if a job and a stop were sent and
    // the worker had taken just the first, 1 against 2 still means queued.
    jobTextsEnded = jobTextsTaken;
}

void VandroMachine::sendGCodeFinished()
{
    emit sendGCodeDidFinished();
    // Cleared after the signal, since directly connected handlers read both percentages while it
    // is being emitted.
    cutOffPercent = -1;
    machineStopPercent = -1;
}

void VandroMachine::machineStateUpdated(VandroMachineState state)
{
    this->state = state;
    emit machineStateDidUpdated();
    if (safetyStopArmed && state.getProcessState() == VandroMachineState::Processing
        && state.isChillerOff()) {
        // Disarmed before the warning, so one start() gives at most one warning although states
        // keep arriving with the chiller off.
        safetyStopArmed = false;
        emit stopProcessBySafetyWarning();
    }
}
