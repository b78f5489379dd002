/*
 * Puts itself in front of Qt's message handler, stores a copy of each message and passes it on. Qt
 * takes a plain function as handler, so the static one finds its object through a file-level
 * pointer, set before the handler is installed. A mutex guards the list for writing and for the
 * queries.
 */
#include "support/messageRecorder.h"

namespace {
MessageRecorder *current = nullptr;
}

MessageRecorder::MessageRecorder()
{
    current = this;
    previous = qInstallMessageHandler(&MessageRecorder::handler);
}

MessageRecorder::~MessageRecorder()
{
    qInstallMessageHandler(previous);
    current = nullptr;
}

void MessageRecorder::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    MessageRecorder *recorder = current;
    if (!recorder)
        return;
    {
        std::lock_guard<std::mutex> lock(recorder->mutex);
        recorder->recorded.append({type, message});
    }
    // The lock is released by now, so the earlier handler can query this recorder without
    // deadlocking.
    if (recorder->previous)
        recorder->previous(type, context, message);
}

QStringList MessageRecorder::messages(QtMsgType type) const
{
    std::lock_guard<std::mutex> lock(mutex);
    QStringList result;
    for (const auto &entry : recorded) {
        if (entry.first == type)
            result.append(entry.second);
    }
    return result;
}

QStringList MessageRecorder::containing(const QString &text) const
{
    std::lock_guard<std::mutex> lock(mutex);
    QStringList result;
    for (const auto &entry : recorded) {
        if (entry.second.contains(text))
            result.append(entry.second);
    }
    return result;
}
