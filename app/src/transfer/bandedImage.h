#pragma once

#include <QImage>

#include <functional>

// Picture conversion and smooth scaling that run wholly on the calling
// thread, a few rows at a time.
//
// Qt 5 splits the format conversion and the smooth scaling of a large picture
// over the global thread pool and waits for every part. When memory or the
// process's threads run short, a pooled thread may fail to start: its part
// never runs and the caller waits for ever, or the thread runs out of memory
// where nothing can catch it. Qt keeps a conversion on the calling thread
// when the picture holds less than 128 KB, so the work here is done in bands
// below that. Working in bands also spares the whole-picture copies in 32-bit
// pixels that Qt makes on the way.
namespace BandedImage {

// Calls take once for every row of the image, from the top, with the row's
// pixels converted to format (a 32-bit format). False, with take not called
// for the remaining rows, when memory for a band ran out.
bool forEachRow(const QImage &image, QImage::Format format,
                const std::function<void(int row, const QRgb *pixels)> &take);

// The picture scaled down as QImage::scaled(width, height, Qt::KeepAspectRatio,
// Qt::SmoothTransformation) scales it: the same size and, once converted to
// Format_ARGB32, the same pixels. A null image when the size asked for is
// empty or memory ran out. Only for a size that is smaller along both axes; any other
// is handed to Qt.
QImage smoothScaledDown(const QImage &image, int width, int height);

} // namespace BandedImage
