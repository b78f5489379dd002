/*
 * Builds a tab bar above a list view inside the form's ListWidget and turns a change of tab into a
 * filter on the view's rows. setListModel() gives the model to the view and then adds tabs for its
 * tags. The buttons and a double click on an entry only emit select() or cancel(); closing is left
 * to the receiver, and selectedIndex() gives the current entry.
 */
#include "ui/dialogs/selectListDialog.h"

#include "presets/listModelCore.h"
#include "ui/dialogs/selectListView.h"

#include "ui_selectListDialog.h"

#include <QItemSelectionModel>
#include <QTabBar>
#include <QVBoxLayout>

SelectListDialog::SelectListDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_SelectListDialog)
{
    ui->setupUi(this);

    auto *layout = new QVBoxLayout(ui->ListWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    tabBar = new QTabBar(ui->ListWidget);
    tabBar->addTab(tr("All"));
    tabBar->setFixedHeight(20);
    tabBar->setDrawBase(false);
    tabBar->setExpanding(false);
    // Flat tabs whose caption fits the bar's fixed height.
    tabBar->setStyleSheet(QStringLiteral(
        "QTabBar::tab { height: 19px; padding: 0px 14px; margin-right: 2px; font-size: 12px;"
        " color: #666; background: #F2F2F2; border: 1px solid #CCCCCC; border-bottom: none;"
        " border-top-left-radius: 3px; border-top-right-radius: 3px; }"
        "QTabBar::tab:selected { color: #1976D2; background: white; }"
        "QTabBar::tab:hover:!selected { background: #E6E6E6; }"));

    view = new SelectListView(ui->ListWidget);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    layout->addWidget(tabBar);
    layout->addWidget(view);

    // Connected after the first tab exists, so building the picker does not filter.
    connect(tabBar, SIGNAL(currentChanged(int)), this, SLOT(tabChange(int)));
    connect(ui->CancelButton, SIGNAL(clicked()), this, SIGNAL(cancel()));
    connect(ui->SelectButton, SIGNAL(clicked()), this, SIGNAL(select()));
    connect(view, SIGNAL(doubleClicked(QModelIndex)), this, SIGNAL(select()));
}

SelectListDialog::~SelectListDialog()
{
    // Deleting a child widget also takes it off its parent's list, so ListWidget does not delete
    // these two again.
    delete tabBar;
    delete view;
    delete ui;
}

void SelectListDialog::setListModel(ListModelCore *model)
{
    if (!model)
        return;
    view->setListModel(model);
    createTag(model->tagList);
}

void SelectListDialog::createTag(QList<QString> tags)
{
    // The list is a copy, so the model's own tags stay untouched. With tabs All and Wood, the tags
    // Wood and Metal add only Metal.
    for (int i = 0; i < tabBar->count(); ++i)
        tags.removeOne(tabBar->tabText(i));
    for (const QString &tag : tags)
        tabBar->addTab(tag);
}

QModelIndex SelectListDialog::selectedIndex() const
{
    // The view may have no selection model before a model is set, hence the null check.
    const QItemSelectionModel *selection = view->selectionModel();
    return selection ? selection->currentIndex() : QModelIndex();
}

void SelectListDialog::tabChange(int index)
{
    // The first tab shows everything whatever its translated caption says.
    view->tabChange(index == 0 ? QStringLiteral("All") : tabBar->tabText(index));
}
