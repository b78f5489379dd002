#include "transfer/processTimeCalculator.h"

#include "common/freedMemory.h"
#include "transfer/processTimeCalculateBehavior.h"

#include <QThread>

ProcessTimeCalculator::ProcessTimeCalculator()
    // Parented so that the thread can be found among the calculator's
    // children; it is still stopped and deleted explicitly below.
    : thread(new QThread(this))
    , behavior(new ProcessTimeCalculateBehavior)
{
    behavior->moveToThread(thread);
    connect(behavior, SIGNAL(processFinished(int)), this, SLOT(onCalculateFinished(int)));
    connect(behavior, SIGNAL(processFailed()), this, SLOT(onCalculateFailed()));
    connect(this, SIGNAL(calcurateStart(QString)), behavior, SLOT(processStart(QString)));
    qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
    connect(this, SIGNAL(calcurateStart(QList<QStringList>)), behavior,
            SLOT(processStart(QList<QStringList>)));
    setCalculating(false);
    setUpdateRequest(false);
    thread->start(QThread::InheritPriority);
}

void ProcessTimeCalculator::handBackFreedMemory()
{
    // Queued behind the estimate under way: its request, and the job's lines
    // with it, is freed before the next event of the thread is taken.
    QMetaObject::invokeMethod(behavior, [] { FreedMemory::giveBack(); }, Qt::QueuedConnection);
}

ProcessTimeCalculator::~ProcessTimeCalculator()
{
    // A running estimate finishes first: the event loop ends only between
    // requests, and requests still queued are dropped.
    thread->exit(0);
    thread->wait();
    delete thread;
    // The thread has finished, so nothing runs in the worker any more.
    delete behavior;
}

void ProcessTimeCalculator::calculate(QString gcode)
{
    setCalculating(true);
    emit calcurateStart(gcode);
}

void ProcessTimeCalculator::calculate(QList<QStringList> groups)
{
    setCalculating(true);
    emit calcurateStart(groups);
}

bool ProcessTimeCalculator::isCalculating() const
{
    return calculating.load();
}

void ProcessTimeCalculator::setCalculating(bool value)
{
    calculating.store(value);
}

bool ProcessTimeCalculator::hasUpdateRequest() const
{
    return updateRequest.load();
}

void ProcessTimeCalculator::setUpdateRequest(bool value)
{
    updateRequest.store(value);
}

void ProcessTimeCalculator::onCalculateFinished(int seconds)
{
    setCalculating(false);
    emit estimateFinished(seconds);
    emit calcurateFinished(QTime(0, 0, 0, 0).addSecs(seconds));
    announceRerun();
}

void ProcessTimeCalculator::onCalculateFailed()
{
    setCalculating(false);
    emit estimateFailed();
    announceRerun();
}

void ProcessTimeCalculator::announceRerun()
{
    if (hasUpdateRequest()) {
        setUpdateRequest(false);
        emit callRecalcurateRequest();
    }
}
