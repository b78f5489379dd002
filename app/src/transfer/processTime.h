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

    void setSeekSpeed(int speed);

    // Each element: label, G number, X, Y, speed (all as text); the list
    // starts and ends with the origin.
    QList<QStringList> createElementOfPointList() const;
    QList<ProcessLine> createProcessLineList(const QList<QStringList> &elements) const;
    // Whole seconds, truncated.
    int calc() const;

private:
    QString gcode;
    // Job texts set it with their "G0F" parameter line before the first move;
    // a rapid move before that must still take a finite time.
    int seekSpeed = 6000;
};
