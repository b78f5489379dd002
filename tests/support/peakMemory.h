#pragma once

// The peak resident memory of this process from a starting point on, as
// Linux counts it: the start resets the kernel's high-water mark to what the
// process holds then.
class PeakMemory
{
public:
    // Hands freed memory back to the system, then starts counting.
    PeakMemory();
    // False where the system cannot reset the mark; the peak is then unknown.
    bool isKnown() const { return known; }
    // Megabytes above what the process held at the start, at the highest.
    double peakMb() const;

private:
    bool known = false;
    long startKb = -1;
};
