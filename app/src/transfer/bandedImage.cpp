#include "transfer/bandedImage.h"

#include <QVector>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANDRO_SCALE_SSE41 1
#endif

namespace {

// Qt converts a picture of fewer bytes than twice this on the calling thread.
constexpr int BandBytes = 64 * 1024;
// Rows of source pixels the scaler keeps converted at a time, about a megabyte.
constexpr int WindowBytes = 1024 * 1024;

int rowsPerBand(const QImage &image)
{
    return qMax(1, BandBytes / qMax(1, image.bytesPerLine()));
}

// Converts rows [first, first + count) of the image into dest, whose rows
// are destBytesPerLine apart. False when memory ran out.
bool convertRows(const QImage &image, int first, int count, QImage::Format format, uchar *dest,
                 qsizetype destBytesPerLine)
{
    const size_t rowBytes = size_t(image.width()) * size_t(QImage::toPixelFormat(format).bitsPerPixel() / 8);
    if (image.format() == format) {
        for (int y = 0; y < count; ++y)
            std::memcpy(dest + qsizetype(y) * destBytesPerLine, image.constScanLine(first + y), rowBytes);
        return true;
    }
    const int band = rowsPerBand(image);
    for (int y = 0; y < count; y += band) {
        const int rows = qMin(band, count - y);
        const QImage converted = image.copy(0, first + y, image.width(), rows).convertToFormat(format);
        if (converted.isNull())
            return false;
        for (int r = 0; r < rows; ++r)
            std::memcpy(dest + qsizetype(y + r) * destBytesPerLine, converted.constScanLine(r), rowBytes);
    }
    return true;
}

// The format Qt's smooth scaler works in for a picture of this format: 32
// bits a pixel, or 64 for pictures of 16 bits per channel.
QImage::Format scalingFormat(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return image.format();
    case QImage::Format_RGBA64:
        return QImage::Format_RGBA64_Premultiplied;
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

// Channel sums of 8-bit pixels, in the 32 bits (wrapping) that Qt sums them in.
struct Sums
{
    using Pixel = quint32;
    using Sum = quint32;
    Sum r = 0;
    Sum g = 0;
    Sum b = 0;
    Sum a = 0;

    void add(Pixel pixel, Sum weight)
    {
        r += Sum(qRed(pixel)) * weight;
        g += Sum(qGreen(pixel)) * weight;
        b += Sum(qBlue(pixel)) * weight;
        a += Sum(qAlpha(pixel)) * weight;
    }
    // Sums along a row are weighed once more along the columns: 8-bit sums
    // lose their low four bits first, 16-bit ones are held in 64 bits.
    static Sum column(Sum rowSum) { return rowSum >> 4; }
    static Pixel pixel(const Sums &s, bool opaque)
    {
        return opaque ? qRgb(int(s.r >> 24), int(s.g >> 24), int(s.b >> 24))
                      : qRgba(int(s.r >> 24), int(s.g >> 24), int(s.b >> 24), int(s.a >> 24));
    }
};

// Channel sums of 16-bit pixels.
struct Sums64
{
    using Pixel = QRgba64;
    using Sum = qint64;
    Sum r = 0;
    Sum g = 0;
    Sum b = 0;
    Sum a = 0;

    void add(Pixel pixel, Sum weight)
    {
        r += Sum(pixel.red()) * weight;
        g += Sum(pixel.green()) * weight;
        b += Sum(pixel.blue()) * weight;
        a += Sum(pixel.alpha()) * weight;
    }
    static Sum column(Sum rowSum) { return rowSum; }
    static Pixel pixel(const Sums64 &s, bool)
    {
        return qRgba64(quint16(s.r >> 28), quint16(s.g >> 28), quint16(s.b >> 28), quint16(s.a >> 28));
    }
};

// The weighted sum of the source pixels from pixel on, step apart.
template<typename Sums>
Sums sumAlong(const typename Sums::Pixel *pixel, int weights, qsizetype step)
{
    const int each = weights >> 16;
    const int first = weights & 0xffff;
    Sums sums;
    using Sum = typename Sums::Sum;
    sums.add(*pixel, Sum(first));
    int left = (1 << 14) - first;
    for (; left > each; left -= each) {
        pixel += step;
        sums.add(*pixel, Sum(each));
    }
    pixel += step;
    sums.add(*pixel, Sum(left));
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
    const uchar *rows(int firstRow, int lastRow)
    {
        const int height = image.height();
        const int needed = qMin(lastRow + 1, height);
        if (firstRow < first || needed > first + loaded) {
            const int rowBytes = image.width() * (QImage::toPixelFormat(format).bitsPerPixel() / 8);
            const int capacity = qMax(lastRow - firstRow + 1, WindowBytes / qMax(1, rowBytes));
            if (buffer.height() < capacity + 1) {
                buffer = QImage(image.width(), capacity + 1, format);
                if (buffer.isNull())
                    return nullptr;
            }
            buffer.fill(0);
            first = firstRow;
            loaded = qMin(capacity, height - firstRow);
            if (!convertRows(image, first, loaded, format, buffer.scanLine(0), buffer.bytesPerLine()))
                return nullptr;
        }
        return buffer.constScanLine(firstRow - first);
    }

    qsizetype bytesPerLine() const { return buffer.bytesPerLine(); }

private:
    const QImage &image;
    const QImage::Format format;
    QImage buffer;
    int first = 0;
    int loaded = 0;
};

// Qt's smooth scaling down along both axes, destination row by row.
template<typename Sums>
bool scaleRows(RowWindow *window, const Axis &xAxis, const Axis &yAxis, bool opaque, QImage *scaled)
{
    using Pixel = typename Sums::Pixel;
    using Sum = typename Sums::Sum;
    for (int y = 0; y < scaled->height(); ++y) {
        const int yWeights = yAxis.weights[y];
        const int yEach = yWeights >> 16;
        const int yFirst = yWeights & 0xffff;
        const int top = yAxis.starts[y];
        const uchar *rows = window->rows(top, top + spanOf(yWeights));
        if (!rows)
            return false;
        const qsizetype stride = window->bytesPerLine() / qsizetype(sizeof(Pixel));
        Pixel *out = reinterpret_cast<Pixel *>(scaled->scanLine(y));
        for (int x = 0; x < scaled->width(); ++x) {
            const int xWeights = xAxis.weights[x];
            const Pixel *pixel = reinterpret_cast<const Pixel *>(rows) + xAxis.starts[x];
            Sums row = sumAlong<Sums>(pixel, xWeights, 1);
            Sums sums;
            sums.r = Sums::column(row.r) * Sum(yFirst);
            sums.g = Sums::column(row.g) * Sum(yFirst);
            sums.b = Sums::column(row.b) * Sum(yFirst);
            sums.a = Sums::column(row.a) * Sum(yFirst);
            int left = (1 << 14) - yFirst;
            for (; left > yEach; left -= yEach) {
                pixel += stride;
                row = sumAlong<Sums>(pixel, xWeights, 1);
                sums.r += Sums::column(row.r) * Sum(yEach);
                sums.g += Sums::column(row.g) * Sum(yEach);
                sums.b += Sums::column(row.b) * Sum(yEach);
                sums.a += Sums::column(row.a) * Sum(yEach);
            }
            pixel += stride;
            row = sumAlong<Sums>(pixel, xWeights, 1);
            sums.r += Sums::column(row.r) * Sum(left);
            sums.g += Sums::column(row.g) * Sum(left);
            sums.b += Sums::column(row.b) * Sum(left);
            sums.a += Sums::column(row.a) * Sum(left);
            out[x] = Sums::pixel(sums, opaque);
        }
    }
    return true;
}

#ifdef VANDRO_SCALE_SSE41
// The same sums four channels at a time, as Qt's own SSE4.1 scaler makes
// them; the same integer steps give the same pixels.
__attribute__((target("sse4.1"))) inline __m128i channels(quint32 pixel)
{
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(pixel)));
}

__attribute__((target("sse4.1"))) __m128i sumAlongSse41(const quint32 *pixel, int weights)
{
    const int each = weights >> 16;
    const int first = weights & 0xffff;
    const __m128i eachWeight = _mm_set1_epi32(each);
    __m128i sums = _mm_mullo_epi32(channels(*pixel), _mm_set1_epi32(first));
    int left = (1 << 14) - first;
    for (; left > each; left -= each) {
        ++pixel;
        sums = _mm_add_epi32(sums, _mm_mullo_epi32(channels(*pixel), eachWeight));
    }
    ++pixel;
    return _mm_add_epi32(sums, _mm_mullo_epi32(channels(*pixel), _mm_set1_epi32(left)));
}

__attribute__((target("sse4.1"))) bool scaleRowsSse41(RowWindow *window, const Axis &xAxis, const Axis &yAxis,
                                                      bool opaque, QImage *scaled)
{
    for (int y = 0; y < scaled->height(); ++y) {
        const int yWeights = yAxis.weights[y];
        const int yEach = yWeights >> 16;
        const int yFirst = yWeights & 0xffff;
        const int top = yAxis.starts[y];
        const uchar *rows = window->rows(top, top + spanOf(yWeights));
        if (!rows)
            return false;
        const qsizetype stride = window->bytesPerLine() / 4;
        const __m128i eachWeight = _mm_set1_epi32(yEach);
        const __m128i firstWeight = _mm_set1_epi32(yFirst);
        quint32 *out = reinterpret_cast<quint32 *>(scaled->scanLine(y));
        for (int x = 0; x < scaled->width(); ++x) {
            const int xWeights = xAxis.weights[x];
            const quint32 *pixel = reinterpret_cast<const quint32 *>(rows) + xAxis.starts[x];
            __m128i sums = _mm_mullo_epi32(_mm_srli_epi32(sumAlongSse41(pixel, xWeights), 4), firstWeight);
            int left = (1 << 14) - yFirst;
            for (; left > yEach; left -= yEach) {
                pixel += stride;
                sums = _mm_add_epi32(sums, _mm_mullo_epi32(_mm_srli_epi32(sumAlongSse41(pixel, xWeights), 4),
                                                           eachWeight));
            }
            pixel += stride;
            sums = _mm_add_epi32(sums, _mm_mullo_epi32(_mm_srli_epi32(sumAlongSse41(pixel, xWeights), 4),
                                                       _mm_set1_epi32(left)));
            sums = _mm_srli_epi32(sums, 24);
            sums = _mm_packus_epi32(sums, _mm_setzero_si128());
            sums = _mm_packus_epi16(sums, _mm_setzero_si128());
            out[x] = quint32(_mm_cvtsi128_si32(sums)) | (opaque ? 0xff000000u : 0u);
        }
    }
    return true;
}
#endif

// Rows of 32-bit pixels, with Qt's SSE4.1 steps where the processor has them.
bool scaleRows32(RowWindow *window, const Axis &xAxis, const Axis &yAxis, bool opaque, QImage *scaled)
{
#ifdef VANDRO_SCALE_SSE41
    if (__builtin_cpu_supports("sse4.1"))
        return scaleRowsSse41(window, xAxis, yAxis, opaque, scaled);
#endif
    return scaleRows<Sums>(window, xAxis, yAxis, opaque, scaled);
}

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
    const bool done = scaled.depth() == 64 ? scaleRows<Sums64>(&window, xAxis, yAxis, opaque, &scaled)
                                           : scaleRows32(&window, xAxis, yAxis, opaque, &scaled);
    if (!done)
        return QImage();
    return scaled;
}
