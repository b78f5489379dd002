#include "graphics/coveredPictures.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"

#include "support/canvasFixture.h"
#include "support/pixelDifference.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The editing view leaves out what opaque pictures drawn later cover, and
// still shows exactly what drawing every picture whole shows.
class TstCoveredPictures : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // A photograph-like picture: shading and a bar, every pixel opaque
    // unless a hole is asked for.
    QString photo(const QString &name, int shade, bool withHole = false)
    {
        QImage image(160, 120, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x + shade) % 256, (y * 2 + shade) % 256, shade));
        }
        QPainter(&image).fillRect(20, 50, 120, 20, Qt::black);
        if (withHole)
            image.setPixel(80, 60, qRgba(0, 0, 0, 0));
        const QString path = dir.filePath(name);
        return image.save(path, withHole ? "PNG" : "JPEG") ? path : QString();
    }

    // Photographs laid over one another, a quarter of a picture apart.
    QList<ItemInfo *> pile(Canvas &canvas, int count, bool topHasHole = false)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << photo(QStringLiteral("photo%1.%2").arg(i).arg(topHasHole && i == count - 1 ? "png" : "jpg"),
                           i * 37, topHasHole && i == count - 1);
        const QList<ItemInfo *> items = canvas.import(paths);
        for (int i = 0; i < items.size(); ++i)
            CanvasFixture::place(items.at(i)->frame, QRectF(40 + (i % 4) * 20, 40 + (i / 4) * 15, 80, 60));
        return items;
    }

    static const CoveredPictures &plan(const Canvas &canvas)
    {
        return canvas.view->coveredPicturesPlan();
    }

    // The frames of the items given selected, the others not: a selected
    // frame shows its outline, which the pictures above cover in part.
    static void selectOnly(Canvas &canvas, const QList<ItemInfo *> &items)
    {
        QList<GraphicsFlexibleFrame *> frames;
        for (ItemInfo *item : items)
            frames << item->frame;
        canvas.select(frames);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void coveredPicturesAreLeftOut_data()
    {
        QTest::addColumn<bool>("topHasHole");
        QTest::addColumn<bool>("leavesOut");
        QTest::newRow("opaque photographs") << false << true;
        // The top picture covers nothing: one of its pixels is transparent.
        QTest::newRow("top picture with a transparent pixel") << true << true;
    }

    void coveredPicturesAreLeftOut()
    {
        QFETCH(bool, topHasHole);
        QFETCH(bool, leavesOut);
        Canvas canvas;
        const QList<ItemInfo *> items = pile(canvas, 12, topHasHole);
        QCOMPARE(items.size(), 12);
        canvas.shown(); // renders the pictures' pixels
        const QImage first = canvas.shown();
        const QImage planned = canvas.shown();
        QCOMPARE(plan(canvas).plansFailed(), 0);
        QCOMPARE(plan(canvas).leftOutLastPaint() > 0, leavesOut);
        QCOMPARE(differingPixels(planned, first), 0);
        QCOMPARE(differingPixels(planned, canvas.paintedByFreshView()), 0);
    }

    void wholeSelectionDragShowsEveryPicture()
    {
        Canvas canvas;
        const QList<ItemInfo *> items = pile(canvas, 12);
        QList<GraphicsFlexibleFrame *> frames;
        for (ItemInfo *item : items)
            frames << item->frame;
        canvas.select(frames);
        canvas.shown();
        canvas.shown();
        // On the top photograph, clear of every frame's handles.
        const QPointF grip(170, 122);
        QCOMPARE(items.last()->frame->curRect, QRectF(100, 70, 80, 60));
        ViewMouse::press(canvas.view, grip);
        int leftOut = 0;
        for (int step = 1; step <= 6; ++step) {
            ViewMouse::move(canvas.view, grip + QPointF(3 * step, 2 * step));
            const QImage shown = canvas.shown();
            leftOut += plan(canvas).leftOutLastPaint();
            QCOMPARE(differingPixels(shown, canvas.paintedByFreshView()), 0);
        }
        ViewMouse::release(canvas.view, grip + QPointF(18, 12));
        QCOMPARE(items.last()->frame->curRect, QRectF(118, 82, 80, 60));
        QVERIFY(leftOut > 0);
        QCOMPARE(plan(canvas).plansFailed(), 0);
    }

    // A zoom draws the pictures held at the last scale scaled, before their
    // sharper renders land: what opaque ones cover is left out of those below
    // them too, and the view shows what a view drawing every one whole shows.
    void zoomLeavesOutWhatIsCovered_data()
    {
        QTest::addColumn<QList<double>>("scales");
        QTest::addColumn<bool>("topHasHole");
        QTest::addColumn<bool>("leavesOut");
        // Painted in part before the zoom: the pictures there, or where the
        // top one was before it was hidden.
        QTest::addColumn<QString>("before");
        // Every frame selected: the outlines under the pictures above are
        // left out too.
        QTest::addColumn<bool>("selected");
        QTest::newRow("in") << QList<double>{1.25} << false << true << "" << false;
        QTest::newRow("in twice before the pictures are sharp")
            << QList<double>{1.25, 1.7} << false << true << "" << false;
        QTest::newRow("far in") << QList<double>{3.5} << false << true << "" << false;
        QTest::newRow("top picture with a transparent pixel") << QList<double>{1.25} << true << true << "" << false;
        // Small at this scale, the pictures are still drawn in parts: a
        // part drawn scaled saves more than one drawn as it is held.
        QTest::newRow("out") << QList<double>{0.8} << false << true << "" << false;
        QTest::newRow("after a part was painted") << QList<double>{1.25} << false << true << "part" << false;
        QTest::newRow("after the top picture was hidden") << QList<double>{1.25} << false << true << "hidden" << false;
        QTest::newRow("in, every frame selected") << QList<double>{1.25} << false << true << "" << true;
        QTest::newRow("far in, every frame selected") << QList<double>{3.5} << false << true << "" << true;
        QTest::newRow("after the top picture was hidden, every frame selected")
            << QList<double>{1.25} << false << true << "hidden" << true;
    }

    void zoomLeavesOutWhatIsCovered()
    {
        QFETCH(QList<double>, scales);
        QFETCH(bool, topHasHole);
        QFETCH(bool, leavesOut);
        QFETCH(QString, before);
        QFETCH(bool, selected);
        // Room for the work area zoomed in, so that no scroll bars come.
        Canvas canvas(QSize(200, 150));
        canvas.view->resize(900, 650);
        const QList<ItemInfo *> items = pile(canvas, 12, topHasHole);
        QCOMPARE(items.size(), 12);
        selectOnly(canvas, selected ? items : QList<ItemInfo *>());
        canvas.shown();
        canvas.shown();
        const int leftOutWhole = plan(canvas).leftOutLastPaint();
        if (before == "hidden")
            items.last()->frame->hide();
        else if (before == "part")
            canvas.view->viewport()->update(QRect(60, 50, 30, 30));
        if (!before.isEmpty()) {
            // The event loop paints that part alone (a grab paints it all).
            QCoreApplication::processEvents();
            QVERIFY(plan(canvas).leftOutLastPaint() < leftOutWhole);
        }
        for (double scale : scales) {
            canvas.view->setTransform(QTransform::fromScale(scale, scale));
            // Before the event loop hands the sharper renders over.
            const QImage zoomed = canvas.view->viewport()->grab().toImage();
            QCOMPARE(plan(canvas).plansFailed(), 0);
            QCOMPARE(plan(canvas).leftOutLastPaint() > 0, leavesOut);
            QCOMPARE(plan(canvas).marksLeftOutLastPaint() > 0, selected);
            QCOMPARE(differingPixels(zoomed, canvas.paintedByFreshView()), 0);
        }
        const QImage sharp = canvas.shown();
        QCOMPARE(differingPixels(sharp, canvas.paintedByFreshView()), 0);
        QCOMPARE(plan(canvas).plansFailed(), 0);
    }

    // Zoomed far in on the top of the pile, most pictures are out of view and
    // the paint draws only the others. Back out, those come into view again
    // and are planned as well: what they cover is left out, as at the first
    // paint at that scale.
    void zoomOutPlansThePicturesBackInView()
    {
        Canvas canvas(QSize(200, 150));
        canvas.view->resize(900, 650);
        // The viewport keeps its size zoomed in, as a fresh view's has it.
        canvas.view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const QList<ItemInfo *> items = pile(canvas, 12);
        QCOMPARE(items.size(), 12);
        canvas.shown();
        canvas.shown();
        const int leftOutWhole = plan(canvas).leftOutLastPaint();
        const QTransform fitted = canvas.view->transform();
        canvas.view->setTransform(fitted * QTransform::fromScale(5, 5));
        canvas.view->centerOn(QPointF(190, 140));
        canvas.shown();
        QVERIFY(plan(canvas).leftOutLastPaint() < leftOutWhole);
        canvas.view->setTransform(fitted);
        // Before the event loop hands the sharper renders over.
        const QImage zoomed = canvas.view->viewport()->grab().toImage();
        QCOMPARE(plan(canvas).plansFailed(), 0);
        QCOMPARE(plan(canvas).leftOutLastPaint(), leftOutWhole);
        QCOMPARE(differingPixels(zoomed, canvas.paintedByFreshView()), 0);
    }

    void planThatDoesNotHoldIsPaintedAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("failedPlans");
        // Every frame selected: their outlines under the cover rely on it too.
        QTest::addColumn<bool>("selected");
        // The paint finds the cover missing and paints again.
        QTest::newRow("cover hidden") << "hide" << 1 << false;
        QTest::newRow("cover moved alone") << "move" << 1 << false;
        // The pictures under it are drawn before it: not where planned, so
        // drawn whole.
        QTest::newRow("cover sent to the bottom") << "lower" << 0 << false;
        QTest::newRow("cover hidden, every frame selected") << "hide" << 1 << true;
        QTest::newRow("cover moved alone, every frame selected") << "move" << 1 << true;
        QTest::newRow("cover sent to the bottom, every frame selected") << "lower" << 0 << true;
    }

    void planThatDoesNotHoldIsPaintedAgain()
    {
        QFETCH(QString, change);
        QFETCH(int, failedPlans);
        QFETCH(bool, selected);
        // Three photographs one over the other, and one beside them on top
        // of all.
        Canvas canvas;
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << photo(QStringLiteral("stacked%1.jpg").arg(i), i * 60);
        const QList<ItemInfo *> items = canvas.import(paths);
        QCOMPARE(items.size(), 4);
        // Selected, the two under it lie within it, so that it covers their
        // outlines too.
        const QRectF under = selected ? QRectF(150, 140, 200, 120) : QRectF(100, 100, 300, 200);
        for (int i = 0; i < 2; ++i)
            CanvasFixture::place(items.at(i)->frame, under);
        CanvasFixture::place(items.at(2)->frame, QRectF(100, 100, 300, 200));
        CanvasFixture::place(items.at(3)->frame, QRectF(450, 100, 80, 60));
        selectOnly(canvas, selected ? items : QList<ItemInfo *>());
        canvas.shown();
        canvas.shown();
        canvas.shown();
        QCOMPARE(plan(canvas).leftOutLastPaint(), 2);
        QCOMPARE(plan(canvas).marksLeftOutLastPaint() > 0, selected);

        GraphicsFlexibleFrame *cover = items.at(2)->frame;
        if (change == "hide")
            cover->setVisible(false);
        else if (change == "lower")
            cover->setZValue(-1.0);
        else
            CanvasFixture::place(cover, QRectF(140, 130, 300, 200));
        // Before the event loop repaints the part that changed.
        const QImage shown = canvas.view->viewport()->grab().toImage();
        QCOMPARE(plan(canvas).plansFailed(), failedPlans);
        QCOMPARE(differingPixels(shown, canvas.paintedByFreshView()), 0);
    }

    // A frame added under a cover has a picture the plan does not know, so
    // only the frame's outline relies on the cover: with the cover hidden
    // before the paint, the view paints again and shows the outline.
    void outlineLeftOutUnderACoverNotDrawnShows()
    {
        // Near enough for the outlines to show.
        Canvas canvas(QSize(200, 150));
        canvas.view->resize(900, 650);
        const QList<ItemInfo *> items =
            canvas.import({photo("cover.jpg", 60), photo("beside.jpg", 120)});
        QCOMPARE(items.size(), 2);
        CanvasFixture::place(items.at(0)->frame, QRectF(40, 30, 120, 90));
        CanvasFixture::place(items.at(1)->frame, QRectF(165, 30, 30, 20));
        canvas.shown();
        canvas.shown();
        const QList<ItemInfo *> added = canvas.import({photo("added.jpg", 180)});
        QCOMPARE(added.size(), 1);
        CanvasFixture::place(added.first()->frame, QRectF(60, 45, 80, 60));
        added.first()->frame->stackBefore(items.at(0)->frame);
        selectOnly(canvas, added);
        items.at(0)->frame->setVisible(false);
        const int failedBefore = plan(canvas).plansFailed();
        // Before the event loop repaints the part that changed.
        const QImage shown = canvas.view->viewport()->grab().toImage();
        QCOMPARE(differingPixels(shown, canvas.paintedByFreshView()), 0);
        QCOMPARE(plan(canvas).plansFailed(), failedBefore + 1);
    }
};

QTEST_MAIN(TstCoveredPictures)
#include "tst_coveredPictures.moc"
