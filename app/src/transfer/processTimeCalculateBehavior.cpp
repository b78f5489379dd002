#include "transfer/processTimeCalculateBehavior.h"

#include "transfer/processTime.h"

void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const ProcessTime estimate(gcode);
    emit processFinished(estimate.calc());
}
