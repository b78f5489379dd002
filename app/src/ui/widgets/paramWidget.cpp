#include "ui/widgets/paramWidget.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramRow.h"
#include "ui/widgets/paramTableBlank.h"
#include "ui/widgets/paramTableColumns.h"

#include "ui_paramTable.h"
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

ParamWidget::ParamWidget(ItemInfo *item, QWidget *parent, TableBuild build)
    : QWidget(parent)
    , ui(new Ui_ParamWidget)
    , item(item)
{
    ui->setupUi(this);
    ui->MinimizeButton->setIcon(minimizeIcon());
    widgetCreate();
    // The first table of a shape is built at once: it measures the blanks.
    if (build == TableBuild::Now || !ParamTableBlank::isKnown(item->params.size(), item->isRaster())) {
        buildTable();
    } else {
        unbuiltRows.reserve(item->params.size());
        for (ParamData *data : item->params)
            unbuiltRows.append({data, ParamRow::shownFor(*data, item->isRaster())});
        blank = new ParamTableBlank(item->params.size(), item->isRaster(), ui->TableFrame);
        ui->verticalLayout->addWidget(blank);
    }

    // Wraps instead of overflowing; a negative count then picks "blue".
    mColorIndx = mColorIndx == INT_MAX ? INT_MIN : mColorIndx + 1;
    ui->ImageNameTitle->setStyleSheet(QStringLiteral("QToolTip {color: rgb(255, 255, 255);font: 15px;}\n")
                                      + QStringLiteral("*{background-color:") + titleColor(mColorIndx)
                                      + QStringLiteral("}"));
    ui->ImageNameTitle->setCursor(Qt::PointingHandCursor);
    ui->ImageNameTitle->setToolTip(item->formalName());
}

ParamWidget::~ParamWidget()
{
    qDeleteAll(rows);
    delete tableUi;
    delete ui;
}

void ParamWidget::widgetCreate()
{
    QString text = item->formalName();
    const QFont font = ui->ImageName->font();
    if (QFontMetricsF(font).horizontalAdvance(text) > titleWidth)
        text = abridgementStr(text, font, titleWidth);
    ui->ImageName->setText(text);

    connect(ui->MinimizeButton, SIGNAL(clicked()), this, SLOT(toggleAction()));
}

void ParamWidget::buildTable()
{
    if (tableUi)
        return;
    // Made inside the panel: a frame made alone and then moved in would take
    // the panel's style anew, every widget of it over again.
    auto *frame = new QFrame(ui->TableFrame);
    tableUi = new Ui_ParamTable;
    tableUi->setupUi(frame);
    CustomTableWidget *table = tableUi->PathParamTable;
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setRowCount(0);
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({tr("Color"), tr("Use Type"), tr("Head Speed"), tr("Laser Power"), tr("Times")});
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, columnWidths[column]);
    for (int column = 0; column < 5; ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);

    if (blank) {
        // What the rows showed while unbuilt, which a refresh kept up to date.
        for (const UnbuiltRow &unbuilt : qAsConst(unbuiltRows)) {
            auto *row = new ParamRow(item->isRaster(), unbuilt.data, nullptr, table->viewport());
            row->show(unbuilt.shown);
            setRowData(row);
        }
        unbuiltRows.clear();
    } else {
        for (ParamData *data : item->params)
            setRowData(new ParamRow(item->isRaster(), data, nullptr, table->viewport()));
    }
    fitParamColumns(table);
    connect(table, SIGNAL(moveRow(int, int)), this, SLOT(moveRow(int, int)));

    const int shape = rows.size();
    const bool isRaster = item->isRaster();
    ParamTableBlank::measure(frame, shape, isRaster);
    // The header may take another line once the table has its width.
    connect(table->horizontalHeader(), &QHeaderView::geometriesChanged, frame, [frame, shape, isRaster] {
        QMetaObject::invokeMethod(frame, [frame, shape, isRaster] { ParamTableBlank::measure(frame, shape, isRaster); },
                                  Qt::QueuedConnection);
    });

    if (blank) {
        delete ui->verticalLayout->replaceWidget(blank, frame);
        delete blank;
        blank = nullptr;
    } else {
        ui->verticalLayout->addWidget(frame);
    }
    if (ui->TableFrame->isVisible())
        frame->show();
}

CustomTableWidget *ParamWidget::table()
{
    buildTable();
    return tableUi->PathParamTable;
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
    CustomTableWidget *table = tableUi->PathParamTable;
    const int last = table->rowCount();
    table->insertRow(last);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setCellWidget(last, column, row->getWidget(static_cast<short>(column)));
}

void ParamWidget::updateParameter()
{
    for (ParamRow *row : qAsConst(rows))
        row->updateParam();
    bool changedShown = false;
    for (UnbuiltRow &unbuilt : unbuiltRows) {
        const ParamRow::Shown shown = ParamRow::shownFor(*unbuilt.data, item->isRaster());
        changedShown |= shown != unbuilt.shown;
        unbuilt.shown = shown;
    }
    if (changedShown)
        DataManager::getInstance()->modified();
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
    CustomTableWidget *table = this->table();
    if (prev < 0 || prev >= rows.size() || curr < 0 || curr >= rows.size())
        return;
    ParamRow *old = rows.takeAt(prev);
    auto *moved = new ParamRow(item->isRaster(), old->getData(), nullptr, table->viewport());
    table->removeRow(prev);
    delete old;
    rows.insert(curr, moved);
    table->insertRow(curr);
    for (int column = 0; column < table->columnCount(); ++column)
        table->setCellWidget(curr, column, moved->getWidget(static_cast<short>(column)));
    item->switchParam(prev, curr);
    emit rowMoved();
}
