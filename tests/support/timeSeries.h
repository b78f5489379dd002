#pragma once

#include <vector>

// Figures of a series of measured times, as the benchmarks report them.
namespace TimeSeries {

// The middle value (the upper one of an even count); 0 for no values.
double median(std::vector<double> values);
// The largest value; 0 for no values.
double slowest(const std::vector<double> &values);

} // namespace TimeSeries
