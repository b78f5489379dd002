#include "ui/mainDialog.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "presets/libraryListModel.h"
#include "presets/libraryListedData.h"
#include "presets/listedDataCore.h"
#include "presets/materialListModel.h"
#include "presets/materialListedData.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"
#include "ui_mainDialog.h"

#include <QHash>
#include <QMessageBox>

namespace {

// Each panel remembers the item it was built for: formal names need not be
// unique in a project file, items are.
const char *const panelItemProperty = "panelItem";

ItemInfo *itemOfPanel(const ParamWidget *panel)
{
    return reinterpret_cast<ItemInfo *>(panel->property(panelItemProperty).value<quintptr>());
}

ListedDataCore *pickedEntry(SelectListDialog *picker, QAbstractItemModel *model)
{
    if (!model)
        return nullptr;
    const QVariant entry = model->data(picker->selectedIndex(), 256);
    if (!entry.isValid())
        return nullptr;
    return entry.value<ListedDataCore *>();
}

} // namespace

void MainDialog::onUpdateParam()
{
    QHash<ItemInfo *, ParamWidget *> panels;
    for (ParamWidget *panel : ui->ParamDisplayArea->findChildren<ParamWidget *>())
        panels.insert(itemOfPanel(panel), panel);

    for (ItemInfo *item : dataManager->ImageItem()) {
        ParamWidget *panel = panels.take(item);
        if (panel) {
            panel->updateParameter();
            continue;
        }
        panel = new ParamWidget(item, nullptr);
        panel->setProperty(panelItemProperty, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
        // Reordering an item's rows changes the job without an undo record;
        // the close question must still know about it.
        for (CustomTableWidget *table : panel->findChildren<CustomTableWidget *>())
            connect(table, &CustomTableWidget::moveRow, this, [this]() { dataManager->modified(); });
        ui->scrollAreaWidgetContents->addWidget(panel);
    }
    qDeleteAll(panels);
}

void MainDialog::onUpdateGraphics()
{
    for (ItemInfo *item : dataManager->ImageItem())
        item->setItemToScene(scene);
}

void MainDialog::onChangeOrder(int prev, int curr)
{
    dataManager->changeOrder(prev, curr);
    dataManager->modified();
}

void MainDialog::onClickGridOn(bool offGrid)
{
    if (offGrid)
        scene->hideGrid();
    else
        scene->showGrid();
}

void MainDialog::onClickCopy()
{
    scene->copyFlexFrame();
}

void MainDialog::openLibrary()
{
    if (libraryDialog->isHidden())
        libraryDialog->show();
}

void MainDialog::openMaterial()
{
    if (materialDialog->isHidden())
        materialDialog->show();
}

void MainDialog::selectLibrary()
{
    libraryDialog->hide();
    ListedDataCore *entry = pickedEntry(libraryDialog, libraryModel);
    scene->clearSelection();
    auto *drawing = dynamic_cast<LibraryListedData *>(entry);
    if (!drawing)
        return;
    EN_LOAD_STATE state = LOAD_STATE_NONE;
    ItemInfo *item = dataManager->loadImage(drawing, &state);
    if (state != LOAD_STATE_SUCCESS || !item) {
        // Listed like a file that did not import.
        showErrStrings({{drawing->name, ItemInfo::getLoadStateStr(state)}});
        return;
    }
    item->setItemToScene(scene);
    // No undo record, but the close question must protect the drawing.
    dataManager->modified();
    onUpdateParam();
}

void MainDialog::selectMaterial()
{
    materialDialog->hide();
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Confirmation"), tr("Parameter will overwrite.\nContinue?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    auto *material = dynamic_cast<MaterialListedData *>(pickedEntry(materialDialog, materialModel));
    if (!material)
        return;
    dataManager->setMaterialData(material);
    onUpdateParam();
    // Applying a material marks nothing modified itself; only a refresh that
    // changes what a panel shows does.
    queueEstimationTime();
}
