/*
 * Mirrors the machine's published state in the window's labels and Start button, and moves the
 * window into and out of position-confirm mode. That mode has no flag of its own: opening it makes
 * maintenanceWidget the current page of ParamAndMaintenance, and each state update reads that page
 * to keep Start disabled. Closing restores the parameter page, so later updates can enable Start
 * again.
 */
#include "ui/mainDialog.h"

#include "machine/vandroMachine.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/graphicArea/maintenanceView.h"
#include "ui/widgets/maintenanceWidget.h"
#include "ui_mainDialog.h"

#include <QGraphicsEllipseItem>
#include <QLabel>
#include <QStackedWidget>

// Runs for every published machine state, about every 5 ms.
void MainDialog::onUpdateMachineState()
{
    if (!machine)
        return;
    chillerOffLabel->setVisible(machine->getState().isChillerOff());
    doorOpenLabel->setVisible(machine->getState().isDoorOpen());
    const bool limitHit = machine->getState().isLimitHit();
    limitHitLabel->setVisible(limitHit);
    // Position-confirm mode keeps Start disabled until the jog pad is closed.
    const bool confirmingPosition = ui->ParamAndMaintenance->currentWidget() == maintenanceWidget;
    ui->StartProcessing->setEnabled(!limitHit && !confirmingPosition);
    if (machine->getState().isConnect()) {
        connectionStack->setCurrentWidget(connectedLabel);
    } else {
        // Without a connection the door and chiller labels set above are hidden again, while the
        // limit label and Start still follow the state.
        connectionStack->setCurrentWidget(disconnectedLabel);
        doorOpenLabel->hide();
        chillerOffLabel->hide();
    }
}

void MainDialog::onConfirmPositionOpen()
{
    if (!isAlive())
        return;
    scene->unselect();
    ui->ParamAndMaintenance->setCurrentWidget(maintenanceWidget);
    maintenanceView->marker->hide();
    mainView->hide();
    maintenanceView->show();
    fitViewsToArea();
    ui->ToolWidget->setEnabled(false);
    ui->UtilityFrame->setEnabled(false);
    ui->ConfirmPosition->setEnabled(false);
    ui->StartProcessing->setEnabled(false);
}

void MainDialog::onConfirmPositionClose()
{
    if (!isAlive())
        return;
    scene->unselect();
    ui->ParamAndMaintenance->setCurrentWidget(ui->ParamWidget);
    maintenanceView->marker->hide();
    maintenanceView->hide();
    mainView->show();
    fitViewsToArea();
    ui->ToolWidget->setEnabled(true);
    ui->UtilityFrame->setEnabled(true);
    ui->ConfirmPosition->setEnabled(true);
    // Start comes back at once instead of at the next state update, but stays disabled while a
    // limit is hit.
    ui->StartProcessing->setEnabled(!machine->getState().isLimitHit());
}
