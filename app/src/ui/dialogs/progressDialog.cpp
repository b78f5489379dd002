#include "ui/dialogs/progressDialog.h"

#include "ui_progressDialog.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>

ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_ProgressDialog)
{
    // A dialog, so that a window manager makes it transient for its owner:
    // kept above the main window and minimised and restored with it, never
    // hidden on its own while the job runs. The title bar asks for no
    // minimise, maximise or close button; some window managers (openbox)
    // draw theirs all the same.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Progress"));
    connect(ui->ProcessButton, SIGNAL(toggled(bool)), this, SIGNAL(onProcess(bool)));
    connect(ui->ResetButton, SIGNAL(clicked()), this, SIGNAL(onReset()));
}

ProgressDialog::~ProgressDialog()
{
    delete ui;
}

void ProgressDialog::updateProgress(int percent)
{
    ui->progressBar->setValue(percent);
    update();
}

void ProgressDialog::showEvent(QShowEvent *event)
{
    ui->ProcessButton->show();
    ui->ResetButton->show();
    ui->progressBar->reset();
    ui->ProcessButton->setChecked(false);
    QDialog::showEvent(event);
}

void ProgressDialog::hideEvent(QHideEvent *event)
{
    ui->ProcessButton->hide();
    ui->ResetButton->hide();
    QWidget::hideEvent(event);
}

void ProgressDialog::reject()
{
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
