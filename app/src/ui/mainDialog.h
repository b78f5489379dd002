#pragma once

#include "machine/machineLinkOptions.h"

#include <QMainWindow>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

class AfterRepaint;
class CommandManager;
class DataManager;
class LibraryListModel;
class MachineSettingDialog;
class MainScene;
class MainView;
class MaintenanceView;
class MaintenanceWidget;
class MaterialListModel;
class ProcessTimeCalculator;
class ProgressDialog;
class QCloseEvent;
class QEvent;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMouseEvent;
class QResizeEvent;
class QStackedWidget;
class SelectListDialog;
class Ui_MainDialog;
class VandroMachine;

// The application's main window. Construction and shut-down live in
// mainDialog.cpp; each flow has a source file of its own.
class MainDialog : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainDialog(QWidget *parent);
    ~MainDialog() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // True once a close event has completed the window's shut-down.
    static bool isFinalized() { return finalized; }

    // Test seams. The launcher starts a program detached and says whether it
    // started; an empty one restores QProcess::startDetached. The link options
    // reach the machine link of every window built afterwards.
    using UpdaterLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;
    static void setUpdaterLauncher(UpdaterLauncher launcher);
    static void setMachineLinkOptions(const MachineLinkOptions &options);
    static void resetFinalized() { finalized = false; }
    // The job of the estimate last started, in the groups it was handed over
    // in (JobGroups).
    QList<QStringList> estimatedJob() const { return estimatedJobText; }

public slots:
    void autoDisplayUpdateMessage();

    // Project, preset and panel flows.
    bool confirmChangeProject();
    int showErrMes(QtMsgType type, QString text);
    void onClickCopy();
    int onClickSave();
    int onClickSaveAs();
    void onClickLoad();
    void onClickNewProject();
    void onClickImportProject();
    void onClickGridOn(bool offGrid);
    void onUpdateParam();
    void onUpdateGraphics();
    void onChangeOrder(int prev, int curr);
    void openLibrary();
    void selectLibrary();
    void openMaterial();
    void selectMaterial();

    // Job control and manual moves.
    void onClickPauseProcess(bool paused);
    void onClickResetProcess();
    void onClickReturnOrigin();
    void onJogControl(QPointF delta);
    void onMoveDirectly(QPointF pos);
    void onClickCheckProcessRange();
    void onConfirmPositionClose();
    void onConfirmPositionOpen();
    void onClickProcess();
    void onFinishProcess();
    void onStopProcessBySafetyWarning();
    void showSafetyWarningDialog();
    void showErrStrings(QMap<QString, QString> detail);
    void onMoveUp();
    void onMoveDown();
    void onMoveRight();
    void onMoveLeft();
    QStringList createParameterGCode();
    void onUpdateMachineState();

    // Time display.
    void recalculateEstimationTime();
    void wrapperEstimationTime();
    void updateEstimationTime(QTime time);
    void showEstimationTime(int seconds);

    // Settings, about, update launcher and web links.
    void onClickSettingMenu();
    void onClickAbout();
    void onClickReleaseNote();
    void openManual();
    void openForum();
    void sendParaChange();
    void onVersionUp();

protected:
    bool event(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void importFiles(QStringList files);
    void materialsUpdate();
    // Asks for an estimate once the changes being handled now are done and
    // painted; the estimate is made only when the job is not the one
    // estimated last.
    void queueEstimationTime();
    void runQueuedEstimationTime();
    void showNoEstimationTime();

private:
    // Construction steps, in the order the constructor runs them.
    void mainUIInit();
    void systemInit();
    void graphicsAreaInit();
    void maintenanceAreaInit();
    void commandInit();
    void optionAreaInit();
    void projectMenuInit();
    void deleteMenuInit();
    void statusbarInit();
    void serialPortInit();
    void progressInit();
    void libraryInit();
    void materialsInit();
    void connectionInit();
    void projectInit();

    // Shut-down steps, in the order the close event runs them.
    void projectFinal();
    void serialPortFinal();
    void commandFinal();
    void graphicsAreaFinal();

    // Time display: starts an estimate, or leaves one re-run pending; unless
    // forced, only when the job is not the one estimated last.
    void requestEstimationTime(bool forced);
    // A button is held on an item of the canvas: a drag may be under way.
    bool canvasDragHeld() const;
    // The canvas will not see the release of the button held on it: what
    // waited for the release is asked for now.
    void endCanvasButtonHold();

    // Job control.
    void processStart();
    QStringList createProcessGCode();
    // The same job in groups (JobGroups), as the machine link takes it;
    // nothing when it does not fit in memory or in one text.
    std::optional<QList<QStringList>> createProcessJob();
    // The two parameter lines, and the log lines that tell them.
    QStringList parameterGCode() const;
    void logParameterGCode() const;
    int checkProcessAreaOfImages();
    // Dissolves the canvas group (each item then holds its own placement) and
    // checks the work area; false when items lie outside it.
    bool ungroupAndCheckWorkArea();
    // False, after telling the user why, when the machine is not connected or
    // its chiller is reported off.
    bool machineReadyForJob();
    void closeProgressWindow();
    void jogBy(QPointF delta);
    // Both views take the size of the canvas area and show their range whole.
    void fitViewsToArea();
    // False once the close event has deleted the canvas, the command manager
    // and the machine front end: queued calls and timers may still arrive.
    bool isAlive() const;

    // Project flows used by construction.
    void clearCurrentProject();
    // Untitled projects are saved under a name the user chooses.
    bool isUntitled() const;
    // The steps every save runs first; 505 when items lie outside the work area.
    int prepareSave();
    // What every save does with the store's answer: 502 is shown, anything
    // else marks the project saved.
    int finishSave(int result);
    void applyProject(int code);
    // After a load or import that failed: no path, no name.
    void becomeUntitled();
    // Refreshes the kept parameter panels, removes those of items that left
    // the project and builds the missing ones.
    void buildParamPanels();
    int createLibraryModel();
    int createMaterialModel();

    Ui_MainDialog *ui = nullptr;
    MainView *mainView = nullptr;
    MaintenanceWidget *maintenanceWidget = nullptr;
    MaintenanceView *maintenanceView = nullptr;
    MainScene *scene = nullptr;
    QWidget *statusArea = nullptr;
    QStackedWidget *connectionStack = nullptr;
    QWidget *messageArea = nullptr;
    QHBoxLayout *messageLayout = nullptr;
    QLabel *connectedLabel = nullptr;
    QLabel *disconnectedLabel = nullptr;
    QLabel *doorOpenLabel = nullptr;
    QLabel *chillerOffLabel = nullptr;
    QLabel *limitHitLabel = nullptr;
    DataManager *dataManager = nullptr;
    CommandManager *commandManager = nullptr;
    VandroMachine *machine = nullptr;
    ProcessTimeCalculator *timeCalculator = nullptr;
    QMenu *optionMenu = nullptr;
    QMenu *saveMenu = nullptr;
    QMenu *loadMenu = nullptr;
    QMenu *deleteMenu = nullptr;
    MachineSettingDialog *settingDialog = nullptr;
    ProgressDialog *progressDialog = nullptr;
    SelectListDialog *libraryDialog = nullptr;
    LibraryListModel *libraryModel = nullptr;
    SelectListDialog *materialDialog = nullptr;
    MaterialListModel *materialModel = nullptr;
    int jogStep = 3;
    AfterRepaint *estimationAfterRepaint = nullptr;
    // A mouse button is held on the canvas: the edit is not over, and its
    // release asks for the estimate.
    bool canvasButtonHeld = false;
    // An estimate that was asked for while a drag was held and that must be
    // made even when the job turns out unchanged (the button, a load, a
    // settings save, a re-run): it is made once the hold ends.
    bool estimateAtRelease = false;
    QList<QStringList> estimatedJobText;

    inline static bool finalized = false;
};
