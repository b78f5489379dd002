#include "ui/dialogs/selectListView.h"

#include "presets/listModelCore.h"

SelectListView::SelectListView(QWidget *parent)
    : QListView(parent)
{
}

SelectListView::~SelectListView() = default;

void SelectListView::setListModel(ListModelCore *model)
{
    if (!model)
        return;
    setModel(model);
    if (model->listType() == 1) {
        setViewMode(QListView::IconMode);
        setIconSize(QSize(40, 40));
        setGridSize(QSize(60, 60));
        setSpacing(10);
        setMovement(QListView::Snap);
        setResizeMode(QListView::Adjust);
        // Names under the icons fit the grid better in a smaller font.
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
    }
}

void SelectListView::tabChange(const QString &tag)
{
    QAbstractItemModel *listModel = model();
    if (!listModel)
        return;
    const bool showAll = tag == QLatin1String("All");
    for (int row = 0; row < listModel->rowCount(); ++row) {
        bool hidden = false;
        if (!showAll) {
            const ListedDataCore *entry =
                listModel->index(row, 0).data(Qt::UserRole).value<ListedDataCore *>();
            // A row without an entry has nothing to match the tag against.
            hidden = !entry || entry->tag != tag;
        }
        setRowHidden(row, hidden);
    }
}
