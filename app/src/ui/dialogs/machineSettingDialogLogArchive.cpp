// The log archive: the log folder zipped together with a system-information
// file, into a folder the user chooses.
#include "ui/dialogs/machineSettingDialog.h"

#include "common/dataManager.h"
#include "common/sysParam.h"

#include <JlCompress.h>
#include <quazip.h>

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>

namespace {

MachineSettingDialog::FolderChooser &folderChooser()
{
    static MachineSettingDialog::FolderChooser chooser;
    return chooser;
}

QString chooseFolder(QWidget *parent, const QString &caption, const QString &start)
{
    if (folderChooser())
        return folderChooser()(parent, caption, start);
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

// The log folder, hidden files and sub-folders included, into a new zip whose
// entry names are marked as UTF-8, so that other tools read non-ASCII names
// as they are. The zip is written under a temporary name beside the archive
// and takes the archive's name only when complete, so that a failure never
// removes or spoils an earlier archive of the same name.
bool writeArchive(const QString &archivePath, const QString &folder)
{
    const QFileInfo target(archivePath);
    QDir().mkpath(target.absolutePath());
    QTemporaryFile partial(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                           + QStringLiteral(".XXXXXX"));
    if (!partial.open())
        return false;
    partial.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    const QString partialPath = partial.fileName();
    partial.close();

    QuaZip zip(partialPath);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const bool packed = JlCompress::compressSubDir(&zip, folder, folder, true, QDir::Hidden);
    zip.close();
    if (!packed || zip.getZipError() != ZIP_OK)
        return false;
    // rename(2) replaces an earlier archive in one step.
    if (std::rename(QFile::encodeName(partialPath).constData(), QFile::encodeName(archivePath).constData()) != 0)
        return false;
    partial.setAutoRemove(false);
    return true;
}

bool writeSystemInfo(const QString &path, const SysParam &sys)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    QTextStream out(&file);
    out << "AcountName: " << sys.getUUID().toString() << "\n";
    out << "ProductType: " << sys.getOsName() << "\n";
    out << "ProductVersion: " << sys.getOsVer() << "\n";
    out << "CPUArchitecture: " << sys.getCpuType() << "\n";
    out << "LaserModel: " << sys.getLaserTypeString() << "\n";
    out << "Area W: " << QString::number(sys.getWorkArea().width()) << "\n";
    out << "Area H: " << QString::number(sys.getWorkArea().height()) << "\n";
    if (sys.isOverWritePower())
        out << "Driver power:" << QString::number(sys.getDriverPower()) << "\n";
    out << "Work speed: " << QString::number(sys.getOffMachiningSpeed()) << "\n";
    out << "Raster dealing: " << QString::number(sys.getRasterDealType()) << "\n";
    if (sys.getEffectiveStrokeWid())
        out << "Effective Stroke width: " << QString::number(sys.getStrokeWidth(), 'g', 6) << "\n";
    out << QString::fromLatin1(DataManager::getInstance()->getProjectData().toBase64()) << "\n";
    out.flush();
    file.close();
    return file.error() == QFileDevice::NoError;
}

} // namespace

void MachineSettingDialog::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void MachineSettingDialog::onZipLogs()
{
    static QString archiveFolder = QStringLiteral("/");

    const QString chosen = chooseFolder(this, tr("distrbution Path"), archiveFolder);
    if (chosen.isEmpty())
        return;
    archiveFolder = chosen;

    // A failed system-information file only leaves a line in the log: the
    // archive of the log files is still worth having.
    const QString logFolder = sys->getLogPath();
    const QString systemInfoPath = logFolder + QStringLiteral("/systemInfo");
    if (!writeSystemInfo(systemInfoPath, *sys))
        qWarning() << QStringLiteral("Failed to write the system information.") << systemInfoPath;

    const QString archiveName = chosen + QLatin1Char('/') + sys->getUUID().toString() + QLatin1Char('_')
        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
    const bool archived = writeArchive(archiveName, logFolder);
    if (!archived)
        qWarning() << QStringLiteral("Failed to write the log archive.") << archiveName;

    if (QFile::exists(systemInfoPath) && !QFile::remove(systemInfoPath))
        qWarning() << QStringLiteral("Failed to remove the system information.") << systemInfoPath;

    if (!archived) {
        QMessageBox::warning(this, tr("WARNING"),
                             tr("The log archive could not be written:") + QLatin1Char('\n')
                                 + QDir::toNativeSeparators(archiveName),
                             QMessageBox::Ok);
    }
}
