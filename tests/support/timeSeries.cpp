/*
 * Sorts a copy to pick the median and scans for the maximum; four values give the one at index 2.
 */
#include "support/timeSeries.h"

#include <algorithm>

double TimeSeries::median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double TimeSeries::slowest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}
