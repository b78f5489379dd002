#include "ui/widgets/paramWidget.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramRow.h"
#include "ui/widgets/paramPanelSizes.h"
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
    , item(item)
{
    // Wraps instead of overflowing; a negative count then picks "blue".
    mColorIndx = mColorIndx == INT_MAX ? INT_MIN : mColorIndx + 1;
    colorIndex = mColorIndx;

    // The first panel of a shape is built at once: it measures the others.
    if (build == TableBuild::Now || !ParamPanelSizes::isKnown(item->params.size(), item->isRaster())) {
        buildTable();
        return;
    }
    // What the built panel lays out as; its children come with the build.
    setObjectName(QStringLiteral("ParamWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(400, 40);
    setAutoFillBackground(true);
    unbuiltRows.reserve(item->params.size());
    for (ParamData *data : item->params)
        unbuiltRows.append({data, ParamRow::shownFor(*data, item->isRaster())});
    ParamPanelSizes::addUnbuilt(this, item->params.size(), item->isRaster());
    unbuilt = true;
    unbuiltRowCount = item->params.size();
}

ParamWidget::~ParamWidget()
{
    if (unbuilt)
        ParamPanelSizes::removeUnbuilt(this);
    qDeleteAll(rows);
    delete tableUi;
    delete ui;
}

QSize ParamWidget::sizeHint() const
{
    return !unbuilt ? QWidget::sizeHint() : ParamPanelSizes::hint(unbuiltRowCount, item->isRaster());
}

QSize ParamWidget::minimumSizeHint() const
{
    return !unbuilt ? QWidget::minimumSizeHint() : ParamPanelSizes::minimum(unbuiltRowCount, item->isRaster());
}

void ParamWidget::buildTable()
{
    if (ui)
        return;
    const bool shown = isVisible();
    // The form resizes the panel to its own size; the column has placed it.
    const QRect placed = geometry();
    ui = new Ui_ParamWidget;
    ui->setupUi(this);
    if (unbuilt)
        setGeometry(placed);
    buildTitle();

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

    if (unbuilt) {
        // What the rows showed while unbuilt, which a refresh kept up to date.
        for (const UnbuiltRow &kept : qAsConst(unbuiltRows)) {
            auto *row = new ParamRow(item->isRaster(), kept.data, nullptr, table->viewport());
            row->show(kept.shown);
            setRowData(row);
        }
        unbuiltRows.clear();
    } else {
        for (ParamData *data : item->params)
            setRowData(new ParamRow(item->isRaster(), data, nullptr, table->viewport()));
    }
    fitParamColumns(table);
    connect(table, SIGNAL(moveRow(int, int)), this, SLOT(moveRow(int, int)));
    ui->verticalLayout->addWidget(frame);
    // Children made in a panel already shown wait for their own show. Each
    // show lays out the column again, which must still see the full size.
    if (shown) {
        ui->ImageNameTitle->show();
        ui->TableFrame->show();
    }
    if (unbuilt) {
        ParamPanelSizes::removeUnbuilt(this);
        unbuilt = false;
    }

    const int shape = rows.size();
    const bool isRaster = item->isRaster();
    ParamPanelSizes::measure(this, shape, isRaster);
    // The header may take another line once the table has its width.
    connect(table->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this, shape, isRaster] {
        QMetaObject::invokeMethod(
            this,
            [this, shape, isRaster] {
                // A collapsed panel is only its title.
                if (!ui->TableFrame->isHidden())
                    ParamPanelSizes::measure(this, shape, isRaster);
            },
            Qt::QueuedConnection);
    });
}

void ParamWidget::buildTitle()
{
    ui->MinimizeButton->setIcon(minimizeIcon());
    QString text = item->formalName();
    const QFont font = ui->ImageName->font();
    if (QFontMetricsF(font).horizontalAdvance(text) > titleWidth)
        text = abridgementStr(text, font, titleWidth);
    ui->ImageName->setText(text);
    connect(ui->MinimizeButton, SIGNAL(clicked()), this, SLOT(toggleAction()));

    ui->ImageNameTitle->setStyleSheet(QStringLiteral("QToolTip {color: rgb(255, 255, 255);font: 15px;}\n")
                                      + QStringLiteral("*{background-color:") + titleColor(colorIndex)
                                      + QStringLiteral("}"));
    ui->ImageNameTitle->setCursor(Qt::PointingHandCursor);
    ui->ImageNameTitle->setToolTip(item->formalName());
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
    if (!ui)
        return;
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
