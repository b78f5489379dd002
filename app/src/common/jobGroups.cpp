#include "common/jobGroups.h"

#include <limits>

QString JobGroups::joined(const QList<QStringList> &groups)
{
    qint64 size = 0;
    for (const QStringList &group : groups) {
        for (const QString &piece : group)
            size += piece.size() + 1;
    }
    QString text;
    text.reserve(int(qBound<qint64>(0, size - 1, std::numeric_limits<int>::max())));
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
