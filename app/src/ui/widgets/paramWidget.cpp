#include "ui/widgets/paramWidget.h"

#include "graphics/itemInfo.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramRow.h"
#include "ui/widgets/paramTableColumns.h"

#include "ui_paramWidget.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QIcon>

#include <climits>

int ParamWidget::mColorIndx = 0;

namespace {

constexpr double titleWidth = 300;
const int columnWidths[] = {40, 90, 90, 90, 50};

// The minimise button's icon (expand-less unchecked, expand-more checked),
// read once for all panels: each of its pictures would be decoded again for
// every panel otherwise. Kept for the whole run.
const QIcon &minimizeIcon()
{
    static const QIcon *icon = [] {
        auto *made = new QIcon;
        made->addFile(QStringLiteral(":/uiIcon/src/ui/resource/icon/ic_expand_less_white_24dp.png"), QSize(),
                      QIcon::Normal, QIcon::Off);
        made->addFile(QStringLiteral(":/uiIcon/src/ui/resource/icon/ic_expand_more_white_24dp.png"), QSize(),
                      QIcon::Normal, QIcon::On);
        return made;
    }();
    return *icon;
}

QString titleColor(int counter)
{
    static const char *const colors[] = {"#33691E", "#0D47A1", "#01579B", "#006064", "#004D40", "#1B5E20"};
    const int index = counter % 6;
    return index < 0 ? QStringLiteral("blue") : QLatin1String(colors[index]);
}

}

ParamWidget::ParamWidget(ItemInfo *item, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_ParamWidget)
    , item(item)
{
    ui->setupUi(this);
    ui->MinimizeButton->setIcon(minimizeIcon());
    widgetCreate();

    // Wraps instead of overflowing; a negative count then picks "blue".
    mColorIndx = mColorIndx == INT_MAX ? INT_MIN : mColorIndx + 1;
    ui->ImageNameTitle->setStyleSheet(QStringLiteral("QToolTip {color: rgb(255, 255, 255);font: 15px;}\n")
                                      + QStringLiteral("*{background-color:") + titleColor(mColorIndx)
                                      + QStringLiteral("}"));
    ui->ImageNameTitle->setCursor(Qt::PointingHandCursor);
    ui->ImageNameTitle->setToolTip(item->formalName());

    connect(ui->PathParamTable, SIGNAL(moveRow(int, int)), this, SLOT(moveRow(int, int)));
}

ParamWidget::~ParamWidget()
{
    qDeleteAll(rows);
    delete ui;
}

void ParamWidget::widgetCreate()
{
    QString text = item->formalName();
    const QFont font = ui->ImageName->font();
    if (QFontMetricsF(font).horizontalAdvance(text) > titleWidth)
        text = abridgementStr(text, font, titleWidth);
    ui->ImageName->setText(text);

    CustomTableWidget *table = ui->PathParamTable;
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setRowCount(0);
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({tr("Color"), tr("Use Type"), tr("Head Speed"), tr("Laser Power"), tr("Times")});
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, columnWidths[column]);
    for (int column = 0; column < 5; ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);

    for (ParamData *data : item->params)
        setRowData(new ParamRow(item->isRaster(), data, nullptr, table->viewport()));
    fitParamColumns(table);

    connect(ui->MinimizeButton, SIGNAL(clicked()), this, SLOT(toggleAction()));
}

QString ParamWidget::abridgementStr(QString text, QFont font, double maxWidth)
{
    const QFontMetricsF metrics(font);
    const double limit = maxWidth - metrics.horizontalAdvance(QStringLiteral("..."));
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > limit)
        text.chop(1);
    return text + QStringLiteral("...");
}

void ParamWidget::setRowData(ParamRow *row)
{
    rows.append(row);
    CustomTableWidget *table = ui->PathParamTable;
    const int last = table->rowCount();
    table->insertRow(last);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setCellWidget(last, column, row->getWidget(static_cast<short>(column)));
}

void ParamWidget::updateParameter()
{
    for (ParamRow *row : rows)
        row->updateParam();
}

void ParamWidget::toggleAction()
{
    if (ui->MinimizeButton->isChecked()) {
        ui->TableFrame->hide();
    } else {
        ui->TableFrame->show();
        ui->TableFrame->raise();
    }
}

void ParamWidget::moveRow(int prev, int curr)
{
    if (prev < 0 || prev >= rows.size() || curr < 0 || curr >= rows.size())
        return;
    ParamRow *old = rows.takeAt(prev);
    CustomTableWidget *table = ui->PathParamTable;
    auto *moved = new ParamRow(item->isRaster(), old->getData(), nullptr, table->viewport());
    table->removeRow(prev);
    delete old;
    rows.insert(curr, moved);
    table->insertRow(curr);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setCellWidget(curr, column, moved->getWidget(static_cast<short>(column)));
    item->switchParam(prev, curr);
}
