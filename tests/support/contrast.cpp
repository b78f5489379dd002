/*
 * Undoes the gamma coding of each channel, weighs the three into one luminance and compares the
 * two results.
 */
#include "support/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // Black and white give 1.05 / 0.05 = 21; larger over smaller makes the argument order
    // irrelevant.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
