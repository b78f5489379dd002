#pragma once

#include <functional>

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

// What body returned (0 to 252) in a child limited to the given bytes of
// address space; -1 when the child did not end normally (an abort, a crash),
// -2 when it could not be started, -3 when the limit could not be set.
int run(rlim_t bytes, const std::function<int()> &body);

// Heap bytes handed out and not given back, mapped blocks included.
size_t heapInUse();

} // namespace LimitedChild
