/*
 * Runs a VandroMachine and its worker thread through whole jobs and compares the bytes that reach
 * a simulated firmware with what the front end is told. connectedMachine() offers a
 * FirmwareSimulator through a SimulatedPortList and waits until the machine has found it; an
 * Observer made afterwards records the signals. Those signals reach the Observer only while the
 * test thread runs events, so the waiting macros also deliver them, and a test that must hold them
 * back blocks the thread instead. Each test builds its own ports and machine, so none depends on
 * what another left behind. Withheld grants or a slow byte time keep a job running long enough to
 * interfere with it.
 */
#include "machine/vandroMachine.h"
#include "support/firmwareSimulator.h"
#include "support/messageRecorder.h"
#include "support/pseudoTerminal.h"
#include "support/simulatedPortList.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
// Upper limit in milliseconds for a wait, two minutes. The waits return as soon as their condition
// holds, so a passing run doesn't spend this time.
const int linkWait = 120000;

// What the main window sees of the link, in the order it saw it.
class Observer : public QObject
{
    Q_OBJECT

public:
    // Only signals delivered after construction are recorded, so a test that builds this on a
    // connected machine doesn't see the connecting itself. The observer must not outlive the
    // machine; the tests declare it later, so it is destroyed first.
    explicit Observer(VandroMachine &machine)
        : machine(machine)
    {
        // Repeated values are kept: pauseFreezesProgress() relies on seeing the same rate reported
        // again and again.
        connect(&machine, &VandroMachine::processRateDidUpdated, this, [this](int rate) {
            rates.append(rate);
            events.append(QStringLiteral("rate %1").arg(rate));
        });
        // The machine is asked inside the handler because its answers belong to this end:
        // hangUpEndsJobAndNewMachineIsFound() finds lostConnectionPercent() back at -1 later. The
        // lambda captures only this, so the member has to be written this->machine; the bare name
        // would mean the constructor's parameter.
        connect(&machine, &VandroMachine::sendGCodeDidFinished, this, [this] {
            ++finished;
            cutOffs.append(this->machine.lostConnectionPercent());
            machineStops.append(this->machine.stoppedByMachinePercent());
            jobQueuedAtEnds.append(this->machine.isJobQueued());
            events.append(QStringLiteral("finished"));
        });
        connect(&machine, &VandroMachine::stopProcessBySafetyWarning, this, [this] { ++safetyStops; });
        // Each signal is counted, but a process is stored only when it differs from the last one.
        // Idle, Idle, Processing, Idle is kept as Idle, Processing, Idle, with three entries in
        // events.
        connect(&machine, &VandroMachine::machineStateDidUpdated, this, [this] {
            ++states;
            const VandroMachineState::Process process = this->machine.getState().getProcessState();
            if (processes.isEmpty() || processes.last() != process) {
                processes.append(process);
                events.append(QStringLiteral("state %1").arg(int(process)));
            }
        });
    }

    // Waits for further state signals, counted from the call: with states at 7 and a count of 3 it
    // returns at 10. The tests use it to give the worker several turns before checking that
    // something did not happen. False means the time ran out.
    bool waitForStates(int count)
    {
        const int target = states + count;
        return QTest::qWaitFor([&] { return states >= target; }, linkWait);
    }

    VandroMachine &machine;
    QList<int> rates;
    // One common order for rates, ends and process changes, which the separate lists can't show.
    QStringList events;
    // Neighbouring entries always differ; empty until the first state signal arrives.
    QList<VandroMachineState::Process> processes;
    QList<int> cutOffs; // lostConnectionPercent() at each end
    QList<int> machineStops; // stoppedByMachinePercent() at each end
    QList<bool> jobQueuedAtEnds; // isJobQueued() at each end
    int finished = 0;
    int safetyStops = 0;
    // Number of state signals so far, changed or not; the base for waitForStates().
    int states = 0;
};

// Builds moves + 5 pieces: four opening ones, one for each move and a closing one. The pieces
// begin and end with line feeds in different ways, so that joining them has something to tidy up.
QStringList jobPieces(int moves)
{
    QStringList pieces { "\nM96X400Y800\n", "\nG0F3000\n", "~\nG30\n", "G90\nM80\n" };
    // The remainders give numbers of changing length and keep them in range: i = 257 gives
    // G0X257Y27 and then G1X27Y257F1200S1.
    for (int i = 0; i < moves; ++i)
        pieces.append(QStringLiteral("G0X%1Y%2\nG1X%2Y%1F1200S%3\n").arg(i % 300).arg(i % 230).arg(i % 256));
    pieces.append("M81\nS0\nG0X0Y0\n");
    return pieces;
}

// The text the firmware must receive for a job: pieces joined, runs of line
// feeds collapsed, trimmed and ended by one line feed.
QByteArray wireText(const QStringList &pieces)
{
    // The added line feed keeps a piece without one from running into the next. "G90\n" and
    // "G1X1Y1\nG1X2Y2\n" join with two line feeds after G90, which collapse to one, giving
    // "G90\nG1X1Y1\nG1X2Y2\n".
    QString text = pieces.join('\n');
    text.replace(QRegularExpression("\n+"), "\n");
    return text.trimmed().toLatin1() + '\n';
}

// Equal neighbours are allowed, since a rate may be reported twice. A list with no value or just
// one passes.
bool isNonDecreasing(const QList<int> &values)
{
    for (int i = 1; i < values.size(); ++i) {
        if (values.at(i) < values.at(i - 1))
            return false;
    }
    return true;
}
}

// Lets the enum travel in a QVariant, which addColumn() and QFETCH need. The macro has to stand at
// global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(FirmwareSimulator::GrantMode)

// The whole link with its worker thread against a simulated firmware on a
// pseudo-terminal.
class TstVandroMachine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in this order. A slot ending in _data isn't a test
    // itself: it fills the table of rows for the one of the same name.
    void initialStateAndJobWithoutPort();
    void jobIsStreamedByteExact_data();
    void jobIsStreamedByteExact();
    void jobInGroupsIsStreamedAsItsJoinedText_data();
    void jobInGroupsIsStreamedAsItsJoinedText();
    void manualMovesGoWithLaserOff();
    void maintenanceIsDroppedDuringJob();
    void stopGoesOutAtOnce();
    void chillerOffStopsJobOnce();
    void firmwareStopEndsJob();
    void maintenanceEndBeforeTheJobIsNotTheJobsEnd();
    void hangUpEndsJobAndNewMachineIsFound();
    void pauseFreezesProgress();
    void closingCutsASilentGreetingShort();

private:
    // Kept out of the slots so that Qt Test doesn't take it for a test.
    std::unique_ptr<VandroMachine> connectedMachine(SimulatedPortList &ports, FirmwareSimulator &firmware);
};

// Returns null if the machine isn't connected in time. QVERIFY can't be used here, as it returns
// without a value, so each caller checks the pointer. Callers declare the ports and the first
// firmware before the machine, so the machine is destroyed before them.
std::unique_ptr<VandroMachine> TstVandroMachine::connectedMachine(SimulatedPortList &ports,
                                                                  FirmwareSimulator &firmware)
{
    // The port is listed before the machine exists, so its first search can already find it.
    ports.set({ firmware.portEntry() });
    auto machine = std::make_unique<VandroMachine>(nullptr, ports.options());
    if (!QTest::qWaitFor([&] { return machine->getState().isConnect(); }, linkWait))
        return nullptr;
    return machine;
}

void TstVandroMachine::initialStateAndJobWithoutPort()
{
    SimulatedPortList ports;
    VandroMachine machine(nullptr, ports.options());
    const VandroMachineState initial = machine.getState();
    QVERIFY(!initial.isConnect());
    QCOMPARE(initial.getProcessState(), VandroMachineState::Idle);
    QVERIFY(!initial.isDoorOpen() && !initial.isChillerOff() && !initial.isLimitHit() && initial.isSafety());

    // With no port the text is dropped and still reported finished.
    Observer observer(machine);
    // An expected message must be announced before the call that prints it. Qt Test also fails the
    // test if the message never comes, so these lines check that both functions were reached.
    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::setGCode");
    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::run()");
    machine.setGCode(QStringList { "G90\n", "G1X1\n" });
    machine.start();
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    // The end is signalled before the machine turns idle, so finished alone doesn't mean that the
    // last state has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(observer.processes.last(), VandroMachineState::Idle, linkWait);
    QCOMPARE(observer.rates.first(), 0);
    QCOMPARE(observer.rates.last(), 100);
    QVERIFY(!machine.getState().isConnect());
}

void TstVandroMachine::jobIsStreamedByteExact_data()
{
    QTest::addColumn<FirmwareSimulator::GrantMode>("mode");
    QTest::newRow("grants on request") << FirmwareSimulator::GrantMode::OnRequest;
    QTest::newRow("grants unasked") << FirmwareSimulator::GrantMode::Unasked;
}

void TstVandroMachine::jobIsStreamedByteExact()
{
    QFETCH(FirmwareSimulator::GrantMode, mode);
    FirmwareSimulator firmware(mode);
    QVERIFY(firmware.isValid());
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    const QStringList pieces = jobPieces(150);
    machine->setGCode(pieces);
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(observer.processes.last(), VandroMachineState::Idle, linkWait);

    // The end signal doesn't promise that the simulator has already read the last bytes, so the
    // comparison is repeated until they match.
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), wireText(pieces), linkWait);
    QCOMPARE(firmware.violationCount(), 0);
    // Shows that the text went out in many small allowances. For 1000 bytes the division gives 15,
    // so at least 16 grants would be needed.
    QVERIFY(firmware.grantCount() > wireText(pieces).size() / 64);

    QCOMPARE(observer.rates.first(), 0);
    // More than three reports means that progress was shown on the way, not just 0 and 100.
    QVERIFY(observer.rates.size() > 3);
    QVERIFY(isNonDecreasing(observer.rates));
    QCOMPARE(observer.rates.last(), 100);
    QVERIFY(observer.processes.contains(VandroMachineState::Processing));
    // The end comes first, then 100 %, then an idle machine.
    const int end = observer.events.indexOf("finished");
    QCOMPARE(observer.events.mid(end, 3), QStringList({ "finished", "rate 100", "state 0" }));
    // One end, and -1 because the connection was not lost.
    QCOMPARE(observer.cutOffs, QList<int>({ -1 }));
}

void TstVandroMachine::jobInGroupsIsStreamedAsItsJoinedText_data()
{
    QTest::addColumn<QList<QStringList>>("groups");
    // 65 pieces: 0 to 3 open the job, 4 to 63 are the moves and 64 closes it. The first row
    // therefore splits the moves into two groups of 30.
    const QStringList pieces = jobPieces(60);
    QTest::newRow("parameter lines, frame, items, end")
        << QList<QStringList> { pieces.mid(0, 2), pieces.mid(2, 2), pieces.mid(4, 30), pieces.mid(34, 30),
                                pieces.mid(64) };
    // An empty group adds no piece at all, while the null string adds an empty one, whose extra
    // line feed collapses with its neighbours.
    QTest::newRow("empty groups and pieces between")
        << QList<QStringList> { {}, pieces.mid(0, 4), {}, { QString(), "G0X1Y2" }, {}, pieces.mid(4), {} };
    // Line feeds on both sides of a group's end run together and blanks at
    // the ends are cut off, as in the joined text.
    QTest::newRow("line feeds and blanks at the ends of groups")
        << QList<QStringList> { { "  \n" }, pieces.mid(0, 4), { "\n\nG1X3Y4\n\n" }, pieces.mid(4), { "\n  \n" } };
}

void TstVandroMachine::jobInGroupsIsStreamedAsItsJoinedText()
{
    QFETCH(QList<QStringList>, groups);
    FirmwareSimulator firmware(FirmwareSimulator::GrantMode::Unasked);
    QVERIFY(firmware.isValid());
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    machine->setGCode(groups);
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    // Flattening the groups gives the plain list that wireText() expects; the group borders must
    // leave no trace on the wire.
    QStringList pieces;
    for (const QStringList &group : groups)
        pieces += group;
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), wireText(pieces), linkWait);
    QCOMPARE(observer.rates.last(), 100);
}

// Text sent outside a job must start with an S0 line, and each S value in it must arrive as 0,
// however it is written.
void TstVandroMachine::manualMovesGoWithLaserOff()
{
    FirmwareSimulator firmware;
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::goToOrigin()");
    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::maintenance()");
    machine->goToOrigin();
    // The first text has to be finished before the next is queued, so that the second end counted
    // below belongs to the later texts.
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), QByteArray("S0\n~\nG30\n"), linkWait);

    // Long enough to take several cycles, so the activity shows.
    QStringList moves;
    QByteArray forcedOff = "S0\n";
    for (int i = 0; i < 8; ++i) {
        // G-code allows blanks between a word's letter and its value.
        moves << QStringLiteral("G1X%1S12.5F3000").arg(i) << "G1Y5 s100" << "G1X0S.5Y1" << "G1X2 S 80 F900"
              << "G1Y2 s\t+40";
        // Only the S words change: "G1Y5 s100" becomes "G1Y5 S0", with a capital letter, and "S 80
        // F900" becomes "S0 F900", keeping the blank before F. A tab and a plus sign, as in
        // "s\t+40", disappear with the value.
        forcedOff += QStringLiteral("G1X%1S0F3000\nG1Y5 S0\nG1X0S0Y1\nG1X2 S0 F900\nG1Y2 S0\n").arg(i).toLatin1();
    }
    machine->maintenance(moves);
    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::setParamater");
    // Queued behind the moves without waiting for them. It must arrive after them, with an S0 line
    // of its own and without its leading line feed.
    machine->setParameter("\nM96X400Y800\n");
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 2, linkWait);
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), "S0\n~\nG30\n" + forcedOff + "S0\nM96X400Y800\n", linkWait);
    QVERIFY(observer.processes.contains(VandroMachineState::Maintenance));
    QVERIFY(!observer.processes.contains(VandroMachineState::Processing));
    QCOMPARE(firmware.violationCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(observer.processes.last(), VandroMachineState::Idle, linkWait);
}

void TstVandroMachine::maintenanceIsDroppedDuringJob()
{
    FirmwareSimulator firmware;
    // Without grants the job can't be written out, so it is surely still running when the manual
    // move is handed in.
    firmware.setWithholdGrants(true);
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    const QStringList job { "G90\n", "G1X1Y1\nG1X2Y2\n" };
    machine->setGCode(job);
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(machine->getState().getProcessState(), VandroMachineState::Processing, linkWait);
    machine->maintenance(QStringLiteral("G0X5Y5"));
    // Three more states give the worker time to take up the move, if it were going to.
    QVERIFY(observer.waitForStates(3));
    QCOMPARE(machine->getState().getProcessState(), VandroMachineState::Processing);

    firmware.setWithholdGrants(false);
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    // The next manual move comes right after the job: the dropped one never went.
    machine->goToOrigin();
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 2, linkWait);
    // The exact comparison is the proof: a G0X5Y5 anywhere between the job and the S0 line would
    // make it fail.
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), wireText(job) + "S0\n~\nG30\n", linkWait);
    QCOMPARE(firmware.violationCount(), 0);
}

// A stop must overtake the waiting job text and replace it, without needing an allowance for its
// first character.
void TstVandroMachine::stopGoesOutAtOnce()
{
    FirmwareSimulator firmware;
    firmware.setWithholdGrants(true);
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    machine->setGCode(jobPieces(20).mid(3));
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(machine->getState().getProcessState(), VandroMachineState::Processing, linkWait);
    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::stop()");
    machine->stop();
    // No allowance was granted, yet the stop character reaches the firmware.
    QTRY_COMPARE_WITH_TIMEOUT(firmware.stopCount(), 1, linkWait);
    // Just the stop character: its line feed still waits for a grant, and nothing of the job went
    // ahead of it.
    QCOMPARE(firmware.received(), QByteArray("!"));

    // The stop line is not a job: a chiller reported off now raises nothing.
    firmware.setChillerOff(true);
    firmware.sendStatusLine();
    QTRY_VERIFY_WITH_TIMEOUT(machine->getState().isChillerOff(), linkWait);
    QCOMPARE(machine->getState().getProcessState(), VandroMachineState::Processing);

    firmware.setWithholdGrants(false);
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    // Grants are back, yet only the missing line feed follows, so the rest of the job was
    // discarded. The stop line itself was written to its end, which is why the last rate is 100.
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), QByteArray("!\n"), linkWait);
    QCOMPARE(observer.rates.last(), 100);
    QCOMPARE(observer.safetyStops, 0);
    QCOMPARE(firmware.violationCount(), 0);
}

// The warning is raised once for each job that meets a switched-off chiller, and not at all while
// the machine is idle.
void TstVandroMachine::chillerOffStopsJobOnce()
{
    FirmwareSimulator firmware;
    firmware.setWithholdGrants(true);
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    // Off while idle: nothing.
    firmware.setChillerOff(true);
    firmware.sendStatusLine();
    QTRY_VERIFY_WITH_TIMEOUT(machine->getState().isChillerOff(), linkWait);
    QVERIFY(!machine->getState().isSafety());
    firmware.setChillerOff(false);
    firmware.sendStatusLine();
    QTRY_VERIFY_WITH_TIMEOUT(!machine->getState().isChillerOff(), linkWait);

    machine->setGCode(jobPieces(40));
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(machine->getState().getProcessState(), VandroMachineState::Processing, linkWait);
    // The chiller was off and on again before the job; that earlier report must not count against
    // it.
    QCOMPARE(observer.safetyStops, 0);
    firmware.setChillerOff(true);
    firmware.sendStatusLine();
    QTRY_COMPARE_WITH_TIMEOUT(observer.safetyStops, 1, linkWait);

    // On and off again in the same job: no second stop.
    firmware.setChillerOff(false);
    firmware.sendStatusLine();
    QTRY_VERIFY_WITH_TIMEOUT(!machine->getState().isChillerOff(), linkWait);
    firmware.setChillerOff(true);
    firmware.sendStatusLine();
    QTRY_VERIFY_WITH_TIMEOUT(machine->getState().isChillerOff(), linkWait);
    // Extra states, so that a second warning would have had time to arrive before the count is
    // checked.
    QVERIFY(observer.waitForStates(5));
    QCOMPARE(machine->getState().getProcessState(), VandroMachineState::Processing);
    QCOMPARE(observer.safetyStops, 1);

    firmware.setWithholdGrants(false);
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, 120000);
    QCOMPARE(observer.safetyStops, 1);

    // The next job is armed again.
    firmware.setWithholdGrants(true);
    // start() without a new setGCode() runs the same text again. The chiller is still off from the
    // first job, so the warning has to come without any change in its state.
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(observer.safetyStops, 2, linkWait);
    firmware.setWithholdGrants(false);
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 2, 120000);
    QCOMPARE(firmware.violationCount(), 0);
}

// The firmware can end a job by itself. This also checks how its lines are read, including one
// that arrives in two parts.
void TstVandroMachine::firmwareStopEndsJob()
{
    FirmwareSimulator firmware;
    firmware.setWithholdGrants(true);
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    machine->setGCode(jobPieces(20).mid(3));
    machine->start();
    QTRY_COMPARE_WITH_TIMEOUT(machine->getState().getProcessState(), VandroMachineState::Processing, linkWait);
    // A comment and a caret line change nothing; a line split over two reads
    // counts once it is whole; the firmware's "!" ends the job.
    firmware.inject("# stopping\n^C\nD");
    QVERIFY(observer.waitForStates(5));
    // Neither the comment nor ^C may switch the chiller flag on.
    QVERIFY(!machine->getState().isChillerOff());
    firmware.inject("L\n");
    QTRY_VERIFY_WITH_TIMEOUT(machine->getState().isDoorOpen() && machine->getState().isLimitHit(), linkWait);
    QCOMPARE(observer.finished, 0);
    firmware.inject("!\n");
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    // Cut off before its first byte: reported as stopped by the machine with
    // nothing sent, never as a job that ran to its end.
    QCOMPARE(observer.machineStops, QList<int>({0}));
    // The connection is still up, so this end must not count as a lost one; the two kinds of early
    // end are told apart by which value isn't -1.
    QCOMPARE(observer.cutOffs, QList<int>({-1}));
    QCOMPARE(observer.rates.last(), 0);
    QCOMPARE(observer.jobQueuedAtEnds, QList<bool>({false}));
    QTRY_COMPARE_WITH_TIMEOUT(machine->getState().getProcessState(), VandroMachineState::Idle, linkWait);
    QVERIFY(machine->getState().isConnect());
    QCOMPARE(firmware.received(), QByteArray());
}

// The end of a maintenance text written out just before start() reaches the
// front end after it: the job is still queued then, until its own end.
void TstVandroMachine::maintenanceEndBeforeTheJobIsNotTheJobsEnd()
{
    FirmwareSimulator firmware;
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);
    QVERIFY(!machine->isJobQueued());

    machine->maintenance(QStringLiteral("G0X5Y5"));
    // No events run here: the end of the move is reported only after start().
    QElapsedTimer elapsed;
    elapsed.start();
    // Sleeping blocks this thread without running its events, so the end signal of the move stays
    // undelivered while the bytes arrive. If the time runs out, the comparison below fails and
    // shows what was received.
    while (firmware.received() != "S0\nG0X5Y5\n" && elapsed.elapsed() < linkWait)
        QThread::msleep(1);
    QCOMPARE(firmware.received(), QByteArray("S0\nG0X5Y5\n"));
    const QStringList job { "G90\n", "G1X1Y1\nG1X2Y2\n" };
    machine->setGCode(job);
    machine->start();
    // True as soon as start() returns, without waiting for the worker.
    QVERIFY(machine->isJobQueued());

    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 2, linkWait);
    // The first end belongs to the manual move and finds the job still queued; the second is the
    // job's own. A front end can tell the two apart only by this flag.
    QCOMPARE(observer.jobQueuedAtEnds, QList<bool>({true, false}));
    QVERIFY(!machine->isJobQueued());
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), "S0\nG0X5Y5\n" + wireText(job), linkWait);

    // The stop line counts as job text too, until it has gone out.
    machine->stop();
    QVERIFY(machine->isJobQueued());
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 3, linkWait);
    QVERIFY(!machine->isJobQueued());
}

void TstVandroMachine::hangUpEndsJobAndNewMachineIsFound()
{
    auto firmware = std::make_unique<FirmwareSimulator>(FirmwareSimulator::GrantMode::Unasked);
    // At 500 microseconds a byte, 2000 bytes take about a second. The job has several thousand,
    // which leaves time to hang up in the middle of it.
    firmware->setByteTimeMicroseconds(500);
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, *firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    machine->setGCode(jobPieces(300));
    machine->start();
    // A rate above 0 proves that part of the job went out, so the share checked below can't be 0.
    QTRY_VERIFY_WITH_TIMEOUT(observer.rates.last() > 0, linkWait);
    firmware->hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, linkWait);
    // A job cut off by the lost port ends with the share it had reached, and
    // the end says so: it is not taken for a job written to its end.
    const int sent = observer.cutOffs.last();
    QVERIFY2(sent > 0 && sent < 100, qPrintable(QString::number(sent)));
    QTRY_COMPARE_WITH_TIMEOUT(observer.rates.last(), sent, linkWait);
    QVERIFY(!observer.rates.contains(100));
    // The share can be read while the end is being signalled; by now it has been reset.
    QCOMPARE(machine->lostConnectionPercent(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!machine->getState().isConnect(), linkWait);
    QTRY_COMPARE_WITH_TIMEOUT(machine->getState().getProcessState(), VandroMachineState::Idle, linkWait);

    // The new list replaces the old port, and the same machine object must connect to the newcomer
    // without being restarted.
    FirmwareSimulator replacement;
    ports.set({ replacement.portEntry() });
    QTRY_VERIFY_WITH_TIMEOUT(machine->getState().isConnect(), linkWait);
    machine->goToOrigin();
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 2, linkWait);
    // The earlier loss must not colour the next end: this text ran through, so -1 and 100 are
    // expected again.
    QCOMPARE(observer.cutOffs.last(), -1);
    QCOMPARE(observer.rates.last(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(replacement.received(), QByteArray("S0\n~\nG30\n"), linkWait);
    QCOMPARE(replacement.violationCount(), 0);
}

void TstVandroMachine::pauseFreezesProgress()
{
    FirmwareSimulator firmware(FirmwareSimulator::GrantMode::Unasked);
    firmware.setByteTimeMicroseconds(500);
    SimulatedPortList ports;
    auto machine = connectedMachine(ports, firmware);
    QVERIFY(machine);
    Observer observer(*machine);

    const QStringList pieces = jobPieces(300);
    machine->setGCode(pieces);
    machine->start();
    QTRY_VERIFY_WITH_TIMEOUT(observer.rates.last() > 0, linkWait);
    QTest::ignoreMessage(QtDebugMsg, "VandroMachine::pause()");
    machine->pause(true);
    // The pause takes effect in the worker, not in the call, so the frozen rate is read only once
    // the state confirms it.
    QTRY_VERIFY_WITH_TIMEOUT(machine->getState().getStatus().paused, linkWait);
    const int frozenAt = observer.rates.size() - 1;
    const int frozen = observer.rates.last();
    QVERIFY(frozen < 100);

    // States keep coming; progress and the bytes on the wire stand still.
    QVERIFY(observer.waitForStates(20));
    const int receivedWhilePaused = firmware.received().size();
    QVERIFY(observer.waitForStates(20));
    QCOMPARE(firmware.received().size(), receivedWhilePaused);
    const QList<int> whilePaused = observer.rates.mid(frozenAt);
    // Rates must keep being reported during the pause. Otherwise the list would hold just the
    // frozen value and the next check would pass without proving anything.
    QVERIFY(whilePaused.size() > 20);
    QCOMPARE(whilePaused.count(frozen), whilePaused.size());
    QVERIFY(machine->getState().getStatus().paused);

    machine->pause(false);
    QTRY_COMPARE_WITH_TIMEOUT(observer.finished, 1, 120000);
    // Resuming must carry on from the frozen share, not start again from 0.
    QVERIFY(isNonDecreasing(observer.rates));
    QCOMPARE(observer.rates.last(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(firmware.received(), wireText(pieces), linkWait);
    QCOMPARE(firmware.violationCount(), 0);
}

// A port that matches the machine's description but never greets: closing
// must not wait out the production greeting time-out of 30 s.
void TstVandroMachine::closingCutsASilentGreetingShort()
{
    PseudoTerminal silent;
    QVERIFY(silent.isValid());
    SimulatedPortList ports;
    ports.set({ SerialPortEntry(silent.slavePath(), QStringLiteral("STM32 Virtual ComPort")) });
    // The default time-out is passed in explicitly and pinned by the next check, so the limit of
    // 10 s at the end stays well below it.
    const MachineLinkOptions options = ports.options(MachineLinkOptions().greetingTimeoutMsecs);
    QCOMPARE(options.greetingTimeoutMsecs, 30000);
    // Created before the machine, so that it also catches what the machine logs from its start.
    MessageRecorder recorder;
    auto machine = std::make_unique<VandroMachine>(nullptr, options);
    // Opened and set to raw mode: the worker now waits for the greeting.
    QVERIFY(QTest::qWaitFor([&] { return silent.isSlaveRaw(); }, linkWait));

    QElapsedTimer elapsed;
    elapsed.start();
    // Destroys the machine, so the measured time covers its whole shutdown.
    machine.reset();
    // The stop request ended the wait: no greeting was read.
    QCOMPARE(recorder.count(QStringLiteral("Greeting wait cut short: the link is shutting down.")), 1);
    QCOMPARE(recorder.count(QStringLiteral("<<<<< CONNECT >>>>>>")), 0);
    // A wait that ran its full 30 s could not stay under this limit, while a slow test computer
    // still has room.
    QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QString::number(elapsed.elapsed())));
}

// Gives the tests a QCoreApplication without a GUI, enough for events and timers. The include
// after it is needed because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TstVandroMachine)
#include "tst_vandroMachine.moc"
