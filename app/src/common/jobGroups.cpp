/*
 * Measures and joins job texts kept as groups of pieces. joined() takes the size from textSize()
 * before it allocates, and both it and fitsOneText() compare that size with the same atomic limit.
 */
#include "common/jobGroups.h"

#include <atomic>
#include <stdexcept>

namespace {

std::atomic<qint64> currentTextLimit {JobGroups::MaxTextSize};

} // namespace

qint64 JobGroups::textLimit()
{
    return currentTextLimit.load();
}

void JobGroups::setTextLimit(qint64 characters)
{
    // Clamped to 0..MaxTextSize, so a size within the limit fits the int that joined() casts it
    // to.
    currentTextLimit.store(qBound<qint64>(0, characters, MaxTextSize));
}

qint64 JobGroups::textSize(const QList<QStringList> &groups)
{
    // Each piece counts one line feed: {"ab", "c"}, {"d"} gives 3 + 2 + 2 - 1 = 6, and no pieces
    // give 0.
    qint64 size = 0;
    for (const QStringList &group : groups) {
        for (const QString &piece : group)
            size += piece.size() + 1;
    }
    // No line feed after the last piece.
    return qMax<qint64>(0, size - 1);
}

bool JobGroups::fitsOneText(const QList<QStringList> &groups)
{
    return textSize(groups) <= textLimit();
}

QString JobGroups::joined(const QList<QStringList> &groups)
{
    const qint64 size = textSize(groups);
    if (size > textLimit())
        throw std::length_error("a job text longer than one string holds");
    QString text;
    text.reserve(int(size));
    // A flag, since text is still empty after an empty first piece.
    bool first = true;
    for (const QStringList &group : groups) {
        for (const QString &piece : group) {
            if (!first)
                text += QLatin1Char('\n');
            text += piece;
            first = false;
        }
    }
    return text;
}

QStringList JobGroups::pieces(const QList<QStringList> &groups)
{
    int count = 0;
    for (const QStringList &group : groups)
        count += group.size();
    QStringList all;
    all.reserve(count);
    for (const QStringList &group : groups)
        all += group;
    return all;
}
