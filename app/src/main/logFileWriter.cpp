#include "main/logFileWriter.h"

#include "main/loggerExtender.h"

#include <QDir>
#include <QMutexLocker>
#include <QTextStream>

namespace {

// Set while this thread is inside a writer: a message raised by the file layer
// during the write must not wait on the writer's own (non-recursive) lock.
thread_local bool writingOnThisThread = false;

class WritingScope
{
public:
    WritingScope() { writingOnThisThread = true; }
    ~WritingScope() { writingOnThisThread = false; }
};

} // namespace

LogFileWriter::Environment LogFileWriter::defaultEnvironment()
{
    Environment environment;
    environment.folder = getLogFolderPath;
    environment.clock = [] { return QDateTime::currentDateTime(); };
    environment.retention = [](const QString &folder, const QDate &today) { deleteLogFile(folder, today); };
    return environment;
}

LogFileWriter::LogFileWriter(Environment environment)
    : environment(std::move(environment))
{
}

void LogFileWriter::write(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (writingOnThisThread)
        return;
    const WritingScope scope;

    const QDateTime now = environment.clock();
    const QString line = formatLogLine(type, now.time(), context.function, context.line, message);

    QMutexLocker locker(&mutex);
    if (!setUpDone)
        setUpOnce();
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream stream(&file);
    stream << line;
    stream.flush();
}

QString LogFileWriter::filePath() const
{
    return path;
}

// Runs under the lock, so two threads that log their first messages together
// cannot both check the folder, prune old files or fix the file name.
void LogFileWriter::setUpOnce()
{
    setUpDone = true;
    const QString folder = environment.folder();
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
    const QDate today = environment.clock().date();
    environment.retention(folder, today);
    path = folder + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    file.setFileName(path);
}
