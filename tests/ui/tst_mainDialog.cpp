#include "common/dataManager.h"
#include "common/sysParam.h"
#include "common/vandroApi.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/paramWidget.h"

#include "support/loopbackHttpServer.h"
#include "support/messageRecorder.h"
#include "support/modalDriver.h"
#include "support/pseudoTerminal.h"
#include "support/simulatedPortList.h"
#include "support/textFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Gives the path of the new file, or an empty string when it cannot be opened. The default
// rectangle spans 1 to 29 by 1 to 19 and so stays inside the 30 x 20 view box.
QString writeDrawing(const QTemporaryDir &dir, const QString &name, const QByteArray &shapes =
                         "<rect x=\"1\" y=\"1\" width=\"28\" height=\"18\" fill=\"none\" stroke=\"#000000\"/>")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // 30 mm over 30 view box units makes one unit 1 mm, so shape coordinates can be read as
    // millimetres. The file is flushed and closed by the QFile destructor on return.
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"20mm\" viewBox=\"0 0 30 20\">"
               + shapes + "</svg>");
    return path;
}

// Every widget of the tool bars and the parameter panels lies inside the
// widget that holds it, and every text of the editor bar, the headers
// and the cells is shown whole in the fonts in use.
void verifyNothingCut(QWidget &window, const char *where)
{
    // A QVERIFY2 that fails in here returns from the lambda only: the failure is recorded, but the
    // other areas are still examined. Callers have to ask QTest::currentTestFailed() to learn of
    // it.
    const auto inside = [&](QWidget *root) {
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            // Hidden widgets and separate windows are left out. So is a child of a scroll area's
            // viewport, since scrolled content may rightly be larger than the viewport that holds
            // it.
            QWidget *holder = widget->parentWidget();
            if (!widget->isVisible() || widget->isWindow() || !holder
                || qobject_cast<QAbstractScrollArea *>(holder->parentWidget()))
                continue;
            // geometry() is in the holder's coordinates, as is rect(). In a holder 100 wide, a
            // child at x = 90 with width 20 reaches 110 and fails.
            QVERIFY2(holder->rect().contains(widget->geometry()),
                     qPrintable(QStringLiteral("%1: %2 in %3").arg(where, widget->objectName(),
                                                                   holder->objectName())));
        }
    };
    // These object names must exist in the window: findChild() gives null for an unknown name, and
    // the lambda uses the pointer unchecked.
    for (const char *area : {"UtilityFrame", "ToolWidget", "ParamDisplayArea"})
        inside(window.findChild<QWidget *>(QLatin1String(area)));
    // The panel column is never wider than what its scroll area shows.
    auto *panels = window.findChild<QScrollArea *>(QStringLiteral("ParamDisplayArea"));
    // Only widths are compared, so a column taller than the viewport passes and is reached by
    // scrolling.
    QVERIFY2(panels->widget()->width() <= panels->viewport()->width(), where);
    QWidget *bar = window.findChild<QWidget *>(QStringLiteral("shapeControlWidget"));
    QList<QLabel *> labels = bar->findChildren<QLabel *>();
    // The status bar stacks labels and hides some, so only those on show are added. The labels of
    // the editor bar are measured whether visible or not.
    for (QLabel *label : window.findChild<QStatusBar *>()->findChildren<QLabel *>())
        if (label->isVisible())
            labels << label;
    // The text is measured as a single line, without any margin of the label. A text 80 pixels
    // wide needs a label of at least 80.
    for (QLabel *label : labels)
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(QStringLiteral("%1: %2").arg(where, label->text())));
    for (QAbstractSpinBox *box : bar->findChildren<QAbstractSpinBox *>()) {
        QVERIFY2(lineEditTextShownWhole(box->findChild<QLineEdit *>()), where);
    }
    // findChildren() is used because several tables can carry this object name. With no such table
    // the loop does nothing and passes.
    for (QTableWidget *table : window.findChildren<QTableWidget *>(QStringLiteral("PathParamTable"))) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QVERIFY2(headerTextShownWhole(table->horizontalHeader(), column), where);
            for (int row = 0; row < table->rowCount(); ++row) {
                QWidget *cell = table->cellWidget(row, column);
                // cellWidget() is null for a cell without a widget, and qobject_cast passes null
                // through, so such cells are skipped. Combo and spin boxes are held to their own
                // size hint, which covers their arrows and frame as well as the text.
                if (qobject_cast<QComboBox *>(cell) || qobject_cast<QSpinBox *>(cell))
                    QVERIFY2(cell->width() >= cell->sizeHint().width(), where);
            }
        }
    }
}

} // namespace

// The main window's construction, start-up update prompt and shut-down.
class TstMainDialog : public QObject
{
    Q_OBJECT

private:
    // Answers the version check that a window makes at start-up when upgrade notices are on.
    LoopbackHttpServer server;
    // Executable folder for the windows and the place for drawings and projects written by the
    // tests. It is removed with the test object.
    QTemporaryDir dir;
    SimulatedPortList ports; // no machine: the link keeps searching
    SysParam *param = nullptr;
    // Counts the calls of the updater launcher, which starts no program here.
    int launches = 0;
    // What the launcher reports back; set to false before building a window to play an updater
    // that fails to start.
    bool launchSucceeds = true;

private slots:
    void initTestCase()
    {
        // Without this a proxy configured on the machine could take the requests meant for the
        // loopback server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(server.listen());
        // The address is read after listen(), when the server is bound to its port.
        VandroAPI::setBaseAddress(server.url().toString());
        param = SysParam::getInstance();
        param->setExecutableFolder(dir.path());
        param->setLaserType(1);
        MainDialog::setMachineLinkOptions(ports.options());
        // The launcher is kept beyond this call and captures this, so the test object has to
        // outlive the windows that may call it.
        MainDialog::setUpdaterLauncher([this](const QString &, const QStringList &) {
            ++launches;
            return launchSucceeds;
        });
    }

    void init()
    {
        // The finalized flag is static: a window closed in one test would otherwise leave it set
        // for the next.
        MainDialog::resetFinalized();
        // On by default, so the update tests need no setup. The others switch it off before
        // building their window, because the check runs in the constructor.
        param->setNotifyUpgrade(true);
        param->setCurrentProject(QString());
        // Unsaved work makes close() ask a question in a modal box, which would block a test that
        // has no answer waiting.
        DataManager::getInstance()->isSaved = true;
        launches = 0;
        launchSucceeds = true;
    }

    void constructionLogsItsStepsInOrder()
    {
        param->setNotifyUpgrade(false);
        std::unique_ptr<MainDialog> window;
        QStringList infos;
        QStringList connectWarnings;
        {
            // The recorder covers construction alone. Both lists are copied out before it goes out
            // of scope, so the checks below add nothing to them.
            MessageRecorder recorder;
            window = std::make_unique<MainDialog>(nullptr);
            infos = recorder.messages(QtInfoMsg);
            connectWarnings = recorder.containing(QStringLiteral("QObject::connect"));
        }
        // Qt reports a connect() by name that finds no matching signal or slot only as a run-time
        // warning with this prefix. An empty list means that none was reported.
        QCOMPARE(connectWarnings, QStringList());
        // The inner quotes belong to the messages: qInfo() writes a QString with quotes around it.
        const QStringList steps {"\"MainUI Initialized.\"",     "\"GraphicsArea Initialized.\"",
                                 "\"MaintenanceArea Initialized.\"", "\"CommandManager Initialized.\"",
                                 "\"ProjectMenu Initialized.\"", "\"SerialPort Initialized.\"",
                                 "\"ProgressDialog Initialized.\"", "\"Connection done.\""};
        // Other info lines are dropped, but order and repeats are kept, so a step that is missing,
        // logged twice or out of place makes the lists differ.
        QStringList logged;
        for (const QString &line : infos) {
            if (steps.contains(line))
                logged << line;
        }
        QCOMPARE(logged, steps);

        QVERIFY(!window->isVisible());
        QVERIFY(!MainDialog::isFinalized());
        QCOMPARE(window->windowTitle(), QStringLiteral("VANDRODesktop _ Undefined"));
        QVERIFY(!window->menuBar()->isVisible());
    }

    void statusBarStartsDisconnected()
    {
        param->setNotifyUpgrade(false);
        MainDialog window(nullptr);
        window.show();
        const QStackedWidget *connection = window.statusBar()->findChild<QStackedWidget *>();
        QVERIFY(connection);
        QCOMPARE(qobject_cast<QLabel *>(connection->currentWidget())->text(), QStringLiteral("Disconnected."));
        QCOMPARE(connection->currentWidget()->styleSheet(), QStringLiteral("background-color:red; color:white"));
        // Labels inside the stacked widget are exempt, as the current one is meant to be seen. Any
        // other label of the status bar must stay hidden while there is no machine.
        for (const QLabel *label : window.statusBar()->findChildren<QLabel *>()) {
            if (label->parentWidget() != connection)
                QVERIFY2(!label->isVisible(), qPrintable(label->text()));
        }
    }

    void buttonsKeepTooltipsAndShortcuts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("load image") << "LoadImageButton" << "Image Load" << QKeySequence(QStringLiteral("Ctrl+I"));
        QTest::newRow("copy") << "CopyButton" << "Copy" << QKeySequence(QStringLiteral("Ctrl+C"));
        QTest::newRow("paste") << "PasteButton" << "Paste" << QKeySequence(QStringLiteral("Ctrl+V"));
        QTest::newRow("undo") << "UndoButton" << "Undo" << QKeySequence(QStringLiteral("Ctrl+Z"));
        // Redo answers Ctrl+Y everywhere but on macOS.
        QTest::newRow("redo") << "RedoButton" << "Redo" << QKeySequence(QStringLiteral("Ctrl+Y"));
        // The trailing space is part of the expected tooltip, and the empty QKeySequence stands
        // for no shortcut.
        QTest::newRow("grid") << "ShowGridButton" << "Switch Grid " << QKeySequence();
        QTest::newRow("start") << "StartProcessing" << "Process Start" << QKeySequence();
        QTest::newRow("reset") << "ResetProcessing" << "Process Reset" << QKeySequence();
        QTest::newRow("range") << "CheckProcessRange" << "Process Range" << QKeySequence();
        QTest::newRow("confirm") << "ConfirmPosition" << "Confirm Position" << QKeySequence();
        QTest::newRow("origin") << "ReturnToOrigin" << "Return To Origin" << QKeySequence();
        QTest::newRow("estimate") << "CalcNeedTime" << "Required Time Estimation" << QKeySequence();
    }

    void buttonsKeepTooltipsAndShortcuts()
    {
        QFETCH(QString, name);
        QFETCH(QString, toolTip);
        QFETCH(QKeySequence, shortcut);
        param->setNotifyUpgrade(false);
        MainDialog window(nullptr);
        const QPushButton *button = window.findChild<QPushButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), toolTip);
        QCOMPARE(button->shortcut(), shortcut);
        // An empty text also matters for the shortcut: QAbstractButton::setText() replaces the
        // shortcut with the mnemonic of the new text, or clears it when there is none.
        QVERIFY(button->text().isEmpty());
    }

    void currentProjectIsReopened()
    {
        param->setNotifyUpgrade(false);
        const QString projectPath = dir.filePath(QStringLiteral("reopened.vnp"));
        {
            // A local store writes the project, so that the shared instance can get plate.svg only
            // from the window reopening the file.
            DataManager store;
            QMap<QString, EN_LOAD_STATE> states;
            store.appendItems(store.loadImage({writeDrawing(dir, QStringLiteral("plate.svg"))}, &states));
            QCOMPARE(store.saveProject(projectPath), 0);
        }
        // Has to be set before the window is built, since reopening is part of construction. The
        // expected project name is the file name without its .vnp ending.
        param->setCurrentProject(projectPath);
        MainDialog window(nullptr);
        DataManager *data = DataManager::getInstance();
        QCOMPARE(data->imageNameList(), QStringList {QStringLiteral("plate.svg")});
        QCOMPARE(data->projectName(), QStringLiteral("reopened"));

        QVERIFY(window.close());
        QCOMPARE(param->getCurrentProject(), projectPath);
        // The shared store outlives the window, so the reopened drawing is removed here to keep it
        // out of later tests.
        data->dataClear();
        data->freeClearedItems();
    }

    // The program's own preset files beside the executable fill both pickers.
    void presetPickersLoadTheirFiles()
    {
        param->setNotifyUpgrade(false);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("data")));
        // cleanPath() resolves the ".." parts and drops a trailing slash, hence the '/' added
        // after it. A test data folder /a/b/c/d leads to /a/app/data/.
        const QString shipped = QDir::cleanPath(QStringLiteral(VANDRO_TEST_DATA_DIR "/../../../app/data")) + '/';
        // QFile::copy() neither creates folders nor overwrites files, so it relies on the data
        // folder made above and on the temporary folder being new.
        for (const QString &name : {QStringLiteral("ImgPreset.vnpi"), QStringLiteral("PrmPreset.vnpp")})
            QVERIFY(QFile::copy(shipped + name, folder.filePath(QStringLiteral("data/") + name)));
        param->setExecutableFolder(folder.path());
        MainDialog window(nullptr);
        // Restored as soon as the window is built: the setting is shared, while the temporary
        // folder vanishes at the end of this test.
        param->setExecutableFolder(dir.path());

        // QMap keeps its keys sorted, so the comparison below does not depend on the order in
        // which the two pickers are found.
        QMap<QString, int> rows;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            if (widget->windowTitle() == QLatin1String("Image Library")
                || widget->windowTitle() == QLatin1String("Parameter Library")) {
                QVERIFY(!widget->isVisible());
                rows[widget->windowTitle()] = widget->findChild<QListView *>()->model()->rowCount();
            }
        }
        QCOMPARE(rows.keys(), QStringList({QStringLiteral("Image Library"), QStringLiteral("Parameter Library")}));
        QVERIFY(rows.value(QStringLiteral("Image Library")) > 0);
        QVERIFY(rows.value(QStringLiteral("Parameter Library")) > 0);
    }

    void noOfferWithoutNewerVersion_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // This row and the 1.4.4 of declinedOffer() bracket the version in use: 1.4.3 brings no
        // offer, 1.4.4 does.
        QTest::newRow("latest") << QByteArray(R"({"latestVersion":"1.4.3"})") << 200;
        // Guards the comparison part by part: the minor number 3 is below 4, so the 20 must not
        // count. With the dots simply removed, 1320 would wrongly beat 143.
        QTest::newRow("older") << QByteArray(R"({"latestVersion":"1.3.20"})") << 200;
        QTest::newRow("no answer") << QByteArray() << 200;
        // An error answer tells nothing, whatever its body says.
        QTest::newRow("newer, status 500") << QByteArray(R"({"latestVersion":"1.4.4"})") << 500;
        QTest::newRow("newer, status 404") << QByteArray(R"({"latestVersion":"1.4.4"})") << 404;
    }

    void noOfferWithoutNewerVersion()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        server.setReply(body, "application/json", status);
        // The server is shared by the tests, so only the increase counts. The one new request
        // proves that the version was asked for, and that the missing offer is not due to a
        // skipped check.
        const int requests = server.requests().size();
        MainDialog window(nullptr);
        QCOMPARE(server.requests().size(), requests + 1);
        QCOMPARE(launches, 0);
        QVERIFY(!MainDialog::isFinalized());
    }

    void declinedOffer()
    {
        server.setReply(R"({"latestVersion":"1.4.4"})");
        QString offer;
        // Registered first because the box opens inside the constructor, which does not return
        // until it is answered. Without a box, offer stays empty and the comparison below fails.
        whenModalShown([&offer](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            offer = box->windowTitle();
            box->button(QMessageBox::Cancel)->click();
            return true;
        });
        MainDialog window(nullptr);
        QCOMPARE(offer, QStringLiteral("SoftwareVersionUp"));
        QCOMPARE(launches, 0);
        QVERIFY(!MainDialog::isFinalized());
    }

    // The window closes itself inside its constructor; the resizes that the
    // start-up would send find no view and do nothing.
    void acceptedOfferClosesTheWindow()
    {
        server.setReply(R"({"latestVersion":"2.0.0"})");
        answerNextMessageBox(QMessageBox::Yes);
        MainDialog window(nullptr);
        QCOMPARE(launches, 1);
        QVERIFY(MainDialog::isFinalized());
        QVERIFY(!window.isVisible());
        // QResizeEvent takes the new size first and the old one second. sendEvent() runs the
        // handlers at once, so a handler that used the deleted view would fail right here.
        QResizeEvent resize(QSize(640, 480), window.size());
        QCoreApplication::sendEvent(&window, &resize);
        QWidget *area = window.findChild<QWidget *>(QStringLiteral("GraphicsViewArea"));
        QResizeEvent areaResize(QSize(400, 300), area->size());
        QCoreApplication::sendEvent(area, &areaResize);
    }

    void updaterThatDoesNotStart()
    {
        server.setReply(R"({"latestVersion":"1.5.0"})");
        launchSucceeds = false;
        // Two boxes follow each other inside the constructor: the offer, answered with Yes, and
        // then the report that the launcher failed. Both answers must be waiting beforehand.
        answerNextMessageBox(QMessageBox::Yes);
        QString title;
        QString text;
        whenModalShown([&title, &text](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            // Skips the offer by the start of its text, so that this handler takes only the second
            // box.
            if (!box || box->text().startsWith(QLatin1String("You can update to the latest version.")))
                return false;
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
            return true;
        });
        MainDialog window(nullptr);
        QCOMPARE(launches, 1);
        QCOMPARE(title, QStringLiteral("info"));
        QCOMPARE(text, QStringLiteral("Failed to start maintenanceTool."));
        // A failed launch must leave the window in use, unlike acceptedOfferClosesTheWindow().
        QVERIFY(!MainDialog::isFinalized());
    }

    void closeShutsDownOnce()
    {
        param->setNotifyUpgrade(false);
        param->setCurrentProject(QStringLiteral("/projects/a.vnp"));
        // The missing project to reopen is reported once at start-up, and
        // leaves an untitled project.
        answerNextMessageBox(QMessageBox::Ok);
        MainDialog window(nullptr);
        QVERIFY(DataManager::getInstance()->projPath.isEmpty());
        // Differs from the a.vnp set above, so the check after the close can tell the store's path
        // from a parameter that was merely left alone.
        DataManager::getInstance()->projPath = QStringLiteral("/projects/b.vnp");
        window.show();
        MessageRecorder recorder;
        QVERIFY(window.close());
        QVERIFY(MainDialog::isFinalized());
        // The store's project path is what the next start reopens.
        QCOMPARE(param->getCurrentProject(), QStringLiteral("/projects/b.vnp"));
        const QStringList steps {"\"MainDialog Finalize.\"", "\"SerialPort Finalized.\"",
                                 "\"CommandManager Finalized.\"", "\"GraphicsArea Finalized.\"", "\"Finalized.\""};
        // "Finaliz" matches both "Finalize." and "Finalized.", which keeps the opening line as
        // well as the closing ones.
        QCOMPARE(recorder.messages(QtInfoMsg).filter(QStringLiteral("Finaliz")), steps);

        window.show();
        // A new QCloseEvent starts out accepted. It is ignored first so that the check below
        // proves that the window accepted it.
        QCloseEvent again;
        again.ignore();
        QCoreApplication::sendEvent(&window, &again);
        QVERIFY(again.isAccepted());
        // The recorder has been running since before the first close, so a count of 1 covers both
        // closes.
        QCOMPARE(recorder.count(QStringLiteral("SerialPort Finalized.")), 1);
        // init() does not reset this path, and the store is shared with the tests that follow.
        DataManager::getInstance()->projPath.clear();
    }

    // A port that matches the machine's description but stays silent: the
    // close cuts the link's 30 s wait for its greeting short and keeps the
    // order of the shut-down steps.
    void closeDuringASilentGreeting()
    {
        param->setNotifyUpgrade(false);
        PseudoTerminal silent;
        QVERIFY(silent.isValid());
        ports.set({SerialPortEntry(silent.slavePath(), QStringLiteral("STM32 Virtual ComPort"))});
        // The greeting wait is given in milliseconds. The options are static and read when a
        // window is built, so they are set just before and put back just after.
        MainDialog::setMachineLinkOptions(ports.options(30000));
        auto window = std::make_unique<MainDialog>(nullptr);
        MainDialog::setMachineLinkOptions(ports.options());
        window->show();
        // The terminal turns raw once the link has opened and configured it. Closing earlier could
        // catch the link still searching for a port, which is not the case under test.
        QVERIFY(QTest::qWaitFor([&] { return silent.isSlaveRaw(); }, 60000));

        MessageRecorder recorder;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(window->close());
        const qint64 closing = elapsed.elapsed();
        // Emptied before the checks, since a failing one leaves the function at once and later
        // windows would still find the silent port.
        ports.set({});
        QCOMPARE(recorder.count(QStringLiteral("Greeting wait cut short: the link is shutting down.")), 1);
        const QStringList steps {"\"MainDialog Finalize.\"", "\"SerialPort Finalized.\"",
                                 "\"CommandManager Finalized.\"", "\"GraphicsArea Finalized.\"", "\"Finalized.\""};
        QCOMPARE(recorder.messages(QtInfoMsg).filter(QStringLiteral("Finaliz")), steps);
        // Sitting out the greeting would take close to 30000 ms, so 10000 separates a wait cut
        // short from a full one and leaves room for a slow machine.
        QVERIFY2(closing < 10000, qPrintable(QString::number(closing)));
    }

    void closeWithUnsavedWork_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no closes without saving") << int(QMessageBox::No) << true;
        QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false;
        // The untitled project asks for a name; cancelling that fails the save.
        QTest::newRow("yes with a failed save keeps the window") << int(QMessageBox::Yes) << false;
    }

    void closeWithUnsavedWork()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        param->setNotifyUpgrade(false);
        MainDialog window(nullptr);
        window.show();
        // Marks the project as changed, which is what makes close() ask. It comes after the
        // construction so that the start-up cannot reset it.
        DataManager::getInstance()->modified();
        QString title;
        QString text;
        whenModalShown([&](QWidget *widget) {
            QMessageBox *box = qobject_cast<QMessageBox *>(widget);
            if (!box)
                return false;
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::StandardButton(answer))->click();
            return true;
        });
        // Yes saves the untitled project: its save-as dialog is cancelled.
        if (answer == QMessageBox::Yes)
            answerNextFileDialog(QString());
        QCOMPARE(window.close(), closes);
        QCOMPARE(title, QStringLiteral("close process"));
        QCOMPARE(text, QStringLiteral("Opened Project has not saved.\nDo you want to save and exit?"));
        // Finalizing and hiding go together: a refused close must leave the window visible and its
        // parts running.
        QCOMPARE(MainDialog::isFinalized(), closes);
        QCOMPARE(window.isVisible(), !closes);
        DataManager::getInstance()->isSaved = true;
    }

    // The canvas view fills its area and shows the whole work area, when the
    // window is first shown and after every resize.
    void canvasFollowsItsArea()
    {
        param->setNotifyUpgrade(false);
        MainDialog window(nullptr);
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const MainView *view = window.findChild<MainView *>();
        const QWidget *area = window.findChild<QWidget *>(QStringLiteral("GraphicsViewArea"));
        const QSizeF workArea = param->getWorkArea();
        // A wide, a tall and a flat window, so that the limiting side of the canvas can change
        // between width and height.
        for (const QSize &size : {QSize(1200, 800), QSize(900, 1000), QSize(1400, 700)}) {
            window.resize(size);
            // The layout passes the new size on through the event loop, so the comparison is
            // retried until it has settled.
            QTRY_COMPARE(view->size(), area->size());
            // Maps the visible pixels back to the scene, which gives the part of the scene that
            // the view really displays.
            const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
            const QString text = QStringLiteral("%1 x %2 in a window of %3 x %4")
                                     .arg(shown.width()).arg(shown.height())
                                     .arg(size.width()).arg(size.height());
            // One scene unit of slack per direction absorbs the rounding to whole pixels.
            QVERIFY2(shown.width() >= workArea.width() - 1 && shown.height() >= workArea.height() - 1,
                     qPrintable(text));
            // The tighter direction must fit within 2 %, while the other may show more. For a work
            // area of 400 x 300, 600 x 303 gives 1.5 and 1.01 and passes; 600 x 310 gives 1.5 and
            // 1.03 and fails.
            QVERIFY2(qMin(shown.width() / workArea.width(), shown.height() / workArea.height()) < 1.02,
                     qPrintable(text));
        }
    }

    // The whole window with two drawings on the canvas; with VANDRO_SCREENSHOT
    // set, the picture is also saved there.
    void windowWithTwoItems()
    {
        param->setNotifyUpgrade(false);
        MainDialog window(nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Imported as a drop does, so that the parameter panels follow.
        MainScene *scene = qobject_cast<MainScene *>(window.findChild<MainView *>()->scene());
        DataManager *data = DataManager::getInstance();
        emit scene->dropFiles(
            {writeDrawing(dir, QStringLiteral("frame.svg")),
             writeDrawing(dir, QStringLiteral("star.svg"),
                          "<path d=\"M15 1 L19 8 L28 8 L21 13 L24 19 L15 15 L6 19 L9 13 L2 8 L11 8 Z\" "
                          "fill=\"#d32f2f\" stroke=\"#1565c0\"/>")});
        // Read straight after the emit, so the import has to be complete when the signal returns.
        // The panels are expected to match, one ParamWidget for each drawing.
        const QList<ItemInfo *> items = data->ImageItem();
        QCOMPARE(items.size(), 2);
        QCOMPARE(window.findChildren<ParamWidget *>().size(), 2);
        items.last()->setPosX(60);
        items.last()->setPosY(40);
        items.last()->frame->updateScale();
        items.last()->frame->setAnchorCenter();
        items.last()->frame->updateMatrix();
        // The picture shows the estimate of the two drawings, not of the
        // empty project or a calculation still running.
        const QLabel *time = window.findChild<QLabel *>(QStringLiteral("NeedTime"));
        QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(QStringLiteral("Required Times :  "))
                                     && !time->text().endsWith(QStringLiteral(" 0 min 0 sec")),
                                 60000);
        QTest::qWait(200);

        const QImage shot = window.grab().toImage();
        // grab() delivers device pixels while size() is in logical ones, so the two agree at a
        // device pixel ratio of 1.
        QCOMPARE(shot.size(), window.size());
        const QString target = qEnvironmentVariable("VANDRO_SCREENSHOT");
        if (!target.isEmpty())
            QVERIFY(shot.save(target));

        // The same at the smallest width the window allows and on a wide
        // screen: nothing in the bars or the panels is cut at either. The two
        // pictures go beside the first one.
        items.first()->frame->setSelected(true);
        // A width of 1 asks for less than the window allows, and Qt raises it to the minimum. The
        // expected width is therefore the larger of the two values.
        for (const int width : {1, 1920}) {
            window.resize(width, window.height());
            QTRY_COMPARE(window.width(), std::max(width, window.minimumWidth()));
            QTest::qWait(100);
            // A target of shot.png yields shot-minimum-width.png and shot-1920.png. It must
            // contain ".png", or nothing is replaced and the later pictures overwrite the first.
            const QString name = width == 1 ? QStringLiteral("-minimum-width") : QStringLiteral("-%1").arg(width);
            if (!target.isEmpty())
                QVERIFY(window.grab().save(QString(target).replace(QStringLiteral(".png"), name + ".png")));
            verifyNothingCut(window, qPrintable(name));
            // A failed check returns only from verifyNothingCut(), so without this test the loop
            // would carry on with the next width.
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(window.minimumWidth() > 1000 && window.minimumWidth() < 1500);

        // Marked as saved so that starting a new project asks nothing. The new project also
        // empties the shared store for the next test.
        data->isSaved = true;
        window.onClickNewProject();
        QVERIFY(data->ImageItem().isEmpty());
    }

    // Calls already queued, or a timer already running, when the window shuts
    // down reach a window without canvas, command manager or machine link.
    void nothingRunsOnDeletedPartsAfterShutDown()
    {
        param->setNotifyUpgrade(false);
        MainDialog window(nullptr);
        window.show();
        // The start-up estimate of the empty project is over first.
        QTRY_VERIFY(window.findChild<QLabel *>(QStringLiteral("NeedTime"))->text().startsWith(
            QStringLiteral("Required Times :  ")));
        MessageRecorder recorder;
        QPushButton *estimate = window.findChild<QPushButton *>(QStringLiteral("CalcNeedTime"));
        estimate->click();
        estimate->click(); // leaves a re-run pending
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("ResetProcessing")), Qt::LeftButton);
        // A queued call is only posted here and waits for the event loop, so it is still
        // outstanding when close() is called.
        QMetaObject::invokeMethod(&window, "wrapperEstimationTime", Qt::QueuedConnection);
        QVERIFY(window.close());

        QTest::qWait(1500); // past the return-home timer of the reset
        // The single entry shows that the reset did begin, so the missing goToOrigin() below comes
        // from the shut-down and not from a click without effect.
        QCOMPARE(recorder.count(QStringLiteral("Set driver power")), 1);
        QCOMPARE(recorder.count(QStringLiteral("VandroMachine::goToOrigin()")), 0);
        // The label outlives the close because the window is a local object. Its unchanged text
        // shows that neither the pending re-run nor the queued call wrote a result afterwards.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("NeedTime"))->text(),
                 QStringLiteral("Calculating Required Times...  "));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TstMainDialog)
#include "tst_mainDialog.moc"
