/*
 * Runs a copy of the built program from an otherwise empty temporary folder, serves its screen
 * over VNC on a loopback port and cancels its first dialog by remote key presses. The test picks a
 * free port, hands it over in the environment and connects a small client that presses Escape
 * until the process ends. It then checks the exit code, that no settings file was left, and the
 * log.
 */
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A minimal RFB (VNC) client: just enough to press keys in a program that runs
// on Qt's VNC platform plugin, the way a user at a remote screen would.
class VncKeyboard
{
public:
    // Keeps trying because the program opens its port some time after its start. It stops after 60
    // seconds, or as soon as the program has ended. Once connected, the handshake is tried a
    // single time.
    bool connectTo(quint16 port, QProcess &program)
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && program.state() != QProcess::NotRunning) {
            socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (socket.waitForConnected(500))
                return handshake();
            // Returns the socket to the unconnected state for the next try. The wait below also
            // lets QProcess notice an ended program, as no event loop runs here.
            socket.abort();
            program.waitForFinished(100);
        }
        return false;
    }

    // A key event is 8 bytes: type 4, down flag, two bytes of padding and the key symbol.
    // QDataStream writes big-endian by default, as RFB expects.
    bool pressKey(quint32 keySym)
    {
        QByteArray message;
        QDataStream stream(&message, QIODevice::WriteOnly);
        for (const quint8 down : {quint8(1), quint8(0)})
            stream << quint8(4) << down << quint16(0) << keySym;
        socket.write(message);
        return socket.waitForBytesWritten(1000);
    }

private:
    // Surplus bytes stay buffered for the next call. The 10 seconds limit a single wait, not the
    // whole read.
    bool readExactly(int size, QByteArray *data)
    {
        while (socket.bytesAvailable() < size) {
            if (!socket.waitForReadyRead(10000))
                return false;
        }
        *data = socket.read(size);
        return true;
    }

    bool handshake()
    {
        QByteArray data;
        if (!readExactly(12, &data) || !data.startsWith("RFB "))
            return false;
        socket.write("RFB 003.003\n");
        // The length is given because the text begins with a zero byte, which would otherwise end
        // it at once.
        if (!readExactly(4, &data) || data != QByteArray("\0\0\0\1", 4)) // security: none
            return false;
        socket.write(QByteArray(1, '\1')); // shared session
        if (!readExactly(24, &data))
            return false;
        // The last 4 of these 24 bytes hold the length of the desktop name that follows.
        QDataStream header(data.mid(20, 4));
        quint32 nameLength = 0;
        header >> nameLength;
        return readExactly(int(nameLength), &data);
    }

    QTcpSocket socket;
};

quint16 freeLoopbackPort()
{
    // Port 0 lets the system choose; the probe closes on return, which frees the number for the
    // program.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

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

        const quint16 port = freeLoopbackPort();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=800x600:port=%1").arg(port));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(program, QStringList());
        QVERIFY(process.waitForStarted(30000));
        process.closeWriteChannel();

        VncKeyboard keyboard;
        QVERIFY2(keyboard.connectTo(port, process), "no VNC screen");
        // Escape rejects the first-run dialog, like its Cancel button. Keys sent
        // before the dialog is up go nowhere, so keep pressing until it ends.
        const QDeadlineTimer deadline(120000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            keyboard.pressKey(0xff1b);
            // Paces the key presses and also updates the state that the loop tests.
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
        // A run that wrote no log file passes as well.
        if (log.open(QIODevice::ReadOnly))
            QVERIFY(!log.readAll().contains("Application"));
    }
};

QTEST_GUILESS_MAIN(TstExecutable)
#include "tst_executable.moc"
