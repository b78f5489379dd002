#include "machine/serialManager.h"
#include "support/firmwareSimulator.h"
#include "support/pseudoTerminal.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QString machineDescription = QStringLiteral("STM32 Virtual ComPort");
const QByteArray ready("\x12");
const QByteArray request("\x14");

// The status flags as letters, in the order the parser handles them.
QString flagLetters(const SerialManager::Status &status)
{
    QString letters;
    const std::pair<bool, char> flags[] = {
        { status.badNumberFormat, 'N' }, { status.expectedCommandLetter, 'E' },
        { status.unsupportedStatement, 'U' }, { status.bufferOverflow, 'B' },
        { status.transmissionError, 'T' }, { status.powerOff, 'P' }, { status.limitHit, 'L' },
        { status.stopRequest, 'R' }, { status.doorOpen, 'D' }, { status.chillerOff, 'C' },
    };
    for (const auto &flag : flags) {
        if (flag.first)
            letters += QLatin1Char(flag.second);
    }
    return letters;
}
}

// The host side of the protocol, driven step by step from the test, which holds
// the master side of a pseudo-terminal and plays the firmware by hand. The
// link's clock is the test's, so status polls and requests go out only when
// the test lets time pass.
class TstSerialManager : public QObject
{
    Q_OBJECT

private slots:
    void queueing_data();
    void queueing();
    void queueingInGroups_data();
    void queueingInGroups();
    void queueingWithoutPort();
    void statusLine_data();
    void statusLine();
    void allowanceIsSetNotAdded();
    void forceReadModeWaitsForReply();
    void stopAndResumeGoWithoutAllowance_data();
    void stopAndResumeGoWithoutAllowance();
    void readyRequestEveryThreeSeconds();
    void statusPollOverrunsLastByte();
    void pauseStopsAllTraffic();
    void lostPortIsNoticedWhileReading();
    void reconnectStartsFreshExchange();
    void greeting_data();
    void greeting();
    void discoveryMatchesExactDescriptionOnly();
    void discoveryEndsAtPortThatFailsToOpen();
    void discoveryGoesOnPastUnnamedAndSilentPorts();

private:
    std::unique_ptr<SerialManager> makeManager(const QList<SerialPortEntry> &ports = {},
                                               int greetingTimeoutMsecs = 30000);
    bool connectTo(SerialManager &manager, const PseudoTerminal &pty);
    // One exchange step after the firmware sent the given bytes; returns what
    // the host wrote in it (written before the step returns).
    QByteArray step(SerialManager &manager, PseudoTerminal &pty, const QByteArray &reply = {});
    // Queues through `queue` and checks that the firmware receives wire.
    void sendsAsWire(const std::function<void(SerialManager &)> &queue, const QByteArray &wire);

    qint64 clockMsecs = 1000000;
};

std::unique_ptr<SerialManager> TstSerialManager::makeManager(const QList<SerialPortEntry> &ports,
                                                             int greetingTimeoutMsecs)
{
    MachineLinkOptions options;
    options.portLister = [ports] { return ports; };
    options.greetingTimeoutMsecs = greetingTimeoutMsecs;
    options.clock = [this] { return clockMsecs; };
    return std::make_unique<SerialManager>(options);
}

bool TstSerialManager::connectTo(SerialManager &manager, const PseudoTerminal &pty)
{
    return manager.connect(SerialPortEntry(pty.slavePath(), machineDescription));
}

QByteArray TstSerialManager::step(SerialManager &manager, PseudoTerminal &pty, const QByteArray &reply)
{
    if (!reply.isEmpty())
        pty.write(reply);
    manager.send_queue_as_ready();
    return pty.readAvailable(50);
}

// What reaches the firmware for texts queued in order, by the rule the link
// documents: runs of line feeds made one, trimmed (QString::trimmed), then a
// text starting "%" is dropped, one starting "!" replaces the queue by "!\n",
// and any other is queued with one line feed after it.
static QByteArray documentedWire(const QStringList &texts)
{
    QString queue;
    for (QString text : texts) {
        if (text.isEmpty())
            continue;
        text.replace(QRegularExpression(QStringLiteral("(\n)+")), QStringLiteral("\n"));
        text = text.trimmed();
        if (text.startsWith(QLatin1Char('%')))
            continue;
        if (text.startsWith(QLatin1Char('!')))
            queue = QStringLiteral("!\n");
        else
            queue += text + QLatin1Char('\n');
    }
    return queue.toLatin1();
}

void TstSerialManager::queueing_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("wire");

    QString longText;
    for (int i = 0; i < 20; ++i)
        longText += QStringLiteral("G1X%1Y%1\n").arg(i * 10);

    QTest::newRow("one line") << QStringList { "G1X1" } << QByteArray("G1X1\n");
    QTest::newRow("pieces in order") << QStringList { "G90\nM80\n", "G0X0Y0\n" }
                                     << QByteArray("G90\nM80\nG0X0Y0\n");
    QTest::newRow("line feed runs collapse") << QStringList { "G1\n\n\nG2\n\n" } << QByteArray("G1\nG2\n");
    QTest::newRow("trimmed at both ends") << QStringList { "  \tG1X2  \n" } << QByteArray("G1X2\n");
    QTest::newRow("carriage return inside kept") << QStringList { "G1\r\nG2" } << QByteArray("G1\r\nG2\n");
    QTest::newRow("only line feeds and blanks") << QStringList { "\n\n  \n" } << QByteArray("\n");
    QTest::newRow("empty text") << QStringList { "" } << QByteArray();
    QTest::newRow("percent text dropped") << QStringList { "%comment\nG1" } << QByteArray();
    QTest::newRow("percent after trimming") << QStringList { "  \n%G1" } << QByteArray();
    QTest::newRow("percent leaves earlier text") << QStringList { "G1\n", "%x" } << QByteArray("G1\n");
    QTest::newRow("stop replaces queue") << QStringList { "G1X5\n", "!\nG1" } << QByteArray("!\n");
    QTest::newRow("text after stop appended") << QStringList { "!", "G2" } << QByteArray("!\nG2\n");
    QTest::newRow("long text in chunks") << QStringList { longText, "M81" }
                                         << (longText.toLatin1() + "M81\n");
    QString largeJob;
    for (int i = 0; largeJob.size() < 140000; ++i)
        largeJob += QStringLiteral("G1X%1Y%2S%3\n").arg(i % 300).arg(i % 230).arg(i % 256);
    QTest::newRow("large job") << QStringList { largeJob, "G1X1", "M81" }
                               << (largeJob.toLatin1() + "G1X1\nM81\n");

    // Blanks of every kind at the ends, next to and between line feeds.
    const QStringList blankRows[] = {
        { "\n\n\nG1\n\n" },
        { "\r\n\r\nG1\r\n\r\n" },
        { "G1\n \n\nG2\n\t\n" },
        { QString::fromUtf8("\u00a0\u2003G1\n\u0085") },
        { QString::fromUtf8("\u3000\x0b\x0c!\nG1"), "G2\n" },
        { QString::fromUtf8("G1\n\u00a0\n\n%"), QString::fromUtf8("\u00a0%x\n") },
        { "\n", " ", "\t\n\t" },
        { "G1X1\n\n", "\n\nG1X2" },
    };
    for (const QStringList &texts : blankRows) {
        QTest::newRow(qPrintable("as documented: " + texts.join('|').toUtf8().toPercentEncoding()))
            << texts << documentedWire(texts);
    }
}

void TstSerialManager::queueing()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, wire);
    sendsAsWire(
        [&texts](SerialManager &manager) {
            for (const QString &text : texts)
                manager.queue_gcode_line(text);
        },
        wire);
}

void TstSerialManager::queueingInGroups_data()
{
    queueing_data();
}

// Each text handed over in groups of pieces that join to it with line feeds:
// its lines, one group each, empty groups and an empty group's neighbours
// between them. It must go out as the text itself.
void TstSerialManager::queueingInGroups()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, wire);
    sendsAsWire(
        [&texts](SerialManager &manager) {
            for (const QString &text : texts) {
                QList<QStringList> groups {{}};
                const QStringList lines = text.split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i) {
                    if (i % 2 == 0)
                        groups.append(QStringList {lines.at(i)});
                    else
                        groups.last().append(lines.at(i));
                    if (i % 3 == 0)
                        groups.append(QStringList());
                }
                manager.queue_gcode_line(groups);
            }
        },
        wire);
}

void TstSerialManager::sendsAsWire(const std::function<void(SerialManager &)> &queue, const QByteArray &wire)
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    queue(*manager);

    if (wire.isEmpty()) {
        QVERIFY(manager->is_queue_empty());
        QCOMPARE(manager->get_queue_percentage_done(), -1);
        return;
    }
    QCOMPARE(manager->get_queue_percentage_done(), 0);

    // Grant and acknowledge until the queue is out; the progress after every
    // chunk shows that the job size is the whole queued text.
    QByteArray sent;
    for (int i = 0; i < wire.size() / 64 + 10 && !manager->is_queue_empty(); ++i) {
        sent += step(*manager, pty, ready + "\n");
        const int remaining = wire.size() - sent.size();
        QCOMPARE(manager->get_queue_percentage_done(), int(100.0 - remaining * 100.0 / wire.size()));
    }
    QCOMPARE(sent, wire);
    QCOMPARE(manager->get_queue_percentage_done(), 100);
    // The step that finds the queue empty ends the job.
    step(*manager, pty, "\n");
    QCOMPARE(manager->get_queue_percentage_done(), -1);
}

void TstSerialManager::queueingWithoutPort()
{
    auto manager = makeManager();
    manager->queue_gcode_line(QStringLiteral("G1X1\n"));
    QVERIFY(manager->is_queue_empty());
    QCOMPARE(manager->get_queue_percentage_done(), -1);

    // A port object that did not open is forgotten by the next look at it.
    QVERIFY(!manager->connect(SerialPortEntry(QStringLiteral("/nonexistent/ttyVandro"), machineDescription)));
    QVERIFY(!manager->is_connected());
    manager->queue_gcode_line(QStringLiteral("G1X1\n"));
    QVERIFY(manager->is_queue_empty());
    manager->send_queue_as_ready();
}

void TstSerialManager::statusLine_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("dropsQueue");

    QTest::newRow("every letter") << QByteArray("BTNEUPLRDC\n") << "NEUBTPLRDC" << "" << false;
    QTest::newRow("version holding flag letters") << QByteArray("V1.2C\n") << "C" << "1.2C" << false;
    QTest::newRow("letters then version") << QByteArray("DV2.0\n") << "D" << "2.0" << false;
    QTest::newRow("version kept when absent") << QByteArray("V3.1\nD\n") << "D" << "3.1" << false;
    QTest::newRow("carriage return in version") << QByteArray("V1.0\r\n") << "" << "1.0\r" << false;
    QTest::newRow("absent letters clear") << QByteArray("DCLPRBT\nN\n") << "N" << "" << false;
    QTest::newRow("N E U stay set") << QByteArray("NEU\nD\n") << "NEUD" << "" << false;
    QTest::newRow("axis letters ignored") << QByteArray("X10Y20\n") << "" << "" << false;
    QTest::newRow("comment line") << QByteArray("# Door C V9\n") << "" << "" << false;
    QTest::newRow("comment in third character") << QByteArray("ab#DC\n") << "" << "" << false;
    QTest::newRow("hash fourth is no comment") << QByteArray("abc#D\n") << "D" << "" << false;
    QTest::newRow("comment holding ! and ^") << QByteArray("#!^C\n") << "" << "" << false;
    QTest::newRow("caret line ignored") << QByteArray("^DC!V2\n") << "" << "" << false;
    QTest::newRow("bang drops queue") << QByteArray("!D\n") << "D" << "" << true;
    QTest::newRow("ready characters removed") << QByteArray("\x12" "D\x12" "C\n") << "DC" << "" << false;
    QTest::newRow("partial line waits") << QByteArray("DC") << "" << "" << false;
    QTest::newRow("text after NUL dropped") << QByteArray("D\nC\0L\n", 6) << "D" << "" << false;
}

void TstSerialManager::statusLine()
{
    QFETCH(QByteArray, received);
    QFETCH(QString, flags);
    QFETCH(QString, version);
    QFETCH(bool, dropsQueue);

    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    manager->queue_gcode_line(QStringLiteral("G1X1"));
    if (dropsQueue)
        QTest::ignoreMessage(QtCriticalMsg, "Chatch Exception");

    step(*manager, pty, received);
    QCOMPARE(flagLetters(manager->getState()), flags);
    QCOMPARE(manager->getState().firmwareVersion, version);
    // A dropped queue has no job any more; otherwise the line waits or went out.
    QCOMPARE(manager->get_queue_percentage_done() == -1, dropsQueue);
}

void TstSerialManager::allowanceIsSetNotAdded()
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    manager->queue_gcode_line(QStringLiteral("G1"));
    // Several ready characters in one read grant one allowance.
    QCOMPARE(step(*manager, pty, ready + ready + ready), QByteArray("G1\n"));

    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("G1X%1\n").arg(i + 100);
    manager->queue_gcode_line(text);
    // 61 bytes were left; a new ready character makes it 64, not 125.
    QCOMPARE(step(*manager, pty, ready + "\n"), text.toLatin1().left(64));
    // Used up: the host asks for more at once and writes nothing else.
    QCOMPARE(step(*manager, pty, "\n"), request);
    QCOMPARE(step(*manager, pty, ready), text.toLatin1().mid(64, 64));
}

void TstSerialManager::forceReadModeWaitsForReply()
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("G1Y%1\n").arg(i + 10);
    manager->queue_gcode_line(text);

    QCOMPARE(step(*manager, pty, ready), text.toLatin1().left(64));
    // A ready character alone sets the allowance but does not end the wait
    // for the firmware's reply to the lines just written.
    QCOMPARE(step(*manager, pty, ready), QByteArray());
    QCOMPARE(step(*manager, pty), QByteArray());
    QCOMPARE(step(*manager, pty, "\n"), text.toLatin1().mid(64, 64));

    // Queueing a text ends the wait too.
    QCOMPARE(step(*manager, pty, ready), QByteArray());
    manager->queue_gcode_line(QStringLiteral("M81"));
    QCOMPARE(step(*manager, pty), text.toLatin1().mid(128, 64));
}

void TstSerialManager::stopAndResumeGoWithoutAllowance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("percent");

    QTest::newRow("stop line") << "!\n" << QByteArray("!") << 50;
    QTest::newRow("stop with rest dropped") << "!\nG1X1\n" << QByteArray("!") << 50;
    QTest::newRow("return home") << "~\nG30\n" << QByteArray("~") << 16;
}

void TstSerialManager::stopAndResumeGoWithoutAllowance()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, first);
    QFETCH(int, percent);

    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    manager->queue_gcode_line(text);
    QCOMPARE(step(*manager, pty), first);
    QCOMPARE(manager->get_queue_percentage_done(), percent);
    // The rest waits for an allowance, which the host asks for.
    QCOMPARE(step(*manager, pty), request);
    const QByteArray rest = step(*manager, pty, ready);
    QCOMPARE(first + rest, text.startsWith('!') ? QByteArray("!\n") : QByteArray("~\nG30\n"));
}

void TstSerialManager::readyRequestEveryThreeSeconds()
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    manager->queue_gcode_line(QStringLiteral("G1X1"));

    QCOMPARE(step(*manager, pty), request);
    QCOMPARE(step(*manager, pty), QByteArray());
    clockMsecs += 2999;
    QCOMPARE(step(*manager, pty), QByteArray());
    clockMsecs += 1;
    QCOMPARE(step(*manager, pty), request);
    QCOMPARE(step(*manager, pty), QByteArray());
    QCOMPARE(step(*manager, pty, ready), QByteArray("G1X1\n"));
}

void TstSerialManager::statusPollOverrunsLastByte()
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    const QString line = QString(62, QLatin1Char('X')).prepend(QStringLiteral("G1")).left(62);
    manager->queue_gcode_line(line);
    QCOMPARE(step(*manager, pty, ready), line.toLatin1() + "\n");

    // One byte of allowance left and the queue empty: no poll before a second
    // has passed, then one poll that costs two bytes.
    QCOMPARE(step(*manager, pty, "\n"), QByteArray());
    clockMsecs += 1001;
    QCOMPARE(step(*manager, pty), QByteArray("?\n"));
    // Waiting for the reply; then the allowance is -1: only a request goes out.
    clockMsecs += 1001;
    QCOMPARE(step(*manager, pty), QByteArray());
    QCOMPARE(step(*manager, pty, "V1\n"), request);
    QCOMPARE(manager->getState().firmwareVersion, QStringLiteral("1"));
    clockMsecs += 1500;
    QCOMPARE(step(*manager, pty), QByteArray());
    clockMsecs += 1500;
    QCOMPARE(step(*manager, pty), request);
    // A grant brings the polls back.
    QCOMPARE(step(*manager, pty, ready), QByteArray("?\n"));
}

void TstSerialManager::pauseStopsAllTraffic()
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));

    // With nothing queued a pause is ignored, so the next job is not paused.
    QVERIFY(!manager->set_pause(true));
    QVERIFY(!manager->getState().paused);
    manager->queue_gcode_line(QStringLiteral("G1X1\nG1X2"));
    QVERIFY(manager->set_pause(true));
    QVERIFY(manager->getState().paused);

    pty.write(ready + "DC\n");
    QCOMPARE(step(*manager, pty), QByteArray());
    QCOMPARE(flagLetters(manager->getState()), QString());
    QCOMPARE(manager->get_queue_percentage_done(), 0);

    QVERIFY(!manager->set_pause(false));
    QCOMPARE(step(*manager, pty), QByteArray("G1X1\nG1X2\n"));
    QCOMPARE(flagLetters(manager->getState()), QStringLiteral("DC"));

    // A stop line ends a pause.
    manager->queue_gcode_line(QStringLiteral("G1X3"));
    QVERIFY(manager->set_pause(true));
    manager->queue_gcode_line(QStringLiteral("!"));
    QVERIFY(!manager->getState().paused);
    QCOMPARE(step(*manager, pty, "\n"), QByteArray("!\n"));
}

void TstSerialManager::lostPortIsNoticedWhileReading()
{
    PseudoTerminal pty;
    auto manager = makeManager();
    QVERIFY(connectTo(*manager, pty));
    QVERIFY(manager->is_connected());
    step(*manager, pty, ready);

    pty.close();
    for (int i = 0; i < 20 && manager->is_connected(); ++i)
        manager->send_queue_as_ready();
    QVERIFY(!manager->is_connected());
    manager->send_queue_as_ready();
}

void TstSerialManager::reconnectStartsFreshExchange()
{
    auto manager = makeManager();
    auto first = std::make_unique<PseudoTerminal>();
    QVERIFY(connectTo(*manager, *first));
    manager->queue_gcode_line(QStringLiteral("G1X1"));
    QCOMPARE(step(*manager, *first, ready), QByteArray("G1X1\n"));
    // 59 bytes of allowance left, waiting for a reply, when the port is lost.
    first.reset();
    for (int i = 0; i < 20 && manager->is_connected(); ++i)
        manager->send_queue_as_ready();
    QVERIFY(!manager->is_connected());

    PseudoTerminal second;
    QVERIFY(connectTo(*manager, second));
    manager->queue_gcode_line(QStringLiteral("G1X2"));
    // The new firmware granted nothing: the host asks before it writes.
    QCOMPARE(step(*manager, second), request);
    QCOMPARE(step(*manager, second, ready), QByteArray("G1X2\n"));
}

void TstSerialManager::greeting_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<bool>("found");

    const char *boards[] = { "LasaurGrbl", "ArcLito", "VandroLito", "VandroTorch", "ArcTorch", "VandroSlate" };
    for (const char *board : boards)
        QTest::newRow(board) << (QByteArray("Grbl 0.9 ") + board + "\n") << true;
    QTest::newRow("no board name") << QByteArray("Grbl 1.1f ['$' for help]\n") << false;
    QTest::newRow("name in other case") << QByteArray("vandrolito\n") << false;
    QTest::newRow("name after NUL") << QByteArray("boot\0VandroLito\n", 16) << false;
    QTest::newRow("name beyond 32 bytes") << (QByteArray(30, ' ') + "VandroLito\n") << false;
    QTest::newRow("silent port") << QByteArray() << false;
}

void TstSerialManager::greeting()
{
    QFETCH(QByteArray, greeting);
    QFETCH(bool, found);

    FirmwareSimulator firmware;
    QVERIFY(firmware.isValid());
    firmware.setGreeting(greeting);
    // A greeting that names a board must arrive in time even on a loaded
    // machine; the others are skipped either way.
    auto manager = makeManager({ firmware.portEntry() }, found ? 30000 : 1000);
    const SerialPortEntry port = manager->match_device(machineDescription);
    QCOMPARE(port.systemLocation(), found ? firmware.portName() : QString());
    QCOMPARE(port.description().isEmpty(), !found);
    // The greeting check opens the port once and leaves it closed.
    QVERIFY(!manager->is_connected());
    QTRY_COMPARE(firmware.closeCount(), 1);
    QCOMPARE(firmware.openCount(), 1);
}

void TstSerialManager::discoveryMatchesExactDescriptionOnly()
{
    FirmwareSimulator trailingSpace;
    FirmwareSimulator otherCase;
    FirmwareSimulator machine;
    auto manager = makeManager({ trailingSpace.portEntry(machineDescription + ' '),
                                 otherCase.portEntry(machineDescription.toLower()),
                                 machine.portEntry() });
    QCOMPARE(manager->match_device(machineDescription).systemLocation(), machine.portName());
    QTRY_COMPARE(machine.closeCount(), 1);
    QCOMPARE(trailingSpace.openCount(), 0);
    QCOMPARE(otherCase.openCount(), 0);
}

void TstSerialManager::discoveryEndsAtPortThatFailsToOpen()
{
    FirmwareSimulator machine;
    auto manager = makeManager({ SerialPortEntry(QStringLiteral("/nonexistent/ttyVandro"), machineDescription),
                                 machine.portEntry() });
    QCOMPARE(manager->match_device(machineDescription).description(), QString());
    QCOMPARE(machine.openCount(), 0);
}

void TstSerialManager::discoveryGoesOnPastUnnamedAndSilentPorts()
{
    FirmwareSimulator unnamed;
    unnamed.setGreeting("Grbl 1.1f\n");
    FirmwareSimulator silent;
    silent.setGreeting(QByteArray());
    FirmwareSimulator machine;
    machine.setGreeting("# VandroSlate\n");
    FirmwareSimulator later;
    auto manager = makeManager({ unnamed.portEntry(), silent.portEntry(), machine.portEntry(),
                                 later.portEntry() }, 3000);
    QCOMPARE(manager->match_device(machineDescription).systemLocation(), machine.portName());
    QTRY_COMPARE(machine.closeCount(), 1);
    QCOMPARE(unnamed.openCount(), 1);
    QCOMPARE(silent.openCount(), 1);
    QCOMPARE(later.openCount(), 0);
}

QTEST_GUILESS_MAIN(TstSerialManager)
#include "tst_serialManager.moc"
