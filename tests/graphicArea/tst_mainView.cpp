/*
 * Runs a MainView or MaintenanceView against a real MainScene whose movable range sets the work
 * area, then checks the rectangle, scale, marker and signals that result. Each test builds its own
 * scene and view: the range is set first, then the view takes the scene, since the view reads its
 * range at that moment. Where scale or mouse input matters, the view is also shown and its
 * exposure awaited, so that the viewport has its real size. Zoom tests compare viewRect with the
 * transform, while marker tests compare laserPos() with the marker item, which sits 2 units up and
 * left of the point it stands for.
 */
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/graphicArea/maintenanceView.h"

#include "support/canvasFixture.h"
#include "support/connectWarningGuard.h"

#include <QGraphicsEllipseItem>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

// The editing view's zoom and the position-confirm view's clicks and marker.
class TstMainView : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local, so it lives as long as the test object and spans the test
    // functions; cleanup() reads what was collected through the static warnings().
    ConnectWarningGuard guard;

    // Delivers one wheel turn at the viewport centre. The delta is in eighths of a degree, so 120
    // is 15 degrees, the usual notch, and a positive value zooms in. The pixel delta stays empty,
    // so only the angle counts.
    static void wheel(MainView *view, int delta)
    {
        const QPointF centre(view->viewport()->rect().center());
        QWheelEvent event(centre, view->viewport()->mapToGlobal(centre.toPoint()), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // sendEvent returns after the event has been handled, so callers can check the view at
        // once, and the event may live on the stack.
        QApplication::sendEvent(view->viewport(), &event);
    }

    // The scene rectangle the view shows: the fitted rectangle is centred in
    // the viewport, so the shown width or height matches it.
    // Whether the view's scale is the one that fits rect into its viewport
    // with the aspect ratio kept (fitInView keeps a margin of 2 pixels).
    static bool showsFitted(MainView *view, const QRectF &rect)
    {
        // The margin applies to both sides, hence 4 in each direction.
        const QSizeF room = QSizeF(view->viewport()->size()) - QSizeF(4, 4);
        // The tighter axis decides the scale: a 320 x 220 viewport leaves 316 x 216, and for a 600
        // x 400 rectangle the ratios are 0.527 and 0.54, so 0.527 is expected.
        const double expected = qMin(room.width() / rect.width(), room.height() / rect.height());
        const QTransform t = view->transform();
        // The tolerance is relative to the scale, and both axes are checked so that an uneven
        // stretch fails too.
        return qAbs(t.m11() - expected) < 1e-6 * expected && qAbs(t.m22() - expected) < 1e-6 * expected;
    }

    static QString describe(MainView *view)
    {
        return QStringLiteral("scale %1 in %2 x %3")
            .arg(view->transform().m11())
            .arg(view->viewport()->width())
            .arg(view->viewport()->height());
    }

private slots:
    // Qt Test calls this after each test function and each data row, so a warning fails the row
    // that was running and is not left to the end of the run.
    void cleanup()
    {
        QVERIFY2(ConnectWarningGuard::warnings().isEmpty(),
                 qPrintable(ConnectWarningGuard::warnings().join('\n')));
    }

    void setSceneTakesTheWorkArea()
    {
        // Declared before the view so that it is destroyed after it; a QGraphicsView does not own
        // its scene.
        MainScene scene;
        scene.setMovableRange(QSize(600, 400));
        MainView view;
        QCOMPARE(view.dragMode(), QGraphicsView::RubberBandDrag);
        QCOMPARE(view.viewRect, QRectF());
        // A null scene must be accepted and leave the view without one.
        view.setSceneAndRange(nullptr);
        QCOMPARE(view.scene(), nullptr);
        view.setSceneAndRange(&scene);
        QCOMPARE(view.scene(), &scene);
        QCOMPARE(view.viewRect, QRectF(0, 0, 600, 400));
        QCOMPARE(view.rangeRect, QRectF(0, 0, 600, 400));
        QCOMPARE(view.sceneRect(), QRectF(0, 0, 600, 400));
    }

    // The buttons scale each axis separately, by 0.8 in and 1.2 out, and an axis whose result
    // would leave the range of 30 up to the work area keeps its old value. A wheel notch scales by
    // 14/15 in and 16/15 out.
    void zoom_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QRectF>("before");
        QTest::addColumn<QRectF>("after");
        const QRectF full(0, 0, 600, 400);
        QTest::newRow("in at full size") << "in" << full << QRectF(0, 0, 480, 320);
        QTest::newRow("out at full size") << "out" << full << full;
        // 40 becomes 32, but 30 would become 24, so the height stays.
        QTest::newRow("in stops one axis at 30") << "in" << QRectF(0, 0, 40, 30)
                                                 << QRectF(0, 0, 32, 30);
        // 560 would become 672 and 380 would become 456, both beyond 600 x 400.
        QTest::newRow("out refused on both axes") << "out" << QRectF(0, 0, 560, 380)
                                                  << QRectF(0, 0, 560, 380);
        // 480 grows to 576, while 340 would reach 408 and so stays.
        QTest::newRow("out stops the height") << "out" << QRectF(0, 0, 480, 340)
                                              << QRectF(0, 0, 576, 340);
        QTest::newRow("actual size") << "actual" << QRectF(0, 0, 100, 50) << full;
        QTest::newRow("wheel notch in") << "wheel 120" << full << QRectF(0, 0, 560, 1120.0 / 3);
        QTest::newRow("wheel notch out at full size") << "wheel -120" << full << full;
        QTest::newRow("wheel notch out") << "wheel -120" << QRectF(0, 0, 450, 300)
                                         << QRectF(0, 0, 480, 320);
        // 7 eighths are less than one whole degree, so the rectangle does not change.
        QTest::newRow("wheel delta below a degree") << "wheel 7" << QRectF(0, 0, 450, 300)
                                                    << QRectF(0, 0, 450, 300);
        // Unlike the buttons, the wheel moves both axes or neither: 31 would shrink to about 28.9,
        // so the width stays at 100 as well.
        QTest::newRow("wheel needs both axes") << "wheel 120" << QRectF(0, 0, 100, 31)
                                               << QRectF(0, 0, 100, 31);
    }

    void zoom()
    {
        QFETCH(QString, operation);
        QFETCH(QRectF, before);
        QFETCH(QRectF, after);

        MainScene scene;
        scene.setMovableRange(QSize(600, 400));
        MainView view;
        view.resize(620, 420);
        view.setSceneAndRange(&scene);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Set directly, without a fit, so the transform still belongs to the full area. The
        // operation must therefore refit even in the rows where the rectangle stays as it was.
        view.viewRect = before;

        // Any other operation is a wheel row, whose second word is the delta: "wheel -120" gives
        // -120.
        if (operation == "in")
            view.zoomIn();
        else if (operation == "out")
            view.zoomOut();
        else if (operation == "actual")
            view.actualSize();
        else
            wheel(&view, operation.section(' ', 1).toInt());

        QCOMPARE(view.viewRect.topLeft(), QPointF(0, 0));
        // QCOMPARE compares doubles with a small tolerance, which a height such as 1120 / 3 needs.
        QCOMPARE(view.viewRect.width(), after.width());
        QCOMPARE(view.viewRect.height(), after.height());
        // The view shows that rectangle, fitted with its aspect ratio kept
        // (fitInView leaves a margin of a few pixels).
        QVERIFY2(showsFitted(&view, after), qPrintable(describe(&view)));
    }

    void fitShowsTheViewRectangle()
    {
        MainScene scene;
        scene.setMovableRange(QSize(600, 400));
        MainView view;
        view.resize(320, 220);
        view.setSceneAndRange(&scene);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.fitInViewRect();
        QVERIFY2(showsFitted(&view, QRectF(0, 0, 600, 400)), qPrintable(describe(&view)));
        view.zoomIn();
        view.zoomIn();
        // Two steps of 0.8 multiply: 600 to 480 to 384, and 400 to 320 to 256.
        QCOMPARE(view.viewRect, QRectF(0, 0, 384, 256));
        QVERIFY2(showsFitted(&view, view.viewRect), qPrintable(describe(&view)));
        // A resized view keeps showing the zoomed rectangle.
        view.resize(500, 300);
        // Resizing must change only the scale, never the zoomed rectangle.
        QCOMPARE(view.viewRect, QRectF(0, 0, 384, 256));
        QVERIFY2(showsFitted(&view, view.viewRect), qPrintable(describe(&view)));
    }

    // Near the full work area a fit may need a scroll bar that the fit for
    // the viewport the bar leaves no longer needs. Whatever the view's size,
    // one wheel notch must leave it at rest, its bars shown or hidden once.
    void wheelNearFullSizeComesToRest()
    {
        // Counts the show and hide events of both scroll bars. It is declared before the view so
        // that it outlives the bars it filters.
        struct BarFlips : QObject
        {
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                    ++count;
                // Returning false lets the event go on to the scroll bar, so counting does not
                // alter the behaviour under test.
                return false;
            }
            int count = 0;
        } flips;
        MainScene scene;
        scene.setMovableRange(QSize(600, 440));
        MainView view;
        view.setSceneAndRange(&scene);
        view.horizontalScrollBar()->installEventFilter(&flips);
        view.verticalScrollBar()->installEventFilter(&flips);
        view.resize(800, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Sixteen widths at one height, because whether a bar is needed depends on the exact
        // viewport size.
        for (int width = 780; width <= 840; width += 4) {
            view.resize(width, 640);
            view.actualSize();
            // Lets the layout work of the resize and the full-size fit finish before the notch.
            QCoreApplication::processEvents();
            wheel(&view, 120);
            // Reset after the notch, so only changes made while the event loop runs are counted; a
            // view that keeps refitting itself would pile them up during the 60 ms.
            flips.count = 0;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60)
                QCoreApplication::processEvents();
            // Four allows each of the two bars to be shown once and hidden once.
            QVERIFY2(flips.count <= 4, qPrintable(QStringLiteral("width %1: the scroll bars were shown or hidden %2 times")
                                                      .arg(width)
                                                      .arg(flips.count)));
        }
    }

    void clickIsClampedIntoTheWorkArea_data()
    {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<QPointF>("sent");
        QTest::newRow("inside") << QPointF(100, 50) << QPointF(100, 50);
        QTest::newRow("left of the area") << QPointF(-10, 50) << QPointF(0, 50);
        // Each axis is clamped separately: 700 drops to 600 and -5 rises to 0.
        QTest::newRow("right and above") << QPointF(700, -5) << QPointF(600, 0);
        QTest::newRow("below") << QPointF(20, 450) << QPointF(20, 400);
        // The far edges belong to the area, so this point passes unchanged.
        QTest::newRow("on the corner") << QPointF(600, 400) << QPointF(600, 400);
    }

    void clickIsClampedIntoTheWorkArea()
    {
        QFETCH(QPointF, click);
        QFETCH(QPointF, sent);

        MainScene scene;
        scene.setMovableRange(QSize(600, 400));
        MaintenanceView view(&scene);
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Unscaled (the shown view fitted itself), so that clicks land on
        // whole scene points.
        view.setTransform(QTransform());
        // The marker exists from construction but stays hidden until a click places it.
        QVERIFY(!view.marker->isVisible());
        QCOMPARE(view.marker->zValue(), 10.0);
        QSignalSpy positions(&view, SIGNAL(sendPos(QPointF)));

        // The viewport is larger than the work area, which it shows centred,
        // so a click can miss the area.
        ViewMouse::press(&view, click);
        ViewMouse::release(&view, click);

        // Press and release together must send one position, not two.
        QCOMPARE(positions.count(), 1);
        QCOMPARE(positions.first().first().toPointF(), sent);
        QVERIFY(view.marker->isVisible());
        QCOMPARE(view.laserPos(), sent);
        // The item's position is its corner, 2 units before the marked point on both axes: a click
        // at (100, 50) puts it at (98, 48), and laserPos() adds the 2 back.
        QCOMPARE(view.marker->pos(), sent - QPointF(2, 2));
    }

    void markerSteps()
    {
        MainScene scene;
        scene.setMovableRange(QSize(600, 400));
        MaintenanceView view(&scene);
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // A hidden marker cannot be stepped: the call returns false and the item stays where it
        // was.
        QVERIFY(!view.movelaser(QPointF(5, 5)));
        QCOMPARE(view.marker->pos(), QPointF(0, 0));

        view.marker->show();
        view.marker->setPos(QPointF(599, 10) - QPointF(2, 2));
        // A step is clamped like a click and still counts as done: 599 + 3 stops at 600, and 600 -
        // 700 below stops at 0.
        QVERIFY(view.movelaser(QPointF(3, 0)));
        QCOMPARE(view.laserPos(), QPointF(600, 10));
        QVERIFY(view.movelaser(QPointF(-700, 0)));
        QCOMPARE(view.laserPos(), QPointF(0, 10));

        view.marker->setPos(QPointF(100, 50) - QPointF(2, 2));
        // Stepping by the negated position is the way back to the origin.
        QVERIFY(view.movelaser(-view.laserPos()));
        QCOMPARE(view.laserPos(), QPointF(0, 0));
        view.marker->hide();
        // Hiding keeps the position, but steps are refused again.
        QCOMPARE(view.laserPos(), QPointF(0, 0));
        QVERIFY(!view.movelaser(QPointF(10, 10)));
    }

    void newSceneGetsANewMarker()
    {
        MainScene scene;
        scene.setMovableRange(QSize(600, 400));
        MaintenanceView view(&scene);
        // Marked rather than remembered by address: a freed item's address
        // may well be handed to the next one.
        view.marker->setData(0, QStringLiteral("first"));
        scene.setMovableRange(QSize(300, 200));
        // The same scene is handed over again with a smaller range; the old marker has to leave
        // it, or two ellipses would be found below.
        view.setSceneAndRange(&scene);
        QCOMPARE(view.rangeRect, QRectF(0, 0, 300, 200));
        QList<QGraphicsItem *> markers;
        for (QGraphicsItem *item : scene.items())
            if (item->type() == QGraphicsEllipseItem::Type)
                markers << item;
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first(), static_cast<QGraphicsItem *>(view.marker));
        // The new item carries no data under key 0, which shows that it is not the first marker
        // reused.
        QVERIFY(!view.marker->data(0).isValid());
        QVERIFY(!view.marker->isVisible());
    }

    void markerIsNotUsedAfterTheSceneIsGone()
    {
        auto *scene = new MainScene;
        scene->setMovableRange(QSize(600, 400));
        MaintenanceView view(scene);
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Makes the marker visible first, so that the refused step below is due to the missing
        // scene and not to a hidden marker.
        ViewMouse::press(&view, QPointF(100, 50));
        // A scene deletes its items, the marker among them, so from here the test asks
        // headMarker() and does not touch the marker field.
        delete scene;

        QCOMPARE(view.headMarker(), nullptr);
        QVERIFY(!view.movelaser(QPointF(1, 1)));
        QCOMPARE(view.laserPos(), QPointF());
        QSignalSpy positions(&view, SIGNAL(sendPos(QPointF)));
        // A click without a scene must still send its position, though there is no marker to
        // place.
        ViewMouse::press(&view, QPointF(10, 10));
        QCOMPARE(positions.count(), 1);
    }
};

// Supplies a main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstMainView)
#include "tst_mainView.moc"
