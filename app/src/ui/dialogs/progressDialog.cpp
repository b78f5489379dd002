#include "ui/dialogs/progressDialog.h"

#include "ui_progressDialog.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>

namespace {

Qt::WindowFlags withoutTitleButtons(Qt::WindowFlags flags)
{
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    return flags | Qt::CustomizeWindowHint;
}

} // namespace

ProgressDialog::ProgressDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_ProgressDialog)
{
    // Without a parent there are no flags to borrow: start from our own.
    setWindowFlags(withoutTitleButtons(parent ? parent->windowFlags() : windowFlags()));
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
