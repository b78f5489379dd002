/*
 * Checks for a newer version and hands the upgrade to a separate updater process. When the
 * automatic check finds one, it opens the about dialog, whose versionUp() signal leads to
 * onVersionUp(): save the project, start the updater, close the window. A launcher set beforehand
 * takes the place of the normal process start.
 */
#include "ui/mainDialog.h"

#include "common/sysParam.h"
#include "common/versionInfo.h"
#include "ui/dialogs/aboutDialog.h"

#include <QMessageBox>
#include <QProcess>
#include <QSysInfo>

namespace {

// Empty until setUpdaterLauncher() fills it; the reference lets the setter and startUpdater()
// share one static object.
MainDialog::UpdaterLauncher &updaterLauncher()
{
    static MainDialog::UpdaterLauncher launcher;
    return launcher;
}

bool startUpdater(const QString &program, const QStringList &arguments)
{
    if (updaterLauncher())
        return updaterLauncher()(program, arguments);
    // Detached, so the updater keeps running after onVersionUp() has closed the window. The result
    // tells only whether it started.
    return QProcess::startDetached(program, arguments);
}

bool isMacOs()
{
    const QString product = QSysInfo::productType();
    return product.contains(QLatin1String("MacOS"), Qt::CaseInsensitive)
        || product.contains(QLatin1String("osx"), Qt::CaseInsensitive);
}

} // namespace

void MainDialog::setUpdaterLauncher(UpdaterLauncher launcher)
{
    updaterLauncher() = std::move(launcher);
}

void MainDialog::autoDisplayUpdateMessage()
{
    if (!SysParam::getInstance()->getNotifyUpgrade())
        return;
    VersionInfo versionInfo;
    // A failed fetch ends as quietly as an up-to-date version.
    if (!versionInfo.fetchLatestVersion() || versionInfo.isLatestVersion())
        return;
    AboutDialog dialog(this);
    connect(&dialog, SIGNAL(versionUp()), this, SLOT(onVersionUp()));
    dialog.show();
    dialog.onUpdateCheckButtonPushed();
}

void MainDialog::onVersionUp()
{
    // Any nonzero result counts as not saved, and then nothing but an explicit Yes goes on.
    if (onClickSave() != 0) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(this, tr("SoftwareVersionUp"),
                                  tr("Would you like to continue upgrading without saving project?"),
                                  QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes)
            return;
    }

    const QString appPath = SysParam::getInstance()->getAppPath();
    QString program;
    QStringList arguments {QStringLiteral("--updater"), QStringLiteral("--script ")};
    if (isMacOs()) {
        program = appPath + QStringLiteral("/maintenancetool") + QStringLiteral(".app")
            + QStringLiteral("/Contents/MacOS/maintenancetool");
        arguments << appPath + QStringLiteral("/auto_update.qs");
    } else {
        program = appPath + QStringLiteral("/maintenancetool") + QStringLiteral(".app");
        arguments << QStringLiteral("auto_update.qs");
    }

    // After a failed start the window stays open with the project.
    if (startUpdater(program, arguments))
        close();
    else
        QMessageBox::information(this, tr("info"), tr("Failed to start maintenanceTool."), QMessageBox::Ok);
}
