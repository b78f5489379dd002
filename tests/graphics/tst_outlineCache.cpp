#include "graphics/outlineCache.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QWidget>
#include <QtTest>

#include <cmath>

namespace {

const QRectF Outlined(0, 0, 30, 20);

// Of many colours, so that every way a pixel can be blended shows.
QImage blank()
{
    static const QImage colours = [] {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        }
        return image;
    }();
    return colours;
}

// Draws the outline through the cache as a frame does, stroking it itself
// where the cache declines; true when the cache drew it.
bool outline(OutlineCache &cache, QPainter *painter, const QRectF &rect, const QPen &pen)
{
    if (cache.draw(painter, rect, pen))
        return true;
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    return false;
}

bool drawKept(OutlineCache &cache, QImage *image, const QTransform &transform, const QPen &pen,
              const QRectF &rect = Outlined)
{
    QPainter painter(image);
    painter.setWorldTransform(transform);
    return outline(cache, &painter, rect, pen);
}

QImage stroked(const QTransform &transform, const QPen &pen, const QRectF &rect = Outlined)
{
    QImage image = blank();
    QPainter painter(&image);
    painter.setWorldTransform(transform);
    painter.setPen(pen);
    painter.drawRect(rect);
    return image;
}

// A widget outlining a rectangle as a frame does, rendered into its
// window's pixels some pixels off their corner.
class Outlining : public QWidget
{
public:
    QTransform transform;
    QRectF rect;
    QPen pen;
    OutlineCache cache;
    bool kept = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setWorldTransform(transform);
        kept = outline(cache, &painter, rect, pen);
    }
};

// The pen's band around the rectangle, square-cornered, as the painter
// fills it without antialiasing.
QImage banded(const QTransform &transform, const QPen &pen)
{
    const double half = pen.widthF() / 2;
    QPainterPath band;
    band.addRect(Outlined.adjusted(-half, -half, half, half));
    const QRectF inside = Outlined.adjusted(half, half, -half, -half);
    if (inside.width() > 0 && inside.height() > 0)
        band.addRect(inside);
    QImage image = blank();
    QPainter painter(&image);
    painter.setWorldTransform(transform);
    painter.fillPath(band, pen.brush());
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differing;
}

QTransform shaped(double sx, double sy, double angle)
{
    return QTransform().rotate(angle).scale(sx, sy);
}

} // namespace

// A frame's outline kept as the pixels its stroke covers: drawn again at
// the same scale and turn, moved by whole pixels, it covers exactly what the
// painter's stroke covers there.
class TstOutlineCache : public QObject
{
    Q_OBJECT

private slots:
    void keptOutlineIsTheStroke_data()
    {
        QTest::addColumn<QTransform>("shape");
        QTest::addColumn<QPen>("pen");
        QTest::addColumn<bool>("keepable");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("band");
        QTest::newRow("1:1, a hairline") << shaped(1, 1, 0) << QPen() << true << true << false;
        QTest::newRow("zoomed in") << shaped(2.37, 2.37, 0) << QPen() << true << true << true;
        QTest::newRow("zoomed in, mirrored") << shaped(-2.37, 1.9, 0) << QPen() << true << true << true;
        QTest::newRow("scaled unevenly") << shaped(3.1, 0.8, 0) << QPen() << true << true << true;
        QTest::newRow("scaled unevenly, a hairline") << shaped(0.9, 0.6, 0) << QPen() << true << true << false;
        QTest::newRow("a hairline, mirrored") << shaped(0.7, -0.9, 0) << QPen() << true << true << false;
        // Drawn fainter than the pen's colour: kept for black only.
        QTest::newRow("zoomed out, thinner than a pixel")
            << shaped(0.4, 0.4, 0) << QPen() << true << true << false;
        QTest::newRow("thinner than a pixel, turned") << shaped(0.3, 0.2, 33) << QPen() << true << false << false;
        QTest::newRow("thinner than a pixel, red") << shaped(0.4, 0.4, 0) << QPen(Qt::red) << false << false
                                                   << false;
        QTest::newRow("a hairline of the pen's width, red")
            << shaped(0.5, 0.4, 0) << QPen(Qt::red, 2) << true << true << false;
        QTest::newRow("turned") << shaped(1.7, 1.7, 30) << QPen() << true << false << false;
        QTest::newRow("turned back, zoomed in") << shaped(4.2, 4.2, -90) << QPen() << true << false << false;
        QTest::newRow("turned a little, scaled unevenly")
            << shaped(2.2, 1.3, 12.5) << QPen() << true << false << false;
        QTest::newRow("wide pen") << shaped(3, 3, 0) << QPen(Qt::red, 2.5) << true << true << true;
        QTest::newRow("pen wider than the rectangle")
            << shaped(1.5, 1.5, 0) << QPen(Qt::blue, 26) << true << true << true;
        QTest::newRow("mitred corners, turned")
            << shaped(2, 2, 45) << QPen(Qt::black, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) << true
            << false << false;
        QTest::newRow("cosmetic pen")
            << shaped(2.6, 2.6, 20) << QPen(Qt::darkGreen, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin) << true
            << false << false;
    }
    // Square to the pixels, the outline is drawn from the first paint on:
    // with a pen wider than a pixel as the pen's band, with a thinner one as
    // the pixels the stroke covers. Else it is the stroke, kept from the
    // second paint at its scale and turn.
    void keptOutlineIsTheStroke()
    {
        QFETCH(QTransform, shape);
        QFETCH(QPen, pen);
        QFETCH(bool, keepable);
        QFETCH(bool, atOnce);
        QFETCH(bool, band);
        if (QByteArray(QTest::currentDataTag()) == "cosmetic pen")
            pen.setCosmetic(true);
        OutlineCache cache;
        const QPointF at(150.3, 120.6);
        const QList<QPoint> moves{{0, 0}, {0, 0}, {7, -3}, {-12, 25}, {0, 0}};
        QList<bool> kept;
        for (const QPoint &move : moves) {
            const QTransform transform = shape * QTransform::fromTranslate(at.x() + move.x(), at.y() + move.y());
            QImage image = blank();
            kept << drawKept(cache, &image, transform, pen);
            QCOMPARE(differingPixels(image, band ? banded(transform, pen) : stroked(transform, pen)), 0);
        }
        QCOMPARE(kept, (QList<bool>{atOnce, keepable, keepable, keepable, keepable}));
    }

    // Stroked again, not filled: a new scale, turn, pen or rectangle, a
    // place moved by part of a pixel, a painter that antialiases. Square to
    // the pixels, a band placed anew is filled at once.
    void strokedAgainWhenTheOutlineChanges()
    {
        OutlineCache cache;
        QImage image = blank();
        const QTransform first = shaped(2, 2, 15) * QTransform::fromTranslate(100.25, 80.5);
        QVERIFY(!drawKept(cache, &image, first, QPen()));
        QVERIFY(drawKept(cache, &image, first, QPen()));

        const QTransform halfPixel = first * QTransform::fromTranslate(0.5, 0);
        QVERIFY(!drawKept(cache, &image, halfPixel, QPen()));
        QVERIFY(drawKept(cache, &image, halfPixel * QTransform::fromTranslate(3, 0), QPen()));

        const QTransform zoomed = shaped(2.5, 2.5, 15) * QTransform::fromTranslate(100.25, 80.5);
        QVERIFY(!drawKept(cache, &image, zoomed, QPen()));
        const QTransform turned = shaped(2.5, 2.5, 25) * QTransform::fromTranslate(100.25, 80.5);
        QVERIFY(!drawKept(cache, &image, turned, QPen()));
        QVERIFY(!drawKept(cache, &image, turned, QPen(Qt::red)));
        QVERIFY(drawKept(cache, &image, turned, QPen(Qt::red)));

        const QTransform square = shaped(2, 2, 0) * QTransform::fromTranslate(100.25, 80.5);
        QVERIFY(drawKept(cache, &image, square, QPen()));
        QVERIFY(drawKept(cache, &image, square * QTransform::fromTranslate(0.5, 0), QPen()));

        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setWorldTransform(turned);
        QVERIFY(!cache.draw(&painter, Outlined, QPen(Qt::red)));
        QVERIFY(!cache.draw(&painter, Outlined, QPen(Qt::red)));
    }

    // Square to the pixels with a pen no wider than a pixel, the pixels
    // filled are the stroke's wherever the corners fall: sides of one
    // pixel to hundreds, every phase, mirrored either way, pens of part of
    // a pixel. Beyond the device's edge the painter strokes it.
    void hairlineIsTheStrokeAnywhere()
    {
        QRandomGenerator random(11);
        int filled = 0;
        const int cases = 3000;
        for (int i = 0; i < cases; ++i) {
            const auto scale = [&] { return (random.bounded(2) ? 1 : -1) * (0.05 + random.bounded(0.95)); };
            const double sx = scale();
            const double sy = scale();
            const QRectF rect(random.bounded(20.0) - 10, random.bounded(20.0) - 10, 0.5 + random.bounded(500.0),
                              0.5 + random.bounded(400.0));
            const QTransform transform = shaped(sx, sy, 0)
                                         * QTransform::fromTranslate(random.bounded(400.0), random.bounded(300.0));
            const double widest = 1.0 / std::max(std::abs(sx), std::abs(sy));
            const QPen pen(Qt::black, random.bounded(3) ? widest : widest * random.bounded(1.0));
            OutlineCache cache;
            QImage image = blank();
            filled += drawKept(cache, &image, transform, pen, rect) ? 1 : 0;
            if (image != stroked(transform, pen, rect))
                QFAIL(qPrintable(QStringLiteral("case %1 differs: scale %2 x %3, %4, pen %5")
                                     .arg(i).arg(sx).arg(sy)
                                     .arg(QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y())
                                              .arg(rect.width()).arg(rect.height()))
                                     .arg(pen.widthF())));
        }
        QVERIFY2(filled > cases / 4, qPrintable(QString::number(filled)));
    }

    // A widget paints into its window's pixels, which lie some pixels off
    // the widget's own.
    void hairlineInAWindowsPixels()
    {
        Outlining widget;
        widget.resize(300, 200);
        widget.transform = shaped(0.37, 0.46, 0) * QTransform::fromTranslate(20.3, 30.8);
        widget.rect = QRectF(10, 5, 288.4, 216.5);
        widget.pen = QPen(Qt::black, 1);
        const QPoint offset(13, 7);
        QImage image = blank();
        widget.render(&image, offset, QRegion(), QWidget::RenderFlags());
        QVERIFY(widget.kept);
        QCOMPARE(differingPixels(image, stroked(widget.transform * QTransform::fromTranslate(offset.x(), offset.y()),
                                                widget.pen, widget.rect)),
                 0);
    }

    // Far beyond what is shown, or too large to keep: left to the painter.
    void hugeOutlinesAreStroked()
    {
        OutlineCache cache;
        QImage image = blank();
        const QTransform huge = shaped(400, 400, 0) * QTransform::fromTranslate(-2000, -1500);
        QVERIFY(!drawKept(cache, &image, huge, QPen()));
        QVERIFY(!drawKept(cache, &image, huge, QPen()));
        QCOMPARE(differingPixels(image, stroked(huge, QPen())), 0);
    }
};

QTEST_MAIN(TstOutlineCache)
#include "tst_outlineCache.moc"
