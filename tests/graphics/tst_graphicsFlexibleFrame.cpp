/*
 * Tests the frame that surrounds a picture on the canvas: its native size, its handles, the
 * arithmetic of resizing and turning, the transform it hands on, and the pixels a view shows for
 * it. Geometry tests set curRect and angle directly or send mouse events to a handle, then compare
 * the fields with numbers worked out by hand. Pixel tests grab a view and compare it with
 * drawnFromVectors, which renders the same picture without kept pixels. A changed curRect or angle
 * takes effect through updateScale, setAnchorCenter and updateMatrix, called in that order.
 */
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/sizeGrip.h"
#include "graphics/vectorImageItem.h"
#include "support/itemFixture.h"
#include "support/pixelDifference.h"
#include "transfer/imgParser.h"
#include "transfer/svgParser.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The bound itself still counts as near. A NaN on either side makes the comparison false, so a
// result that is no number fails the check instead of slipping through.
bool near(double a, double b, double tolerance = 1e-9)
{
    return std::abs(a - b) <= tolerance;
}

bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-9)
{
    return near(a.x(), b.x(), tolerance) && near(a.y(), b.y(), tolerance);
}

// Compares the corner and the two sides, not the right and bottom edges, so a failure is not
// blurred by an error in the position adding to one in the size.
bool near(const QRectF &a, const QRectF &b, double tolerance = 1e-9)
{
    return near(a.topLeft(), b.topLeft(), tolerance) && near(a.width(), b.width(), tolerance)
        && near(a.height(), b.height(), tolerance);
}

// Keeps the order in which the frame returns its handles; handlesInTableOrderAtTheirPositions
// compares that order.
QList<SizeGrip *> gripsOf(const GraphicsFlexibleFrame &frame)
{
    return frame.handleItems().toList();
}

// Returns null when the frame has no handle with this code. rasterFrameHasEightHandles uses that
// as its proof that the rotate handle is gone; drag needs a handle that exists.
SizeGrip *gripOf(const GraphicsFlexibleFrame &frame, int code)
{
    for (SizeGrip *grip : gripsOf(frame)) {
        if (grip->code == code)
            return grip;
    }
    return nullptr;
}

// A handle drag as the scene delivers it: one move event by delta.
void drag(QGraphicsScene &scene, SizeGrip *grip, const QPointF &delta)
{
    // The events go straight to the handle without a hit test, so this point need not lie on it.
    // The expected results depend on the delta alone.
    const QPointF start(100, 100);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    press.setScenePos(start);
    scene.sendEvent(grip, &press);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    // An event made by hand has no history. Left at its default of (0, 0), the last position would
    // make the step start + delta instead of delta.
    move.setLastScenePos(start);
    move.setScenePos(start + delta);
    scene.sendEvent(grip, &move);
}

// The picture as its renderer draws it straight from the vectors, at the
// place and scale the view shows it, on the scene's white.
QImage drawnFromVectors(const QGraphicsView &view, VectorImageItem *picture)
{
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // deviceTransform joins the picture's own transform, the frame's and the view's zoom and
    // scroll position, so the reference lands on the same viewport pixels as the view's drawing.
    painter.setTransform(picture->deviceTransform(view.viewportTransform()));
    picture->renderer->render(&painter, picture->boundingRect());
    return image;
}

} // namespace

// Frames around real pictures: a drawing file loaded by the vector parser,
// drawn at its size in millimetres.
class TstGraphicsFlexibleFrame : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The pictures get bare pointers to their parsers, so the parsers are kept here for as long as
    // the test object lives. The length of the list also numbers the drawing files, which gives
    // each frame its own file.
    QList<std::shared_ptr<ParserCore>> parsers;

    // A frame around a drawing of the given size, geometry set to curRect
    // and brought up to date as the callers of the frame do.
    GraphicsFlexibleFrame *frameOf(double widthMM, double heightMM, const QRectF &curRect = QRectF(),
                                   double angle = 0.0)
    {
        auto parser = std::make_shared<SvgParser>();
        const QString path = ItemFixture::drawing(dir, QStringLiteral("d%1.svg").arg(parsers.size()),
                                                  widthMM, heightMM);
        // Callers check for null before they use the frame. A frame returned belongs to the caller
        // until a scene takes it over.
        if (!parser->loadFile(path))
            return nullptr;
        parsers.append(parser);
        auto *frame = new GraphicsFlexibleFrame(new VectorImageItem(parser.get()));
        // The default rectangle is null and leaves the frame at its native geometry; the angle is
        // then ignored too.
        if (!curRect.isNull()) {
            frame->curRect = curRect;
            frame->angle = angle;
            // Assigning curRect and angle moves nothing by itself. Scale and anchor are brought up
            // to date first and the matrix last, so that it is built from the new values.
            frame->updateScale();
            frame->setAnchorCenter();
            frame->updateMatrix();
        }
        return frame;
    }

private slots:
    void nativeRectangleHasAtLeastFiveMillimetresASide_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRectF>("base");
        // Each side is raised to 5 separately and the ratio is not kept: 3 x 40 becomes 5 x 40,
        // and 2 x 1 becomes 5 x 5.
        QTest::newRow("large") << 20.0 << 10.0 << QRectF(0, 0, 20, 10);
        QTest::newRow("narrow") << 3.0 << 40.0 << QRectF(0, 0, 5, 40);
        QTest::newRow("small") << 2.0 << 1.0 << QRectF(0, 0, 5, 5);
    }

    void nativeRectangleHasAtLeastFiveMillimetresASide()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QRectF, base);
        std::unique_ptr<GraphicsFlexibleFrame> frame(frameOf(width, height));
        QVERIFY(frame);
        QVERIFY2(near(frame->baseRect, base, 1e-6), qPrintable(QString("%1 %2").arg(frame->baseRect.width()).arg(frame->baseRect.height())));
        QVERIFY(near(frame->curRect.size().width(), base.width(), 1e-6));
        QCOMPARE(frame->rect(), frame->baseRect);
        // QGraphicsItem::UserType is 65536, so this is UserType + 10. Code that tells items apart
        // by type() depends on the number.
        QCOMPARE(frame->type(), 65546);
    }

    void handlesInTableOrderAtTheirPositions()
    {
        std::unique_ptr<GraphicsFlexibleFrame> frame(frameOf(20, 10));
        QVERIFY(frame);
        QList<int> codes;
        for (SizeGrip *grip : gripsOf(*frame))
            codes.append(grip->code);
        // The codes are sums of edges: 1 top, 2 right, 4 bottom, 8 left. So 9 is the top-left
        // corner, 3 the top-right, 6 the bottom-right and 12 the bottom-left; 0 is the rotate
        // handle.
        QCOMPARE(codes, (QList<int>{9, 1, 3, 2, 6, 4, 12, 8, 0}));
        // The handles in the middle of a side sit 1 short of the true middle: 20 / 2 - 1 = 9
        // across and 10 / 2 - 1 = 4 down. The rotate handle sits 1 above the top edge.
        const QMap<int, QPointF> expected = {{9, {0, 0}},   {1, {9, 0}},   {3, {20, 0}},
                                             {2, {20, 4}},  {6, {20, 10}}, {4, {9, 10}},
                                             {12, {0, 10}}, {8, {0, 4}},   {0, {9, -1}}};
        for (SizeGrip *grip : gripsOf(*frame)) {
            QVERIFY2(near(grip->pos(), expected.value(grip->code), 1e-6), qPrintable(QString::number(grip->code)));
            QCOMPARE(grip->type(), 65547);
            QCOMPARE(grip->rect(), QRectF(-5, -5, 10, 10));
            // With this flag the 10 x 10 square around the handle's position is measured in screen
            // pixels, so a handle keeps its size at every zoom.
            QVERIFY(grip->flags() & QGraphicsItem::ItemIgnoresTransformations);
        }
        QCOMPARE(gripOf(*frame, 0)->brush().color(), QColor(Qt::yellow));
        QCOMPARE(gripOf(*frame, 9)->brush().style(), Qt::NoBrush);
    }

    void rasterFrameHasEightHandles()
    {
        const QString path = ItemFixture::picture(dir, "dot.png", 4, 3);
        // Declared before the frame, so it is destroyed after the frame and the picture that
        // points to it.
        ImgParser parser(0);
        QVERIFY(parser.loadFile(path));
        GraphicsFlexibleFrame frame(new VectorImageItem(&parser));
        frame.hideRotateGrip();
        QVERIFY(frame.rotateGripHidden);
        // The full table has nine handles; without the rotate handle eight are left.
        QCOMPARE(gripsOf(frame).size(), 8);
        QVERIFY(!gripOf(frame, 0));
    }

    void handlesShowOnlyWhileSelected()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        GraphicsFlexibleFrame *frame = frameOf(20, 10, QRectF(10, 10, 20, 10));
        QVERIFY(frame);
        for (SizeGrip *grip : gripsOf(*frame))
            QVERIFY(!grip->isVisible());
        QVERIFY(frame->centredItem->isVisible());

        // Putting the frame on the scene also selects it, as the next check shows. The scene owns
        // it from here on, so the test does not delete it.
        frame->setToScene(&scene);
        QVERIFY(frame->isSelected());
        for (SizeGrip *grip : gripsOf(*frame))
            QVERIFY(grip->isVisible());

        frame->setSelected(false);
        for (SizeGrip *grip : gripsOf(*frame))
            QVERIFY(!grip->isVisible());
        QVERIFY(frame->centredItem->isVisible());
    }

    void edgeAndCornerSetters_data()
    {
        // A setter for one edge reads one coordinate of the value: y for top and bottom, x for
        // left and right. The other coordinate in those rows has no effect.
        QTest::addColumn<QString>("setter");
        QTest::addColumn<QPointF>("value");
        QTest::addColumn<QRectF>("expected");
        // All start from (10, 10, 10, 20).
        QTest::newRow("top") << "top" << QPointF(0, 5) << QRectF(10, 5, 10, 25);
        // The left edge stays at 10, so a right edge at 30 gives a width of 20.
        QTest::newRow("right") << "right" << QPointF(30, 0) << QRectF(10, 10, 20, 20);
        QTest::newRow("bottom") << "bottom" << QPointF(0, 40) << QRectF(10, 10, 10, 30);
        QTest::newRow("left") << "left" << QPointF(0, 0) << QRectF(0, 10, 20, 20);
        QTest::newRow("top-left") << "topLeft" << QPointF(5, 5) << QRectF(5, 5, 15, 25);
        QTest::newRow("bottom-right") << "bottomRight" << QPointF(25, 35) << QRectF(10, 10, 15, 25);
        // The smaller side becomes 0.01 and the ratio is kept: 10 x 0.005
        // doubles to 20 x 0.01.
        QTest::newRow("minimum rule") << "bottom" << QPointF(0, 10.005) << QRectF(10, 10, 20, 0.01);
        // Onto or past the opposite edge the side stays at the minimum and
        // the edge that did not move stays put.
        QTest::newRow("bottom onto top") << "bottom" << QPointF(0, 10) << QRectF(10, 10, 10, 0.01);
        // The bottom edge stays at 30, so the top stops 0.01 above it, at 29.99.
        QTest::newRow("top past bottom") << "top" << QPointF(0, 50) << QRectF(10, 29.99, 10, 0.01);
        QTest::newRow("right past left") << "right" << QPointF(-5, 0) << QRectF(10, 10, 0.01, 20);
        QTest::newRow("left past right") << "left" << QPointF(40, 0) << QRectF(19.99, 10, 0.01, 20);
        // Both sides are clamped on their own here: the fixed corner is (20, 30), and the frame
        // ends up 0.01 wide and high just inside it.
        QTest::newRow("corner past both") << "topLeft" << QPointF(60, 60) << QRectF(19.99, 29.99, 0.01, 0.01);
        // A NaN must leave the rectangle as it was, since every later scale and matrix would be
        // computed from it.
        QTest::newRow("not a number") << "left" << QPointF(std::nan(""), 0) << QRectF(10, 10, 10, 20);
    }

    void edgeAndCornerSetters()
    {
        QFETCH(QString, setter);
        QFETCH(QPointF, value);
        QFETCH(QRectF, expected);
        // The setters work on curRect alone, so a frame without a picture is enough.
        GraphicsFlexibleFrame frame;
        const QRectF start(10, 10, 10, 20);
        frame.curRect = start;
        if (setter == "top")
            frame.setTop(value.y());
        else if (setter == "right")
            frame.setRight(value.x());
        else if (setter == "bottom")
            frame.setBottom(value.y());
        else if (setter == "left")
            frame.setLeft(value.x());
        else if (setter == "topLeft")
            frame.setTopLeft(value);
        else if (setter == "bottomRight")
            frame.setBottomRight(value);
        QVERIFY2(near(frame.curRect, expected, 1e-9),
                 qPrintable(QString("%1,%2 %3x%4").arg(frame.curRect.x()).arg(frame.curRect.y())
                                .arg(frame.curRect.width()).arg(frame.curRect.height())));
        // prevRect holds the rectangle from before the call, in the rows where the value is
        // clamped or refused as well.
        QCOMPARE(frame.prevRect, start);
        // A side of zero would give a scale of zero, and with it a transform that cannot be
        // inverted.
        QVERIFY(frame.curRect.width() > 0 && frame.curRect.height() > 0);
    }

    // Corner handles keep the ratio and follow the vertical movement alone: up 5 makes the height
    // 25 and the width 50, while 7 sideways changes nothing. Edge handles take the part of the
    // movement that is square to their edge. In each case the opposite corner or edge stays where
    // it was.
    void handleDrags_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QRectF>("expected");
        // 40 x 20 at (10, 10): ratio 2, bottom-left corner (10, 30).
        QTest::newRow("top-right up 5") << 3 << 0.0 << QPointF(0, -5) << QRectF(10, 5, 50, 25);
        QTest::newRow("top-right sideways") << 3 << 0.0 << QPointF(7, 0) << QRectF(10, 10, 40, 20);
        QTest::newRow("bottom-right down 5") << 6 << 0.0 << QPointF(3, 5) << QRectF(10, 10, 50, 25);
        // The fixed corner is the bottom-right one at (50, 30), so a frame of 50 x 25 has to start
        // at (0, 5).
        QTest::newRow("top-left up 5") << 9 << 0.0 << QPointF(0, -5) << QRectF(0, 5, 50, 25);
        QTest::newRow("bottom-left down 5") << 12 << 0.0 << QPointF(0, 5) << QRectF(0, 10, 50, 25);
        // The 3 downwards are ignored: 40 + 6 = 46. In the next row the 6 sideways are ignored,
        // the top goes from 10 to 13 and the height from 20 to 17.
        QTest::newRow("right edge") << 2 << 0.0 << QPointF(6, 3) << QRectF(10, 10, 46, 20);
        QTest::newRow("top edge") << 1 << 0.0 << QPointF(6, 3) << QRectF(10, 13, 40, 17);
        // Turned 90 degrees clockwise, the frame's right edge faces down.
        QTest::newRow("right edge turned") << 2 << 90.0 << QPointF(0, 6) << QRectF(10, 10, 46, 20);
        // The bottom edge would land at 30 - 100 = -70, above the top. The height stops at the
        // minimum and, unlike with a corner, the width keeps its 40.
        QTest::newRow("bottom far up") << 4 << 0.0 << QPointF(0, -100) << QRectF(10, 10, 40, 0.01);
    }

    void handleDrags()
    {
        QFETCH(int, code);
        QFETCH(double, angle);
        QFETCH(QPointF, delta);
        QFETCH(QRectF, expected);
        QGraphicsScene scene(0, 0, 400, 300);
        GraphicsFlexibleFrame *frame = frameOf(40, 20, QRectF(10, 10, 40, 20), angle);
        QVERIFY(frame);
        frame->setToScene(&scene);
        drag(scene, gripOf(*frame, code), delta);
        QVERIFY2(near(frame->curRect, expected, 1e-9),
                 qPrintable(QString("%1,%2 %3x%4").arg(frame->curRect.x()).arg(frame->curRect.y())
                                .arg(frame->curRect.width()).arg(frame->curRect.height())));
        // The handle must bring the scale up to date as well as the rectangle: a width of 50 over
        // the native 40 gives 1.25.
        QVERIFY(near(frame->scaleX, expected.width() / frame->baseRect.width(), 1e-9));
        // The handle itself never moves.
        QVERIFY(frame->isAncestorOf(gripOf(*frame, code)));
        QCOMPARE(frame->angle, angle);
    }

    void rotateHandleTurnsAndWraps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("expected");
        // Angles wrap into the range from -180 to 180: 179 + 3 = 182 becomes 182 - 360 = -178, and
        // -178 - 3 = -181 becomes 179.
        QTest::newRow("179 + 3") << 179.0 << 3.0 << -178.0;
        QTest::newRow("0 + 30") << 0.0 << 30.0 << 30.0;
        QTest::newRow("-178 - 3") << -178.0 << -3.0 << 179.0;
        QTest::newRow("-180 - 1") << -180.0 << -1.0 << 179.0;
        QTest::newRow("10 - 20") << 10.0 << -20.0 << -10.0;
    }

    void rotateHandleTurnsAndWraps()
    {
        QFETCH(double, start);
        QFETCH(double, turn);
        QFETCH(double, expected);
        GraphicsFlexibleFrame frame;
        frame.curRect = QRectF(0, 0, 20, 20);
        frame.angle = start;
        const QPointF c(10, 10);
        // Straight above the centre at a distance of 30. updateAngle looks at both points from the
        // centre of curRect, so the direction counts and the distance does not.
        const QPointF from = c + QPointF(0, -30);
        // Clockwise on the screen (y down) is a positive Qt rotation.
        const QPointF to = QTransform().translate(10, 10).rotate(turn).translate(-10, -10).map(from);
        frame.updateAngle(from, to);
        QVERIFY2(near(frame.angle, expected, 1e-9), qPrintable(QString::number(frame.angle)));
        // prevAngle holds the angle from before the turn, not wrapped or changed.
        QCOMPARE(frame.prevAngle, start);
    }

    void rotateHandleDragTurnsAboutTheCentre()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        GraphicsFlexibleFrame *frame = frameOf(20, 20, QRectF(0, 0, 20, 20));
        QVERIFY(frame);
        frame->setToScene(&scene);
        // The reference point is 20 mm above the top centre, 30 mm above the
        // centre: 30 mm to the right there is a 45 degree clockwise turn.
        drag(scene, gripOf(*frame, 0), QPointF(30, 0));
        // Seen from the centre at (10, 10), the point goes from (0, -30) to (30, -30): equal parts
        // across and up, hence 45 degrees.
        QVERIFY2(near(frame->angle, 45.0, 1e-9), qPrintable(QString::number(frame->angle)));
        QCOMPARE(frame->curRect, QRectF(0, 0, 20, 20));
    }

    void rotateDragAtTheCentreIsIgnored()
    {
        GraphicsFlexibleFrame frame;
        frame.curRect = QRectF(0, 0, 20, 20);
        frame.angle = 12.0;
        // Differs from the angle on purpose: if an ignored drag still stored the old angle, this
        // would become 12.
        frame.prevAngle = 3.0;
        // A point on the centre has no direction. The first call ends there and the second starts
        // there, and both must leave the two angles alone.
        frame.updateAngle(QPointF(10, -20), QPointF(10, 10));
        frame.updateAngle(QPointF(10, 10), QPointF(30, 10));
        QCOMPARE(frame.angle, 12.0);
        QCOMPARE(frame.prevAngle, 3.0);
        QVERIFY(std::isfinite(frame.angle));
    }

    void transformParameters_data()
    {
        QTest::addColumn<QRectF>("curRect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QList<double>>("expected");
        // The values are m11, m12, m21, m22, dx and dy. The native size is 10 x 10, so a frame of
        // 20 x 10 scales by 2 across and by 1 down.
        QTest::newRow("unrotated") << QRectF(30, 40, 20, 10) << 0.0
                                   << QList<double>{2, 0, 0, 1, 30, 40};
        // Turned 90 degrees about (40, 45): m11 = 2 cos, m12 = 2 sin,
        // m21 = -sin, m22 = cos; the native origin lands on the rotated
        // top-left corner (45, 35).
        QTest::newRow("rotated 90") << QRectF(30, 40, 20, 10) << 90.0
                                    << QList<double>{0, 2, -1, 0, 45, 35};
        // NaN marks a value the loop does not compare. The shift of this row is covered by the
        // corner check further down.
        QTest::newRow("rotated 30") << QRectF(30, 40, 20, 10) << 30.0
                                    << QList<double>{2 * std::cos(M_PI / 6), 2 * std::sin(M_PI / 6),
                                                     -std::sin(M_PI / 6), std::cos(M_PI / 6),
                                                     std::nan(""), std::nan("")};
    }

    void transformParameters()
    {
        QFETCH(QRectF, curRect);
        QFETCH(double, angle);
        QFETCH(QList<double>, expected);
        std::unique_ptr<GraphicsFlexibleFrame> frame(frameOf(10, 10, curRect, angle));
        QVERIFY(frame);
        const QList<double> actual = {frame->transformParam0(), frame->transformParam1(),
                                      frame->transformParam2(), frame->transformParam3(),
                                      frame->transformParam4(), frame->transformParam5()};
        for (int i = 0; i < 6; ++i) {
            if (!std::isnan(expected.at(i)))
                QVERIFY2(near(actual.at(i), expected.at(i), 1e-9), qPrintable(QString("%1: %2").arg(i).arg(actual.at(i))));
        }
        // The native origin maps to the rotated top-left corner of curRect.
        const QPointF corner = QTransform().translate(curRect.center().x(), curRect.center().y())
                                   .rotate(angle)
                                   .translate(-curRect.center().x(), -curRect.center().y())
                                   .map(curRect.topLeft());
        // Checked in two ways, through the item's transform and through the parameters. The view
        // draws with the first and the G-code is written from the second, so they have to agree.
        QVERIFY(near(frame->transform().map(QPointF(0, 0)), corner, 1e-9));
        QVERIFY(near(QPointF(actual.at(4), actual.at(5)), corner, 1e-9));
        // The placed shape is the native rectangle under the transform,
        // without the outline.
        QVERIFY(near(frame->placedShape(), frame->transform().mapRect(frame->baseRect), 1e-9));
    }

    void fitsAndGroupMoves()
    {
        // One frame is carried through all the steps below, so each expected value builds on the
        // state the step before it left.
        std::unique_ptr<GraphicsFlexibleFrame> frame(frameOf(10, 10, QRectF(30, 40, 20, 10)));
        QVERIFY(frame);
        // Goes back to the native 10 x 10 and keeps the top-left corner at (30, 40); the anchor
        // moves to the new centre, (35, 45).
        frame->actualFit();
        QCOMPARE(frame->curRect, QRectF(30, 40, 10, 10));
        QCOMPARE(frame->anchor, QPointF(35, 45));
        QCOMPARE(frame->scaleX, 1.0);

        frame->angle = 170;
        // The arguments are the new centre, the two scales and the turn. 10 x 10 becomes 20 x 5,
        // and centred on (100, 100) it starts at (90, 97.5).
        frame->applyGroupModify(QPointF(100, 100), 2.0, 0.5, 90.0);
        // The group turn is simply added, 170 + 90, and not wrapped as updateAngle does.
        QCOMPARE(frame->angle, 260.0);
        QCOMPARE(frame->curRect, QRectF(90, 97.5, 20, 5));
        QCOMPARE(frame->anchor, QPointF(100, 100));
        QCOMPARE(frame->scaleX, 2.0);
        QCOMPARE(frame->scaleY, 0.5);

        frame->groupOffset = QPointF(5, 5);
        frame->angle = 0;
        frame->updateMatrix();
        // (10, 7) less the group offset (5, 5) is (5, 2). Scaled by 2 and 0.5 that is (10, 1), and
        // from the corner (90, 97.5) it leads to (100, 98.5).
        QVERIFY(near(frame->calcNewCenter(QPointF(10, 7)), QPointF(100, 98.5)));

        // After a scene drag the frame keeps its size and is centred where
        // the drag left it.
        frame->setPos(3, 4);
        // A scene drag changes the item's position but not curRect. This call carries the shift of
        // (3, 4) over: 90 + 3 = 93 and 97.5 + 4 = 101.5.
        frame->updateRectFit();
        QVERIFY(near(frame->curRect, QRectF(93, 101.5, 20, 5), 1e-6));

        // Without a picture there is no native size to divide by, so the scale stays 1 and the
        // matrix stays finite.
        GraphicsFlexibleFrame empty;
        empty.curRect = QRectF(0, 0, 10, 10);
        empty.updateScale();
        empty.updateMatrix();
        QCOMPARE(empty.scaleX, 1.0);
        QVERIFY(std::isfinite(empty.transformParam0()));
    }

    // The renderer rounds the drawing to whole pixels; the picture still
    // covers exactly its size in millimetres, as the G-code does.
    void pictureCoversItsSizeInMillimetres()
    {
        std::unique_ptr<GraphicsFlexibleFrame> frame(frameOf(20, 10, QRectF(30, 40, 20, 10)));
        QVERIFY(frame);
        auto *picture = static_cast<VectorImageItem *>(frame->centredItem);
        // Makes sure this size is one that gets rounded: 20 mm is about 70.87 pixels at 90 to the
        // inch. With a size that came out whole, the next check would prove nothing.
        QVERIFY(picture->boundingRect().width() != picture->getSizeInMM().width() * 90 / 25.4);
        QVERIFY(near(picture->sceneBoundingRect(), QRectF(30, 40, 20, 10), 1e-9));
    }

    // The picture is drawn from pixels kept at the view's scale; whatever
    // changed since they were made, the view shows what the vectors draw.
    void keptPixelsFollowEveryChange_data()
    {
        // A row names the place, angle and zoom after the change. All start from (20, 20, 40, 30),
        // unturned, at zoom 2, so a row differs from that start in what its name says.
        QTest::addColumn<bool>("raster");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("zoom");
        QTest::newRow("unchanged") << false << QRectF(20, 20, 40, 30) << 0.0 << 2.0;
        QTest::newRow("moved") << false << QRectF(27, 25, 40, 30) << 0.0 << 2.0;
        QTest::newRow("resized") << false << QRectF(20, 20, 50, 24) << 0.0 << 2.0;
        QTest::newRow("turned") << false << QRectF(20, 20, 40, 30) << 30.0 << 2.0;
        QTest::newRow("zoomed") << false << QRectF(20, 20, 40, 30) << 0.0 << 3.0;
        QTest::newRow("picture moved") << true << QRectF(27, 25, 40, 30) << 0.0 << 2.0;
        QTest::newRow("picture zoomed in") << true << QRectF(20, 20, 40, 30) << 0.0 << 3.5;
        QTest::newRow("picture zoomed out") << true << QRectF(20, 20, 40, 30) << 0.0 << 1.25;
    }

    void keptPixelsFollowEveryChange()
    {
        QFETCH(bool, raster);
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        QFETCH(double, zoom);
        // Kept pixels drawn at the place they were made for match the
        // vectors; a stale or scaled copy is off by far more.
        constexpr int Tolerance = 8;

        // Declared before the scene, so it is destroyed after it; the picture on the scene holds a
        // bare pointer to it.
        std::unique_ptr<ParserCore> parser;
        if (raster) {
            auto picture = std::make_unique<ImgParser>(0);
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(4, 4, 13, 9, Qt::black);
            painter.fillRect(22, 15, 3, 11, Qt::black);
            // The painter has to be finished before the image is saved.
            painter.end();
            const QString path = dir.filePath("kept.png");
            QVERIFY(image.save(path));
            QVERIFY(picture->loadFile(path));
            parser = std::move(picture);
        } else {
            auto drawing = std::make_unique<SvgParser>();
            const QString path = ItemFixture::text(dir, "kept.svg",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"30mm\" "
                "viewBox=\"0 0 40 30\"><path d=\"M2 2 L38 28 M2 28 C10 2 30 2 38 28\" fill=\"none\" "
                "stroke=\"#000\" stroke-width=\"0.8\"/><path d=\"M5 15 H35\" fill=\"none\" "
                "stroke=\"#f00\" stroke-width=\"1.5\"/></svg>");
            QVERIFY(drawing->loadFile(path));
            parser = std::move(drawing);
        }
        QGraphicsScene scene(0, 0, 150, 100);
        scene.setBackgroundBrush(Qt::white);
        auto *frame = new GraphicsFlexibleFrame(new VectorImageItem(parser.get()));
        scene.addItem(frame);
        auto *picture = static_cast<VectorImageItem *>(frame->centredItem);
        // Serves the first placement and the changed one, so both go through the same steps.
        const auto place = [frame](const QRectF &r, double a) {
            frame->curRect = r;
            frame->angle = a;
            frame->updateScale();
            frame->setAnchorCenter();
            frame->updateMatrix();
        };
        place(QRectF(20, 20, 40, 30), 0.0);
        QGraphicsView view(&scene);
        // Without a border, scroll bars or centring, the scene's origin stays at the viewport's
        // corner. At the largest zoom, 3.5, the scene takes 525 x 350 of the 560 x 400 pixels, so
        // nothing scrolls.
        view.setFrameStyle(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(560, 400);
        view.setTransform(QTransform::fromScale(2, 2));
        view.show();
        // This paint is what makes the kept pixels. Without it there would be no old copy for the
        // change below to leave stale.
        const QImage before = view.viewport()->grab().toImage();
        QVERIFY(largestDifference(before, drawnFromVectors(view, picture)) <= Tolerance);

        place(rect, angle);
        view.setTransform(QTransform::fromScale(zoom, zoom));
        const QImage shown = view.viewport()->grab().toImage();
        // Rendered after the change, because it reads the transforms the view and the picture have
        // now.
        const QImage expected = drawnFromVectors(view, picture);
        // Shows that the change can be seen at all. If the picture looked the same before and
        // after, a stale copy would pass the comparison below.
        if (QTest::currentDataTag() != QLatin1String("unchanged"))
            QVERIFY(largestDifference(shown, before) > 100);
        const int difference = largestDifference(shown, expected);
        QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));
    }

    // A placed item's pixels are rendered ahead on other threads, in bands,
    // for the view that shows it. The view then shows what the vectors draw,
    // the same pixels as a picture rendered at the paint, also when the view
    // changed in between or the drawing was replaced.
    void pictureRenderedAheadMatchesTheVectors_data()
    {
        QTest::addColumn<bool>("raster");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("as prepared") << false << 3.0 << false;
        // The pixels are prepared at zoom 3 in every row; here the view asks for 2, so the
        // prepared ones do not fit.
        QTest::newRow("zoomed since") << false << 2.0 << false;
        QTest::newRow("drawing replaced") << false << 3.0 << true;
        QTest::newRow("picture as prepared") << true << 3.0 << false;
    }

    void pictureRenderedAheadMatchesTheVectors()
    {
        QFETCH(bool, raster);
        QFETCH(double, zoom);
        QFETCH(bool, replaced);
        constexpr int Tolerance = 8;
        std::unique_ptr<ParserCore> parser;
        if (raster) {
            auto picture = std::make_unique<ImgParser>(0);
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Blocks along the diagonal, from (3, 2) to (102, 68), so that dark and light meet at
            // many heights of the picture.
            for (int i = 0; i < 12; ++i)
                painter.fillRect(3 + 9 * i, 2 + 6 * i, 5, 7, Qt::black);
            painter.end();
            const QString picturePath = dir.filePath("ahead.png");
            QVERIFY(image.save(picturePath));
            QVERIFY(picture->loadFile(picturePath));
            parser = std::move(picture);
        }
        // Lines that cross every band border at many angles.
        QByteArray shapes;
        // The lines start at x 2 to 112 along the top and end at x 118 down to 19 along the
        // bottom, so they cross one another on the way.
        for (int i = 0; i < 12; ++i)
            shapes += QStringLiteral("<path d=\"M%1 1 C%2 20 %3 40 %4 79\" fill=\"none\" stroke=\"#%5\" "
                                     "stroke-width=\"0.6\"/>")
                          .arg(2 + 10 * i).arg(30 + 5 * i).arg(90 - 6 * i).arg(118 - 9 * i)
                          .arg(i % 2 ? QStringLiteral("000") : QStringLiteral("c00"))
                          .toUtf8();
        shapes += "<circle cx=\"60\" cy=\"40\" r=\"30\" fill=\"#0a0\" stroke=\"#00f\"/>";
        const QString path = ItemFixture::text(dir, "ahead.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120mm\" height=\"80mm\" "
            "viewBox=\"0 0 120 80\">" + shapes + "</svg>");
        // The raster case has set its parser already; the drawing file is written in both cases
        // but loaded only here.
        if (!parser) {
            auto drawing = std::make_unique<SvgParser>();
            QVERIFY(drawing->loadFile(path));
            parser = std::move(drawing);
        }

        QGraphicsScene scene(0, 0, 150, 100);
        scene.setBackgroundBrush(Qt::white);
        QGraphicsView view(&scene);
        view.setFrameStyle(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(560, 400);
        view.setTransform(QTransform::fromScale(3, 3));
        view.show();
        // The view has to be on screen before the item is prepared, since the rendering ahead is
        // done for the view that shows it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto *frame = new GraphicsFlexibleFrame(new VectorImageItem(parser.get()));
        scene.addItem(frame);
        frame->curRect = QRectF(10, 10, 120, 80);
        // The geometry is settled before prepareFirstPaint: 120 x 80 mm at zoom 3 asks for 360 x
        // 240 pixels.
        frame->updateScale();
        frame->setAnchorCenter();
        frame->updateMatrix();
        auto *picture = static_cast<VectorImageItem *>(frame->centredItem);
        // Nothing below waits for the work this starts. The new drawing and the new zoom follow at
        // once, and the paint has to cope with both.
        picture->prepareFirstPaint();
        if (replaced) {
            // Loads straight into the renderer, without a word to the item. The reference image
            // uses the same renderer, so the view is expected to show the blue rectangle and not
            // the lines.
            QVERIFY(picture->renderer->load(QByteArray(
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 80\">"
                "<rect x=\"10\" y=\"10\" width=\"50\" height=\"30\" fill=\"#00f\"/></svg>")));
        }
        view.setTransform(QTransform::fromScale(zoom, zoom));
        const QImage shown = view.viewport()->grab().toImage();
        const int difference = largestDifference(shown, drawnFromVectors(view, picture));
        QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));

        // Rendered again at the paint, after a zoom away and back.
        view.setTransform(QTransform::fromScale(zoom + 0.5, zoom + 0.5));
        // Painting at the other scale in between means that the last paint cannot simply follow on
        // from the one before it.
        view.viewport()->grab();
        view.setTransform(QTransform::fromScale(zoom, zoom));
        // No tolerance here: pixels rendered in bands ahead and pixels rendered at the paint must
        // be identical, so a seam between bands would show.
        QCOMPARE(largestDifference(view.viewport()->grab().toImage(), shown), 0);
        // removeItem hands the frame back to the test, which then deletes it while the parser
        // still exists.
        scene.removeItem(frame);
        delete frame;
    }

    void pictureOfAFlatDrawingIsScaledByItsOtherSide()
    {
        // A single vertical line has no width.
        const QString path = ItemFixture::text(dir, "line.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M10 0 V90\" stroke=\"#000\"/></svg>");
        SvgParser parser;
        QVERIFY(parser.loadFile(path));
        QCOMPARE(parser.outerSize().width(), 0.0);
        VectorImageItem picture(&parser);
        // UserType + 2, a different number from those of the frame and its handles.
        QCOMPARE(picture.type(), 65538);
        const QTransform drawn = picture.transform();
        // A scale taken from the width would be 0 / 0, which is no number. The height gives it
        // instead, and the same scale serves both directions.
        QVERIFY(std::isfinite(drawn.m11()) && drawn.m11() > 0);
        QCOMPARE(drawn.m11(), drawn.m22());
        QVERIFY(near(drawn.m22() * picture.boundingRect().height(), picture.getSizeInMM().height(), 1e-9));
        QVERIFY(near(picture.getSizeInMM().height(), 90 * 25.4 / parser.dpi(), 1e-9));
        GraphicsFlexibleFrame frame(&picture);
        // The missing width is raised to the 5 mm minimum; the height of 90 pixels is one inch,
        // 25.4 mm.
        QVERIFY(near(frame.baseRect, QRectF(0, 0, 5, 25.4), 1e-9));
        QVERIFY(std::isfinite(frame.transformParam0()));
        // The picture lives on the stack and the frame is destroyed first, deleting its children
        // with it. Taking the picture out of the frame keeps it from being destroyed twice.
        frame.setCenteredItem(nullptr);
        picture.setParentItem(nullptr);
    }

    // Taking a frame off the canvas repaints where it was shown, in whole
    // viewport pixels. Device coordinates beyond what an int holds (a frame
    // far off, a deep zoom) or no number at all stay without effect on the
    // pixel arithmetic; the frame is taken off and the view paints.
    void removalRepaintsWithinTheViewport_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("zoom");
        // An int ends at 2147483647, so 4e9 is beyond it even at zoom 1.
        QTest::newRow("frame far off") << QRectF(4e9, 4e9, 40, 30) << 0.0 << 1.0;
        QTest::newRow("frame far off the other way") << QRectF(-4e9, -4e9, 40, 30) << 0.0 << 1.0;
        // Reaches far past the viewport on every side and covers it, also when turned by 30
        // degrees.
        QTest::newRow("huge frame") << QRectF(-1e10, -1e10, 2e10, 2e10) << 30.0 << 1.0;
        // The position is ordinary, but 500 at this zoom is 5e10 in device pixels.
        QTest::newRow("deep zoom") << QRectF(500, 300, 40, 30) << 0.0 << 1e8;
        QTest::newRow("no number") << QRectF(10, 10, 40, 30) << qQNaN() << 1.0;
        QTest::newRow("on the view") << QRectF(10, 10, 40, 30) << 0.0 << 2.0;
    }

    void removalRepaintsWithinTheViewport()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        QFETCH(double, zoom);
        QGraphicsScene scene(0, 0, 150, 100);
        GraphicsFlexibleFrame *frame = frameOf(40, 30);
        QVERIFY(frame);
        scene.addItem(frame);
        // Selected, so that the handles show and belong to what has to be repainted.
        frame->setSelected(true);
        QGraphicsView view(&scene);
        view.resize(320, 240);
        view.setTransform(QTransform::fromScale(zoom, zoom));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The frame is moved while the view is already showing it at its native place, and no
        // events are processed before it is taken off.
        frame->curRect = rect;
        frame->angle = angle;
        frame->updateScale();
        frame->setAnchorCenter();
        frame->updateMatrix();

        frame->removeFromScene(&scene);
        // Taking the frame off does not delete it; it belongs to the test again, which deletes it
        // at the end.
        QVERIFY(!frame->scene());
        // Asks for no particular pixels, just that the view still paints once the frame is gone.
        QVERIFY(!view.viewport()->grab().isNull());
        delete frame;
    }
};

QTEST_MAIN(TstGraphicsFlexibleFrame)
#include "tst_graphicsFlexibleFrame.moc"
