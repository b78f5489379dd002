#pragma once

#include <QListView>
#include <QString>

class ListModelCore;

// The entries of one preset library: a grid of icons for the image library, a
// plain list of names otherwise, filtered by tag through hidden rows.
class SelectListView : public QListView
{
    Q_OBJECT

public:
    explicit SelectListView(QWidget *parent);
    ~SelectListView() override;

    void setListModel(ListModelCore *model);
    // Shows the rows whose entry has exactly this tag; "All" shows every row.
    void tabChange(const QString &tag);
};
