/*
 * Measures how far two images differ, as the largest gap in one colour channel or as a count of
 * unequal pixels. Both functions first convert the images to one 32-bit format, so pictures stored
 * differently can be compared word by word.
 */
#include "support/pixelDifference.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

int largestDifference(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    if (left.size() != right.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const QRgb *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const QRgb *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            // Keeps the worst channel so far: (10, 200, 30) against (14, 190, 30) gives gaps 4, 10
            // and 0, so 10.
            largest = std::max({largest, std::abs(qRed(l[x]) - qRed(r[x])),
                                std::abs(qGreen(l[x]) - qGreen(r[x])),
                                std::abs(qBlue(l[x]) - qBlue(r[x]))});
        }
    }
    return largest;
}

int differingPixels(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    if (left.size() != right.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const QRgb *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const QRgb *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        // Whole words are compared, so a pixel differing in several channels counts once.
        for (int x = 0; x < left.width(); ++x)
            differing += l[x] != r[x] ? 1 : 0;
    }
    return differing;
}
