#pragma once

#include <QLineF>
#include <QPointF>

// One straight move of a job between two consecutive points of the estimate.
class ProcessLine
{
public:
    // The G number of the move's end point. Based on int so that any G number
    // a text carries (G2, G92, ...) is a value of the type.
    enum Type : int {
        Seek = 0,
        Feed = 1
    };

    ProcessLine(const QPointF &start, const QPointF &end, Type type, int speed);

    QLineF getLine() const { return line; }
    Type getType() const { return type; }
    int getSpeed() const { return speed; }
    int xDirection() const { return xDir; }
    int yDirection() const { return yDir; }

    double calcLength() const;
    // Seconds at the line's speed (mm/min); a line without a positive speed
    // takes no time, so a garbled speed line cannot make the estimate infinite.
    double calcProcessTime() const;
    double calcAngleTo(const ProcessLine &other) const;

private:
    QLineF line;
    Type type = Seek;
    int speed = 0;
    int xDir = 0;
    int yDir = 0;
};
