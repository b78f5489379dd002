#include "transfer/imgParser.h"

#include "common/memoryHeadroom.h"
#include "transfer/bandedImage.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDomElement>
#include <QImageReader>
#include <QJsonValue>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int WidthLimit = 1024;     // pictures this wide or wider are scaled down
constexpr double ScaledWidth = 1023.0;
// Pictures this tall or taller (after the width rule) are scaled down too: at
// 90 pixels per inch 16383 rows are 4.6 m, beyond every work area.
constexpr int HeightLimit = 16384;
constexpr double ScaledHeight = 16383.0;
// A picture of more pixels is not decoded whole: as 32-bit pixels it would
// take more than 256 MB before the rules above could shrink it. Only the
// JPEG reader decodes straight to a smaller size (the others decode whole and
// scale afterwards); a larger picture in another format does not load.
constexpr qint64 MaxDecodedPixels = qint64(64) * 1024 * 1024;

QSize scaledSize(const QSize &size, double k)
{
    return QSize(int(size.width() * k), int(size.height() * k));
}

// The size the width and height rules give a picture of the given size.
QSize boundedSize(QSize size)
{
    if (size.width() >= WidthLimit)
        size = scaledSize(size, ScaledWidth / size.width());
    if (size.height() >= HeightLimit)
        size = scaledSize(size, ScaledHeight / size.height());
    return size;
}

// The logical screen of a GIF, from its header (0 x 0 for any other file). Qt decodes every frame into a picture of the screen's size, while
// the reader states the size of the first frame only.
QSize gifScreen(QIODevice *device)
{
    if (!device || device->isSequential())
        return QSize();
    const qint64 position = device->pos();
    if (!device->seek(0))
        return QSize();
    const QByteArray header = device->read(10);
    device->seek(position);
    if (!header.startsWith("GIF87a") && !header.startsWith("GIF89a"))
        return QSize();
    const auto word = [&header](int at) {
        return int(uchar(header.at(at))) | int(uchar(header.at(at + 1))) << 8;
    };
    return QSize(word(6), word(8));
}

// Checks the picture's stated size against the decode budget before anything
// is decoded. Beyond the budget, a reader that decodes straight to a smaller
// size (when mayScale allows it) is set to the size the width and height rules
// give; any other picture is refused.
bool boundDecode(QImageReader &reader, bool mayScale)
{
    // A bitmap stored top-down gives its height as a negative number, and
    // decodes to the same number of rows.
    const QSize stated = reader.size();
    QSize size(qAbs(stated.width()), qAbs(stated.height()));
    // By its content, not its format: a reader told to read PNG takes a GIF
    // all the same.
    size = size.expandedTo(gifScreen(reader.device()));
    if (qint64(size.width()) * qint64(size.height()) <= MaxDecodedPixels)
        return true;
    const QSize target = boundedSize(size);
    if (!mayScale || target.isEmpty() || reader.format() != "jpeg") {
        qWarning() << "Picture of" << size.width() << "x" << size.height()
                   << "pixels is too large to load.";
        return false;
    }
    reader.setScaledSize(target);
    return true;
}

// Whether memory holds the decoded picture, as the reader states its size and
// format before decoding, and its grey levels beside it.
bool decodeFits(const QImageReader &reader)
{
    const QSize stated = reader.scaledSize().isValid() ? reader.scaledSize() : reader.size();
    const qint64 pixels = qint64(qAbs(stated.width())) * qint64(qAbs(stated.height()));
    // Whatever format a GIF reader states, it composes its frames in 32-bit
    // pixels.
    const QImage::Format format = reader.format() == "gif" ? QImage::Format_Invalid : reader.imageFormat();
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 decoded = pixels * qMax(bits, 8) / 8;
    if (MemoryHeadroom::available(size_t(decoded + pixels), size_t(decoded)))
        return true;
    qCritical() << "Not enough memory to load a picture of" << stated.width() << "x" << stated.height()
                << "pixels.";
    return false;
}

// Loads the picture, bounded before it is converted; a null image on failure.
QImage readBounded(const QString &filePath)
{
    QImageReader reader(filePath);
    QImage image;
    if (boundDecode(reader, true) && decodeFits(reader))
        reader.read(&image);
    return image;
}

// Scales a picture at or beyond the width or height limit down: first to
// 1023 pixels wide, then to 16383 rows. False when nothing is left (a very
// wide strip can scale to no rows at all, and an empty picture must not reach
// the G-code) or when memory ran out (a null image then). The scaling is Qt's
// smooth scaling, done on this thread (BandedImage).
bool fitToLimits(QImage *image, bool *scaled)
{
    *scaled = false;
    if (image->width() >= WidthLimit) {
        const double k = ScaledWidth / image->width();
        *image = BandedImage::smoothScaledDown(*image, int(image->width() * k), int(image->height() * k));
        *scaled = true;
        if (image->isNull())
            return false;
    }
    if (image->height() >= HeightLimit) {
        const double k = ScaledHeight / image->height();
        *image = BandedImage::smoothScaledDown(*image, int(image->width() * k), int(image->height() * k));
        *scaled = true;
        if (image->isNull())
            return false;
    }
    return true;
}

unsigned char greyLevel(QRgb pixel)
{
    return static_cast<unsigned char>((11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5);
}

const QString ImageDataKey = QStringLiteral("ImageData");

} // namespace

ImgParser::ImgParser(int dealType)
{
    initMenber();
    this->dealType = dealType;
}

ImgParser::ImgParser(const ImgParser &other) : ParserCore(other)
{
    initMenber();
    copyMenber(other);
}

ImgParser &ImgParser::operator=(const ImgParser &other)
{
    renewContentStamp();
    if (this != &other) {
        deleteMenber();
        copyMenber(other);
    }
    return *this;
}

ImgParser::~ImgParser()
{
    deleteMenber();
}

void ImgParser::initMenber()
{
    renewContentStamp();
    rasterRows.clear();
    resolution = 90.0;
    pixels = nullptr;
    width = 0;
    height = 0;
}

void ImgParser::copyMenber(const ImgParser &other)
{
    renewContentStamp();
    dealType = other.dealType;
    if (other.width == 0 || other.height == 0 || other.pixels == nullptr)
        return;
    width = other.width;
    height = other.height;
    const size_t size = size_t(width) * size_t(height);
    pixels = new unsigned char[size];
    std::memcpy(pixels, other.pixels, size);
}

void ImgParser::deleteMenber()
{
    renewContentStamp();
    delete[] pixels;
    initMenber();
}

QPointF ImgParser::getStartPoint()
{
    return QPointF(0, 0);
}

bool ImgParser::loadFile(const QString &filePath)
{
    renewContentStamp();
    QImage image = readBounded(filePath);
    bool scaled = false;
    if (image.isNull() || !fitToLimits(&image, &scaled) || !takeGreyLevels(image, true))
        return false;
    reduce();
    return true;
}

void ImgParser::reduce()
{
    if (dealType == 0)
        froydSteinbergMethod();
    else
        binarization();
}

bool ImgParser::takeGreyLevels(const QImage &image, bool honourAlpha)
{
    renewContentStamp();
    // Converted a band at a time instead of QImage::pixel per pixel: the same
    // 0xAARRGGBB values, read a row at a time. The buffer is filled before
    // the old picture goes, so that running out of memory leaves the parser
    // as it was.
    const int newWidth = image.width();
    const int newHeight = image.height();
    unsigned char *buffer = new (std::nothrow) unsigned char[size_t(newWidth) * size_t(newHeight)];
    if (!buffer)
        return false;
    const bool converted =
        BandedImage::forEachRow(image, QImage::Format_ARGB32, [&](int y, const QRgb *line) {
            unsigned char *out = buffer + size_t(y) * size_t(newWidth);
            for (int x = 0; x < newWidth; ++x) {
                const QRgb pixel = line[x];
                out[x] = honourAlpha && qAlpha(pixel) < 255 ? 255 : greyLevel(pixel);
            }
        });
    if (!converted) {
        delete[] buffer;
        return false;
    }
    deleteMenber();
    width = newWidth;
    height = newHeight;
    pixels = buffer;
    return true;
}

unsigned char ImgParser::saturated_add(unsigned char value, int delta)
{
    return static_cast<unsigned char>(std::clamp(int(value) + delta, 0, 255));
}

void ImgParser::froydSteinbergMethod()
{
    renewContentStamp();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char *pixel = pixels + size_t(y) * size_t(width) + size_t(x);
            const int oldValue = *pixel;
            const int newValue = oldValue >= 128 ? 255 : 0;
            *pixel = static_cast<unsigned char>(newValue);
            // The border passes on no error at all, not only the part that
            // would fall outside the picture.
            if (x == 0 || x == width - 1 || y == height - 1)
                continue;
            const int err = oldValue - newValue;
            unsigned char *below = pixel + width;
            pixel[1] = saturated_add(pixel[1], 7 * err / 16);
            below[-1] = saturated_add(below[-1], 3 * err / 16);
            below[0] = saturated_add(below[0], 5 * err / 16);
            below[1] = saturated_add(below[1], err / 16);
        }
    }
}

void ImgParser::binarization()
{
    renewContentStamp();
    const size_t count = size_t(width) * size_t(height);
    if (count == 0)
        return;
    unsigned long long sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += pixels[i];
    const unsigned long long mean = sum / count;
    const unsigned long long threshold = mean == 0 ? 1 : mean;
    for (size_t i = 0; i < count; ++i)
        pixels[i] = pixels[i] >= threshold ? 255 : 0;
}

QByteArray ImgParser::toPng(QImage::Format format) const
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const unsigned char *in = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(in[x], in[x], in[x], 255);
    }
    return pngOf(image);
}

// The canvas renderer keeps the picture decoded for as long as the item
// lives: as grey levels it holds one byte per pixel where the colour picture
// of the project file would hold four, and it draws the same.
QByteArray ImgParser::toGreyPng() const
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels + size_t(y) * size_t(width), size_t(width));
    return pngOf(image);
}

QByteArray ImgParser::pngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", -1);
    return png;
}

QByteArray ImgParser::toByte()
{
    QDomDocument document;
    QDomElement svg = document.createElement(QStringLiteral("svg"));
    svg.setAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %2").arg(width).arg(height));
    QDomElement image = document.createElement(QStringLiteral("image"));
    image.setAttribute(QStringLiteral("x"), QStringLiteral("0"));
    image.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
    image.setAttribute(QStringLiteral("width"), QString::number(width));
    image.setAttribute(QStringLiteral("height"), QString::number(height));
    image.setAttribute(QStringLiteral("xlink:href"),
                       QStringLiteral("data:image/png;base64,") + QString::fromLatin1(toGreyPng().toBase64()));
    svg.appendChild(image);
    document.appendChild(svg);
    return document.toByteArray(1);
}

void ImgParser::writeDown(QJsonObject &obj) const
{
    obj.insert(ImageDataKey, QString::fromLatin1(toPng(QImage::Format_ARGB32).toBase64()));
}

int ImgParser::readData(const QJsonObject &obj)
{
    renewContentStamp();
    QByteArray png = QByteArray::fromBase64(obj.value(ImageDataKey).toString().toLocal8Bit());
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::ReadOnly)) {
        qCritical() << "Cannot open Img Buffer";
        deleteMenber();
        return 603;
    }
    // A project file is outside input too: a few kilobytes of PNG can state
    // a picture of gigabytes. Beyond the decode budget it is refused before
    // anything is decoded.
    QImageReader reader(&buffer, "PNG");
    QImage image;
    if (!boundDecode(reader, false) || !decodeFits(reader) || !reader.read(&image)) {
        qCritical() << "Failed to load Img";
        deleteMenber();
        return 603;
    }
    // The program stores no picture beyond the import limits, but the
    // browser edition stores pictures as they were given to it: such a
    // picture is scaled down and reduced as an imported one is, so that it
    // loads, draws and saves at the size every other picture has. Any other
    // picture is taken as it is: no reduction, grey levels kept.
    bool scaled = false;
    if (!fitToLimits(&image, &scaled) || !takeGreyLevels(image, false)) {
        qCritical() << "Failed to load Img";
        deleteMenber();
        return 603;
    }
    if (scaled)
        reduce();
    return 0;
}

QList<QColor> ImgParser::colorMap()
{
    return QList<QColor>{QColor(Qt::black)};
}

QSizeF ImgParser::outerSize()
{
    return QSizeF(width, height);
}

double ImgParser::dpi()
{
    return 90.0;
}

int ImgParser::parserType()
{
    return 1;
}

QPointF ImgParser::applyTransform(const QPointF &p, double a, double b, double c, double d, double e,
                                  double f)
{
    return QPointF(a * p.x() + c * p.y() + e, b * p.x() + d * p.y() + f);
}

void ImgParser::applyTransformWithOutPos(const double &x, const double &y, double *outX, double *outY,
                                         double a, double b, double c, double d)
{
    *outX = a * x + c * y;
    *outY = b * x + d * y;
}
