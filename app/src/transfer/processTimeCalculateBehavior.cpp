#include "transfer/processTimeCalculateBehavior.h"

#include "common/jobGroups.h"
#include "transfer/processTime.h"

#include <QtDebug>

#include <new>
#include <optional>

namespace {

// The estimate, or nothing when memory ran out: the thread goes on and takes
// the next request. Whatever the estimate built is freed on return.
template<typename Estimate>
std::optional<int> estimateOf(const Estimate &estimate)
{
    try {
        return estimate();
    } catch (const std::bad_alloc &) {
    }
    return std::nullopt;
}

} // namespace

void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const std::optional<int> seconds = estimateOf([&gcode] { return ProcessTime(gcode).calc(); });
    gcode.clear();
    report(seconds);
}

// The groups are read as they are, without a joined copy of the job. A job
// longer than one text holds has no estimate, as it cannot be started.
void ProcessTimeCalculateBehavior::processStart(QList<QStringList> groups)
{
    if (!JobGroups::fitsOneText(groups)) {
        report(std::nullopt);
        return;
    }
    report(estimateOf([&groups] { return ProcessTime(groups).calc(); }));
}

// The estimate holds a stretch of the job's points at a time, so this thread
// keeps little once it is done. Its freed memory is not handed back to the
// system here: that would hand back the GUI thread's as well, which the next
// job build then has to fault in page by page.
void ProcessTimeCalculateBehavior::report(std::optional<int> seconds)
{
    if (seconds) {
        emit processFinished(*seconds);
        return;
    }
    qCritical() << QStringLiteral("The job is too large to estimate its processing time.");
    emit processFailed();
}
