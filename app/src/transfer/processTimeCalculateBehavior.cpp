#include "transfer/processTimeCalculateBehavior.h"

#include "common/freedMemory.h"
#include "common/jobGroups.h"
#include "transfer/processTime.h"

namespace {

// Whatever the estimate built from the text is freed on return.
int estimatedSeconds(const QString &gcode)
{
    const ProcessTime estimate(gcode);
    return estimate.calc();
}

} // namespace

// An estimate works through lists as long as the job, megabytes for every
// photograph in it; this thread's heap would keep that memory once it is
// freed, so it is handed back before the result goes out.
void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const int seconds = estimatedSeconds(gcode);
    gcode.clear();
    FreedMemory::giveBack();
    emit processFinished(seconds);
}

void ProcessTimeCalculateBehavior::processStart(QList<QStringList> groups)
{
    const int seconds = estimatedSeconds(JobGroups::joined(groups));
    FreedMemory::giveBack();
    emit processFinished(seconds);
}
