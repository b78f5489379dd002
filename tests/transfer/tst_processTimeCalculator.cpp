#include "transfer/processTimeCalculator.h"

#include "common/jobGroups.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

const char *const TwelveSeconds = "G1F600\nG1X60Y0\nG1X60Y60";

// A raster text long enough that an estimate is still running while the test
// goes on.
QString longRasterText()
{
    QString text = QStringLiteral("G1F3000\nG00X10.00Y20.00\nG08P0.2822\n");
    const QString data = QStringLiteral("G8 D") + QString(59, QLatin1Char('1')) + QLatin1Char('\n');
    for (int row = 0; row < 4000; ++row) {
        text += row % 2 == 0 ? QStringLiteral("G8 R0\n") : QStringLiteral("G8 R1\n");
        for (int i = 0; i < 17; ++i)
            text += data;
        text += QStringLiteral("G8 N0\n");
    }
    return text;
}

// The main window's way of asking for an estimate.
void request(ProcessTimeCalculator &calculator, const QString &text)
{
    if (calculator.isCalculating()) {
        calculator.setUpdateRequest(true);
        return;
    }
    calculator.setCalculating(true);
    calculator.calculate(text);
}

} // namespace

class TstProcessTimeCalculator : public QObject
{
    Q_OBJECT

private slots:
    void estimatesOnItsOwnThread();
    void groupsAreEstimatedAsTheirJoinedText_data();
    void groupsAreEstimatedAsTheirJoinedText();
    void requestsWhileBusyLeaveOneRerun();
    void textLongerThanOneStringHasNoEstimate();
    void threadStopsWithTheCalculator();

private:
    static int estimate(const std::function<void(ProcessTimeCalculator &)> &start);
};

void TstProcessTimeCalculator::estimatesOnItsOwnThread()
{
    ProcessTimeCalculator calculator;
    QThread *thread = calculator.findChild<QThread*>();
    QVERIFY(thread);
    QVERIFY(thread->isRunning());
    QVERIFY(thread != QThread::currentThread());

    QSignalSpy finished(&calculator, SIGNAL(calcurateFinished(QTime)));
    request(calculator, TwelveSeconds);
    QVERIFY(calculator.isCalculating());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toTime(), QTime(0, 0, 12));
    QVERIFY(!calculator.isCalculating());

    request(calculator, QString{});
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.last().first().toTime(), QTime(0, 0, 0));
}

int TstProcessTimeCalculator::estimate(const std::function<void(ProcessTimeCalculator &)> &start)
{
    ProcessTimeCalculator calculator;
    QSignalSpy finished(&calculator, SIGNAL(calcurateFinished(QTime)));
    start(calculator);
    if (!finished.wait(30000))
        return -1;
    return finished.first().first().toTime().msecsSinceStartOfDay() / 1000;
}

void TstProcessTimeCalculator::groupsAreEstimatedAsTheirJoinedText_data()
{
    QTest::addColumn<QList<QStringList>>("groups");
    // The text the groups stand for, written out.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("one group, a line each")
        << QList<QStringList> {{"G1F600", "G1X60Y0", "G1X60Y60"}} << QString(TwelveSeconds) << 12;
    QTest::newRow("a group per line, empty groups between")
        << QList<QStringList> {{}, {"G1F600"}, {}, {"G1X60Y0"}, {"G1X60Y60"}, {}} << QString(TwelveSeconds) << 12;
    QTest::newRow("pieces ending in line feeds")
        << QList<QStringList> {{"G1F600\n"}, {"G1X60Y0\n", "G1X60Y60\n"}}
        << QString("G1F600\n\nG1X60Y0\n\nG1X60Y60\n") << 12;
    // A line feed joins the last piece of a group to the next group's first:
    // run together, "G1X60" and "Y0" would make a move.
    QTest::newRow("a line cut at a group's end")
        << QList<QStringList> {{"G1F600\nG1X60"}, {"Y0\nG1X60Y60"}} << QString("G1F600\nG1X60\nY0\nG1X60Y60")
        << 8;
    QTest::newRow("no groups") << QList<QStringList> {} << QString() << 0;
}

void TstProcessTimeCalculator::groupsAreEstimatedAsTheirJoinedText()
{
    QFETCH(QList<QStringList>, groups);
    QFETCH(QString, text);
    QFETCH(int, seconds);
    const int fromGroups = estimate([&groups](ProcessTimeCalculator &calculator) { calculator.calculate(groups); });
    const int fromText = estimate([&text](ProcessTimeCalculator &calculator) { calculator.calculate(text); });
    QCOMPARE(fromGroups, fromText);
    QCOMPARE(fromGroups, seconds);
}

void TstProcessTimeCalculator::requestsWhileBusyLeaveOneRerun()
{
    ProcessTimeCalculator calculator;
    QSignalSpy finished(&calculator, SIGNAL(calcurateFinished(QTime)));
    QSignalSpy rerun(&calculator, SIGNAL(callRecalcurateRequest()));

    // The result can only be delivered once this thread returns to its event
    // loop, so all three requests find the calculator busy.
    request(calculator, longRasterText());
    for (int i = 0; i < 3; ++i)
        request(calculator, TwelveSeconds);
    QVERIFY(calculator.hasUpdateRequest());

    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(rerun.count(), 1);
    QVERIFY(!calculator.hasUpdateRequest());
    QVERIFY(!calculator.isCalculating());

    // Answering the re-run request, as the main window does, starts exactly
    // one more estimate and leaves nothing pending.
    request(calculator, TwelveSeconds);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.last().first().toTime(), QTime(0, 0, 12));
    QTest::qWait(200);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(rerun.count(), 1);
}

// Pieces that share one string of 64 million characters, 17 times over: their
// text would be longer than a QString holds. The thread reports no estimate,
// instead of the program ending, and takes the next request.
void TstProcessTimeCalculator::textLongerThanOneStringHasNoEstimate()
{
    const QString piece(64 * 1024 * 1024, QLatin1Char('0'));
    QStringList pieces;
    for (int i = 0; i < 17; ++i)
        pieces << piece;
    const QList<QStringList> groups {{TwelveSeconds}, pieces};
    QVERIFY(JobGroups::textSize(groups) > JobGroups::MaxTextSize);

    ProcessTimeCalculator calculator;
    QSignalSpy finished(&calculator, SIGNAL(calcurateFinished(QTime)));
    QSignalSpy failed(&calculator, SIGNAL(estimateFailed()));
    QSignalSpy rerun(&calculator, SIGNAL(callRecalcurateRequest()));
    calculator.setCalculating(true);
    calculator.calculate(groups);
    calculator.setUpdateRequest(true);
    QVERIFY(failed.wait(30000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(rerun.count(), 1);
    QVERIFY(!calculator.isCalculating());

    request(calculator, TwelveSeconds);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toTime(), QTime(0, 0, 12));
    QCOMPARE(failed.count(), 1);
}

void TstProcessTimeCalculator::threadStopsWithTheCalculator()
{
    auto *calculator = new ProcessTimeCalculator;
    QPointer<QThread> thread = calculator->findChild<QThread*>();
    QVERIFY(thread);
    std::atomic<bool> threadFinished{false};
    connect(thread, &QThread::finished, thread, [&threadFinished] { threadFinished = true; },
            Qt::DirectConnection);

    // Destroyed with one estimate running and one queued.
    request(*calculator, longRasterText());
    calculator->calculate(TwelveSeconds);
    delete calculator;

    QVERIFY(threadFinished);
    QVERIFY(thread.isNull());
}

QTEST_GUILESS_MAIN(TstProcessTimeCalculator)
#include "tst_processTimeCalculator.moc"
