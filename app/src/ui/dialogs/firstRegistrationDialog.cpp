/*
 * Keeps the dialog open until a model other than item 0 is chosen or the user cancels. laserType()
 * reads the combo box itself, so the choice must be fetched while the dialog still exists.
 */
#include "ui/dialogs/firstRegistrationDialog.h"

#include "ui_firstRegistrationDialog.h"

FirstRegistrationDialog::FirstRegistrationDialog(QWidget *parent)
    : QDialog(parent, Qt::CustomizeWindowHint)
    , ui(new Ui_FirstRegistrationDialog)
{
    ui->setupUi(this);
    connect(ui->StartButton, SIGNAL(clicked()), this, SLOT(startButtonPushed()));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SLOT(cancelButtonPushed()));
}

FirstRegistrationDialog::~FirstRegistrationDialog()
{
    // The form object has no QObject parent; the widgets it points to belong to the dialog.
    delete ui;
}

quint16 FirstRegistrationDialog::laserType() const
{
    return static_cast<quint16>(ui->MachineSelect->currentIndex());
}

void FirstRegistrationDialog::startButtonPushed()
{
    ui->MessageLabel->setText(QString());
    if (ui->MachineSelect->currentIndex() != 0)
        accept();
    else
        ui->MessageLabel->setText(tr("Please select your machine."));
}

void FirstRegistrationDialog::cancelButtonPushed()
{
    reject();
}
