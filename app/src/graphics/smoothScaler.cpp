#include "graphics/smoothScaler.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Rows scaled before they are handed to the painter: few enough that they
// stay in the processor's cache between the two.
constexpr int StripRows = 32;
constexpr double FarthestDrawn = 1e6;

// Where each device column (or row) falls between two image columns, as
// Qt's fetch finds it through the inverted transform in 16.16 fixed point:
// along a row it steps by a fixed increment, each row it places anew. The
// two columns, and the weight of the second in 256ths; at the image's edge
// both are the edge column, the second weighing nothing. The steps start at the image's first column
// whatever part of it is drawn, so that a picture drawn in parts has the
// pixels of one drawn whole.
struct Taps
{
    std::vector<int> first;
    std::vector<int> second;
    std::vector<uint> weight;
};

constexpr int FixedScale = 1 << 16;
constexpr int HalfPoint = FixedScale / 2;

void tap(Taps *taps, int origin, int from, int count, double inverseScale, double inverseMove, int size,
         bool stepped)
{
    taps->first.resize(count);
    taps->second.resize(count);
    taps->weight.resize(count);
    const int step = int(inverseScale * FixedScale);
    const qint64 atOrigin = qint64(((origin + 0.5) * inverseScale + inverseMove) * FixedScale) - HalfPoint;
    int fixed = int(atOrigin + qint64(from - origin) * step);
    for (int i = 0; i < count; ++i) {
        if (!stepped)
            fixed = int(((from + i + 0.5) * inverseScale + inverseMove) * FixedScale) - HalfPoint;
        int first = fixed >> 16;
        int second = first + 1;
        uint weight = uint(fixed & 0xffff) >> 8;
        if (first < 0 || first >= size - 1) {
            first = second = first < 0 ? 0 : size - 1;
            weight = 0;
        }
        taps->first[i] = first;
        taps->second[i] = second;
        taps->weight[i] = weight;
        fixed += step;
    }
}

// Two rows of the image blended down by the weight of the lower, byte by
// byte, each channel on its own in lanes of sixteen bits a vector unit
// takes many of at once.
void blendDown(uchar *blended, const uchar *above, const uchar *below, uint down, int from, int to)
{
    const uint up = 256 - down;
    for (int c = from; c < to; ++c)
        blended[c] = uchar((ushort(above[c] * up) + ushort(below[c] * down)) >> 8);
}

// The device pixels from to to of a row, each two neighbouring pixels of
// the row blended across by the weight of the second, as (first * (256 -
// weight) + second * weight) >> 8 a channel. A column at the image's edge
// weighs nothing for its neighbour, which lies past the edge.
void blendAlong(uint *out, const uint *pixels, const int *firsts, const uint *weights, int from, int to)
{
    int i = from;
#ifdef __SSE2__
    // Four device pixels at a time, their channels in lanes of sixteen
    // bits, which hold a channel's 255 * 256 exactly.
    const __m128i zero = _mm_setzero_si128();
    const __m128i whole = _mm_set1_epi16(256);
    const auto pair = [&](int at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(pixels + firsts[at]));
    };
    for (; i + 4 <= to; i += 4) {
        const __m128 pairs01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i), pair(i + 1)));
        const __m128 pairs23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i + 2), pair(i + 3)));
        const __m128i lefts = _mm_castps_si128(_mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i rights = _mm_castps_si128(_mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights + i));
        const __m128i paired = _mm_unpacklo_epi16(_mm_packs_epi32(four, four), _mm_packs_epi32(four, four));
        const __m128i weight01 = _mm_unpacklo_epi32(paired, paired);
        const __m128i weight23 = _mm_unpackhi_epi32(paired, paired);
        const auto blend = [&](__m128i left, __m128i right, __m128i weight) {
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(whole, weight)),
                                              _mm_mullo_epi16(right, weight));
            return _mm_srli_epi16(sum, 8);
        };
        const __m128i low = blend(_mm_unpacklo_epi8(lefts, zero), _mm_unpacklo_epi8(rights, zero), weight01);
        const __m128i high = blend(_mm_unpackhi_epi8(lefts, zero), _mm_unpackhi_epi8(rights, zero), weight23);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < to; ++i) {
        const uint right = weights[i];
        const uint leftWeight = 256 - right;
        const uint l = pixels[firsts[i]];
        const uint r = pixels[firsts[i] + 1];
        const uint rb = ((l & 0xff00ff) * leftWeight + (r & 0xff00ff) * right) & 0xff00ff00;
        const uint ag = (((l >> 8) & 0xff00ff) * leftWeight + ((r >> 8) & 0xff00ff) * right) & 0xff00ff00;
        out[i] = (rb >> 8) | ag;
    }
}

// Whether InkStep pixels from pixels on are all wholly transparent: the
// transparent margins of a drawing's rows are passed over so.
constexpr int InkStep = 16;
bool whollyTransparent(const uint *pixels)
{
#ifdef __SSE2__
    const auto at = [pixels](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + k)); };
    const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(4)), _mm_or_si128(at(8), at(12)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xffff;
#else
    uint any = 0;
    for (int k = 0; k < InkStep; ++k)
        any |= pixels[k];
    return any == 0;
#endif
}

// The device rectangle the painter draws in at all: its device, its clip,
// and the part of the device a widget's paint may touch, in the painter's
// own pixels.
QRect drawnAt(QPainter *painter)
{
    const QPaintDevice *device = painter->device();
    QRect drawn(0, 0, device->width(), device->height());
    if (painter->hasClipping())
        drawn &= painter->clipBoundingRect().toAlignedRect();
    const QPaintEngine *engine = painter->paintEngine();
    const QRegion system = engine ? engine->systemClip() : QRegion();
    if (!system.isEmpty()) {
        const QTransform &toDevice = painter->deviceTransform();
        drawn &= system.boundingRect().translated(-int(std::round(toDevice.dx())), -int(std::round(toDevice.dy())));
    }
    return drawn;
}

} // namespace

void SmoothScaler::RowInk::fit(const QImage &image)
{
    if (rows.size() != size_t(image.height()))
        rows.assign(size_t(image.height()), Row());
}

// The first and last pixels of the row that are not wholly transparent, the
// first past the last for a row that has none.
void SmoothScaler::RowInk::find(const QImage &image, int row, Row *ink)
{
    ink->known = true;
    const auto *pixels = reinterpret_cast<const uint *>(image.constScanLine(row));
    const int width = image.width();
    int first = 0;
    while (first + InkStep <= width && whollyTransparent(pixels + first))
        first += InkStep;
    while (first < width && pixels[first] == 0)
        ++first;
    int last = width - 1;
    while (last - InkStep >= first && whollyTransparent(pixels + last - InkStep + 1))
        last -= InkStep;
    while (last > first && pixels[last] == 0)
        --last;
    ink->first = first;
    ink->last = first < width ? last : first - 1;
}

bool SmoothScaler::draw(QPainter *painter, const QImage &image, const QTransform &toDevice, const QRect &within,
                        RowInk *ink)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied
        || toDevice.type() > QTransform::TxScale || !(toDevice.m11() > 0.0) || !(toDevice.m22() > 0.0)
        || !painter->device() || painter->device()->devicePixelRatioF() != 1.0
        || painter->deviceTransform().type() > QTransform::TxTranslate || !painter->worldTransform().isIdentity()
        || painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const double sx = toDevice.m11();
    const double sy = toDevice.m22();
    const double tx = toDevice.dx();
    const double ty = toDevice.dy();
    // The pixels whose centres fall on the image, a centre on its left or
    // top edge left out, one on its right or bottom edge drawn, as Qt's
    // rasterizer has them.
    const double left = std::floor(tx - 0.5) + 1;
    const double top = std::floor(ty - 0.5) + 1;
    const double right = std::floor(tx + image.width() * sx - 0.5) + 1;
    const double bottom = std::floor(ty + image.height() * sy - 0.5) + 1;
    for (double edge : {left, top, right, bottom}) {
        if (!(std::abs(edge) < FarthestDrawn))
            return false;
    }
    const QRect area = QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1)) & within
                       & drawnAt(painter);
    if (area.isEmpty())
        return true;
    const QTransform inverse = toDevice.inverted();

    thread_local Taps columns;
    thread_local Taps rows;
    thread_local std::vector<uchar> between;
    thread_local std::vector<uint> strip;
    tap(&columns, int(left), area.left(), area.width(), inverse.m11(), inverse.dx(), image.width(), true);
    tap(&rows, area.top(), area.top(), area.height(), inverse.m22(), inverse.dy(), image.height(), false);
    ink->fit(image);
    // A pair of columns is loaded together: past the last, a pixel of room.
    between.resize(size_t(image.width() + 1) * 4);
    const int width = area.width();
    strip.resize(size_t(width) * StripRows);

    for (int stripTop = 0; stripTop < area.height(); stripTop += StripRows) {
        const int stripRows = std::min(StripRows, area.height() - stripTop);
        int inkedFrom = width;
        int inkedTo = 0;
        for (int r = 0; r < stripRows; ++r) {
            const int row = stripTop + r;
            uint *out = strip.data() + size_t(r) * width;
            const int upper = rows.first[row];
            const int lower = rows.second[row];
            const RowInk::Row &upperInk = ink->of(image, upper);
            const RowInk::Row &lowerInk = ink->of(image, lower);
            const int inkFirst = std::min(upperInk.first, lowerInk.first);
            const int inkLast = std::max(upperInk.last, lowerInk.last);
            // Device columns that take any pixel of ink.
            const int from = inkFirst > inkLast
                                 ? width
                                 : int(std::lower_bound(columns.second.begin(), columns.second.end(), inkFirst)
                                       - columns.second.begin());
            const int to = inkFirst > inkLast
                               ? width
                               : int(std::upper_bound(columns.first.begin(), columns.first.end(), inkLast)
                                     - columns.first.begin());
            if (from >= to) {
                std::memset(out, 0, sizeof(uint) * width);
                continue;
            }
            std::memset(out, 0, sizeof(uint) * from);
            std::memset(out + to, 0, sizeof(uint) * (width - to));
            inkedFrom = std::min(inkedFrom, from);
            inkedTo = std::max(inkedTo, to);

            // Down the column first, as Qt's fetch does, over the image
            // columns these device columns take, then along the row.
            const uchar *above = image.constScanLine(upper);
            const uchar *below = image.constScanLine(lower);
            const uint down = rows.weight[row];
            const int firstByte = columns.first[from] * 4;
            const int endByte = (columns.second[to - 1] + 1) * 4;
            uchar *blended = between.data();
            blendDown(blended, above, below, down, firstByte, endByte);
            blendAlong(out, reinterpret_cast<const uint *>(blended), columns.first.data(), columns.weight.data(),
                       from, to);
        }
        if (inkedFrom >= inkedTo)
            continue;
        const QImage rowsScaled(reinterpret_cast<const uchar *>(strip.data()), width, stripRows,
                                int(sizeof(uint)) * width, QImage::Format_ARGB32_Premultiplied);
        painter->drawImage(QPoint(area.left() + inkedFrom, area.top() + stripTop), rowsScaled,
                           QRect(inkedFrom, 0, inkedTo - inkedFrom, stripRows));
    }
    return true;
}
