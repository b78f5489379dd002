/*
 * Checks SmoothScaler::draw pixel by pixel against QPainter's smooth image drawing, and against
 * itself when a picture is drawn in strips. The helpers build repeatable source pictures and an
 * opaque backdrop, so that two separately painted targets can be compared. Qt Test runs a _data
 * function first, then its test once per row, and the columns fetched must match those added in
 * name and type. Where draw accepts, it must return true and match the reference within the row's
 * tolerance; where it declines, it must return false and leave the target as it was.
 */
#include "graphics/smoothScaler.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegion>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Grain over shading, as in a photograph.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed gives the same grain on every call, so the picture drawn by Qt and the one
    // drawn by the scaler start from equal pixels.
    QRandomGenerator random(3);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x * 5 % 256, y * 9 % 256, int(random.bounded(256)));
    }
    return image;
}

// Transparent round its shapes, with rows of nothing above, below and
// between them, and soft edges.
QImage drawing(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage of a given size starts with undefined pixels; without the fill, the empty rows
    // would hold garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 30, 30, 160), 1.5));
    painter.setBrush(QColor(20, 120, 220, 200));
    // At 120 by 90 the ellipse spans y 9 to 36 and the rectangle below y 54 to 76.5. With the
    // pen's 0.75 on either side, rows 0 to 7, 37 to 52 and 78 to 89 stay empty.
    painter.drawEllipse(QRectF(size.width() * 0.2, size.height() * 0.1, size.width() * 0.5, size.height() * 0.3));
    painter.drawRect(QRectF(size.width() * 0.6, size.height() * 0.6, size.width() * 0.3, size.height() * 0.25));
    return image;
}

// Opaque and the same on every call, so a fresh one serves both as a canvas and as the record of
// an untouched target.
QImage backdrop()
{
    QImage image(240, 180, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, (x + y) % 256, y % 256));
    }
    return image;
}

// Qt's own draw, clipped to within.
QImage byQt(const QImage &image, const QTransform &toDevice, const QRect &within, const QRegion &clip)
{
    QImage target = backdrop();
    QPainter painter(&target);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    // Both clips are set before the world transform, since a painter reads clip coordinates
    // through the transform in force at that moment; here they stay device pixels. A region
    // already set is intersected, as replacing it would lose it.
    painter.setClipRect(within, clip.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(toDevice);
    painter.drawImage(QPointF(), image);
    return target;
}

// The largest gap in any one channel, 0 when the images are equal. The loops run over a's size, so
// b must be at least as large.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

// A zoom shows each picture scaled from the pixels held until it is sharp
// again: drawn so, it is what Qt's smooth scaling draws.
class TstSmoothScaler : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatQtDraws_data()
    {
        QTest::addColumn<bool>("isPhoto");
        QTest::addColumn<QTransform>("toDevice");
        QTest::addColumn<QRect>("within");
        QTest::addColumn<QRegion>("clip");
        // What a colour may differ by: Qt's own fetch and blend round some
        // pixels two levels apart, and weigh in 16ths where they scale to
        // less than half.
        QTest::addColumn<int>("tolerance");
        const QRect whole(0, 0, 240, 180);
        const auto scaled = [](double sx, double sy, double dx, double dy) {
            return QTransform(sx, 0, 0, sy, dx, dy);
        };
        QTest::newRow("zoomed in") << true << scaled(1.25, 1.25, 10.3, 7.6) << whole << QRegion() << 2;
        // The 97 by 61 photo covers x from -40.2 to 318.7 and y from -33.9 to 191.8, overrunning
        // the 240 by 180 target on all four sides.
        QTest::newRow("zoomed in far") << true << scaled(3.7, 3.7, -40.2, -33.9) << whole << QRegion() << 2;
        QTest::newRow("zoomed out") << true << scaled(0.8, 0.8, 20.5, 11.25) << whole << QRegion() << 2;
        QTest::newRow("zoomed out far") << true << scaled(0.3, 0.3, 5.7, 3.1) << whole << QRegion() << 10;
        QTest::newRow("unevenly") << true << scaled(1.3, 0.7, 2.2, 9.9) << whole << QRegion() << 2;
        QTest::newRow("past the device's edges") << true << scaled(2.1, 2.1, -30.4, -20.6) << whole << QRegion() << 2;
        QTest::newRow("within a part") << true << scaled(1.25, 1.25, 10.3, 7.6) << QRect(37, 22, 61, 45)
                                       << QRegion() << 2;
        // The two rectangles share rows 40 to 69 with columns 55 to 89 left out between them, so
        // one row has to be drawn in two separate runs.
        QTest::newRow("clipped by the painter")
            << true << scaled(1.25, 1.25, 10.3, 7.6) << whole << (QRegion(5, 5, 50, 90) + QRegion(90, 40, 70, 30)) << 2;
        QTest::newRow("a drawing zoomed in") << false << scaled(1.25, 1.25, 10.3, 7.6) << whole << QRegion() << 2;
        // Scaling transparent pixels next to soft edges also tests the blending with the backdrop,
        // which an opaque photo does not.
        QTest::newRow("a drawing zoomed out") << false << scaled(0.8, 0.8, 20.5, 11.25) << whole << QRegion() << 2;
        // The ellipse lands at x 42.5 to 162.5 and y 14.5 to 68.5, so the part, starting at row 30
        // and ending at column 139, cuts through it.
        QTest::newRow("a drawing within a part")
            << false << scaled(2.0, 2.0, -5.5, -3.5) << QRect(40, 30, 100, 80) << QRegion() << 2;
    }
    void drawsWhatQtDraws()
    {
        QFETCH(bool, isPhoto);
        QFETCH(QTransform, toDevice);
        QFETCH(QRect, within);
        QFETCH(QRegion, clip);
        QFETCH(int, tolerance);
        const QImage image = isPhoto ? photo(QSize(97, 61)) : drawing(QSize(120, 90));
        QImage target = backdrop();
        {
            // The inner scope ends the painter before the target's pixels are read. The painter
            // keeps its identity transform; the placement goes in through toDevice.
            QPainter painter(&target);
            if (!clip.isEmpty())
                painter.setClipRegion(clip);
            SmoothScaler::RowInk ink;
            QVERIFY(SmoothScaler::draw(&painter, image, toDevice, within, &ink));
        }
        QVERIFY2(largestDifference(target, byQt(image, toDevice, within, clip)) <= tolerance,
                 qPrintable(QString::number(largestDifference(target, byQt(image, toDevice, within, clip)))));
    }

    // A picture partly covered is drawn in the parts that show: side by
    // side, they are the pixels of the picture drawn whole, whichever
    // column a part starts at.
    void partsAreThePictureWhole_data()
    {
        QTest::addColumn<QTransform>("toDevice");
        QTest::newRow("zoomed in") << QTransform(1.25, 0, 0, 1.25, 10.3, 7.6);
        QTest::newRow("zoomed out") << QTransform(0.83, 0, 0, 0.83, 20.5, 11.25);
        QTest::newRow("zoomed in far") << QTransform(3.7, 0, 0, 3.7, -40.2, -33.9);
    }
    void partsAreThePictureWhole()
    {
        QFETCH(QTransform, toDevice);
        const QImage image = photo(QSize(97, 61));
        const QRect whole(0, 0, 240, 180);
        QImage once = backdrop();
        QImage inParts = backdrop();
        {
            QPainter painter(&once);
            SmoothScaler::RowInk ink;
            QVERIFY(SmoothScaler::draw(&painter, image, toDevice, whole, &ink));
        }
        {
            QPainter painter(&inParts);
            SmoothScaler::RowInk ink;
            for (int left = 0; left < whole.width(); left += 7) {
                // The last strip is cut to fit: 240 is 34 strips of 7 and 2 columns over, so the
                // one at 238 is 2 wide.
                const QRect part(left, 0, std::min(7, whole.width() - left), whole.height());
                // One RowInk serves all the strips, as they share image and transform. Zoomed in,
                // the picture starts at x 10.3, so the strip at 0 holds none of it, yet draw must
                // still return true.
                QVERIFY(SmoothScaler::draw(&painter, image, toDevice, part, &ink));
            }
        }
        // No tolerance here: both sides come from the scaler, so a rounding that depended on the
        // strip's first column would show.
        QCOMPARE(inParts, once);
    }

    // Left to Qt, nothing drawn.
    void declines_data()
    {
        QTest::addColumn<QTransform>("toDevice");
        QTest::addColumn<QTransform>("painterTransform");
        QTest::addColumn<int>("format");
        const QTransform plain(1.25, 0, 0, 1.25, 3, 4);
        QTest::newRow("turned") << QTransform().rotate(20).scale(1.2, 1.2) << QTransform()
                                << int(QImage::Format_ARGB32_Premultiplied);
        // Mirrored about its left edge, the 40 wide picture covers x 80 to 130, well on the
        // target, so it is not declined for lying outside.
        QTest::newRow("mirrored") << QTransform(-1.25, 0, 0, 1.25, 130, 4) << QTransform()
                                  << int(QImage::Format_ARGB32_Premultiplied);
        // The same toDevice as in the row below; here the painter's own scale is the reason to
        // decline.
        QTest::newRow("a painter scaling") << plain << QTransform::fromScale(2, 2)
                                           << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("not premultiplied") << plain << QTransform() << int(QImage::Format_ARGB32);
    }
    void declines()
    {
        QFETCH(QTransform, toDevice);
        QFETCH(QTransform, painterTransform);
        QFETCH(int, format);
        // The photo is opaque, so converting it changes the format but no colour.
        const QImage image = photo(QSize(40, 30)).convertToFormat(QImage::Format(format));
        QImage target = backdrop();
        QPainter painter(&target);
        painter.setWorldTransform(painterTransform);
        SmoothScaler::RowInk ink;
        QVERIFY(!SmoothScaler::draw(&painter, image, toDevice, QRect(0, 0, 240, 180), &ink));
        // Painting must end before the target is compared with a fresh backdrop.
        painter.end();
        QCOMPARE(target, backdrop());
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output is included here, after the
// class it needs to see.
QTEST_MAIN(TstSmoothScaler)
#include "tst_smoothScaler.moc"
