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
class Ui_ParamTable;
class Ui_ParamWidget;

// The collapsible parameter panel of one canvas item: a coloured title with
// the item's formal name over a table with one row per parameter row.
//
// Its widgets, the table's cells most of all, are what a panel costs. A panel
// may leave them unbuilt until they are needed (TableBuild::WhenNeeded): it is
// a bare widget of the built panel's size meanwhile, and remembers what its
// rows show, so that a refresh marks the project modified exactly when a
// built table would have shown something new.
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The title and the table are built together.
    bool hasTable() const { return tableUi != nullptr; }
    // Builds the title and the table unless they are built already.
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
    void buildTitle();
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
    // While the panel is bare: the rows its table will show.
    bool unbuilt = false;
    int unbuiltRowCount = 0;
    QVector<UnbuiltRow> unbuiltRows;
    int colorIndex = 0;

    // Panels built since start; picks each new panel's title colour.
    static int mColorIndx;
};
