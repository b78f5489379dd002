#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A job text kept as groups of pieces: every piece of every group, in order,
// joined with line feeds. The groups share the canvas items' own G-code
// lists, so a job of any size is built and handed between threads without
// copying a line; only a reader joins it.
class JobGroups
{
public:
    JobGroups() = delete;

    // The text, made in one allocation of its final size.
    static QString joined(const QList<QStringList> &groups);
    // The pieces one after another.
    static QStringList pieces(const QList<QStringList> &groups);
};
