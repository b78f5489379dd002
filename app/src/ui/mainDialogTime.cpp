#include "ui/mainDialog.h"

#include "transfer/processTimeCalculator.h"
#include "ui_mainDialog.h"

#include <QLabel>

void MainDialog::wrapperEstimationTime()
{
    recalculateEstimationTime();
}

void MainDialog::recalculateEstimationTime()
{
    // A re-run or a queued request may still arrive after the close has
    // deleted the canvas whose items the job text is made from.
    if (!isAlive())
        return;
    if (timeCalculator->isCalculating()) {
        timeCalculator->setUpdateRequest(true);
        return;
    }
    timeCalculator->setCalculating(true);
    ui->NeedTime->setText(tr("Calculating Required Times...  "));
    timeCalculator->calculate(createProcessGCode().join(QLatin1Char('\n')));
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
    // has been handled.
    if (estimationQueued)
        return;
    estimationQueued = true;
    QMetaObject::invokeMethod(this, "runQueuedEstimationTime", Qt::QueuedConnection);
}

void MainDialog::runQueuedEstimationTime()
{
    estimationQueued = false;
    wrapperEstimationTime();
}
