#include "transfer/processLine.h"

namespace {

// Codes of the sign of start - end; a difference that is not a number falls
// through to the code of a decreasing coordinate.
int directionCode(double difference, int increasing, int decreasing)
{
    if (difference == 0.0)
        return 0;
    if (difference < 0.0)
        return increasing;
    return decreasing;
}

} // namespace

ProcessLine::ProcessLine(const QPointF &start, const QPointF &end, Type type, int speed)
    : line(start, end)
    , type(type)
    , speed(speed)
    , xDir(directionCode(start.x() - end.x(), 4, 1))
    , yDir(directionCode(start.y() - end.y(), 3, 2))
{
}

double ProcessLine::calcLength() const
{
    return line.length();
}

double ProcessLine::calcProcessTime() const
{
    if (speed <= 0)
        return 0.0;
    return calcLength() / (speed / 60.0);
}

double ProcessLine::calcAngleTo(const ProcessLine &other) const
{
    return line.angleTo(other.line);
}
