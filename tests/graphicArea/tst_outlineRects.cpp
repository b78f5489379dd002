/*
 * Paints the same rectangles twice on equal images, once with drawOutlineRects and once with
 * QPainter::drawRects, and compares the two images pixel by pixel. A data row supplies the
 * rectangles and a function that sets up the painter, so pens, transforms, opacity and clips vary
 * while the painting steps stay the same. The stroke made by QPainter is the reference.
 */
#include "ui/graphicArea/outlineRects.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

using PainterSetup = std::function<void(QPainter *)>;
// Lets a std::function travel through the QVariant-based data table that addColumn and QFETCH use.
Q_DECLARE_METATYPE(PainterSetup)

// Outlines drawn by drawOutlineRects must be the very pixels that
// QPainter::drawRects strokes, whichever way they are drawn.
class TstOutlineRects : public QObject
{
    Q_OBJECT

private:
    using Setup = PainterSetup;

    // Both calls run the same steps in the same order, so the flag is the sole source of a
    // difference.
    static QImage painted(const QVector<QRectF> &rects, const Setup &setup, bool ours)
    {
        QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Set before the setup runs, so it stays in image pixels in the scaled row, and the region
        // row can narrow it with IntersectClip.
        painter.setClipRect(QRect(3, 2, 110, 84));
        setup(&painter);
        // With a brush, drawRects would fill as well, and the comparison is about outlines alone.
        painter.setBrush(Qt::NoBrush);
        if (ours)
            drawOutlineRects(&painter, rects);
        else
            painter.drawRects(rects);
        // What the painter holds afterwards must not change what it draws next.
        painter.drawLine(QPointF(1.5, 88.5), QPointF(118.5, 1.5));
        return image;
    }

    // The uneven steps give the rectangles many different fractions: from offset 0 the second one
    // starts at (13.37, 20.61). The last runs from x 107.07 to 117.07, past the clip's right edge
    // at 113.
    static QVector<QRectF> handlesAt(double dx, double dy)
    {
        QVector<QRectF> rects;
        for (int i = 0; i < 12; ++i)
            rects.append(QRectF(4 + i * 9.37 + dx, 5 + (i % 5) * 15.61 + dy, 10, 10));
        return rects;
    }

private slots:
    void samePixelsAsTheStroke_data()
    {
        QTest::addColumn<QVector<QRectF>>("rects");
        QTest::addColumn<Setup>("setup");

        const Setup plain = [](QPainter *painter) { painter->setPen(QPen()); };
        QTest::newRow("handles on whole pixels") << handlesAt(0, 0) << plain;
        QTest::newRow("handles at a quarter") << handlesAt(0.25, 0.75) << plain;
        QTest::newRow("handles at a half") << handlesAt(0.5, 0.5) << plain;
        // A hair below a whole number, rounding down and rounding to nearest part ways:
        // 3.999999999 gives 3 or 4.
        QTest::newRow("handles just short of whole pixels") << handlesAt(-1e-9, -1.0 / 128) << plain;
        QTest::newRow("handles just past whole pixels") << handlesAt(1e-9, 1.0 / 200) << plain;
        QTest::newRow("overlapping, cut by the clip and the image")
            << QVector<QRectF>{{-4.5, -3.2, 10, 10}, {-2.5, -1.2, 10, 10}, {112.3, 82.6, 10, 10}, {50, 40, 10, 10},
                               {50, 40, 10, 10}}
            << plain;
        QTest::newRow("narrow, flat and tiny rectangles")
            << QVector<QRectF>{{10, 10, 1, 30}, {20.5, 10.5, 1.5, 1}, {30.2, 40.7, 40, 1.2}, {60, 60, 0.5, 0.5},
                               {70.3, 20.1, 0.2, 12}, {80, 70, 0, 0}}
            << plain;
        QTest::newRow("cosmetic coloured pen")
            << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) { painter->setPen(QPen(Qt::red, 0)); });
        // Blending twice shows: a pixel shared by two sides must get the half-transparent blue as
        // often as the stroke gives it.
        QTest::newRow("pen with alpha") << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) {
            painter->setPen(QPen(QColor(0, 0, 255, 128), 1));
        });
        QTest::newRow("wide pen")
            << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) { painter->setPen(QPen(Qt::black, 3)); });
        QTest::newRow("dashed pen") << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) {
            painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
        });
        QTest::newRow("antialiased") << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) {
            painter->setPen(QPen());
            painter->setRenderHint(QPainter::Antialiasing);
        });
        QTest::newRow("scaled") << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) {
            painter->setPen(QPen());
            painter->scale(0.7, 0.9);
        });
        QTest::newRow("half opaque painter") << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) {
            painter->setPen(QPen());
            painter->setOpacity(0.5);
        });
        QTest::newRow("clipped to a region of several rectangles") << handlesAt(0.3, 0.6) << Setup([](QPainter *painter) {
            painter->setPen(QPen());
            painter->setClipRegion(QRegion(10, 8, 30, 20) + QRegion(52, 30, 17, 41) + QRegion(80, 0, 9, 90),
                                   Qt::IntersectClip);
        });
        // 1e12 and -3e9 do not fit a 32-bit int, and the rectangle at (20, 20) must still come out
        // right beside them.
        QTest::newRow("far off") << QVector<QRectF>{{1e12, 5, 10, 10}, {-3e9, -3e9, 10, 10}, {20, 20, 10, 10}}
                                 << plain;
    }

    void samePixelsAsTheStroke()
    {
        QFETCH(QVector<QRectF>, rects);
        QFETCH(Setup, setup);
        const QImage stroked = painted(rects, setup, false);
        const QImage ours = painted(rects, setup, true);
        QVERIFY(stroked != QImage(stroked.size(), stroked.format()));
        for (int y = 0; y < stroked.height(); ++y) {
            for (int x = 0; x < stroked.width(); ++x) {
                // The first mismatch ends the row, so the message names the topmost differing
                // line, with both colours as hex digits, alpha first.
                QVERIFY2(stroked.pixel(x, y) == ours.pixel(x, y),
                         qPrintable(QStringLiteral("pixel (%1, %2): %3 instead of %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(ours.pixel(x, y), 8, 16)
                                        .arg(stroked.pixel(x, y), 8, 16)));
            }
        }
    }
};

QTEST_MAIN(TstOutlineRects)
#include "tst_outlineRects.moc"
