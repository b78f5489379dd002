#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/input.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A keyboard that the program reads as a Linux input device through Qt's
// evdev keyboard plug-in: a raw pseudo-terminal carrying input_event records,
// the way a real keyboard delivers its keys. Nothing listens on a network.
class PtyKeyboard
{
public:
    PtyKeyboard() = default;
    PtyKeyboard(const PtyKeyboard &) = delete;
    PtyKeyboard &operator=(const PtyKeyboard &) = delete;

    ~PtyKeyboard()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }

    bool open()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return false;
        termios settings {};
        if (::tcgetattr(slave, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        if (::tcsetattr(slave, TCSANOW, &settings) != 0)
            return false;
        // Keys pressed while nobody reads must not block the test.
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        devicePath = QString::fromLocal8Bit(name);
        return devicePath.startsWith(QLatin1String("/dev/")); // the plug-in takes only /dev/ paths
    }

    QString device() const { return devicePath; }

    void pressKey(quint16 code)
    {
        input_event events[4] = {};
        events[0].type = EV_KEY;
        events[0].code = code;
        events[0].value = 1;
        events[1].type = EV_SYN;
        events[2].type = EV_KEY;
        events[2].code = code;
        events[2].value = 0;
        events[3].type = EV_SYN;
        const ssize_t written = ::write(master, events, sizeof events);
        Q_UNUSED(written); // a full buffer only drops this press; the caller presses again
    }

private:
    int master = -1;
    int slave = -1;
    QString devicePath;
};

} // namespace

// The built program, run from a copy of its folder.
class TstExecutable : public QObject
{
    Q_OBJECT

private slots:
    void cancelledFirstRunExitsWithMinusOne()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("VANDRODesktop"));
        QVERIFY(QFile::copy(QStringLiteral(VANDRO_APP_PATH), program));

        PtyKeyboard keyboard;
        QVERIFY(keyboard.open());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                           QStringLiteral("evdevkeyboard:") + keyboard.device());
        environment.remove(QStringLiteral("QT_QPA_EVDEV_KEYBOARD_PARAMETERS"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(program, QStringList());
        QVERIFY(process.waitForStarted(30000));
        process.closeWriteChannel();

        // Escape rejects the first-run dialog, like its Cancel button. Keys sent
        // before the dialog is up go nowhere, so keep pressing until it ends.
        const QDeadlineTimer deadline(120000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            keyboard.pressKey(KEY_ESC);
            process.waitForFinished(300);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            QFAIL("the first-run dialog did not close");
        }

        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 255); // -1 as a process exit status
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("VANDRODesktop.ini"))));
        QFile log(dir.filePath(QStringLiteral("log/") + QDate::currentDate().toString("yyyyMMdd") + ".log"));
        if (log.open(QIODevice::ReadOnly))
            QVERIFY(!log.readAll().contains("Application"));
    }
};

QTEST_GUILESS_MAIN(TstExecutable)
#include "tst_executable.moc"
