#include "transfer/processTimeCalculateBehavior.h"

#include "transfer/processTime.h"

void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const ProcessTime estimate(gcode);
    emit processFinished(estimate.calc());
}

void ProcessTimeCalculateBehavior::processStart(QStringList pieces)
{
    processStart(pieces.join(QLatin1Char('\n')));
}
