#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Records every message of Qt's message functions, from any thread, while it
// lives; the messages still reach the handler that was installed before.
// One recorder at a time.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QStringList messages(QtMsgType type) const;
    // Messages of any type that contain the text.
    QStringList containing(const QString &text) const;
    int count(const QString &text) const { return containing(text).size(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable std::mutex mutex;
    QList<QPair<QtMsgType, QString>> recorded;
    QtMessageHandler previous = nullptr;
};
