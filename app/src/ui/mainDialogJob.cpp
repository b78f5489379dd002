#include "ui/mainDialog.h"

#include "common/dataManager.h"
#include "common/jobGroups.h"
#include "common/memoryHeadroom.h"
#include "common/sysParam.h"
#include "graphics/workAreaCheck.h"
#include "machine/pieceText.h"
#include "machine/vandroMachine.h"
#include "ui/command/commandManager.h"
#include "ui/dialogs/errMesDialog.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/maintenanceView.h"

#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {

const int returnHomeDelayMsecs = 1000;

// A coordinate as the firmware reads it: six significant digits as
// QString::arg(double) writes them, but never in exponent form, which the
// firmware does not understand ("1e-05"); such values are written in plain
// decimals, and what rounds to nothing is 0.
QString coordinateText(double value)
{
    QString text = QString::number(value, 'g', 6);
    if (!text.contains(QLatin1Char('e')))
        return text;
    text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString absoluteMove(const QPointF &pos)
{
    return QStringLiteral("\nG90\nS0\nG0X%1Y%2\nS0\n").arg(coordinateText(pos.x()), coordinateText(pos.y()));
}

} // namespace

void MainDialog::onClickProcess()
{
    // A job is sent once: Start does nothing while one is still queued.
    if (!isAlive() || machine->isJobQueued() || !ungroupAndCheckWorkArea())
        return;
    if (!machineReadyForJob())
        return;
    const QMessageBox::StandardButton answer =
        QMessageBox::warning(this, tr("Warning"),
                             tr("Please don't be leave from machine during processing.\nWould you start processing?"),
                             QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
    // The question runs an event loop of its own, in which the window may
    // have been closed, another start may have begun, the chiller may have
    // gone off or the port may have been lost: check again before sending.
    if (answer != QMessageBox::Yes || !isAlive() || machine->isJobQueued() || !machineReadyForJob())
        return;
    processStart();
}

bool MainDialog::machineReadyForJob()
{
    // Without a port the machine link would drop the job and report it
    // finished at once.
    if (!machine->getState().isConnect()) {
        QMessageBox::warning(this, tr("Warning"),
                             tr("The machine is not connected.\nPlease connect the machine and try again."),
                             QMessageBox::Ok);
        return false;
    }
    if (!machine->getState().isSafety()) {
        showSafetyWarningDialog();
        return false;
    }
    return true;
}

void MainDialog::processStart()
{
    // Built before the progress window shows: a job that does not fit is
    // refused with nothing sent.
    const std::optional<QList<QStringList>> job = createProcessJob();
    if (!job) {
        showErrMes(QtCriticalMsg, tr("The job is too large for the memory of this computer.\n"
                                     "Nothing was sent to the machine."));
        return;
    }
    progressDialog->setModal(true);
    progressDialog->show();
    // In groups that share the items' lines: the machine link's thread joins
    // them, so Start costs the GUI thread no more for a job of pictures.
    machine->setGCode(*job);
    machine->start();
}

QStringList MainDialog::createProcessGCode()
{
    const std::optional<QList<QStringList>> job = createProcessJob();
    return job ? JobGroups::pieces(*job) : QStringList();
}

std::optional<QList<QStringList>> MainDialog::createProcessJob()
{
    std::optional<QList<QStringList>> job = dataManager->createJobText(createParameterGCode());
    if (!job)
        return job;
    // The machine link counts the characters it sends in an int, and its
    // thread indexes every piece before the first byte goes out: the text
    // must fit in one string, and the index in memory.
    if (!JobGroups::fitsOneText(*job)) {
        qCritical() << QStringLiteral("The job text is longer than one text can hold.");
        return std::nullopt;
    }
    if (!MemoryHeadroom::available(PieceText::indexBytes(*job) + MemoryHeadroom::ItemHeadroom)) {
        qCritical() << QStringLiteral("Not enough memory to send the job.");
        return std::nullopt;
    }
    return job;
}

QStringList MainDialog::createParameterGCode()
{
    logParameterGCode();
    return parameterGCode();
}

QStringList MainDialog::parameterGCode() const
{
    const SysParam *param = SysParam::getInstance();
    return {QStringLiteral("\nM96X400Y%1\n").arg(param->getDriverPower()),
            QStringLiteral("\nG0F%1\n").arg(param->getOffMachiningSpeed())};
}

void MainDialog::logParameterGCode() const
{
    const SysParam *param = SysParam::getInstance();
    qInfo() << QStringLiteral("Set driver power %1").arg(param->getDriverPower());
    qInfo() << QStringLiteral("Set seek speed %1").arg(param->getOffMachiningSpeed());
}

bool MainDialog::ungroupAndCheckWorkArea()
{
    if (scene->hasGroup())
        commandManager->ungroupCommand();
    return checkProcessAreaOfImages() == 0;
}

int MainDialog::checkProcessAreaOfImages()
{
    const QMap<QString, QString> outside =
        dataManager->dataCheck(WorkAreaCheck::acceptedArea(scene->sceneRect()));
    if (outside.isEmpty())
        return 0;
    showErrStrings(outside);
    return 505;
}

void MainDialog::showErrStrings(QMap<QString, QString> detail)
{
    ErrMesDialog dialog(tr("Notification"), this);
    dialog.setStrings(detail);
    dialog.exec();
}

void MainDialog::onClickPauseProcess(bool paused)
{
    if (!isAlive())
        return;
    machine->pause(paused);
}

void MainDialog::onClickResetProcess()
{
    if (!isAlive())
        return;
    machine->stop();
    QTimer::singleShot(returnHomeDelayMsecs, this, SLOT(onClickReturnOrigin()));
    closeProgressWindow();
}

void MainDialog::onFinishProcess()
{
    if (!progressDialog->isModal() || !machine)
        return;
    // The end of a maintenance text queued just before the job: the job's
    // own end is still to come.
    if (machine->isJobQueued())
        return;
    // Only valid while the end is being reported.
    const int sentBeforeLoss = machine->lostConnectionPercent();
    const int sentBeforeStop = machine->stoppedByMachinePercent();
    closeProgressWindow();
    if (sentBeforeLoss >= 0) {
        qWarning() << QStringLiteral("Connection lost after sending %1 % of the Gcode.").arg(sentBeforeLoss);
        QMessageBox::warning(this, tr("Warning"),
                             tr("The connection to the machine was lost.\n%1 % of the job had been sent.")
                                 .arg(sentBeforeLoss),
                             QMessageBox::Ok);
    } else if (sentBeforeStop >= 0) {
        qWarning() << QStringLiteral("The machine stopped the job after %1 % of the Gcode.").arg(sentBeforeStop);
        QMessageBox::warning(this, tr("Warning"),
                             tr("The machine stopped the job.\n%1 % of the job had been sent.").arg(sentBeforeStop),
                             QMessageBox::Ok);
    } else {
        qInfo() << QStringLiteral("Finish Sending Gcode.");
    }
}

void MainDialog::onStopProcessBySafetyWarning()
{
    if (!isAlive())
        return;
    qWarning() << QStringLiteral("ProcessWarning");
    machine->stop();
    QTimer::singleShot(returnHomeDelayMsecs, this, SLOT(onClickReturnOrigin()));
    closeProgressWindow();
    showSafetyWarningDialog();
}

void MainDialog::closeProgressWindow()
{
    if (!progressDialog->isModal())
        return;
    progressDialog->hide();
    progressDialog->setModal(false);
}

void MainDialog::showSafetyWarningDialog()
{
    QMessageBox::warning(this, tr("Safety Warning"), tr("Please check the status bar"), QMessageBox::Ok);
}

void MainDialog::onClickReturnOrigin()
{
    // Also reached by the timer of a reset that the close has overtaken.
    if (!isAlive())
        return;
    maintenanceView->movelaser(-maintenanceView->laserPos());
    machine->setParameter(createParameterGCode());
    machine->goToOrigin();
}

void MainDialog::onClickCheckProcessRange()
{
    if (!isAlive() || !ungroupAndCheckWorkArea())
        return;
    const QRectF range = dataManager->processRange();
    const QList<QPointF> corners {range.topLeft(), range.topRight(), range.bottomRight(), range.bottomLeft(),
                                  range.topLeft()};
    QStringList trace {QStringLiteral("\n~\n")};
    for (const QPointF &corner : corners)
        trace << absoluteMove(corner);
    machine->maintenance(trace);
}

void MainDialog::onMoveDirectly(QPointF pos)
{
    if (!isAlive())
        return;
    machine->maintenance(absoluteMove(pos));
}

void MainDialog::onJogControl(QPointF delta)
{
    if (!isAlive())
        return;
    machine->maintenance(QStringLiteral("\nG91\nS0\nG0X%1Y%2\nS0\nG90\n")
                             .arg(coordinateText(delta.x()), coordinateText(delta.y())));
}

void MainDialog::onMoveUp()
{
    jogBy(QPointF(0, -jogStep));
}

void MainDialog::onMoveDown()
{
    jogBy(QPointF(0, jogStep));
}

void MainDialog::onMoveRight()
{
    jogBy(QPointF(jogStep, 0));
}

void MainDialog::onMoveLeft()
{
    jogBy(QPointF(-jogStep, 0));
}

// The marker keeps inside the work area, yet the machine is sent the whole
// step; nothing is sent while the marker is hidden.
void MainDialog::jogBy(QPointF delta)
{
    if (!isAlive())
        return;
    if (maintenanceView->movelaser(delta))
        onJogControl(delta);
}
