/*
 * Checks banded scaling and row conversion against Qt's own results for the whole picture. Seeded
 * noise is made in the format under test, one copy goes through Qt and the other through
 * BandedImage, and both are compared as ARGB32 pixels. Sizes and formats come from data tables, so
 * a failure names the combination that broke.
 */
#include "transfer/bandedImage.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

namespace {

// Noise in every channel, opaque in patches and translucent between them, so
// that every weight and every rounding of the scaler shows.
QImage noise(int width, int height, QImage::Format format)
{
    // The seed depends on the size alone, so a failing row can be repeated: 1024 x 3 gives 1024 *
    // 7919 + 3 = 8109059.
    QRandomGenerator random(quint32(width * 7919 + height));
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Patches are 37 pixels wide and 23 high. The one at the origin has index 0 and turns
            // opaque; the next to its right has index 1 and keeps its random alpha.
            quint32 value = random.generate();
            if ((x / 37 + y / 23) % 3 == 0)
                value |= 0xff000000;
            line[x] = value;
        }
    }
    return image.convertToFormat(format);
}

} // namespace

class TstBandedImage : public QObject
{
    Q_OBJECT

private slots:
    // The pictures the raster import scales: pixel for pixel what Qt's own
    // smooth scaling gives, in the formats the image readers decode to.
    void scalesAsQtDoes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        // The widths all exceed the 1023 pixels asked for, so each case scales down. Very low and
        // very tall pictures are among them.
        const QList<QSize> sizes = {{1024, 3}, {2046, 1000}, {1500, 977}, {4000, 3000}, {8192, 511},
                                    {1031, 20000}, {3333, 7}, {1025, 1025}};
        const QList<QPair<const char *, QImage::Format>> formats = {
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32", QImage::Format_ARGB32},
            {"premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"mono", QImage::Format_Mono},
            {"grey", QImage::Format_Grayscale8},
            {"indexed", QImage::Format_Indexed8},
            {"RGB888", QImage::Format_RGB888},
            {"RGBA8888", QImage::Format_RGBA8888},
            {"RGBX8888", QImage::Format_RGBX8888},
            {"RGBA64", QImage::Format_RGBA64},
            {"RGBX64", QImage::Format_RGBX64},
        };
        for (const QSize &size : sizes) {
            for (const auto &format : formats) {
                QTest::addRow("%s %dx%d", format.first, size.width(), size.height())
                    << size << int(format.second);
            }
        }
    }

    void scalesAsQtDoes()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        const QImage picture = noise(size.width(), size.height(), QImage::Format(format));
        // As the import asks: 1023 pixels wide, truncated.
        const double k = 1023.0 / picture.width();
        const int width = int(picture.width() * k);
        const int height = int(picture.height() * k);
        // Keeping the aspect ratio can shrink the result below the size asked for: 1024 x 3 asks
        // for 1023 x 2 and comes out as 682 x 2. The banded scaler must follow the same rule.
        const QImage expected = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32);
        const QImage scaled = BandedImage::smoothScaledDown(picture, width, height);
        QVERIFY(!scaled.isNull());
        QCOMPARE(scaled.size(), expected.size());
        QVERIFY(scaled.convertToFormat(QImage::Format_ARGB32) == expected);
    }

    void emptySizeGivesNull()
    {
        // Truncation can really lead to a zero height: one row of 2048 pixels scales to 1023 /
        // 2048, which is below 1.
        const QImage picture = noise(2048, 1, QImage::Format_RGB32);
        QVERIFY(BandedImage::smoothScaledDown(picture, 1023, 0).isNull());
        QVERIFY(BandedImage::smoothScaledDown(QImage(), 10, 10).isNull());
    }

    // Every row once, in order, as Qt's conversion of the whole picture has
    // it; bands of one row for rows wider than a band.
    void rowsAsQtConverts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("mono 3000x700") << QSize(3000, 700) << int(QImage::Format_Mono);
        QTest::newRow("indexed 500x333") << QSize(500, 333) << int(QImage::Format_Indexed8);
        QTest::newRow("RGB888 1x5") << QSize(1, 5) << int(QImage::Format_RGB888);
        QTest::newRow("ARGB32 70000x3") << QSize(70000, 3) << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("already ARGB32") << QSize(640, 480) << int(QImage::Format_ARGB32);
    }

    void rowsAsQtConverts()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        const QImage picture = noise(size.width(), size.height(), QImage::Format(format));
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        QImage rows(picture.size(), QImage::Format_ARGB32);
        int next = 0;
        bool inOrder = true;
        QVERIFY(BandedImage::forEachRow(picture, QImage::Format_ARGB32, [&](int row, const QRgb *pixels) {
            // After the first row out of order the short circuit stops the counter too, so next
            // counts rows only as long as they arrive in sequence.
            inOrder = inOrder && row == next++;
            std::memcpy(rows.scanLine(row), pixels, size_t(picture.width()) * 4);
        }));
        QVERIFY(inOrder);
        // The order check alone would miss rows left out at the end.
        QCOMPARE(next, picture.height());
        QVERIFY(rows == expected);
    }
};

QTEST_GUILESS_MAIN(TstBandedImage)
#include "tst_bandedImage.moc"
