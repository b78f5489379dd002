/*
 * Receives Qt's log messages, drops those below the current level and passes the rest to a log
 * file writer. The level is read from the settings for each message, so a change takes effect at
 * once. The default writer calls back into this code: it takes its folder from getLogFolderPath(),
 * prunes with deleteLogFile() and builds its lines with formatLogLine().
 */
#include "main/loggerExtender.h"

#include "common/sysParam.h"
#include "main/logFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// Null selects the process's own writer. Atomic because messages can arrive from several threads
// while it is being changed.
std::atomic<LogFileWriter *> writerOverride {nullptr};

// Never destroyed: Qt may still log from its own clean-up after main returns.
LogFileWriter &processWriter()
{
    // Built by the first message that needs it; C++ guards the initialisation, so threads logging
    // together get the same writer.
    static LogFileWriter *writer = new LogFileWriter();
    return *writer;
}

// Position of a message type in the order Debug < Info < Warning < Critical < Fatal.
int rankOfType(int type)
{
    // The enum values cannot be compared directly: Qt numbers QtInfoMsg after QtFatalMsg.
    switch (type) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 4;
    default:
        return -1;
    }
}

} // namespace

bool isLogTypeWritten(int selector, int type)
{
    const int typeRank = rankOfType(type);
    // An unknown type has no rank to compare, so it is written rather than lost.
    if (typeRank < 0)
        return true;
    int selectorRank = rankOfType(selector);
    // An unknown selector counts as Fatal: a critical message (3) is then dropped and a fatal one
    // (4) written.
    if (selectorRank < 0)
        selectorRank = rankOfType(QtFatalMsg);
    return typeRank >= selectorRank;
}

QString formatLogLine(QtMsgType type, const QTime &time, const char *function, int line, const QString &message)
{
    const char *format = nullptr;
    switch (type) {
    case QtDebugMsg:
        format = "%1 [DEBUG] %2 Line:%3  %4\n";
        break;
    case QtInfoMsg:
        format = "%1 [INFO] %2 Line:%3  %4\n";
        break;
    case QtCriticalMsg:
        format = "%1 [ERR] %2 Line:%3  %4\n";
        break;
    case QtFatalMsg:
        format = "%1 [FATAL] %2 Line:%3  %4\n";
        break;
    case QtWarningMsg:
    default:
        format = "%1 [WARN] %2 Line:%3  %4\n";
        break;
    }
    // One multi-argument arg() call: a "%1" inside the function name or the
    // message must stay as it is instead of being replaced by a later argument.
    return QString::fromLatin1(format).arg(time.toString(QStringLiteral("HH:mm:ss:zzz")),
                                           QString::fromUtf8(function ? function : ""),
                                           QString::number(line), message);
}

void loggerExtender(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const int selector = SysParam::getInstance()->getLogSelectorPointer()->load();
    if (!isLogTypeWritten(selector, type))
        return;
    LogFileWriter *writer = writerOverride.load();
    (writer ? *writer : processWriter()).write(type, context, message);
}

void deleteLogFile(const QString &folder)
{
    deleteLogFile(folder, QDate::currentDate());
}

void deleteLogFile(const QString &folder, const QDate &today)
{
    QStringList keptNames;
    for (int daysBack = 0; daysBack <= 6; ++daysBack)
        keptNames << today.addDays(-daysBack).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");

    QDir dir(folder);
    // Subfolders and symbolic links are not listed, so they are never removed.
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::NoSort);

    // The kept names go through the same QDir filter as "*.log" below, which ignores case here. A
    // recent file ending in ".LOG" is therefore kept instead of being removed for its spelling.
    dir.setNameFilters(keptNames);
    QStringList keptPaths;
    const QFileInfoList keptFiles = dir.entryInfoList();
    for (const QFileInfo &info : keptFiles)
        keptPaths << info.absoluteFilePath();

    dir.setNameFilters({QStringLiteral("*.log")});
    const QFileInfoList logFiles = dir.entryInfoList();
    for (const QFileInfo &info : logFiles) {
        if (!keptPaths.contains(info.absoluteFilePath()))
            QFile::remove(info.absoluteFilePath());
    }
}

QString getLogFolderPath()
{
    // Needs the application object to exist. The writer appends the file name directly, hence the
    // trailing slash.
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QStringLiteral("/log/");
}

void setLoggerExtenderWriter(LogFileWriter *writer)
{
    // Ownership stays with the caller, who must keep the writer alive until another one or nullptr
    // is set.
    writerOverride.store(writer);
}
