#pragma once

class QImage;

// The largest difference of one colour channel between two images of the
// same size; 255 when their sizes differ.
int largestDifference(const QImage &a, const QImage &b);

// The pixels whose colours differ between two images, alpha left out; -1
// when their sizes differ.
int differingPixels(const QImage &a, const QImage &b);
