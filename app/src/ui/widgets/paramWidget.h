#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class ItemInfo;
class ParamRow;
class Ui_ParamWidget;

// The collapsible parameter panel of one canvas item: a coloured title with
// the item's formal name over a table with one row per parameter row.
class ParamWidget : public QWidget
{
    Q_OBJECT

public:
    // The item and its rows must outlive the panel.
    explicit ParamWidget(ItemInfo *item, QWidget *parent = nullptr);
    ~ParamWidget() override;

    void updateParameter();
    // The item the panel was built for.
    ItemInfo *shownItem() const { return item; }

public slots:
    void toggleAction();
    void moveRow(int prev, int curr);

private:
    void widgetCreate();
    void setRowData(ParamRow *row);
    // Shortens text until it fits into maxWidth with "..." appended.
    static QString abridgementStr(QString text, QFont font, double maxWidth);

    Ui_ParamWidget *ui = nullptr;
    ItemInfo *item = nullptr;
    QList<ParamRow *> rows;

    // Panels built since start; picks each new panel's title colour.
    static int mColorIndx;
};
