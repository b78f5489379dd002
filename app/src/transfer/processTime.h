#pragma once

#include "transfer/processLine.h"
// The estimator's owner is reached through this header as well: callers that
// show the processing time need the calculator, not the reader below.
#include "transfer/processTimeCalculator.h"

#include <QList>
#include <QString>
#include <QStringList>

// Estimate of the processing time of one job text: the text is read into
// points with speeds, the points are joined by straight lines, and every line
// costs its travel time plus an acceleration term where the head turns.
class ProcessTime
{
public:
    explicit ProcessTime(const QString &gcode);
    // The text that joining every piece of every group with line feeds
    // gives, read piece by piece.
    explicit ProcessTime(const QList<QStringList> &groups);

    void setSeekSpeed(int speed);

    // Each element: label, G number, X, Y, speed (all as text); the list
    // starts and ends with the origin.
    QList<QStringList> createElementOfPointList() const;
    QList<ProcessLine> createProcessLineList(const QList<QStringList> &elements) const;
    // Whole seconds, truncated.
    int calc() const;

private:
    // visit(line) for every line of the text, in order.
    template<typename Visit>
    void forEachLine(const Visit &visit) const;

    QList<QStringList> pieces;
    // Job texts set it with their "G0F" parameter line before the first move;
    // a rapid move before that must still take a finite time.
    int seekSpeed = 6000;
};
