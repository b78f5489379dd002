/*
 * Follows two imported frames through being grouped, reshaped as one and released again. A test
 * builds a GroupInfo from the frames, activates it with setGroup, changes the group frame, and
 * reads the members' rectangles and angles, mostly after unsetGroup. The init slot gives each test
 * and data row a new canvas with the same two placements, from which the expected numbers follow.
 * Pasting and cloning go through the shared DataManager.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"

#include "support/canvasFixture.h"
#include "support/connectWarningGuard.h"
#include "support/itemFixture.h"

#include <QGraphicsItemGroup>
#include <QGraphicsSvgItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tolerance is absolute, so it also serves where 0 is expected, as for angles; a relative
// comparison allows no rounding there.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}

bool near(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width())
           && near(a.height(), b.height());
}

// Used in failure messages; QRectF(100, 100, 20, 10) reads (100, 100, 20 x 10).
QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// A macro and not a function, so that a failure leaves the test itself and is reported at its own
// line. The arguments are evaluated more than once and must have no side effects.
#define COMPARE_RECT(actual, expected) \
    QVERIFY2(near(actual, expected), qPrintable(text(actual) + " != " + text(expected)))

// Groups of item frames: activation, the group frame's change carried over to
// the members, re-activation and the paste of a whole group.
class TstGroupInfo : public QObject
{
    Q_OBJECT

private:
    ConnectWarningGuard guard;
    QTemporaryDir dir;
    // Created by init and deleted by cleanup, once for each test or data row.
    Canvas *canvas = nullptr;
    // Both frames come with the items imported into the current canvas, so init fetches them anew
    // each time.
    GraphicsFlexibleFrame *left = nullptr;
    GraphicsFlexibleFrame *right = nullptr;
    // Owned here and deleted only after the canvas.
    QList<GroupInfo *> groups;

    // Groups outlive a failed check, so that the canvas can dissolve them.
    GroupInfo *makeGroup(const QList<GraphicsFlexibleFrame *> &frames)
    {
        groups.append(new GroupInfo(frames));
        return groups.last();
    }

    // Moves, scales or turns the group frame about its centre as the canvas
    // does, and carries the change over.
    static void reshape(GroupInfo *group, const QRectF &rect, double angle)
    {
        CanvasFixture::place(group->groupFrame, rect, angle);
    }

private slots:
    void init()
    {
        canvas = new Canvas;
        const QList<ItemInfo *> items
            = canvas->import({ItemFixture::drawing(dir, "left.svg", 20, 10),
                              ItemFixture::drawing(dir, "right.svg", 10, 10)});
        QCOMPARE(items.size(), 2);
        left = items.at(0)->frame;
        right = items.at(1)->frame;
        // Group bounds (100, 100) to (200, 150), centre (150, 125).
        CanvasFixture::place(left, QRectF(100, 100, 20, 10));
        CanvasFixture::place(right, QRectF(190, 140, 10, 10));
    }

    // The order matters: a test that failed halfway may leave its group active, and dissolving it
    // needs the canvas, the frames and the group all alive. Tests that have already dissolved
    // their group call unsetGroup a second time here, which has to be harmless.
    void cleanup()
    {
        canvas->scene->unsetGroup();
        delete canvas;
        qDeleteAll(groups);
        groups.clear();
        canvas = nullptr;
        // Checked last, so that warnings raised while the canvas and the groups are torn down
        // count too.
        QVERIFY2(ConnectWarningGuard::warnings().isEmpty(),
                 qPrintable(ConnectWarningGuard::warnings().join('\n')));
    }

    void groupFrameCoversTheMembers()
    {
        // The frame given twice is kept once, at its first place, so the group has two members.
        GroupInfo &group = *makeGroup({left, right, left});
        QCOMPARE(group.members, (QList<GraphicsFlexibleFrame *>{left, right}));
        // The centre of the left frame's rectangle: 100 + 20 / 2 and 100 + 10 / 2.
        QCOMPARE(group.centres.value(left), QPointF(110, 105));
        QCOMPARE(group.pasteCount, 0);
        // Unlike an imported frame, the group frame stands for no item of its own, so code that
        // goes from a frame to its item has to expect null here.
        QCOMPARE(group.groupFrame->itemInfo, nullptr);

        canvas->scene->setGroup(&group);
        QCOMPARE(group.group->type(), int(QGraphicsItemGroup::Type));
        QCOMPARE(group.group->childItems().size(), 2);
        COMPARE_RECT(group.groupFrame->curRect, QRectF(100, 100, 100, 50));
        QVERIFY(group.groupFrame->isVisible() && group.groupFrame->isSelected());
        // While the group is active its frame stands in for the members: they are hidden, and it
        // is the only selected frame.
        QVERIFY(!left->isVisible() && !right->isVisible());
        QCOMPARE(canvas->scene->selectedFlexFrame(),
                 (QList<GraphicsFlexibleFrame *>{group.groupFrame}));

        canvas->scene->unsetGroup();
        // Dissolving takes the group frame out of the scene and gives visibility and selection
        // back to the members. Nothing was reshaped, so their rectangles must be as before.
        QVERIFY(!group.groupFrame->scene());
        QVERIFY(left->isVisible() && left->isSelected() && right->isSelected());
        COMPARE_RECT(left->curRect, QRectF(100, 100, 20, 10));
        COMPARE_RECT(right->curRect, QRectF(190, 140, 10, 10));
    }

    // Rectangles are given unturned, with the angle beside them. Twice as wide: the left centre
    // lies 40 left of 150, so it goes to 150 - 80 = 70, and with a width of 40 its edge is at 50.
    // The right centre goes from 45 to 90 beyond 150, so to 240, and its edge to 230. In the
    // quarter turn only the centres travel: (170, 85) less half of 20 x 10 gives (160, 80).
    void carriedOver_data()
    {
        QTest::addColumn<QRectF>("groupRect");
        QTest::addColumn<double>("groupAngle");
        QTest::addColumn<QRectF>("leftRect");
        QTest::addColumn<double>("leftAngle");
        QTest::addColumn<QRectF>("rightRect");
        QTest::addColumn<double>("rightAngle");

        QTest::newRow("moved by (10, 5)") << QRectF(110, 105, 100, 50) << 0.0
                                          << QRectF(110, 105, 20, 10) << 0.0
                                          << QRectF(200, 145, 10, 10) << 0.0;
        // Twice as wide about the centre (150, 125): widths and horizontal
        // distances from the centre double.
        QTest::newRow("twice as wide") << QRectF(50, 100, 200, 50) << 0.0
                                       << QRectF(50, 100, 40, 10) << 0.0
                                       << QRectF(230, 140, 20, 10) << 0.0;
        // A quarter turn clockwise about (150, 125): (110, 105) goes to
        // (170, 85), (195, 145) to (130, 170).
        QTest::newRow("turned by 90") << QRectF(100, 100, 100, 50) << 90.0
                                      << QRectF(160, 80, 20, 10) << 90.0
                                      << QRectF(125, 165, 10, 10) << 90.0;
    }

    void carriedOver()
    {
        QFETCH(QRectF, groupRect);
        QFETCH(double, groupAngle);
        QFETCH(QRectF, leftRect);
        QFETCH(double, leftAngle);
        QFETCH(QRectF, rightRect);
        QFETCH(double, rightAngle);

        GroupInfo &group = *makeGroup({left, right});
        canvas->scene->setGroup(&group);
        reshape(&group, groupRect, groupAngle);
        canvas->scene->unsetGroup();

        COMPARE_RECT(left->curRect, leftRect);
        QVERIFY(near(left->angle, leftAngle));
        COMPARE_RECT(right->curRect, rightRect);
        QVERIFY(near(right->angle, rightAngle));
        // What is drawn is what the members now hold.
        QVERIFY(near(left->transformParam4(), left->transform().dx()));
        // The previous rectangle and angle have to catch up with the current ones, and not keep
        // the state from before the group's change.
        COMPARE_RECT(left->prevRect, left->curRect);
        QVERIFY(near(left->prevAngle, left->angle));
    }

    // The group's angle is added to the member's own, 170 + 90 = 260, and is not wrapped round to
    // -100.
    void turnedMemberLeavesTheAngleRange()
    {
        CanvasFixture::place(left, QRectF(100, 100, 20, 10), 170);
        GroupInfo &group = *makeGroup({left, right});
        canvas->scene->setGroup(&group);
        // Passing the current rectangle leaves place and size alone, so the turn is the only
        // change.
        reshape(&group, group.groupFrame->curRect, 90);
        canvas->scene->unsetGroup();
        QVERIFY2(near(left->angle, 260), qPrintable(QString::number(left->angle)));
    }

    void reactivationKeepsTheGroupsPlacement()
    {
        GroupInfo &group = *makeGroup({left, right});
        canvas->scene->setGroup(&group);
        reshape(&group, QRectF(110, 105, 100, 50), 0);
        canvas->scene->unsetGroup();

        canvas->scene->setGroup(&group);
        // The members go back to their place at grouping while the group frame
        // shows them where the user put the group.
        COMPARE_RECT(left->curRect, QRectF(100, 100, 20, 10));
        COMPARE_RECT(group.groupFrame->curRect, QRectF(110, 105, 100, 50));
        // Two again and not four: the second activation must not add to the children of the first.
        QCOMPARE(group.group->childItems().size(), 2);
        // The frame's extent in the scene is checked besides its stored rectangle, which could be
        // right while the frame is drawn elsewhere. It may differ by up to 1.5.
        const QRectF shown = group.groupFrame->sceneBoundingRect();
        QVERIFY2(qAbs(shown.left() - 110) < 1.5 && qAbs(shown.top() - 105) < 1.5,
                 qPrintable(text(shown)));

        canvas->scene->unsetGroup();
        // The move of (10, 5) is applied once, starting from the place at grouping. Applied on top
        // of the first result it would give (120, 110).
        COMPARE_RECT(left->curRect, QRectF(110, 105, 20, 10));
    }

    // The left member stands at (110, 105) after the group's move. An offset of (-1, -1) asks for
    // the default place, shifted by 10 both ways for each paste counted: (120, 115), then (130,
    // 125). Another offset is added as it is: 110 + 40 and 105 - 60 give (150, 45).
    void pasteOfAGroup_data()
    {
        QTest::addColumn<int>("pastes");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QPointF>("leftTopLeft");
        QTest::newRow("first default paste") << 1 << QPointF(-1, -1) << QPointF(120, 115);
        QTest::newRow("second default paste") << 2 << QPointF(-1, -1) << QPointF(130, 125);
        QTest::newRow("at a point") << 0 << QPointF(40, -60) << QPointF(150, 45);
    }

    void pasteOfAGroup()
    {
        QFETCH(int, pastes);
        QFETCH(QPointF, offset);
        QFETCH(QPointF, leftTopLeft);

        GroupInfo &group = *makeGroup({left, right});
        canvas->scene->setGroup(&group);
        reshape(&group, QRectF(110, 105, 100, 50), 0);
        // Set by hand in place of earlier pastes, as loadImage takes the default shift from this
        // count.
        group.pasteCount = pastes;

        const QList<ItemInfo *> copies = DataManager::getInstance()->loadImage(&group, offset);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies.at(0)->formalName(), QStringLiteral("left_1.svg"));
        COMPARE_RECT(copies.at(0)->frame->curRect, QRectF(leftTopLeft, QSizeF(20, 10)));
        // Both copies move by the same amount, which keeps their distance. For the first default
        // paste it is (10, 10), so the right copy lands at (210, 155).
        const QPointF shift = leftTopLeft - QPointF(110, 105);
        COMPARE_RECT(copies.at(1)->frame->curRect, QRectF(QPointF(200, 145) + shift, QSizeF(10, 10)));

        // Without a group there is nothing to copy, and the result is an empty list.
        QVERIFY(DataManager::getInstance()->loadImage(nullptr, offset).isEmpty());
        canvas->scene->unsetGroup();
    }

    void cloneCoversTheMembersFrame()
    {
        // Scaled and turned, so that a clone lacking either part of the transform covers another
        // area.
        CanvasFixture::place(left, QRectF(100, 100, 40, 20), 30);
        QGraphicsSvgItem *clone = DataManager::getInstance()->cloneCenterGraphics(left);
        QVERIFY(clone);
        QCOMPARE(clone->parentItem(), nullptr);
        // Drawn at the frame's native width under the frame's transform (the
        // renderer's whole-pixel size may leave the height a little short).
        const QRectF covered = left->mapRectToScene(left->baseRect);
        // Both rectangles are the upright bounds of a turned shape. At 30 degrees 40 x 20 covers
        // about 44.6 x 37.3, so a clone left unturned would miss the tolerance of 0.5.
        const QRectF cloned = clone->mapRectToScene(clone->boundingRect());
        QVERIFY2(qAbs(cloned.center().x() - covered.center().x()) < 0.5
                     && qAbs(cloned.center().y() - covered.center().y()) < 0.5
                     && qAbs(cloned.width() - covered.width()) < 0.5
                     && qAbs(cloned.height() - covered.height()) < 0.5,
                 qPrintable(text(cloned) + " != " + text(covered)));
        // The clone has no parent item that would delete it, so this falls to the caller.
        delete clone;
    }
};

QTEST_MAIN(TstGroupInfo)
#include "tst_groupInfo.moc"
