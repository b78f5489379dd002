#include "ui/mainDialog.h"

#include "common/dataManager.h"
#include "transfer/processTimeCalculator.h"
#include "ui/afterRepaint.h"
#include "ui/graphicArea/mainScene.h"
#include "ui_mainDialog.h"

#include <QLabel>

#include <utility>

namespace {

// Groups that the job shares with the items compare by their data first, so
// that an unchanged job of many megabytes compares in microseconds.
bool sameJob(const QList<QStringList> &a, const QList<QStringList> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!a.at(i).isSharedWith(b.at(i)) && a.at(i) != b.at(i))
            return false;
    }
    return true;
}

} // namespace

void MainDialog::wrapperEstimationTime()
{
    recalculateEstimationTime();
}

void MainDialog::recalculateEstimationTime()
{
    requestEstimationTime(true);
}

void MainDialog::requestEstimationTime(bool forced)
{
    // A re-run or a queued request may still arrive after the close has
    // deleted the canvas whose items the job text is made from.
    if (!isAlive())
        return;
    // The drag goes on; its release asks again. A request that must not be
    // skipped waits for it rather than being lost.
    if (canvasDragHeld()) {
        estimateAtRelease = estimateAtRelease || forced;
        return;
    }
    forced = forced || std::exchange(estimateAtRelease, false);
    if (forced && timeCalculator->isCalculating()) {
        timeCalculator->setUpdateRequest(true);
        return;
    }
    const std::optional<QList<QStringList>> job = dataManager->createJobText(parameterGCode());
    if (!job) {
        showNoEstimationTime();
        return;
    }
    // The same job has the same estimate: the one shown or the one coming.
    if (!forced && sameJob(*job, estimatedJobText))
        return;
    if (timeCalculator->isCalculating()) {
        timeCalculator->setUpdateRequest(true);
        return;
    }
    timeCalculator->setCalculating(true);
    ui->NeedTime->setText(tr("Calculating Required Times...  "));
    logParameterGCode();
    estimatedJobText = *job;
    // Joined on the estimator's thread: the GUI thread's part does not grow
    // with the job.
    timeCalculator->calculate(*job);
}

// The job did not fit in memory, to be built or to be estimated: the label
// shows no time, and the next request tries again.
void MainDialog::showNoEstimationTime()
{
    estimatedJobText.clear();
    // What a running estimate finds is of an earlier job; the re-run after
    // it finds the job as it is then.
    if (timeCalculator->isCalculating())
        timeCalculator->setUpdateRequest(true);
    ui->NeedTime->setText(tr("Required Time"));
}

void MainDialog::updateEstimationTime(QTime time)
{
    showEstimationTime(time.msecsSinceStartOfDay() / 1000);
}

// Whole seconds, so that a job of a day or more shows all its hours instead
// of wrapping past midnight.
void MainDialog::showEstimationTime(int seconds)
{
    if (seconds != 0)
        seconds += 10;
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    QString text = tr("Required Times :  ");
    if (hours > 0)
        text += QString::number(hours) + tr(" hour") + QString::number(minutes) + tr(" min");
    else if (minutes >= 10)
        text += QString::number(minutes) + tr(" min");
    else
        text += QString::number(minutes) + tr(" min ") + QString::number(seconds % 60 / 10 * 10) + tr(" sec");
    ui->NeedTime->setText(text);
}

void MainDialog::queueEstimationTime()
{
    // Every change of one pass of the event loop asks once, after the change
    // has been handled and shown; while a button is held on the canvas, its
    // release asks.
    if (canvasDragHeld())
        return;
    estimationAfterRepaint->request();
}

// Only a press that an item of the canvas took can drag anything. The scene
// lets go of that item when it leaves the canvas (a new project, a delete),
// and then nothing waits for the release any more.
bool MainDialog::canvasDragHeld() const
{
    return canvasButtonHeld && scene && scene->mouseGrabberItem();
}

void MainDialog::endCanvasButtonHold()
{
    if (!canvasButtonHeld)
        return;
    canvasButtonHeld = false;
    queueEstimationTime();
}

void MainDialog::runQueuedEstimationTime()
{
    requestEstimationTime(false);
}
