#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtCore/qarraydata.h>

#include <limits>

// A job text kept as groups of pieces: every piece of every group, in order,
// joined with line feeds. The groups share the canvas items' own G-code
// lists, so a job of any size is built and handed between threads without
// copying a line; only a reader joins it.
class JobGroups
{
public:
    JobGroups() = delete;

    // The most characters one QString holds: its block, header and
    // terminating null included, must stay below 2 GB.
    static constexpr qint64 MaxTextSize =
        (qint64(std::numeric_limits<int>::max()) - qint64(sizeof(QArrayData))) / qint64(sizeof(QChar)) - 1;

    // The most characters a job text may have: MaxTextSize, unless a test
    // has lowered it. Read on every thread that joins a job.
    static qint64 textLimit();
    static void setTextLimit(qint64 characters);

    // The number of characters of the joined text.
    static qint64 textSize(const QList<QStringList> &groups);
    // Whether the joined text stays within textLimit().
    static bool fitsOneText(const QList<QStringList> &groups);

    // The text, made in one allocation of its final size. A text beyond
    // textLimit() throws std::length_error, as a container asked to grow
    // beyond its size does; memory running out throws std::bad_alloc.
    static QString joined(const QList<QStringList> &groups);
    // The pieces one after another.
    static QStringList pieces(const QList<QStringList> &groups);
};
