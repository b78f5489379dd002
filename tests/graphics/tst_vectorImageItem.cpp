#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/pictureCache.h"
#include "graphics/vectorImageItem.h"
#include "support/itemFixture.h"
#include "support/pixelDifference.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"
#include "ui/graphicArea/mainView.h"

#include <QDeadlineTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {

// One picture on a white canvas of its own, in a view of fixed size showing
// the scene from its origin; a view whose pictures sharpen later as the
// editing view's do, or one that renders them at the paint.
class Canvas
{
public:
    Canvas(ParserCore *parser, double angle, bool sharpensLater)
    {
        scene.setBackgroundBrush(Qt::white);
        frame = new GraphicsFlexibleFrame(new VectorImageItem(parser));
        scene.addItem(frame);
        frame->curRect = QRectF(12, 9, 80, 60);
        frame->angle = angle;
        frame->updateScale();
        frame->setAnchorCenter();
        frame->updateMatrix();
        picture = static_cast<VectorImageItem *>(frame->centredItem);
        view.setFrameStyle(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.viewport()->setProperty(VectorImageItem::SharpensLaterProperty, sharpensLater);
        view.resize(480, 360);
        zoom(2.0);
    }

    void zoom(double scale) { view.setTransform(QTransform::fromScale(scale, scale)); }
    QImage shown() { return view.viewport()->grab().toImage(); }

    QGraphicsScene scene{0, 0, 150, 100};
    QGraphicsView view{&scene};
    GraphicsFlexibleFrame *frame = nullptr;
    VectorImageItem *picture = nullptr;
};

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }

    int count = 0;
};

// Until every render for a new scale has landed and repainted.
bool untilSharp()
{
    QDeadlineTimer deadline(20000);
    while (PictureCache::sharpeningsUnderWay() > 0 && !deadline.hasExpired())
        QTest::qWait(5);
    QCoreApplication::processEvents();
    return PictureCache::sharpeningsUnderWay() == 0;
}

} // namespace

// After a zoom the editing view shows its pictures scaled from the pixels it
// has and renders the new scale on other threads; once those land, each
// picture is what a fresh paint at that zoom shows.
class TstVectorImageItem : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<SvgParser> drawing;
    std::unique_ptr<ImgParser> photo;

    ParserCore *parserOf(bool isPhoto) const
    {
        return isPhoto ? static_cast<ParserCore *>(photo.get()) : drawing.get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QByteArray shapes;
        for (int i = 0; i < 12; ++i)
            shapes += QStringLiteral("<path d=\"M%1 1 C%2 20 %3 40 %4 59\" fill=\"none\" stroke=\"#%5\" "
                                     "stroke-width=\"0.5\"/>")
                          .arg(2 + 6 * i).arg(20 + 4 * i).arg(60 - 3 * i).arg(78 - 6 * i)
                          .arg(i % 2 ? QStringLiteral("000") : QStringLiteral("c00"))
                          .toUtf8();
        shapes += "<circle cx=\"40\" cy=\"30\" r=\"20\" fill=\"#0a0\" stroke=\"#00f\"/>";
        drawing = std::make_unique<SvgParser>();
        QVERIFY(drawing->loadFile(ItemFixture::text(dir, "zoomed.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"60mm\" "
            "viewBox=\"0 0 80 60\">" + shapes + "</svg>")));

        // Shading, edges and grain, as in a photograph.
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor(170, 210, 250));
        sky.setColorAt(1, QColor(60, 40, 20));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(240, 220, 90));
        painter.drawEllipse(QRect(60, 40, 150, 110));
        painter.end();
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = int(random.bounded(31)) - 15;
                line[x] = qRgb(qBound(0, qRed(line[x]) + grain, 255),
                               qBound(0, qGreen(line[x]) + grain, 255),
                               qBound(0, qBlue(line[x]) + grain, 255));
            }
        }
        const QString path = dir.filePath("photo.png");
        QVERIFY(image.save(path));
        photo = std::make_unique<ImgParser>(0);
        QVERIFY(photo->loadFile(path));
    }

    void editingViewSharpensLater()
    {
        MainView view;
        QVERIFY(view.viewport()->property(VectorImageItem::SharpensLaterProperty).toBool());
    }

    // Zooms are given as the scales stepped through back to back, each
    // painted, before anything lands.
    void zoomedPictureBecomesAFreshPaint_data()
    {
        QTest::addColumn<bool>("isPhoto");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QList<double>>("scales");
        QTest::addColumn<int>("underWay");
        QTest::newRow("drawing zoomed in") << false << 0.0 << QList<double>{2.5} << 1;
        QTest::newRow("drawing zoomed out") << false << 0.0 << QList<double>{1.6} << 1;
        QTest::newRow("drawing turned") << false << 30.0 << QList<double>{2.5} << 1;
        QTest::newRow("photo zoomed in") << true << 0.0 << QList<double>{2.5} << 1;
        QTest::newRow("photo zoomed out") << true << 0.0 << QList<double>{1.6} << 1;
        QTest::newRow("photo turned") << true << -75.0 << QList<double>{1.6} << 1;
        QTest::newRow("several notches") << false << 0.0 << QList<double>{2.2, 2.4, 2.6, 2.8} << 1;
        QTest::newRow("photo several notches") << true << 10.0 << QList<double>{1.8, 1.6, 1.4} << 1;
        QTest::newRow("back at the scale held") << false << 0.0 << QList<double>{2.5, 2.0} << 0;
    }

    void zoomedPictureBecomesAFreshPaint()
    {
        QFETCH(bool, isPhoto);
        QFETCH(double, angle);
        QFETCH(QList<double>, scales);
        QFETCH(int, underWay);
        QVERIFY(untilSharp());
        Canvas canvas(parserOf(isPhoto), angle, true);
        const QImage held = canvas.shown();
        for (double scale : scales) {
            canvas.zoom(scale);
            const QImage scaled = canvas.shown();
            // Shown at once, from the pixels held.
            if (scale != 2.0)
                QVERIFY(largestDifference(scaled, held) > 100);
        }
        // Renders for the scales stepped over were dropped.
        QCOMPARE(PictureCache::sharpeningsUnderWay(), underWay);
        QVERIFY(untilSharp());

        Canvas fresh(parserOf(isPhoto), angle, false);
        fresh.zoom(scales.last());
        QCOMPARE(largestDifference(canvas.shown(), fresh.shown()), 0);
    }

    // The view shown repaints its pictures by itself once their renders land.
    void landedPicturesAreRepainted()
    {
        QVERIFY(untilSharp());
        Canvas canvas(drawing.get(), 0.0, true);
        canvas.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas.view));
        QVERIFY(untilSharp());
        canvas.zoom(2.5);
        canvas.view.viewport()->repaint();
        QCOMPARE(PictureCache::sharpeningsUnderWay(), 1);
        PaintCounter paints;
        canvas.view.viewport()->installEventFilter(&paints);
        QVERIFY(untilSharp());
        QTRY_VERIFY(paints.count > 0);
    }

    // The first paint of a placed item draws the pixels rendered ahead for
    // it, in the view that sharpens later as in any other, also when the
    // item already has pixels at another scale (placed again after a zoom).
    // Those are rendered in bands, and a photograph's pixels filtered across
    // a band's edge may differ by a shade.
    void placedItemShowsThePixelsRenderedAhead_data()
    {
        QTest::addColumn<bool>("isPhoto");
        QTest::addColumn<bool>("heldBefore");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("drawing") << false << false << 0;
        QTest::newRow("photo") << true << false << 2;
        QTest::newRow("drawing placed again after a zoom") << false << true << 0;
        QTest::newRow("photo placed again after a zoom") << true << true << 2;
    }

    void placedItemShowsThePixelsRenderedAhead()
    {
        QFETCH(bool, isPhoto);
        QFETCH(bool, heldBefore);
        QFETCH(int, tolerance);
        QVERIFY(untilSharp());
        Canvas canvas(parserOf(isPhoto), 0.0, true);
        canvas.frame->setVisible(heldBefore);
        canvas.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas.view));
        QVERIFY(untilSharp());
        canvas.zoom(2.5);
        canvas.frame->setVisible(true);
        canvas.picture->prepareFirstPaint();
        const QImage shown = canvas.shown();
        QCOMPARE(PictureCache::sharpeningsUnderWay(), 0);
        Canvas fresh(parserOf(isPhoto), 0.0, false);
        fresh.zoom(2.5);
        QVERIFY(largestDifference(shown, fresh.shown()) <= tolerance);
    }

    // An item deleted while the render for its new scale runs is not
    // touched by it afterwards.
    void itemDeletedWhileItsRenderRuns_data()
    {
        QTest::addColumn<bool>("isPhoto");
        QTest::newRow("drawing") << false;
        QTest::newRow("photo") << true;
    }

    void itemDeletedWhileItsRenderRuns()
    {
        QFETCH(bool, isPhoto);
        QVERIFY(untilSharp());
        Canvas canvas(parserOf(isPhoto), 0.0, true);
        canvas.shown();
        canvas.zoom(3.0);
        canvas.shown();
        QCOMPARE(PictureCache::sharpeningsUnderWay(), 1);
        delete canvas.frame;
        QCOMPARE(PictureCache::sharpeningsUnderWay(), 0);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(canvas.scene.items().isEmpty());
        QVERIFY(!canvas.shown().isNull());
    }

    // The same, held at each stage: the render waiting for a thread,
    // drawing, done with its hand-over posted.
    void cacheGoneWhileItsRenderRuns_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("waiting") << 0;
        QTest::newRow("drawing") << 1;
        QTest::newRow("hand-over posted") << 2;
    }

    void cacheGoneWhileItsRenderRuns()
    {
        QFETCH(int, stage);
        QVERIFY(untilSharp());
        QThreadPool *pool = QThreadPool::globalInstance();
        // Every thread held, so that the band queues behind them.
        QSemaphore holdPool;
        QSemaphore poolHeld;
        const int threads = pool->maxThreadCount();
        if (stage == 0) {
            for (int i = 0; i < threads; ++i) {
                pool->start([&] {
                    poolHeld.release();
                    holdPool.acquire();
                });
            }
            QVERIFY(poolHeld.tryAcquire(threads, 10000));
        }
        QSemaphore drawing;
        QSemaphore go;
        auto rendered = std::make_shared<std::atomic<int>>(0);
        bool repainted = false;
        auto cache = std::make_unique<PictureCache>();
        const QRectF bounds(0, 0, 40, 30);
        const auto render = [](QPainter *target) { target->fillRect(QRectF(0, 0, 40, 30), Qt::black); };
        const PictureCache::Sharpening sharpening{
            [&drawing, &go, rendered](QPainter *target) {
                drawing.release();
                go.acquire();
                target->fillRect(QRectF(0, 0, 40, 30), Qt::black);
                ++*rendered;
            },
            [&repainted] { repainted = true; }};
        // One band: 122 x 92 pixels at three times.
        QImage device(200, 200, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&device);
            painter.scale(2, 2);
            cache->draw(&painter, bounds, render, sharpening);
            painter.scale(1.5, 1.5);
            cache->draw(&painter, bounds, render, sharpening);
        }
        QCOMPARE(PictureCache::sharpeningsUnderWay(), 1);
        // The band goes to the threads once the paint is done.
        QCOMPARE(rendered->load(), 0);
        QCoreApplication::sendPostedEvents();
        if (stage >= 1)
            QVERIFY(drawing.tryAcquire(1, 10000));
        if (stage >= 2) {
            go.release();
            pool->waitForDone();
            QCOMPARE(rendered->load(), 1);
        }
        cache.reset();
        QCOMPARE(PictureCache::sharpeningsUnderWay(), 0);
        go.release();
        holdPool.release(threads);
        pool->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!repainted);
        QCOMPARE(rendered->load(), stage == 0 ? 0 : 1);
    }

    // Pixels rendered for a new scale count against the pictures' budget
    // while they are made: a render that would not fit beside the pixels
    // shown is made at the paint instead, and one that fits gives up the
    // pixels drawn longest ago.
    void renderForANewScaleKeepsTheBudget_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("later");
        QTest::addColumn<bool>("otherKept");
        QTest::newRow("fits beside both") << 0.9 << true << true;
        QTest::newRow("fits beside the one shown") << 1.3 << true << false;
        // Rendered at the paint, as large as it is, it gives up the other.
        QTest::newRow("does not fit") << 1.6 << false << false;
    }

    void renderForANewScaleKeepsTheBudget()
    {
        QFETCH(double, scale);
        QFETCH(bool, later);
        QFETCH(bool, otherKept);
        QVERIFY(untilSharp());
        // Two pictures of 302 x 302 pixels (with their margin) fill a
        // little over a third of the budget each.
        const struct Budget {
            ~Budget() { PictureCache::setBudget(kept); }
            qint64 kept = PictureCache::setBudget(1024 * 1024);
        } budget;
        const QRectF bounds(0, 0, 300, 300);
        int renders = 0;
        const auto render = [&renders](QPainter *target) {
            ++renders;
            target->fillRect(QRectF(0, 0, 300, 300), Qt::black);
        };
        PictureCache::Sharpening sharpening{
            [](QPainter *target) { target->fillRect(QRectF(0, 0, 300, 300), Qt::black); }, [] {}};
        PictureCache other;
        PictureCache zoomed;
        QImage device(800, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&device);
        other.draw(&painter, bounds, render, sharpening);
        zoomed.draw(&painter, bounds, render, sharpening);
        QCOMPARE(renders, 2);
        painter.scale(scale, scale);
        zoomed.draw(&painter, bounds, render, sharpening);
        QCOMPARE(PictureCache::sharpeningsUnderWay(), later ? 1 : 0);
        QCOMPARE(renders, later ? 2 : 3);
        painter.resetTransform();
        other.draw(&painter, bounds, render, sharpening);
        QCOMPARE(renders == (later ? 2 : 3), otherKept);
        painter.end();
        QVERIFY(untilSharp());
    }
};

QTEST_MAIN(TstVectorImageItem)
#include "tst_vectorImageItem.moc"
