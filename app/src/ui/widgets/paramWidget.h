#pragma once

#include "ui/widgets/paramRow.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QVector>
#include <QWidget>

class CustomTableWidget;
class ItemInfo;
class ParamData;
class ParamTableBlank;
class Ui_ParamTable;
class Ui_ParamWidget;

// The collapsible parameter panel of one canvas item: a coloured title with
// the item's formal name over a table with one row per parameter row.
//
// The table with its cell widgets is most of what a panel costs. A panel may
// leave it unbuilt until it is needed (TableBuild::WhenNeeded): a blank of the
// table's size stands for it meanwhile, and the panel remembers what its rows
// show, so that a refresh marks the project modified exactly when a built
// table would have shown something new.
class ParamWidget : public QWidget
{
    Q_OBJECT

public:
    enum class TableBuild { Now, WhenNeeded };

    // The item and its rows must outlive the panel.
    explicit ParamWidget(ItemInfo *item, QWidget *parent = nullptr, TableBuild build = TableBuild::Now);
    ~ParamWidget() override;

    void updateParameter();
    // The item the panel was built for.
    ItemInfo *shownItem() const { return item; }

    bool hasTable() const { return tableUi != nullptr; }
    // Builds the table unless it is built already.
    void buildTable();
    // The table, built first if need be.
    CustomTableWidget *table();

public slots:
    void toggleAction();
    void moveRow(int prev, int curr);

signals:
    // A row was moved to another place in the table and the item's rows.
    void rowMoved();

private:
    void widgetCreate();
    void setRowData(ParamRow *row);
    // Shortens text until it fits into maxWidth with "..." appended.
    static QString abridgementStr(QString text, QFont font, double maxWidth);

    struct UnbuiltRow
    {
        ParamData *data;
        ParamRow::Shown shown;
    };

    Ui_ParamWidget *ui = nullptr;
    Ui_ParamTable *tableUi = nullptr;
    ItemInfo *item = nullptr;
    QList<ParamRow *> rows;
    // While the table is not built: its stand-in and the rows it will show.
    ParamTableBlank *blank = nullptr;
    QVector<UnbuiltRow> unbuiltRows;

    // Panels built since start; picks each new panel's title colour.
    static int mColorIndx;
};
