/*
 * Sends log messages unquoted through qDebug(), and plain text in the local encoding straight to
 * standard output, flushed at once.
 */
#include "machine/util/debug.h"

#include <QDebug>

#include <cstdio>

void Debug::log(const QString &message)
{
    qDebug().noquote() << message;
}

void Debug::plain(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
