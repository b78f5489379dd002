#pragma once

#include <functional>

#include <sys/resource.h>

// Runs work in a forked child process whose address space is limited, so that
// running out of memory is seen and not suffered by the test process.
namespace LimitedChild {

// What runLimited gives when the child did not report an outcome itself.
enum Ending {
    Crashed = -1,     // the child ended by a signal (a crash, an abort)
    ForkFailed = -2,
    TimedOut = -3,    // the child was still running at the time bound and was killed
    LimitNotSet = 10, // the child could not set its limit
};

// Forks, limits the child's address space to bytes and returns what body
// returned there (0 to 9 and 11 upwards are the caller's to define). With
// seconds above 0 a child still running after that long is killed.
int runLimited(rlim_t bytes, const std::function<int()> &body, int seconds = 0);

// Lowers the calling process's own address-space limit; false when it cannot.
bool limitAddressSpace(rlim_t bytes);

} // namespace LimitedChild
