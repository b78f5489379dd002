/*
 * Measures peak resident memory as the kernel's high-water mark minus the resident size read at
 * construction.
 */
#include "peakMemory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace {

// A line "<name>: <value> kB" of /proc/self/status, in kB; -1 when absent.
long statusKb(const std::string &name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

} // namespace

PeakMemory::PeakMemory()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // Closing flushes the "5", so the mark is reset before VmRSS is read and a refused write shows
    // in the stream state.
    clear.close();
    startKb = statusKb("VmRSS");
    known = bool(clear) && startKb >= 0;
}

double PeakMemory::peakMb() const
{
    return known ? double(statusKb("VmHWM") - startKb) / 1024.0 : 0.0;
}
