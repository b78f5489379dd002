#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

class LogFileWriter;

// The message handler installed at start-up: filters by the live log level of
// the settings store and appends one line per message to the dated log file.
void loggerExtender(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Removes every ".log" file of the folder that is not named for today or one of
// the six days before it.
void deleteLogFile(const QString &folder);
void deleteLogFile(const QString &folder, const QDate &today);

// The "log" folder beside the executable, with a trailing slash.
QString getLogFolderPath();

// True when a message of the given type passes the level selector.
bool isLogTypeWritten(int selector, int type);

QString formatLogLine(QtMsgType type, const QTime &time, const char *function, int line, const QString &message);

// Test seam: the writer behind loggerExtender; nullptr restores the process's own.
void setLoggerExtenderWriter(LogFileWriter *writer);
