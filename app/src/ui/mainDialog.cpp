#include "ui/mainDialog.h"

#include "common/sysParam.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMessageBox>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWidget>

MainDialog::MainDialog(QWidget *parent)
    : QMainWindow(parent)
{
    mainUIInit();
    autoDisplayUpdateMessage();
}

MainDialog::~MainDialog() = default;

void MainDialog::mainUIInit()
{
    setWindowTitle(QStringLiteral("VANDRODesktop") + QStringLiteral(" _ ") + tr("Undefined"));
    resize(1024, 720);

    QWidget *central = new QWidget(this);
    QVBoxLayout *layout = new QVBoxLayout(central);
    QWidget *graphicsViewArea = new QWidget(central);
    graphicsViewArea->setObjectName(QStringLiteral("GraphicsViewArea"));
    layout->addWidget(graphicsViewArea);
    setCentralWidget(central);

    qInfo() << QStringLiteral("MainUI Initialized.");
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    // The editing view that this notification fits into the area is not part
    // of the window yet; the base handling is all there is to do.
    QMainWindow::resizeEvent(event);
}

void MainDialog::closeEvent(QCloseEvent *event)
{
    qInfo() << QStringLiteral("MainDialog Finalize.");
    if (finalized) {
        event->accept();
        qInfo() << QStringLiteral("Finalized.");
        return;
    }

    if (!isProjectSaved()) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(this, tr("close process"),
                                  tr("Opened Project has not saved.\nDo you want to save and exit?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && onClickSave() != 0)) {
            event->ignore();
            return;
        }
    }

    projectFinal();
    finalized = true;
    event->accept();
    qInfo() << QStringLiteral("Finalized.");
}

// Without a project store there is no open project: the path to reopen stays
// the one the settings brought, as for a new project.
void MainDialog::projectFinal()
{
    SysParam *param = SysParam::getInstance();
    param->setCurrentProject(param->getCurrentProject());
}

// No project store yet, so there is never unsaved work and nothing to save.
bool MainDialog::isProjectSaved() const
{
    return true;
}

int MainDialog::onClickSave()
{
    return 0;
}
