#include "ui/mainDialog.h"

#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "transfer/processTimeCalculator.h"
#include "ui/command/commandManager.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/widgets/paramWidget.h"
#include "ui_mainDialog.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {

const QString projectExtension = QStringLiteral(".vnp");
const QString browserExtension = QStringLiteral(".vnw");

QString &saveAsFolder()
{
    static QString folder = QStringLiteral("/");
    return folder;
}

QString &loadFolder()
{
    static QString folder = QStringLiteral("/");
    return folder;
}

QString &importFolder()
{
    static QString folder = QStringLiteral("/");
    return folder;
}

void rememberFolder(QString *folder, const QString &path)
{
    *folder = path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString titleFor(const QString &projectName)
{
    return QStringLiteral("VANDRODesktop") + QStringLiteral(" _ ") + projectName;
}

// A browser-edition import is bound to the native file beside it. When that
// file exists already, the first save must ask where to write, or it would
// overwrite a project the user never opened.
int importBrowserProject(DataManager *dataManager, const QString &path)
{
    const int result = dataManager->loadBrowserProject(path);
    if (result == 0 && QFileInfo::exists(dataManager->projPath))
        dataManager->projPath.clear();
    return result;
}

} // namespace

bool MainDialog::confirmChangeProject()
{
    if (dataManager->isSaved)
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("confirmation"), tr("This project is modified. \nDo you want to save changes?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        return onClickSave() == 0;
    return answer == QMessageBox::No;
}

bool MainDialog::isUntitled() const
{
    return windowTitle() == titleFor(tr("Undefined")) || dataManager->projPath.isEmpty();
}

int MainDialog::prepareSave()
{
    if (dataManager->ImageItem().isEmpty())
        qInfo() << QStringLiteral("There is no object when saving.");
    return ungroupAndCheckWorkArea() ? 0 : 505;
}

int MainDialog::onClickSave()
{
    qDebug() << QStringLiteral("Save function in.");
    if (dataManager->isSaved)
        return 0;
    if (prepareSave() != 0)
        return 505;
    if (isUntitled())
        return onClickSaveAs();
    return finishSave(dataManager->saveProject());
}

int MainDialog::onClickSaveAs()
{
    qDebug() << QStringLiteral("SaveAs function in.");
    if (prepareSave() != 0)
        return 505;
    QString path = QFileDialog::getSaveFileName(this, tr("Save As"), saveAsFolder(),
                                                QStringLiteral("projectFile(*") + projectExtension + QStringLiteral(")"));
    if (path.isEmpty())
        return 506;
    rememberFolder(&saveAsFolder(), path);
    if (!path.endsWith(projectExtension))
        path += projectExtension;
    return finishSave(dataManager->saveProject(path));
}

int MainDialog::finishSave(int result)
{
    if (result == 502) {
        showErrMes(QtInfoMsg, tr("Failed to open project."));
        return 502;
    }
    dataManager->isSaved = true;
    qInfo() << QStringLiteral("Save done.");
    setWindowTitle(titleFor(dataManager->projectName()));
    return 0;
}

void MainDialog::onClickLoad()
{
    qDebug() << QStringLiteral("Load function in.");
    if (!confirmChangeProject())
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Load Project"), loadFolder(),
                                                      QStringLiteral("projectFile(*") + projectExtension
                                                          + QStringLiteral(")"));
    if (path.isEmpty())
        return;
    rememberFolder(&loadFolder(), path);
    clearCurrentProject();
    applyProject(dataManager->loadProject(path));
}

void MainDialog::onClickNewProject()
{
    qDebug() << QStringLiteral("Project refresh in.");
    if (!confirmChangeProject())
        return;
    clearCurrentProject();
    applyProject(0);
}

void MainDialog::onClickImportProject()
{
    qDebug() << QStringLiteral("Import VANDROSoftware Project in.");
    if (!confirmChangeProject())
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Import VANDROSoftware Project"), importFolder(),
                                                      QStringLiteral("projectFile(*") + browserExtension
                                                          + QStringLiteral(")"));
    if (path.isEmpty())
        return;
    rememberFolder(&importFolder(), path);
    clearCurrentProject();
    applyProject(importBrowserProject(dataManager, path));
}

void MainDialog::clearCurrentProject()
{
    scene->unsetGroup();
    scene->toggleActionGroup(false);
    // Each selected frame taken off the canvas would announce the selection
    // anew, and every announcement asks for the whole selection: a big
    // project would cost as many times the selection as it has frames. The
    // change is told once.
    const int selectedBefore = scene->selectedItems().size();
    {
        const QSignalBlocker quiet(scene);
        // Newest first: the scene finds the frame added last at the end of
        // its list of frames, any other by searching it.
        const QList<ItemInfo *> items = dataManager->ImageItem();
        for (auto it = items.crbegin(); it != items.crend(); ++it)
            (*it)->removeItemFromScene(scene);
    }
    // Frames only leave the selection here: a change shows in the count.
    if (scene->selectedItems().size() != selectedBefore)
        emit static_cast<QGraphicsScene *>(scene)->selectionChanged();
    qDeleteAll(ui->ParamDisplayArea->findChildren<ParamWidget *>());
    dataManager->dataClear();
    commandManager->clearHistory();
    // The estimated job shares the items' G-code lines: kept, it would hold
    // them past the clear.
    estimatedJobText.clear();
    dataManager->freeClearedItems();
    // An estimate under way still holds the job's lines.
    if (timeCalculator)
        timeCalculator->handBackFreedMemory();
}

void MainDialog::applyProject(int code)
{
    if (code == 602 || code == 603)
        becomeUntitled();
    onUpdateParam();
    // The canvas changes as a whole: the frames of the project before are
    // gone, the new ones stand anywhere, their handles beyond the work area
    // at its edges. Qt's item-by-item account of what to repaint would cost
    // more than the paint for a big project, and it leaves out the handles.
    scene->repaintWhole();
    onUpdateGraphics();
    const QString name = dataManager->projectName();
    setWindowTitle(titleFor(name.isEmpty() ? tr("Undefined") : name));
    if (code == 603 || code == 602) {
        // The canvas holds what loaded before the failure, if anything: the
        // estimate shown must be of that job, not of the project before.
        requestEstimationTime(false);
    }
    if (code == 603) {
        showErrMes(QtInfoMsg, tr("Existing invalid data."));
    } else if (code == 602) {
        showErrMes(QtInfoMsg, tr("Failed to open project."));
    } else {
        qInfo() << QStringLiteral("Load done.");
        wrapperEstimationTime();
    }
}

// What a failed load leaves is no file's content: it must never be saved
// over the project open before nor over the file that failed, so Save asks
// for a name. Items read before the failure are unsaved work of their own.
void MainDialog::becomeUntitled()
{
    dataManager->projPath.clear();
    dataManager->projName.clear();
    dataManager->isSaved = dataManager->ImageItem().isEmpty();
}

void MainDialog::importFiles(QStringList files)
{
    static const QRegularExpression projectSuffix(QStringLiteral("(vnp|vnw)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    for (const QString &path : files) {
        const QString suffix = QFileInfo(path).suffix();
        if (!projectSuffix.match(suffix).hasMatch())
            continue;
        if (confirmChangeProject()) {
            clearCurrentProject();
            // The native extension in any letter case is a native project.
            if (suffix.compare(QStringLiteral("vnp"), Qt::CaseInsensitive) == 0)
                applyProject(dataManager->loadProject(path));
            else
                applyProject(importBrowserProject(dataManager, path));
        }
        return;
    }
    commandManager->importCommnad(files);
}

int MainDialog::showErrMes(QtMsgType type, QString text)
{
    switch (type) {
    case QtWarningMsg:
        return QMessageBox::warning(this, tr("WARNING"), text, QMessageBox::Ok);
    case QtCriticalMsg:
        return QMessageBox::critical(this, tr("CRITICAL"), text, QMessageBox::Ok);
    case QtInfoMsg:
        return QMessageBox::information(this, tr("INFO"), text, QMessageBox::Ok);
    default:
        return QMessageBox::Ok;
    }
}
