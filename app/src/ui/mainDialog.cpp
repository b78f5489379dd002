/*
 * Builds the main window, wires its parts together and takes them down again. The constructor runs
 * the init steps in a fixed order, each using what earlier ones made, and ends by opening the
 * stored project or an empty one. From then on signals carry the work: edits reach the command
 * manager, and job changes and mouse releases queue a new time estimate. The event filter watches
 * the canvas for held buttons and keys. Closing stores the project path, then deletes the machine
 * link, the command manager and the canvas, setting each pointer to null so that the destructor
 * handles only what is left.
 */
#include "ui/mainDialog.h"

#include "common/dataManager.h"
#include "common/sysParam.h"
#include "machine/vandroMachine.h"
#include "presets/libraryListModel.h"
#include "presets/materialListModel.h"
#include "transfer/processTimeCalculator.h"
#include "ui/afterRepaint.h"
#include "ui/command/commandManager.h"
#include "ui/dialogs/machineSettingDialog.h"
#include "ui/dialogs/progressDialog.h"
#include "ui/dialogs/selectListDialog.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/graphicArea/maintenanceView.h"
#include "ui/widgets/maintenanceWidget.h"
#include "ui/widgets/paramPanelsInView.h"
#include "ui_mainDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSysInfo>

#include <algorithm>

namespace {

// Built on the first call, so the options can be set before any window exists.
MachineLinkOptions &machineLinkOptions()
{
    static MachineLinkOptions options;
    return options;
}

// Qt names the platform osx or macos depending on its version, so both are looked for, in any
// case.
bool isMacOs()
{
    const QString product = QSysInfo::productType();
    return product.contains(QLatin1String("MacOS"), Qt::CaseInsensitive)
        || product.contains(QLatin1String("osx"), Qt::CaseInsensitive);
}

// Yellow needs the dark ground of the status bar to be read; the label brings
// its own, so that it never stands on anything lighter.
QLabel *warningLabel(const QString &text)
{
    QLabel *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("background-color:rgb(0, 0, 0); color:yellow"));
    return label;
}

// The expanding size policy lets the label fill its page of the status stack, so that the colour
// covers the whole page and not just the text.
QLabel *connectionLabel(const QString &text, const QString &styleSheet)
{
    QLabel *label = new QLabel(text);
    label->setStyleSheet(styleSheet);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

} // namespace

// Read once, when serialPortInit builds the machine link. Options set after the window has been
// constructed do not reach that link.
void MainDialog::setMachineLinkOptions(const MachineLinkOptions &options)
{
    machineLinkOptions() = options;
}

MainDialog::MainDialog(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainDialog)
{
    // The order matters. setupUi makes the widgets the other steps reach through ui; commandInit
    // needs the scene, and deleteMenuInit needs the command manager. connectionInit follows the
    // steps that make its senders and receivers, and projectInit follows it, so that signals sent
    // while a project loads find their slots.
    mainUIInit();
    systemInit();
    graphicsAreaInit();
    maintenanceAreaInit();
    commandInit();
    optionAreaInit();
    projectMenuInit();
    deleteMenuInit();
    statusbarInit();
    serialPortInit();
    progressInit();
    libraryInit();
    materialsInit();
    connectionInit();
    projectInit();
    autoDisplayUpdateMessage();
}

MainDialog::~MainDialog()
{
    // Normally the close event has shut these down already. A window that is
    // destroyed without one must still stop the machine link's thread and
    // give the project's frames back before the canvas goes.
    if (machine)
        serialPortFinal();
    // The command manager was given the scene, so it goes while the scene still exists.
    if (commandManager)
        commandFinal();
    if (scene)
        graphicsAreaFinal();
    // This frees only the struct of pointers. The widgets are children of the window and go later,
    // in the base class destructor.
    delete ui;
}

void MainDialog::mainUIInit()
{
    ui->setupUi(this);
    // The window's own style sheet is handed to the whole application, so that it also reaches
    // separate top-level windows such as dialogs and tooltips.
    qApp->setStyleSheet(styleSheet()
                        + QStringLiteral("QToolTip { height: 10px; color:white; background-color:steelblue; "
                                         "border-radius:3px; }"));
    setWindowTitle(QStringLiteral("VANDRODesktop") + QStringLiteral(" _ ") + tr("Undefined"));
    ui->menuBar->hide();
    // On this platform Qt::CTRL stands for the Command key, so redo becomes Command+Shift+Z there.
    if (isMacOs())
        ui->RedoButton->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z));
    timeCalculator = new ProcessTimeCalculator();
    estimationAfterRepaint = new AfterRepaint([this]() { runQueuedEstimationTime(); }, this);
    qInfo() << QStringLiteral("MainUI Initialized.");
}

void MainDialog::systemInit()
{
    settingDialog = new MachineSettingDialog(this);
    // Slots on the same signal run in the order they were connected: sendParaChange comes before
    // materialsUpdate.
    connect(settingDialog, SIGNAL(systemSaved()), this, SLOT(sendParaChange()));
    connect(settingDialog, SIGNAL(systemSaved()), this, SLOT(materialsUpdate()));
}

void MainDialog::graphicsAreaInit()
{
    // Made without a parent, so its end is decided by graphicsAreaFinal, which first takes the
    // project's frames out of it.
    scene = new MainScene(nullptr);
    scene->setMovableRange(SysParam::getInstance()->getWorkArea());
    scene->createGrid();
    mainView = new MainView(ui->GraphicsViewArea);
    // Each view copies its range when it is given the scene and does not follow later changes by
    // itself. The scene's range is therefore set before either view is made.
    mainView->setSceneAndRange(scene);
    maintenanceView = new MaintenanceView(scene, ui->GraphicsViewArea);
    // Both views fill the same parent. Without an explicit hide, this one would be shown together
    // with the window and cover the editing view.
    maintenanceView->hide();
    jogStep = 3;
    connect(maintenanceView, SIGNAL(sendPos(QPointF)), this, SLOT(onMoveDirectly(QPointF)));
    scene->installEventFilter(this);
    // The window's own resize comes before its layout has sized the canvas
    // area, so the views follow the area itself.
    ui->GraphicsViewArea->installEventFilter(this);
    qInfo() << QStringLiteral("GraphicsArea Initialized.");
}

void MainDialog::maintenanceAreaInit()
{
    maintenanceWidget = new MaintenanceWidget(nullptr);
    maintenanceWidget->setObjectName(QStringLiteral("MaintenanceWidget"));
    ui->ParamAndMaintenance->addWidget(maintenanceWidget);
    connect(maintenanceWidget, SIGNAL(close()), this, SLOT(onConfirmPositionClose()));
    connect(maintenanceWidget, SIGNAL(MoveUp()), this, SLOT(onMoveUp()));
    connect(maintenanceWidget, SIGNAL(MoveDown()), this, SLOT(onMoveDown()));
    connect(maintenanceWidget, SIGNAL(MoveRight()), this, SLOT(onMoveRight()));
    connect(maintenanceWidget, SIGNAL(MoveLeft()), this, SLOT(onMoveLeft()));
    qInfo() << QStringLiteral("MaintenanceArea Initialized.");
}

void MainDialog::commandInit()
{
    // A shared instance that the window uses but does not delete; connectionInit, projectInit and
    // closeEvent all go through this pointer.
    dataManager = DataManager::getInstance();
    commandManager = new CommandManager(scene);
    qInfo() << QStringLiteral("CommandManager Initialized.");
}

void MainDialog::optionAreaInit()
{
    optionMenu = new QMenu(this);
    QAction *setting = new QAction(tr("Setting"), this);
    setting->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_Comma));
    connect(setting, SIGNAL(triggered()), this, SLOT(onClickSettingMenu()));
    QAction *about = new QAction(tr("About"), this);
    connect(about, SIGNAL(triggered()), this, SLOT(onClickAbout()));
    QAction *releaseNote = new QAction(tr("Release Note"), this);
    connect(releaseNote, SIGNAL(triggered()), this, SLOT(onClickReleaseNote()));
    optionMenu->addActions({setting, about, releaseNote});
    // A button does not take ownership of its menu; the menu is the window's child and goes with
    // it. The same holds for the menus set below.
    ui->OptionButton->setMenu(optionMenu);
}

void MainDialog::projectMenuInit()
{
    saveMenu = new QMenu(this);
    QAction *save = new QAction(tr("Save"), this);
    save->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_S));
    // onClickSave returns a result that closeEvent checks; called through a signal, as here, that
    // result is dropped.
    connect(save, SIGNAL(triggered()), this, SLOT(onClickSave()));
    QAction *saveAs = new QAction(tr("Save as"), this);
    saveAs->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S));
    connect(saveAs, SIGNAL(triggered()), this, SLOT(onClickSaveAs()));
    saveMenu->addActions({save, saveAs});
    ui->ProjectSaveButton->setMenu(saveMenu);

    loadMenu = new QMenu(this);
    QAction *load = new QAction(tr("Load"), this);
    load->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_O));
    connect(load, SIGNAL(triggered()), this, SLOT(onClickLoad()));
    QAction *newProject = new QAction(tr("New Project"), this);
    newProject->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_N));
    connect(newProject, SIGNAL(triggered()), this, SLOT(onClickNewProject()));
    QAction *importProject = new QAction(tr("Import Project"), this);
    connect(importProject, SIGNAL(triggered()), this, SLOT(onClickImportProject()));
    loadMenu->addActions({load, newProject, importProject});
    ui->ProjectLoadButton->setMenu(loadMenu);
    qInfo() << QStringLiteral("ProjectMenu Initialized.");
}

// The actions are connected straight to the command manager, so it must exist by now: a connection
// to null fails with only a warning. When commandFinal deletes the manager, Qt drops these
// connections, and the menu entries then do nothing.
void MainDialog::deleteMenuInit()
{
    deleteMenu = new QMenu(this);
    QAction *deleteOne = new QAction(tr("Delete"), this);
    deleteOne->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(deleteOne, SIGNAL(triggered()), commandManager, SLOT(deleteCommand()));
    QAction *deleteAll = new QAction(tr("Delete all"), this);
    deleteAll->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_Delete));
    connect(deleteAll, SIGNAL(triggered()), commandManager, SLOT(deleteAllCommand()));
    deleteMenu->addActions({deleteOne, deleteAll});
    ui->DeleteButton->setMenu(deleteMenu);
}

void MainDialog::statusbarInit()
{
    statusArea = new QWidget(this);
    // Holds both connection labels but shows one at a time, so a change of state is a change of
    // page and the layout does not move.
    connectionStack = new QStackedWidget();
    messageArea = new QWidget();

    connectedLabel = connectionLabel(tr("Connected."), QStringLiteral("background-color:green; color:white"));
    disconnectedLabel = connectionLabel(tr("Disconnected."), QStringLiteral("background-color:red; color:white"));
    connectionStack->addWidget(connectedLabel);
    connectionStack->addWidget(disconnectedLabel);
    doorOpenLabel = warningLabel(tr("Door is open."));
    chillerOffLabel = warningLabel(tr("Chiller is off."));
    limitHitLabel = warningLabel(
        tr("It touched to limit switch. Please check the work area, and adjust your machine."));

    QHBoxLayout *statusLayout = new QHBoxLayout();
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(connectionStack, 0, Qt::AlignCenter);
    statusLayout->addWidget(messageArea, 1);
    statusArea->setLayout(statusLayout);
    statusArea->setContentsMargins(0, 0, 0, 0);
    statusArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Added as a permanent widget, so that temporary status bar messages do not cover it; the
    // stretch of 1 lets it take the free width.
    ui->statusBar->addPermanentWidget(statusArea, 1);
    ui->statusBar->setContentsMargins(0, 0, 0, 0);

    // The window starts as disconnected and without warnings. It connects to the machine's state
    // signal only later, in connectionInit.
    connectionStack->setCurrentWidget(disconnectedLabel);
    connectionStack->setContentsMargins(0, 0, 0, 0);
    // 100 pixels, or what the longer of the two texts takes in the font in use.
    const int connectionText = std::max(connectedLabel->sizeHint().width(), disconnectedLabel->sizeHint().width());
    // A longest text of 120 pixels gives a width of 128; one of 80 gives 88, which is raised to
    // 100. Measuring both labels keeps the width the same whichever is shown.
    connectionStack->setFixedWidth(std::max(100, connectionText + 8));
    connectionStack->setFixedHeight(ui->statusBar->height() - 4);
    connectionStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    messageLayout = new QHBoxLayout();
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->addWidget(doorOpenLabel, 1);
    messageLayout->addWidget(chillerOffLabel, 1);
    messageLayout->addWidget(limitHitLabel, 1);
    // Against a stretch of 1 for each label, this takes nearly all the spare width, so the
    // warnings that are shown stay together at the left.
    messageLayout->addStretch(100);
    messageArea->setLayout(messageLayout);
    // Hidden explicitly, since children otherwise appear with their parent. A hidden label takes
    // no room in the layout, so a single warning stands at the left whichever it is.
    doorOpenLabel->hide();
    chillerOffLabel->hide();
    limitHitLabel->hide();
}

void MainDialog::serialPortInit()
{
    // Made without a parent: serialPortFinal deletes it at a chosen point of the shutdown, before
    // the objects its signals lead to.
    machine = new VandroMachine(nullptr, machineLinkOptions());
    qInfo() << QStringLiteral("SerialPort Initialized.");
}

void MainDialog::progressInit()
{
    progressDialog = new ProgressDialog(this);
    progressDialog->hide();
    // The dialog only reports what was pressed, and the window's slots act on it. The other
    // direction, from the machine's progress to the dialog, is connected in connectionInit.
    connect(progressDialog, SIGNAL(onProcess(bool)), this, SLOT(onClickPauseProcess(bool)));
    connect(progressDialog, SIGNAL(onReset()), this, SLOT(onClickResetProcess()));
    qInfo() << QStringLiteral("ProgressDialog Initialized.");
}

void MainDialog::libraryInit()
{
    libraryDialog = new SelectListDialog(this);
    libraryDialog->setWindowTitle(tr("Image Library"));
    libraryDialog->hide();
    connect(libraryDialog, SIGNAL(select()), this, SLOT(selectLibrary()));
    // Cancelling hides the dialog instead of destroying it, so the same dialog and its model serve
    // the next opening.
    connect(libraryDialog, SIGNAL(cancel()), libraryDialog, SLOT(hide()));
    // Must run before setListModel, which is handed the model through the member.
    createLibraryModel();
    libraryDialog->setListModel(libraryModel);
}

void MainDialog::materialsInit()
{
    materialDialog = new SelectListDialog(this);
    materialDialog->setWindowTitle(tr("Parameter Library"));
    materialDialog->hide();
    connect(materialDialog, SIGNAL(select()), this, SLOT(selectMaterial()));
    connect(materialDialog, SIGNAL(cancel()), materialDialog, SLOT(hide()));
    // As with the image library, the model has to exist before the dialog is given it.
    createMaterialModel();
    materialDialog->setListModel(materialModel);
}

void MainDialog::connectionInit()
{
    // These connections are matched by text at run time. A renamed signal or slot still compiles
    // and only logs a warning when the connection fails, so spellings such as importCommnad must
    // change in both places or not at all.
    connect(ui->ProjectSaveButton, SIGNAL(clicked()), this, SLOT(onClickSave()));
    connect(ui->ProjectLoadButton, SIGNAL(clicked()), this, SLOT(onClickLoad()));
    connect(ui->ManualButton, SIGNAL(clicked()), this, SLOT(openManual()));
    connect(ui->ForumButton, SIGNAL(clicked()), this, SLOT(openForum()));
    connect(ui->LoadImageButton, SIGNAL(clicked()), commandManager, SLOT(importCommnad()));
    connect(scene, SIGNAL(dropFiles(QStringList)), this, SLOT(importFiles(QStringList)));
    connect(ui->LibraryButton, SIGNAL(clicked()), this, SLOT(openLibrary()));
    connect(ui->MaterialButton, SIGNAL(clicked()), this, SLOT(openMaterial()));
    connect(ui->CopyButton, SIGNAL(clicked()), this, SLOT(onClickCopy()));
    connect(ui->PasteButton, SIGNAL(clicked()), commandManager, SLOT(pasteCommnad()));
    connect(ui->RedoButton, SIGNAL(clicked()), commandManager, SLOT(redo()));
    connect(ui->UndoButton, SIGNAL(clicked()), commandManager, SLOT(undo()));
    connect(ui->ZoomInButton, SIGNAL(clicked()), mainView, SLOT(zoomIn()));
    connect(ui->ZoomOutButton, SIGNAL(clicked()), mainView, SLOT(zoomOut()));
    connect(ui->ActualSizeButton, SIGNAL(clicked()), mainView, SLOT(actualSize()));
    connect(ui->ShowGridButton, SIGNAL(toggled(bool)), this, SLOT(onClickGridOn(bool)));
    connect(ui->shapeControlWidget, SIGNAL(shapeChanged(bool)), commandManager, SLOT(shapeChangeCommand(bool)));
    connect(ui->CheckProcessRange, SIGNAL(clicked()), this, SLOT(onClickCheckProcessRange()));
    connect(ui->ResetProcessing, SIGNAL(clicked()), this, SLOT(onClickResetProcess()));
    connect(ui->StartProcessing, SIGNAL(clicked()), this, SLOT(onClickProcess()));
    connect(ui->ConfirmPosition, SIGNAL(clicked()), this, SLOT(onConfirmPositionOpen()));
    connect(ui->ReturnToOrigin, SIGNAL(clicked()), this, SLOT(onClickReturnOrigin()));
    connect(ui->CalcNeedTime, SIGNAL(clicked()), this, SLOT(wrapperEstimationTime()));
    connect(timeCalculator, SIGNAL(estimateFinished(int)), this, SLOT(showEstimationTime(int)));
    connect(timeCalculator, SIGNAL(estimateFailed()), this, SLOT(showNoEstimationTime()));
    // The calculator can ask for another run itself; it takes the same way as a click on the
    // button.
    connect(timeCalculator, SIGNAL(callRecalcurateRequest()), this, SLOT(wrapperEstimationTime()));
    // Connected before queueEstimationTime, so for each update onUpdateParam runs first and the
    // estimate is asked for after it.
    connect(commandManager, SIGNAL(update()), this, SLOT(onUpdateParam()));
    // Undo and redo change the job without marking it modified.
    connect(commandManager, SIGNAL(update()), this, SLOT(queueEstimationTime()));
    connect(dataManager, SIGNAL(jobChanged()), this, SLOT(queueEstimationTime()));
    connect(commandManager, SIGNAL(loadErr(QMap<QString,QString>)), this,
            SLOT(showErrStrings(QMap<QString,QString>)));
    // These are automatic connections: a signal emitted on another thread is queued and its slot
    // runs on the receiver's thread. That keeps the slots below, which belong to widgets, on the
    // GUI thread. A direct connection would lose this.
    connect(machine, SIGNAL(processRateDidUpdated(int)), progressDialog, SLOT(updateProgress(int)));
    connect(machine, SIGNAL(sendGCodeDidFinished()), this, SLOT(onFinishProcess()));
    connect(machine, SIGNAL(machineStateDidUpdated()), this, SLOT(onUpdateMachineState()));
    connect(machine, SIGNAL(stopProcessBySafetyWarning()), this, SLOT(onStopProcessBySafetyWarning()));
    connect(scene, SIGNAL(grouped()), commandManager, SLOT(groupCommand()));
    connect(scene, SIGNAL(ungrouped()), commandManager, SLOT(ungroupCommand()));
    connect(scene, SIGNAL(modify(bool)), commandManager, SLOT(shapeChangeCommand(bool)));
    connect(scene, SIGNAL(copied()), this, SLOT(onClickCopy()));
    connect(scene, SIGNAL(pastedOnMenu(QPointF)), commandManager, SLOT(pasteCommnad(QPointF)));
    connect(scene, SIGNAL(deleted()), commandManager, SLOT(deleteCommand()));
    // Two signals share this name and are told apart by their arguments: Qt's own without any goes
    // to the scene's slot, the one carrying an item goes to the shape controls.
    connect(scene, SIGNAL(selectionChanged()), scene, SLOT(sendChanged()));
    connect(scene, SIGNAL(selectionChanged(QGraphicsItem*)), ui->shapeControlWidget,
            SLOT(selectChange(QGraphicsItem*)));
    // Qt gathers scene changes and emits this after control returns to the event loop. The slot
    // takes no arguments, so the list of changed areas is dropped. It runs on any visible change,
    // not just on edits of the selected item.
    connect(scene, SIGNAL(changed(QList<QRectF>)), ui->shapeControlWidget, SLOT(updateEdit()));
    connect(ui->scrollAreaWidgetContents, SIGNAL(changeOrder(int,int)), this, SLOT(onChangeOrder(int,int)));
    new ParamPanelsInView(ui->ParamDisplayArea);
    qInfo() << QStringLiteral("Connection done.");
}

// Ends in applyProject whichever way it goes: with 0 for no stored path, or with the result of the
// load.
void MainDialog::projectInit()
{
    const QString path = SysParam::getInstance()->getCurrentProject();
    if (path.isEmpty()) {
        clearCurrentProject();
        applyProject(0);
        return;
    }
    const int result = dataManager->loadProject(path);
    // A failed load may leave parts behind, so the project is cleared before applyProject is told
    // of the error.
    if (result != 0)
        clearCurrentProject();
    applyProject(result);
}

// Sees events before their target does. For the canvas and its area it only looks on: it returns
// false, so the scene still handles the same press, move or key itself.
bool MainDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->GraphicsViewArea && event->type() == QEvent::Resize) {
        fitViewsToArea();
        return false;
    }
    if (watched != scene)
        return QMainWindow::eventFilter(watched, event);

    if (event->type() == QEvent::GraphicsSceneMousePress
        || event->type() == QEvent::GraphicsSceneMouseDoubleClick) {
        // The right button's menu takes its own release; the changes its
        // commands make are asked for as they come.
        if (static_cast<QGraphicsSceneMouseEvent *>(event)->button() != Qt::RightButton)
            canvasButtonHeld = true;
    } else if (event->type() == QEvent::GraphicsSceneMouseRelease) {
        // Cleared before the request, so that the hold is already over when the estimate is
        // queued.
        canvasButtonHeld = false;
        // Queued, so that the estimate sees the layout the release has made.
        queueEstimationTime();
    } else if (event->type() == QEvent::GraphicsSceneMouseMove) {
        // A move without a button tells of a release the canvas never saw.
        if (static_cast<QGraphicsSceneMouseEvent *>(event)->buttons() == Qt::NoButton)
            endCanvasButtonHold();
    } else if (event->type() == QEvent::KeyPress) {
        const QKeyEvent *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool isDeleteKey = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        const bool isArrowKey = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right
            || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // A nudge leaves no undo record, but the close question must know of it.
        if (isArrowKey && !scene->selectedFlexFrame().isEmpty())
            dataManager->modified();
        // Modifiers are compared as a whole, so Ctrl+Alt+S matches neither branch. Most of these
        // keys repeat menu shortcuts for presses that reach the canvas as plain key events.
        if (modifiers == Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Comma: onClickSettingMenu(); break;
            case Qt::Key_A: scene->allSelect(); break;
            case Qt::Key_N: onClickNewProject(); break;
            case Qt::Key_O: onClickLoad(); break;
            case Qt::Key_S: onClickSave(); break;
            default: break;
            }
        } else if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_S) {
            onClickSaveAs();
        }
        // Shift alone deletes everything; with no modifier, or with any other combination, only
        // deleteCommand runs. The manager is checked because commandFinal leaves it null during
        // shutdown.
        if (isDeleteKey && commandManager) {
            if (modifiers == Qt::ShiftModifier)
                commandManager->deleteAllCommand();
            else
                commandManager->deleteCommand();
        }
    }
    return false;
}

bool MainDialog::event(QEvent *event)
{
    // A modal dialog (one a shortcut opens while the button is still down) or
    // another window takes the mouse: the release goes there, never to the
    // canvas, and the view does not track the mouse to tell otherwise.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)
        endCanvasButtonHold();
    return QMainWindow::event(event);
}

void MainDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // Reached for releases that no child widget accepted; those on the canvas are caught in
    // eventFilter.
    queueEstimationTime();
    QMainWindow::mouseReleaseEvent(event);
}

void MainDialog::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Uses the size the area has at this moment. If the layout changes it afterwards, the area's
    // own resize event fits the views again.
    fitViewsToArea();
}

void MainDialog::fitViewsToArea()
{
    // The views are gone once the window has shut down, possibly inside its
    // constructor.
    if (!mainView || !maintenanceView)
        return;
    // The views stand in no layout, so they are sized by hand. The explicit fits matter too:
    // MainView refits by itself only when its size changes, and a hidden view gets its resize
    // event only once it is shown.
    mainView->resize(ui->GraphicsViewArea->size());
    mainView->fitInViewRect();
    maintenanceView->resize(ui->GraphicsViewArea->size());
    maintenanceView->fitInViewRect();
}

void MainDialog::closeEvent(QCloseEvent *event)
{
    qInfo() << QStringLiteral("MainDialog Finalize.");
    // A second close finds everything taken down already and must neither ask again nor touch the
    // deleted parts.
    if (finalized) {
        event->accept();
        qInfo() << QStringLiteral("Finalized.");
        return;
    }

    if (!dataManager->isSaved) {
        const QMessageBox::StandardButton answer =
            QMessageBox::question(this, tr("close process"),
                                  tr("Opened Project has not saved.\nDo you want to save and exit?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
        // The save runs only after Yes, and a result other than 0 keeps the window open with the
        // project intact. No goes on to the shutdown without saving.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && onClickSave() != 0)) {
            event->ignore();
            return;
        }
    }

    // The machine goes first, so that its signals no longer arrive while the rest is taken down;
    // the command manager goes before the scene it was built on. The destructor keeps the same
    // order.
    projectFinal();
    serialPortFinal();
    commandFinal();
    graphicsAreaFinal();
    // An estimate still running would answer into a window without a canvas.
    timeCalculator->disconnect(this);
    finalized = true;
    event->accept();
    qInfo() << QStringLiteral("Finalized.");
}

void MainDialog::projectFinal()
{
    // projectInit reads this path at start-up; an empty one makes it begin with a cleared project.
    SysParam::getInstance()->setCurrentProject(dataManager->projPath);
}

void MainDialog::serialPortFinal()
{
    // Deleting the object also drops its connections. The null pointer keeps the destructor from
    // deleting it again and makes isAlive() false.
    delete machine;
    machine = nullptr;
    qInfo() << QStringLiteral("SerialPort Finalized.");
}

void MainDialog::commandFinal()
{
    // Runs while the scene is still there. Signals from the scene and the buttons to the manager
    // are disconnected by the delete, and eventFilter checks the pointer for null.
    delete commandManager;
    commandManager = nullptr;
    qInfo() << QStringLiteral("CommandManager Finalized.");
}

void MainDialog::graphicsAreaFinal()
{
    // The editing view goes before the scene it shows. Its null pointer makes a late resize leave
    // fitViewsToArea at once.
    delete mainView;
    mainView = nullptr;
    // The project store owns its items' frames; the scene would delete those
    // still in it and leave the store pointing at freed frames.
    for (ItemInfo *item : dataManager->ImageItem())
        item->removeItemFromScene(scene);
    // The position-confirm view is not deleted here. Deleting the scene clears that view's guarded
    // scene pointer, so its headMarker() answers null instead of a freed marker.
    delete scene;
    scene = nullptr;
    qInfo() << QStringLiteral("GraphicsArea Finalized.");
}

// One missing part is enough for false, so this turns false with the first step that deletes one,
// well before closeEvent sets finalized.
bool MainDialog::isAlive() const
{
    return machine && commandManager && scene && mainView;
}
