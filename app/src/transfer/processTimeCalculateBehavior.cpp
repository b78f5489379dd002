#include "transfer/processTimeCalculateBehavior.h"

#include "common/freedMemory.h"
#include "common/jobGroups.h"
#include "transfer/processTime.h"

#include <QtDebug>

#include <new>
#include <optional>
#include <stdexcept>

namespace {

// The estimate of the text that makeText gives, or nothing when memory ran
// out or the text is longer than one string holds: the thread goes on and
// takes the next request. Whatever the estimate built is freed on return.
template<typename MakeText>
std::optional<int> estimateOf(const MakeText &makeText)
{
    try {
        return ProcessTime(makeText()).calc();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    return std::nullopt;
}

} // namespace

void ProcessTimeCalculateBehavior::processStart(QString gcode)
{
    const std::optional<int> seconds = estimateOf([&gcode] { return gcode; });
    gcode.clear();
    report(seconds);
}

void ProcessTimeCalculateBehavior::processStart(QList<QStringList> groups)
{
    report(estimateOf([&groups] { return JobGroups::joined(groups); }));
}

// An estimate works through lists as long as the job, megabytes for every
// photograph in it; this thread's heap would keep that memory once it is
// freed, so it is handed back before the result goes out.
void ProcessTimeCalculateBehavior::report(std::optional<int> seconds)
{
    FreedMemory::giveBack();
    if (seconds) {
        emit processFinished(*seconds);
        return;
    }
    qCritical() << QStringLiteral("The job is too large to estimate its processing time.");
    emit processFailed();
}
