#pragma once

#include <functional>

#include <cstddef>

#include <sys/resource.h>

// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so an address-space limit can only bind the plain build.
#if defined(__SANITIZE_ADDRESS__)
#define VANDRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANDRO_ADDRESS_SANITIZER 1
#endif
#endif

// Work that is meant to run out of memory runs in a forked child under an
// address-space limit, so that the test sees the end of the program instead
// of suffering it, and keeps its own memory.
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

// Heap bytes handed out and not given back, mapped blocks included.
size_t heapInUse();

// The calling process's address space now, from /proc; 0 when it cannot be
// read.
long long addressSpaceInUse();

} // namespace LimitedChild
