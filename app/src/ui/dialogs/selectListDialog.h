#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QString>

class ListModelCore;
class QTabBar;
class SelectListView;
class Ui_SelectListDialog;

// The preset picker: the entries of one preset library under a bar of tabs,
// one per tag behind a first tab that shows every entry.
class SelectListDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SelectListDialog(QWidget *parent);
    ~SelectListDialog() override;

    // The model stays the caller's; a null model is ignored.
    void setListModel(ListModelCore *model);
    // Adds a tab for every tag that no tab shows yet; tabs are never removed.
    void createTag(QList<QString> tags);
    // The current entry's index; invalid while none is current.
    QModelIndex selectedIndex() const;

signals:
    void select();
    void cancel();

public slots:
    void tabChange(int index);

private:
    Ui_SelectListDialog *ui = nullptr;
    SelectListView *view = nullptr;
    QTabBar *tabBar = nullptr;
};
