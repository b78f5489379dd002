#include "transfer/processTimeCalculateBehavior.h"

#include "common/jobGroups.h"
#include "transfer/processTime.h"

#include <QtDebug>

#include <new>
#include <optional>
#include <stdexcept>

namespace {

// The estimate of the text that makeText gives, or nothing when memory ran
// out or the text is longer than one string holds: the thread goes on and
// takes the next request.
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
    report(estimateOf([&gcode] { return gcode; }));
}

void ProcessTimeCalculateBehavior::processStart(QList<QStringList> groups)
{
    report(estimateOf([&groups] { return JobGroups::joined(groups); }));
}

void ProcessTimeCalculateBehavior::report(std::optional<int> seconds)
{
    if (seconds) {
        emit processFinished(*seconds);
        return;
    }
    qCritical() << QStringLiteral("The job is too large to estimate its processing time.");
    emit processFailed();
}
