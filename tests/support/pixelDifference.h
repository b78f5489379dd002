#pragma once

class QImage;

// The largest difference of one colour channel between two images of the
// same size; 255 when their sizes differ.
int largestDifference(const QImage &a, const QImage &b);
