#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/dragLayers.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"

#include "support/canvasFixture.h"
#include "support/pixelDifference.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

// A drag of many selected frames is painted from two layers, what stays and
// what moves, and the view still shows what painting every item anew shows.
class TstDragLayers : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    static constexpr int Columns = 8;
    static constexpr int Rows = 5;

    // Half-transparent discs, whose edges blend with whatever lies under
    // them, and opaque photographs in turn.
    QString drawing(int index)
    {
        const QByteArray text = QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='80mm' height='80mm' viewBox='0 0 80 80'>"
            "<circle cx='40' cy='40' r='36' fill='#%1' fill-opacity='0.5' stroke='black' stroke-width='2'/>"
            "</svg>").arg(0x205080 + index * 0x0a1430 % 0xffffff, 6, 16, QLatin1Char('0')).toUtf8();
        const QString path = dir.filePath(QStringLiteral("disc%1.svg").arg(index));
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? path : QString();
    }

    QString photo(int index)
    {
        QImage image(120, 120, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 2 + index * 29) % 256, (y * 2) % 256, index * 11 % 256));
        }
        QPainter(&image).fillRect(10, 50, 100, 20, Qt::black);
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(index));
        return image.save(path, "JPEG") ? path : QString();
    }

    // A grid of overlapping items over the whole work area, the first column
    // at its left edge (the handles there reach beyond the viewport), every
    // one selected.
    QList<ItemInfo *> grid(Canvas &canvas)
    {
        QStringList paths;
        for (int i = 0; i < Columns * Rows; ++i)
            paths << (i % 2 ? photo(i) : drawing(i));
        const QList<ItemInfo *> items = canvas.import(paths);
        QList<GraphicsFlexibleFrame *> frames;
        for (int i = 0; i < items.size(); ++i) {
            CanvasFixture::place(items.at(i)->frame, QRectF(i % Columns * 74, 12 + i / Columns * 76, 80, 80));
            frames << items.at(i)->frame;
        }
        canvas.select(frames);
        canvas.shown();
        canvas.shown();
        return items;
    }

    // The middle of a photograph in the middle of the grid, clear of every
    // handle.
    static QPointF gripOn(const QList<ItemInfo *> &items)
    {
        return items.at(2 * Columns + 3)->frame->curRect.center();
    }

    static int layered(const Canvas &canvas) { return canvas.view->dragLayersShown().layeredPaints(); }

    static void wheel(MainView *view, int delta)
    {
        const QPointF at(view->viewport()->rect().center());
        QWheelEvent event(at, view->viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                          Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(Columns * Rows >= MainScene::ManyFrames);
    }

    void dragOfManyFramesShowsTheCanvas()
    {
        Canvas canvas;
        const QList<ItemInfo *> items = grid(canvas);
        QCOMPARE(items.size(), Columns * Rows);
        const QPointF grip = gripOn(items);
        const QRectF first = items.first()->frame->curRect;
        ViewMouse::press(canvas.view, grip);
        // The layers are painted at the first move; from there the frames
        // go past the edge of the viewport and come back into it.
        const QPointF ways[] = {{3, 2}, {-9, 5}, {-18, 10}, {-27, 15}, {-9, 10}, {0, 5}};
        for (int step = 1; step <= 6; ++step) {
            const QPointF way = ways[step - 1];
            ViewMouse::move(canvas.view, grip + way);
            const int before = layered(canvas);
            const QImage shown = canvas.shown();
            QVERIFY(layered(canvas) > before);
            // A half-transparent disc blended in a layer of its own first,
            // or a picture cut at the viewport's edge, rounds to two levels
            // apart at most.
            QVERIFY2(largestDifference(shown, canvas.paintedByFreshView()) <= 2,
                     qPrintable(QStringLiteral("step %1").arg(step)));
        }
        ViewMouse::release(canvas.view, grip + QPointF(0, 5));
        const int afterDrag = layered(canvas);
        QCOMPARE(items.first()->frame->curRect, first.translated(0, 5));
        QCOMPARE(differingPixels(canvas.shown(), canvas.paintedByFreshView()), 0);
        QCOMPARE(layered(canvas), afterDrag);
    }

    void layersGiveWay_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("layeredAtFirst");
        QTest::newRow("a moving frame hidden") << "hide" << true;
        QTest::newRow("a nudge during the drag") << "nudge" << true;
        QTest::newRow("a wheel zoom during the drag") << "wheel" << true;
        QTest::newRow("a frame left behind above the others") << "deselect top" << false;
        QTest::newRow("zoomed in, frames beyond the view") << "zoomed in" << false;
    }

    // Whatever the change, the view shows the canvas as a fresh paint does,
    // from the layers only while they hold.
    void layersGiveWay()
    {
        QFETCH(QString, change);
        QFETCH(bool, layeredAtFirst);
        Canvas canvas;
        const QList<ItemInfo *> items = grid(canvas);
        const QPointF grip = gripOn(items);
        if (change == "deselect top")
            items.last()->frame->setSelected(false);
        if (change == "zoomed in") {
            canvas.view->zoomIn();
            canvas.shown();
        }
        ViewMouse::press(canvas.view, grip);
        ViewMouse::move(canvas.view, grip + QPointF(4, 3));
        canvas.shown();
        QCOMPARE(layered(canvas) > 0, layeredAtFirst);
        if (change == "hide")
            items.at(5)->frame->setVisible(false);
        else if (change == "nudge")
            QTest::keyClick(canvas.view, Qt::Key_Left);
        else if (change == "wheel")
            wheel(canvas.view, 120);
        const int before = layered(canvas);
        ViewMouse::move(canvas.view, grip + QPointF(8, 6));
        const QImage shown = canvas.shown();
        QCOMPARE(layered(canvas), before);
        QCOMPARE(differingPixels(shown, canvas.paintedByFreshView()), 0);
        ViewMouse::release(canvas.view, grip + QPointF(8, 6));
        QCOMPARE(differingPixels(canvas.shown(), canvas.paintedByFreshView()), 0);
    }
};

QTEST_MAIN(TstDragLayers)
#include "tst_dragLayers.moc"
