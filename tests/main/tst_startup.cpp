/*
 * Runs the program's start-up and shut-down inside the test process and checks the result code,
 * the settings file, the log and whether the main window appeared. Before each test, init() points
 * the shared SysParam and a new log writer at a fresh temporary folder; the web API is a loopback
 * server and the updater launcher just records its call. runApplication() returns when the run is
 * over, so whatever answers a dialog or closes the window has to be armed before it is called.
 */
#include "common/sysParam.h"
#include "common/vandroApi.h"
#include "main/logFileWriter.h"
#include "main/loggerExtender.h"
#include "main/startup.h"
#include "ui/dialogs/firstRegistrationDialog.h"
#include "ui/mainDialog.h"

#include "support/loopbackHttpServer.h"
#include "support/modalDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Chooses a model in the first-run dialog (index 0 means Cancel).
void answerFirstRun(int index)
{
    // Arm this before the code that opens the dialog. The callback returns false for a modal
    // widget of another type and true once it has answered the dialog.
    whenModalShown([index](QWidget *widget) {
        FirstRegistrationDialog *dialog = qobject_cast<FirstRegistrationDialog *>(widget);
        if (!dialog)
            return false;
        dialog->findChild<QComboBox *>(QStringLiteral("MachineSelect"))->setCurrentIndex(index);
        const char *name = index == 0 ? "CancelButton" : "StartButton";
        dialog->findChild<QPushButton *>(QLatin1String(name))->click();
        return true;
    });
}

// Closes the main window as soon as it is shown.
void closeMainWindowWhenShown()
{
    // The window does not exist yet when this is called, so a timer looks for it every 20 ms. It
    // belongs to qApp and removes itself at the first visible main window.
    QTimer *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (qobject_cast<MainDialog *>(window) && window->isVisible()) {
                timer->deleteLater();
                window->close();
                return;
            }
        }
    });
    timer->start(20);
}

} // namespace

// Start-up and shut-down run in this process on a temporary program folder.
class TstStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    // The log handler holds a plain pointer to this writer, so it must stay alive until cleanup()
    // detaches it.
    std::unique_ptr<LogFileWriter> writer;
    LoopbackHttpServer server;
    SysParam *param = nullptr;
    bool mainWindowShown = false;
    QString launchedProgram;
    QStringList launchedArguments;

    QString settingsPath() const { return param->getSysFilePath(); }
    QString logFolder() const { return dir->path() + "/log/"; }

    void writeSettings(const QByteArray &content)
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Also empty if no log file was written, so a check for no lines covers that case as well.
    QStringList logLines() const
    {
        QFile file(writer->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        // The offscreen platform warns about window size hints it cannot pass on.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &line) { return line.contains("propagateSizeHints"); }),
                    lines.end());
        return lines;
    }

protected:
    // Installed on the application, so it sees the main window's show event even if the window
    // closes right after. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<MainDialog *>(watched))
            mainWindowShown = true;
        return false;
    }

private slots:
    void initTestCase()
    {
        // Keeps proxy settings of the machine from diverting the requests meant for the loopback
        // server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QVERIFY(server.listen());
        VandroAPI::setBaseAddress(server.url().toString());
        param = SysParam::getInstance();
        qApp->installEventFilter(this);
        // Records the call and reports success, so that accepting an update starts no real
        // program.
        MainDialog::setUpdaterLauncher([this](const QString &program, const QStringList &arguments) {
            launchedProgram = program;
            launchedArguments = arguments;
            return true;
        });
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // SysParam is a single instance for the whole process. The folder is set before init(),
        // and init() is run for each test so that values from the one before do not carry over.
        param->setExecutableFolder(dir->path());
        param->init();
        LogFileWriter::Environment environment = LogFileWriter::defaultEnvironment();
        const QString folder = logFolder();
        environment.folder = [folder] { return folder; };
        writer = std::make_unique<LogFileWriter>(environment);
        setLoggerExtenderWriter(writer.get());
        // With this version the runs below go through without an update question; the test that
        // wants one replies with 1.5.0 instead.
        server.setReply(R"({"latestVersion":"1.4.3"})");
        mainWindowShown = false;
        launchedProgram.clear();
        launchedArguments.clear();
        // The flag is static and would still be set from the main window of an earlier test.
        MainDialog::resetFinalized();
    }

    // Runs after a failed test too. Qt's own handler comes back first, so that later messages no
    // longer go to this test's log.
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        setLoggerExtenderWriter(nullptr);
    }

    void initializeSettingsWithFile()
    {
        // With a settings file present no first-run dialog is expected, so no answer is armed.
        writeSettings("[SETTING_INFO]\nLaserType=3\n");
        QCOMPARE(initializeSettings(param), 0);
        QCOMPARE(param->getLaserType(), quint16(3));
    }

    // The index is the row of the model box, and an accepted one becomes the laser type.
    // Cancelling returns 10 and leaves the work area at 300 x 230, the same size that Lito A has.
    void initializeSettingsFirstRun_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("result");
        QTest::addColumn<QSize>("workArea");
        QTest::newRow("Slate") << 4 << 0 << QSize(1050, 630);
        QTest::newRow("Lito A") << 1 << 0 << QSize(300, 230);
        QTest::newRow("cancelled") << 0 << 10 << QSize(300, 230);
    }

    void initializeSettingsFirstRun()
    {
        QFETCH(int, index);
        QFETCH(int, result);
        QFETCH(QSize, workArea);
        answerFirstRun(index);
        QCOMPARE(initializeSettings(param), result);
        if (result == 0)
            QCOMPARE(param->getLaserType(), quint16(index));
        QCOMPARE(param->getWorkArea(), workArea);
        // initializeSettings() changes the values in memory; the file appears when a full run
        // saves them, as firstRunAcceptedRunsAndSaves() shows.
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void firstRunCancelledEndsWithoutWindowOrSettings()
    {
        // A main window would ask the web API at once: update notices are on by default.
        const int requests = server.requests().size();
        answerFirstRun(0);
        QCOMPARE(runApplication(), -1);
        QVERIFY(!mainWindowShown);
        // Compared with the count taken before the run, because the one server is shared by the
        // tests.
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(!QFile::exists(settingsPath()));
        QVERIFY(logLines().isEmpty());
    }

    void firstRunAcceptedRunsAndSaves()
    {
        // Both helpers are armed before the run: the dialog comes first, then the window. Index 3
        // must end up in the file as laser type 3 with its work area of 600 x 440.
        answerFirstRun(3);
        closeMainWindowWhenShown();
        QCOMPARE(runApplication(), 0);
        QVERIFY(mainWindowShown);
        QVERIFY(MainDialog::isFinalized());
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value("SETTING_INFO/LaserType").toInt(), 3);
        QCOMPARE(settings.value("SETTING_INFO/WorkArea").toSize(), QSize(600, 440));
        QVERIFY(!settings.value("USER_INFO/UUID").toUuid().isNull());
        // Level 1: none of the start-up lines (debug and info) reach the file.
        QVERIFY2(logLines().isEmpty(), qPrintable(logLines().join('\n')));
    }

    void startUpLinesAtLevelZero()
    {
        // Level 0 lets debug lines through. Update notices are off so that no update check adds to
        // the expected sequence.
        writeSettings("[SETTING_INFO]\nLogLevelSelector=0\nNotifyUpgrade=false\n");
        closeMainWindowWhenShown();
        QCOMPARE(runApplication(), 0);
        QStringList messages;
        // Takes what follows the first double space, the one between the line number and the
        // message: "Line:42  m" gives "m".
        for (const QString &line : logLines())
            messages << line.section(QStringLiteral("  "), 1);
        // Compares the whole list in order, so a log line added, dropped or moved anywhere in a
        // run shows up here. The settings are saved last, after the application's exit line.
        QCOMPARE(messages,
                 QStringList({"\"System setting load done.\"", "\"Setting initialize done.\"",
                              "\"MainUI Initialized.\"", "\"Scene Init Done.\"", "\"Set Scene Rect (W:300 H:230).\"",
                              "\"GraphicsArea Initialized.\"", "\"MaintenanceArea Initialized.\"",
                              "\"CommandManager Initialized.\"", "\"ProjectMenu Initialized.\"",
                              "\"SerialPort Initialized.\"", "\"ProgressDialog Initialized.\"", "\"Connection done.\"",
                              // The empty start-up project is applied and its estimate requested.
                              "\"Load done.\"", "\"Set driver power 800\"", "\"Set seek speed 5500\"",
                              "\"Application in.\"", "\"MainDialog Finalize.\"", "\"SerialPort Finalized.\"",
                              "\"CommandManager Finalized.\"", "\"Scene Destruct Done.\"",
                              "\"GraphicsArea Finalized.\"", "\"Finalized.\"", "\"Application exit.\"",
                              "\"System setting save.\"", "\"System setting save done.\""}));
        QVERIFY(logLines().first().contains(QStringLiteral(" [DEBUG] quint16 SysParam::load() Line:")));
    }

    // Accepting the update ends the run with 0 before the window is shown. The shut-down still has
    // to happen in full: the window is finalized and the settings are saved, with the laser type
    // from the file and a new UUID.
    void acceptedUpdateNeverShowsTheWindow()
    {
        writeSettings("[SETTING_INFO]\nLaserType=2\nNotifyUpgrade=true\n");
        server.setReply(R"({"latestVersion":"1.5.0"})");
        answerNextMessageBox(QMessageBox::Yes);
        QCOMPARE(runApplication(), 0);
        QVERIFY(!mainWindowShown);
        QVERIFY(MainDialog::isFinalized());
        QCOMPARE(launchedProgram, dir->path() + "/maintenancetool.app");
        QCOMPARE(launchedArguments, QStringList({"--updater", "--script ", "auto_update.qs"}));
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value("SETTING_INFO/LaserType").toInt(), 2);
        QVERIFY(!settings.value("USER_INFO/UUID").toUuid().isNull());
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
