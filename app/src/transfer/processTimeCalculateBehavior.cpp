#include "transfer/processTimeCalculateBehavior.h"

#include "common/jobGroups.h"
#include "transfer/processTime.h"

void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const ProcessTime estimate(gcode);
    emit processFinished(estimate.calc());
}

void ProcessTimeCalculateBehavior::processStart(QList<QStringList> groups)
{
    processStart(JobGroups::joined(groups));
}
