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
    if (time != QTime(0, 0))
        time = time.addSecs(10);
    const int hours = time.hour();
    const int minutes = time.minute();
    QString text = tr("Required Times :  ");
    if (hours > 0)
        text += QString::number(hours) + tr(" hour") + QString::number(minutes) + tr(" min");
    else if (minutes >= 10)
        text += QString::number(minutes) + tr(" min");
    else
        text += QString::number(minutes) + tr(" min ") + QString::number(time.second() / 10 * 10) + tr(" sec");
    ui->NeedTime->setText(text);
}
