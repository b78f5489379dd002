#include "ui/dialogs/errMesDialog.h"

#include "ui_errMesDialog.h"

#include <QTableWidgetItem>

namespace {

// A cell too narrow for its text shows it shortened; the tooltip holds it whole.
QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

} // namespace

ErrMesDialog::ErrMesDialog(const QString &title, QWidget *parent)
    : QDialog(parent), ui(new Ui_ErrMesDialog)
{
    Q_UNUSED(title)
    ui->setupUi(this);
    connect(ui->OkButton, SIGNAL(clicked()), this, SLOT(onOk()));
    ui->tableWidget->setHorizontalHeaderLabels({tr("image"), tr("reason")});
    // A report to read: typing into a cell must not replace a name or reason.
    // The cells keep their plain flags, so they can still be selected.
    ui->tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

ErrMesDialog::~ErrMesDialog()
{
    delete ui;
}

void ErrMesDialog::setStrings(QMap<QString, QString> map)
{
    QTableWidget *table = ui->tableWidget;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, textItem(it.key()));
        table->setItem(row, 1, textItem(it.value()));
    }
    // Names as wide as they need, but the reasons keep room to be read.
    table->resizeColumnToContents(0);
    const int widest = (width() - 40) / 2;
    if (table->columnWidth(0) > widest)
        table->setColumnWidth(0, widest);
}

void ErrMesDialog::onOk()
{
    accept();
}
