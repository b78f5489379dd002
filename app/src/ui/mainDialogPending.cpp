#include "ui/mainDialog.h"

#include "common/dataManager.h"

// Slots of flows that are not built yet. Each does nothing, so that the
// window's wiring is complete; the save reports that nothing was saved.

void MainDialog::onClickCopy() {}

int MainDialog::onClickSave()
{
    return dataManager->isSaved ? 0 : 506;
}

int MainDialog::onClickSaveAs()
{
    return 506;
}

void MainDialog::onClickLoad() {}
void MainDialog::onClickNewProject() {}
void MainDialog::onClickImportProject() {}
void MainDialog::onClickGridOn(bool) {}
void MainDialog::onUpdateParam() {}
void MainDialog::onUpdateGraphics() {}
void MainDialog::onChangeOrder(int, int) {}
void MainDialog::openLibrary() {}
void MainDialog::selectLibrary() {}
void MainDialog::openMaterial() {}
void MainDialog::selectMaterial() {}
void MainDialog::importFiles(QStringList) {}
void MainDialog::clearCurrentProject() {}
void MainDialog::applyProject(int) {}

void MainDialog::onClickSettingMenu() {}
void MainDialog::onClickAbout() {}
void MainDialog::onClickReleaseNote() {}
void MainDialog::openManual() {}
void MainDialog::openForum() {}
void MainDialog::sendParaChange() {}
