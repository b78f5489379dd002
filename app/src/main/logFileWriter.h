#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <functional>

// Appends log lines to the dated file of one log folder. The folder, the
// clock and the retention step are injectable so that tests can run the writer
// on a temporary folder and a fixed date.
class LogFileWriter
{
public:
    struct Environment
    {
        std::function<QString()> folder;                                // with trailing slash
        std::function<QDateTime()> clock;
        std::function<void(const QString &, const QDate &)> retention;  // folder, today
    };

    // The production environment: the log folder beside the executable, the
    // system clock and the seven-day retention.
    static Environment defaultEnvironment();

    explicit LogFileWriter(Environment environment = defaultEnvironment());
    LogFileWriter(const LogFileWriter &) = delete;
    LogFileWriter &operator=(const LogFileWriter &) = delete;

    // Writes one message that has passed the level filter.
    void write(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QString filePath() const;

private:
    void setUpOnce();

    Environment environment;
    QMutex mutex;
    bool setUpDone = false;
    QString path;
    QFile file;
};
