/*
 * Checks the level filter, the line layout, the deletion of old dated files and the writer that
 * joins them, from one thread and from several. A writer gets its folder, clock and retention as
 * callables in an Environment, so the tests can fix the time, count calls and work in temporary
 * folders. The last test goes through Qt's message handler; the handler, the writer pointer and
 * the log level are process-wide, so it sets them up first and puts them back before it checks the
 * result.
 */
#include "common/sysParam.h"
#include "main/logFileWriter.h"
#include "main/loggerExtender.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The expected file names follow from this day: with 15 January as today, the seven days that
// retention keeps are 9 to 15 January.
const QDate fixedToday(2024, 1, 15);

// A file that cannot be opened gives a null string, which compares equal to an empty one, so a
// missing log shows up as a difference in content.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// A failed QVERIFY marks the test as failed but returns from this helper alone; the calling test
// goes on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Counts from the real current day, unlike fixedToday: on 15 January 2024, dated(-7) would be
// 20240108.log.
QString dated(int daysFromToday, const char *suffix = ".log")
{
    return QDate::currentDate().addDays(daysFromToday).toString("yyyyMMdd") + QLatin1String(suffix);
}

} // namespace

// The log handler: level filter, line format, dated file, retention and
// several threads logging at once.
class TstLoggerExtender : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // The lambdas copy folder and now, so the environment does not depend on the caller's
    // variables and its clock stands still. Retention is the real deleteLogFile, given the
    // writer's day.
    LogFileWriter::Environment environmentAt(const QString &folder, QDateTime now)
    {
        LogFileWriter::Environment environment;
        environment.folder = [folder] { return folder; };
        environment.clock = [now] { return now; };
        environment.retention = [](const QString &folder, const QDate &today) { deleteLogFile(folder, today); };
        return environment;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Position i in the string belongs to entry i of the types array in filter(), and '-' means
    // dropped. The levels go by severity, not by number: QtInfoMsg is 4, yet it ranks between
    // debug (0) and warning (1). The types 5 and 99 pass at each of these selectors.
    void filter_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<QString>("written"); // D I W C F, then the types 5 and 99
        QTest::newRow("0 debug") << 0 << "DIWCF**";
        QTest::newRow("4 info") << 4 << "-IWCF**";
        QTest::newRow("1 warning") << 1 << "--WCF**";
        QTest::newRow("2 critical") << 2 << "---CF**";
        QTest::newRow("3 fatal") << 3 << "----F**";
        // A selector outside the enumeration filters like fatal, the strictest level.
        QTest::newRow("7 outside") << 7 << "----F**";
        QTest::newRow("-1 outside") << -1 << "----F**";
    }

    void filter()
    {
        QFETCH(int, selector);
        QFETCH(QString, written);
        const int types[] = {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg, QtFatalMsg, 5, 99};
        // Just '-' counts as dropped, so '*' means written, like a letter. For selector 4 and i =
        // 0 the character is '-', and isLogTypeWritten must return false for debug.
        for (int i = 0; i < 7; ++i)
            QVERIFY2(isLogTypeWritten(selector, types[i]) == (written.at(i) != QLatin1Char('-')),
                     qPrintable(QStringLiteral("type %1").arg(types[i])));
    }

    // The time parts 9, 5, 3 and 7 are all short of their full width, so the expected 09:05:03:007
    // also checks the zero padding. Two spaces separate the line number from the message; tests
    // that split log lines rely on them.
    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("int main(int, char **)") << "\"a\""
                               << "09:05:03:007 [DEBUG] int main(int, char **) Line:42  \"a\"\n";
        QTest::newRow("info") << int(QtInfoMsg) << QByteArray("f()") << "m"
                              << "09:05:03:007 [INFO] f() Line:42  m\n";
        QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("f()") << "m"
                                 << "09:05:03:007 [WARN] f() Line:42  m\n";
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("f()") << "m"
                                  << "09:05:03:007 [ERR] f() Line:42  m\n";
        QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray("f()") << "m"
                               << "09:05:03:007 [FATAL] f() Line:42  m\n";
        // A type number outside the enumeration gets the warning label.
        QTest::newRow("other type") << 9 << QByteArray("f()") << "m" << "09:05:03:007 [WARN] f() Line:42  m\n";
        // Without a function name its place stays empty, which leaves two spaces in a row after
        // the label.
        QTest::newRow("no function") << int(QtWarningMsg) << QByteArray() << "m"
                                     << "09:05:03:007 [WARN]  Line:42  m\n";
        // Percent markers in the function name or message must come out unchanged. Chained
        // QString::arg() calls would break this, because a later call also replaces markers in
        // text that an earlier one inserted.
        QTest::newRow("markers kept") << int(QtWarningMsg) << QByteArray("g(%1)") << "100% %2 done"
                                      << "09:05:03:007 [WARN] g(%1) Line:42  100% %2 done\n";
    }

    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, function);
        QFETCH(QString, message);
        QFETCH(QString, line);
        // constData() of a null QByteArray points to an empty string, so the null pointer has to
        // be passed explicitly.
        QCOMPARE(formatLogLine(QtMsgType(type), QTime(9, 5, 3, 7), function.isNull() ? nullptr : function.constData(),
                               42, message),
                 line);
    }

    // Seven days stay, today included: dated(-6) is the oldest kept and dated(-7) the first
    // removed. Future days go too, and so does a .log name without a date. The suffix is matched
    // in either case, other suffixes are left alone, and a directory stays even if its name ends
    // in .log.
    void retention()
    {
        QTemporaryDir folder;
        const QStringList kept {dated(0), dated(-3), dated(-6), dated(-2, ".LOG"), "x.log.bak", "notes.txt"};
        const QStringList removed {dated(-7), dated(-30), dated(1), dated(20), dated(-10, ".LOG"), "other.log"};
        for (const QString &name : kept + removed)
            touch(folder.filePath(name));
        QVERIFY(QDir(folder.path()).mkdir("old.log"));

        // No day is passed here, so the function has to go by the current date, the one that
        // dated() uses.
        deleteLogFile(folder.path() + "/");

        for (const QString &name : kept)
            QVERIFY2(QFile::exists(folder.filePath(name)), qPrintable(name));
        for (const QString &name : removed)
            QVERIFY2(!QFile::exists(folder.filePath(name)), qPrintable(name));
        QVERIFY(QFileInfo(folder.filePath("old.log")).isDir());
    }

    void writerFolderFileAndMidnight()
    {
        QTemporaryDir root;
        const QString folder = root.path() + "/log/";
        QDateTime now(fixedToday, QTime(23, 59, 59, 900));
        touch(root.filePath("keep.txt"));
        QVERIFY(QDir(root.path()).mkdir("log"));
        touch(folder + "20240101.log");
        touch(folder + "20240109.log");
        // The folder is gone again before the writer exists, so the first write has to create it.
        QDir(root.path() + "/log").removeRecursively();

        LogFileWriter::Environment environment = environmentAt(folder, now);
        // Replaces the standing clock with one that reads now by reference, so that the test can
        // move the time on between two writes.
        environment.clock = [&now] { return now; };
        LogFileWriter writer(environment);
        const QMessageLogContext context("file.cpp", 7, "void f()", "default");
        writer.write(QtWarningMsg, context, "first");
        QCOMPARE(writer.filePath(), folder + "20240115.log");
        now = now.addSecs(2); // past midnight: the file keeps the first day's name
        writer.write(QtCriticalMsg, context, "second");
        // 23:59:59:900 plus two seconds is 00:00:01:900: the second line carries the new time but
        // lands in the file of the 15th.
        QCOMPARE(readAll(folder + "20240115.log"),
                 QStringLiteral("23:59:59:900 [WARN] void f() Line:7  first\n"
                                "00:00:01:900 [ERR] void f() Line:7  second\n"));
        QVERIFY(!QFile::exists(folder + "20240116.log"));

        // A second run of the same day appends to the same file.
        LogFileWriter secondRun(environmentAt(folder, QDateTime(fixedToday, QTime(8, 0))));
        secondRun.write(QtWarningMsg, context, "third");
        QVERIFY(readAll(folder + "20240115.log").endsWith("08:00:00:000 [WARN] void f() Line:7  third\n"));
        QCOMPARE(readAll(folder + "20240115.log").count('\n'), 3);
    }

    // Of the files for days 1 to 20, the first write on the 15th removes 1 to 8 as too old and 16
    // to 20 as future days. The file of the 15th already exists and must survive.
    void writerRetentionAtFirstMessage()
    {
        QTemporaryDir folder;
        for (int day = 1; day <= 20; ++day)
            touch(folder.filePath(QDate(2024, 1, day).toString("yyyyMMdd") + ".log"));
        LogFileWriter writer(environmentAt(folder.path() + "/", QDateTime(fixedToday, QTime(12, 0))));
        writer.write(QtWarningMsg, QMessageLogContext(), "m");
        QStringList remaining = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(remaining, QStringList({"20240109.log", "20240110.log", "20240111.log", "20240112.log",
                                         "20240113.log", "20240114.log", "20240115.log"}));
    }

    void unwritableFolderDropsLines()
    {
        QTemporaryDir root;
        touch(root.filePath("blocker"));
        const QString folder = root.filePath("blocker") + "/log/"; // below a plain file: never creatable
        LogFileWriter writer(environmentAt(folder, QDateTime(fixedToday, QTime(12, 0))));
        writer.write(QtWarningMsg, QMessageLogContext(), "lost");
        // The second call meets the writer after its file could not be opened; it too must return
        // without creating anything.
        writer.write(QtWarningMsg, QMessageLogContext(), "lost again");
        QVERIFY(!QFile::exists(writer.filePath()));
    }

    void messageRaisedWhileWritingIsDropped()
    {
        // As if the file layer warned while the writer holds its lock: the
        // inner message re-enters the writer on the same thread.
        QTemporaryDir folder;
        // The retention callable needs the writer, but the writer is built from the environment
        // that holds the callable. The pointer breaks this circle: it is set before the first
        // write, which is when retention runs.
        LogFileWriter *current = nullptr;
        LogFileWriter::Environment environment = environmentAt(folder.path() + "/", QDateTime(fixedToday, QTime(1, 2)));
        environment.retention = [&current](const QString &, const QDate &) {
            current->write(QtWarningMsg, QMessageLogContext(), "raised inside the writer");
        };
        LogFileWriter writer(environment);
        current = &writer;
        writer.write(QtWarningMsg, QMessageLogContext(), "outside");
        // Shows that the writer still accepts messages after it dropped the inner one.
        writer.write(QtWarningMsg, QMessageLogContext(), "next");
        QCOMPARE(readAll(writer.filePath()),
                 QStringLiteral("01:02:00:000 [WARN]  Line:0  outside\n01:02:00:000 [WARN]  Line:0  next\n"));
    }

    // Eight threads race for the first write. The folder and retention callables must still run
    // once, and the file must hold 8 * 200 = 1600 unbroken lines.
    void threadsLogTogether()
    {
        QTemporaryDir root;
        const QString folder = root.path() + "/log/";
        std::atomic<int> folderCalls {0};
        std::atomic<int> retentionCalls {0};
        LogFileWriter::Environment environment = environmentAt(folder, QDateTime(fixedToday, QTime(10, 0)));
        environment.folder = [&folderCalls, folder] {
            ++folderCalls;
            QThread::msleep(20); // widen the window in which a second thread could slip in
            return folder;
        };
        environment.retention = [&retentionCalls](const QString &, const QDate &) { ++retentionCalls; };
        LogFileWriter writer(environment);

        const int threadCount = 8;
        const int messagesPerThread = 200;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back(QThread::create([&writer, t] {
                // The thread number doubles as the line number, so that the pattern below can
                // compare the two.
                const QMessageLogContext context("file.cpp", t, "void worker()", "default");
                for (int i = 0; i < messagesPerThread; ++i)
                    writer.write(QtWarningMsg, context, QStringLiteral("thread %1 message %2 %3").arg(t).arg(i).arg(QString(40, 'x')));
            }));
        }
        for (auto &thread : threads)
            thread->start();
        // The file is read after the last thread has ended, when the full number of lines can be
        // expected.
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));

        QCOMPARE(folderCalls.load(), 1);
        QCOMPARE(retentionCalls.load(), 1);
        const QStringList lines = readAll(folder + "20240115.log").split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), threadCount * messagesPerThread);
        // The \1 refers back to the digit after "Line:", so a line mixed from two threads does not
        // match. A single digit is enough for threads 0 to 7.
        const QRegularExpression whole(QStringLiteral("^10:00:00:000 \\[WARN\\] void worker\\(\\) Line:(\\d)  "
                                                      "thread \\1 message \\d+ x{40}$"));
        for (const QString &line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    // Shows that loggerExtender reads the level from SysParam anew for each message: the level
    // changes twice while the handler stays installed, and two of the five messages get through.
    void handlerFiltersByLiveLevelAndQuotesStrings()
    {
        QTemporaryDir folder;
        LogFileWriter writer(environmentAt(folder.path() + "/", QDateTime(fixedToday, QTime(6, 0))));
        setLoggerExtenderWriter(&writer);
        SysParam *param = SysParam::getInstance();
        const QtMsgType level = param->getLogLevelSelector();
        const QtMessageHandler previous = qInstallMessageHandler(loggerExtender);

        param->setLogLevelSelector(QtInfoMsg);
        qDebug() << QStringLiteral("dropped debug");
        // The source positions matter here: qInfo() must stay on the next line and the kept
        // qCritical() three lines below it, as the checks expect infoLine and infoLine + 3. Put no
        // line, not even a comment, between them.
        const int infoLine = __LINE__ + 1;
        qInfo() << QStringLiteral("say \"hi\"");
        param->setLogLevelSelector(QtCriticalMsg);
        qWarning() << QStringLiteral("dropped warning");
        qCritical() << QStringLiteral("kept critical");
        // 7 is no message type, so the filter acts as for fatal and drops even a critical message.
        param->setLogLevelSelector(QtMsgType(7));
        qCritical() << QStringLiteral("dropped critical");

        // Everything is put back before the first check, because a failing QCOMPARE returns at
        // once and would leave the handler with a pointer to a destroyed writer.
        qInstallMessageHandler(previous);
        setLoggerExtenderWriter(nullptr);
        param->setLogLevelSelector(level);

        const QStringList lines = readAll(writer.filePath()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Streaming a QString into qInfo() adds quotes around it and escapes the inner ones, which
        // is why the logged text differs from the literal above.
        QCOMPARE(lines.at(0),
                 QStringLiteral("06:00:00:000 [INFO] %1 Line:%2  \"say \\\"hi\\\"\"")
                     .arg(QString::fromUtf8(Q_FUNC_INFO))
                     .arg(infoLine));
        QVERIFY(lines.at(1).endsWith(" [ERR] " + QString::fromUtf8(Q_FUNC_INFO) + " Line:" + QString::number(infoLine + 3)
                                     + "  \"kept critical\""));
    }
};

QTEST_GUILESS_MAIN(TstLoggerExtender)
#include "tst_loggerExtender.moc"
