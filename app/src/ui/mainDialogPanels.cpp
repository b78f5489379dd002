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
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"
#include "ui_mainDialog.h"

#include <QCoreApplication>
#include <QHash>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {

// Panels built between two passes of the event loop. Every panel leaves
// zero-time timers and posted events that only the event loop disposes of;
// piled up for a whole project they make each further panel slower, so the
// loop gets a pass (without user input) after every few panels.
constexpr int PanelsPerPass = 100;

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
    // A pass of the event loop may bring a request for panels while they
    // are being built; it is served once the current build is done.
    static bool building = false;
    static bool askedAgain = false;
    if (building) {
        askedAgain = true;
        return;
    }
    building = true;
    do {
        askedAgain = false;
        buildParamPanels();
    } while (askedAgain);
    building = false;
}

void MainDialog::buildParamPanels()
{
    // By item, not by formal name: names need not be unique in a project
    // file, items are.
    QHash<ItemInfo *, ParamWidget *> panels;
    for (ParamWidget *panel : ui->ParamDisplayArea->findChildren<ParamWidget *>())
        panels.insert(panel->shownItem(), panel);

    QList<QWidget *> added;
    QList<ItemInfo *> newItems;
    for (ItemInfo *item : dataManager->ImageItem()) {
        if (ParamWidget *panel = panels.take(item))
            panel->updateParameter();
        else
            newItems.append(item);
    }
    // Their items left the project.
    qDeleteAll(panels);

    VerticalOrderedWidget *column = ui->scrollAreaWidgetContents;
    for (ItemInfo *item : qAsConst(newItems)) {
        // Built inside the column: a panel built alone and then moved in
        // would take the window's style anew, every widget of it over again.
        // Its table is built once it comes into the list's view.
        auto *panel = new ParamWidget(item, column, ParamWidget::TableBuild::WhenNeeded);
        // Reordering an item's rows changes the job without an undo record;
        // the close question must still know about it.
        connect(panel, &ParamWidget::rowMoved, this, [this]() { dataManager->modified(); });
        added.append(panel);
        if (added.size() == PanelsPerPass) {
            column->addWidgets(added);
            added.clear();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    column->addWidgets(added);
}

// Each frame put on the canvas is selected, and every selection change asks
// for the whole selection again: announced per frame, a big project would
// cost as many times the selection as it has frames. The change is told once.
void MainDialog::onUpdateGraphics()
{
    const QList<QGraphicsItem *> selectedBefore = scene->selectedItems();
    {
        const QSignalBlocker quiet(scene);
        for (ItemInfo *item : dataManager->ImageItem())
            item->setItemToScene(scene);
    }
    if (scene->selectedItems() != selectedBefore)
        emit static_cast<QGraphicsScene *>(scene)->selectionChanged();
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
