/*
 * Carries accepted machine settings over to the canvas, sends parameter G-code to the machine, and
 * opens the about dialog and the web pages. Cancelling the settings dialog leaves the scene and
 * both views untouched.
 */
#include "ui/mainDialog.h"

#include "common/buildSettings.h"
#include "common/sysParam.h"
#include "machine/vandroMachine.h"
#include "ui/dialogs/aboutDialog.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/graphicArea/maintenanceView.h"
#include "ui_mainDialog.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

void openPage(const QString &host, const QString &path)
{
    // Host and path are joined as they are, so the path must begin with a slash.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + host + path, QUrl::TolerantMode));
}

} // namespace

void MainDialog::onClickSettingMenu()
{
    if (settingDialog->exec() != QDialog::Accepted)
        return;
    // The old grid goes before the work area changes and the new one is made after; the views take
    // the scene once its range is set.
    scene->destructGrid();
    scene->setMovableRange(SysParam::getInstance()->getWorkArea());
    scene->createGrid();
    mainView->setSceneAndRange(scene);
    maintenanceView->setSceneAndRange(scene);
    // The views keep the old scale otherwise, and a larger area would not fit.
    fitViewsToArea();
}

void MainDialog::sendParaChange()
{
    machine->setParameter(createParameterGCode());
    // This request is forced, so the time is estimated anew even when the job text has not
    // changed.
    wrapperEstimationTime();
}

void MainDialog::onClickAbout()
{
    AboutDialog dialog(this);
    connect(&dialog, SIGNAL(versionUp()), this, SLOT(onVersionUp()));
    dialog.exec();
}

void MainDialog::onClickReleaseNote()
{
    openPage(BuildSettings::webSiteHost(), QStringLiteral("/manual/vandro-desktop-releasenotes/"));
}

void MainDialog::openManual()
{
    openPage(BuildSettings::webSiteHost(), QStringLiteral("/manual/vandro_desktop/"));
}

void MainDialog::openForum()
{
    openPage(BuildSettings::forumHost(), QStringLiteral("/"));
}
