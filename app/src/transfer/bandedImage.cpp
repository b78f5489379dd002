#include "transfer/bandedImage.h"

#include <QVector>

#include <cstring>

namespace {

// Qt converts a picture of fewer bytes than twice this on the calling thread.
constexpr int BandBytes = 64 * 1024;
// Rows of source pixels the scaler keeps converted at a time, about a megabyte.
constexpr int WindowBytes = 1024 * 1024;

int rowsPerBand(const QImage &image)
{
    return qMax(1, BandBytes / qMax(1, image.bytesPerLine()));
}

// Converts rows [first, first + count) of the image into dest, rows of
// destStride pixels. False when memory ran out.
bool convertRows(const QImage &image, int first, int count, QImage::Format format, quint32 *dest,
                 int destStride)
{
    const int width = image.width();
    if (image.format() == format) {
        for (int y = 0; y < count; ++y)
            std::memcpy(dest + qsizetype(y) * destStride, image.constScanLine(first + y), size_t(width) * 4);
        return true;
    }
    const int band = rowsPerBand(image);
    for (int y = 0; y < count; y += band) {
        const int rows = qMin(band, count - y);
        const QImage converted = image.copy(0, first + y, width, rows).convertToFormat(format);
        if (converted.isNull())
            return false;
        for (int r = 0; r < rows; ++r)
            std::memcpy(dest + qsizetype(y + r) * destStride, converted.constScanLine(r), size_t(width) * 4);
    }
    return true;
}

// The 32-bit format Qt's smooth scaler works in for a picture of this format.
QImage::Format scalingFormat(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image.format();
    default:
        return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    }
}

// Where along one axis each destination pixel starts in the source, and the
// weights it gives the source pixels it covers, in the fixed point of Qt's
// smooth scaler (taken over from imlib2) when it scales down: the weights of
// one destination pixel add up to 1 << 14; the first source pixel gets the
// low 16 bits of weights, every further one the high 16 bits, the last one
// what is left.
struct Axis
{
    QVector<int> starts;
    QVector<int> weights;
};

void downAxis(int source, int dest, Axis *axis)
{
    axis->starts.resize(dest);
    axis->weights.resize(dest);
    const qint64 step = (qint64(source) << 16) / dest;
    const int each = int(((qint64(dest) << 14) + source - 1) / source);
    qint64 position = 0;
    for (int i = 0; i < dest; ++i) {
        axis->starts[i] = int(qMax<qint64>(0, position >> 16));
        const int first = int(((0x10000 - (position & 0xffff)) * each) >> 16);
        axis->weights[i] = first | (each << 16);
        position += step;
    }
}

// How many source pixels the weights cover.
int spanOf(int weights)
{
    const int each = weights >> 16;
    int count = 1;
    for (int left = (1 << 14) - (weights & 0xffff); left > each; left -= each)
        ++count;
    return count + 1;
}

struct Sums
{
    quint32 r = 0;
    quint32 g = 0;
    quint32 b = 0;
    quint32 a = 0;

    void add(QRgb pixel, quint32 weight)
    {
        r += quint32(qRed(pixel)) * weight;
        g += quint32(qGreen(pixel)) * weight;
        b += quint32(qBlue(pixel)) * weight;
        a += quint32(qAlpha(pixel)) * weight;
    }
};

// The weighted sum of the source pixels from pixel on, step apart.
Sums sumAlong(const quint32 *pixel, int weights, qsizetype step)
{
    const int each = weights >> 16;
    const int first = weights & 0xffff;
    Sums sums;
    sums.add(*pixel, quint32(first));
    int left = (1 << 14) - first;
    for (; left > each; left -= each) {
        pixel += step;
        sums.add(*pixel, quint32(each));
    }
    pixel += step;
    sums.add(*pixel, quint32(left));
    return sums;
}

// Converted source rows, a window that slides down the picture. One row
// beyond the window is always readable: the scaler may touch the first pixel
// after the last one it weighs, which is the next row's first.
class RowWindow
{
public:
    RowWindow(const QImage &image, QImage::Format format) : image(image), format(format) {}

    // The pixels of row first, with the rows up to last (exclusive) after it;
    // null when memory ran out.
    const quint32 *rows(int firstRow, int lastRow)
    {
        const int height = image.height();
        const int needed = qMin(lastRow + 1, height);
        if (firstRow < first || needed > first + loaded) {
            const int capacity = qMax(lastRow - firstRow + 1, WindowBytes / qMax(1, image.width() * 4));
            if (buffer.height() < capacity + 1) {
                buffer = QImage(image.width(), capacity + 1, format);
                if (buffer.isNull())
                    return nullptr;
            }
            buffer.fill(0);
            first = firstRow;
            loaded = qMin(capacity, height - firstRow);
            if (!convertRows(image, first, loaded, format, pixelsAt(0), stride()))
                return nullptr;
        }
        return pixelsAt(firstRow - first);
    }

    qsizetype stride() const { return buffer.bytesPerLine() / 4; }

private:
    quint32 *pixelsAt(int row) { return reinterpret_cast<quint32 *>(buffer.scanLine(row)); }

    const QImage &image;
    const QImage::Format format;
    QImage buffer;
    int first = 0;
    int loaded = 0;
};

} // namespace

bool BandedImage::forEachRow(const QImage &image, QImage::Format format,
                             const std::function<void(int row, const QRgb *pixels)> &take)
{
    const int height = image.height();
    if (image.format() == format) {
        for (int y = 0; y < height; ++y)
            take(y, reinterpret_cast<const QRgb *>(image.constScanLine(y)));
        return true;
    }
    const int band = rowsPerBand(image);
    for (int y = 0; y < height; y += band) {
        const int rows = qMin(band, height - y);
        const QImage converted = image.copy(0, y, image.width(), rows).convertToFormat(format);
        if (converted.isNull())
            return false;
        for (int r = 0; r < rows; ++r)
            take(y + r, reinterpret_cast<const QRgb *>(converted.constScanLine(r)));
    }
    return true;
}

QImage BandedImage::smoothScaledDown(const QImage &image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return QImage();
    // The size as QImage::scaled and QImage::transformed make it.
    QSize size = image.size().scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (size == image.size())
        return image;
    const int sourceWidth = image.width();
    const int sourceHeight = image.height();
    const qreal sx = qreal(size.width()) / sourceWidth;
    const qreal sy = qreal(size.height()) / sourceHeight;
    const int destWidth = int(qAbs(sx) * sourceWidth + 0.9999);
    const int destHeight = int(qAbs(sy) * sourceHeight + 0.9999);
    if (destWidth <= 0 || destHeight <= 0)
        return QImage();
    if (destWidth >= sourceWidth || destHeight >= sourceHeight)
        return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    Axis xAxis;
    Axis yAxis;
    downAxis(sourceWidth, destWidth, &xAxis);
    downAxis(sourceHeight, destHeight, &yAxis);
    const QImage::Format format = scalingFormat(image);
    const bool opaque = format == QImage::Format_RGB32;
    QImage scaled(destWidth, destHeight, format);
    if (scaled.isNull())
        return QImage();

    RowWindow window(image, format);
    for (int y = 0; y < destHeight; ++y) {
        const int yWeights = yAxis.weights[y];
        const int yEach = yWeights >> 16;
        const int yFirst = yWeights & 0xffff;
        const int top = yAxis.starts[y];
        const quint32 *rows = window.rows(top, top + spanOf(yWeights));
        if (!rows)
            return QImage();
        const qsizetype stride = window.stride();
        QRgb *out = reinterpret_cast<QRgb *>(scaled.scanLine(y));
        for (int x = 0; x < destWidth; ++x) {
            const int xWeights = xAxis.weights[x];
            const quint32 *pixel = rows + xAxis.starts[x];
            Sums row = sumAlong(pixel, xWeights, 1);
            quint32 r = (row.r >> 4) * quint32(yFirst);
            quint32 g = (row.g >> 4) * quint32(yFirst);
            quint32 b = (row.b >> 4) * quint32(yFirst);
            quint32 a = (row.a >> 4) * quint32(yFirst);
            int left = (1 << 14) - yFirst;
            for (; left > yEach; left -= yEach) {
                pixel += stride;
                row = sumAlong(pixel, xWeights, 1);
                r += (row.r >> 4) * quint32(yEach);
                g += (row.g >> 4) * quint32(yEach);
                b += (row.b >> 4) * quint32(yEach);
                a += (row.a >> 4) * quint32(yEach);
            }
            pixel += stride;
            row = sumAlong(pixel, xWeights, 1);
            r += (row.r >> 4) * quint32(left);
            g += (row.g >> 4) * quint32(left);
            b += (row.b >> 4) * quint32(left);
            a += (row.a >> 4) * quint32(left);
            out[x] = opaque ? qRgb(int(r >> 24), int(g >> 24), int(b >> 24))
                            : qRgba(int(r >> 24), int(g >> 24), int(b >> 24), int(a >> 24));
        }
    }
    return scaled;
}
