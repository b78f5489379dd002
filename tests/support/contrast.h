#pragma once

#include <QColor>

// The contrast ratio of two colours as the web's accessibility guidelines
// define it, from 1 (the same) to 21 (black on white); 4.5 is the least they
// ask of normal text.
double contrastRatio(const QColor &first, const QColor &second);
