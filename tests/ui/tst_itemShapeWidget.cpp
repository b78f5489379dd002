/*
 * Binds the editor bar to frames, types into its boxes or clicks its buttons, and compares the
 * geometry the frame then holds. An edit writes curRect or angle, keeps the former values in
 * prevRect and prevAngle, and emits shapeChanged; where a command manager is connected, that
 * signal becomes an undo record. Simple cases use a plain QGraphicsScene without history, work
 * area cases a MainScene, and the exact-value case a whole canvas with view and selection. A frame
 * changed from outside reaches the boxes through selectChange or updateEdit.
 */
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/sizeGrip.h"
#include "ui/command/commandManager.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/widgets/customPushButton.h"
#include "ui/widgets/itemShapeWidget.h"

#include "support/canvasFixture.h"
#include "support/itemFixture.h"
#include "support/textFit.h"

#include <QDoubleSpinBox>
#include <QGraphicsItemGroup>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// A frame around a plain rectangle: its native and current rectangle are the
// rectangle given (without a pen, whose width would widen the bounds).
GraphicsFlexibleFrame *makeFrame(QGraphicsScene &scene, const QRectF &rect)
{
    auto *group = new QGraphicsItemGroup;
    auto *shape = new QGraphicsRectItem(rect);
    shape->setPen(Qt::NoPen);
    // The group becomes the rectangle's parent and owns it from here on.
    group->addToGroup(shape);
    auto *frame = new GraphicsFlexibleFrame(nullptr);
    frame->setCenteredItem(group);
    frame->setToScene(&scene);
    return frame;
}

// What the undo record's redo does with the geometry a bar edit wrote.
void applyCurrent(GraphicsFlexibleFrame *frame)
{
    // Assigning curRect runs no code of the frame, so tests that set it by hand call this to bring
    // the frame's transform in line with the new rectangle.
    frame->updateScale();
    frame->setAnchorCenter();
    frame->updateMatrix();
}

} // namespace

// The editor bar bound to real frames on a real scene, edited through its boxes.
class TstItemShapeWidget : public QObject
{
    Q_OBJECT

private:
    // A missing widget or a wrong type ends the whole test program through qFatal, so callers can
    // use the result without a null check.
    template <typename T>
    static T *child(ItemShapeWidget &bar, const char *name)
    {
        T *widget = bar.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("missing %s", name);
        return widget;
    }
    static QDoubleSpinBox *box(ItemShapeWidget &bar, const char *name) { return child<QDoubleSpinBox>(bar, name); }
    // This box holds whole degrees while the frame's angle is a double, which is why many cases
    // below use fractional angles.
    static QSpinBox *rotateBox(ItemShapeWidget &bar) { return child<QSpinBox>(bar, "rotateEdit"); }

    // Types a value into a box and presses Return, as the user does.
    static void enter(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        // The typed text must replace the old value; without the selection it would be inserted
        // into it.
        box->selectAll();
        QTest::keyClicks(box, text);
        // Return makes the spin box read its text and report the edit as finished, even if the
        // value is the same as before.
        QTest::keyClick(box, Qt::Key_Return);
    }

private slots:
    void bindingShowsTheFrame_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("raster");
        QTest::addColumn<QList<double>>("shown");
        QTest::addColumn<int>("rotation");
        QTest::newRow("drawing") << QRectF(10, 20, 40, 25) << 0.0 << false << QList<double>{10, 20, 40, 25} << 0;
        // The angle is cut towards zero, not rounded: -45.5 shows as -45, and 33.7 in the next row
        // as 33.
        QTest::newRow("turned back") << QRectF(10, 20, 40, 25) << -45.5 << false << QList<double>{10, 20, 40, 25} << -45;
        QTest::newRow("turned on") << QRectF(10, 20, 40, 25) << 33.7 << false << QList<double>{10, 20, 40, 25} << 33;
        // The boxes round to two decimals, so a width of 12.345 shows as 12.35.
        QTest::newRow("raster") << QRectF(0, 0, 12.345, 7) << 0.0 << true << QList<double>{0, 0, 12.35, 7} << 0;
        // Position and size are shown as they are even far off the bed, but the rotation box stops
        // at its limit, so 200 degrees shows as 180.
        QTest::newRow("beyond the work area") << QRectF(-300, 1200, 1100, 1100) << 200.0 << false
                                              << QList<double>{-300, 1200, 1100, 1100} << 180;
    }
    void bindingShowsTheFrame()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, angle);
        QFETCH(bool, raster);
        QFETCH(QList<double>, shown);
        QFETCH(int, rotation);

        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, rect);
        // Angle and grip must be set before the binding, since selectChange is what fills the
        // boxes and enables or disables the rotation box here.
        frame->angle = angle;
        if (raster)
            frame->hideRotateGrip();
        ItemShapeWidget bar(nullptr);
        bar.selectChange(frame);

        QCOMPARE(box(bar, "posXEdit")->value(), shown.at(0));
        QCOMPARE(box(bar, "posYEdit")->value(), shown.at(1));
        QCOMPARE(box(bar, "widthEdit")->value(), shown.at(2));
        QCOMPARE(box(bar, "heightEdit")->value(), shown.at(3));
        QCOMPARE(rotateBox(bar)->value(), rotation);
        QCOMPARE(rotateBox(bar)->isEnabled(), !raster);
    }

    void selectingNothingClearsTheBoxes()
    {
        QGraphicsScene scene;
        // The bar is bound to a frame with real values first, so that there is something to clear.
        GraphicsFlexibleFrame *raster = makeFrame(scene, QRectF(10, 20, 40, 25));
        raster->hideRotateGrip();
        // An item that is not a frame must unbind the bar instead of being edited as one.
        QGraphicsRectItem other(0, 0, 5, 5);
        ItemShapeWidget bar(nullptr);
        QSignalSpy changes(&bar, &ItemShapeWidget::shapeChanged);

        bar.selectChange(raster);
        bar.selectChange(&other);
        for (const char *name : {"posXEdit", "posYEdit", "widthEdit", "heightEdit"})
            QCOMPARE(box(bar, name)->value(), 0.0);
        QCOMPARE(rotateBox(bar)->value(), 0);
        QVERIFY(!rotateBox(bar)->isEnabled());

        // Unbound, neither the boxes nor the actual-size button change anything.
        enter(box(bar, "posXEdit"), QStringLiteral("5"));
        QTest::mouseClick(child<CustomPushButton>(bar, "actualFitButton"), Qt::LeftButton);
        bar.selectChange(nullptr);
        // A refill with nothing bound must do nothing, since it can be called at any time.
        bar.updateEdit();
        QCOMPARE(changes.count(), 0);
        // The frame bound earlier must not receive the 5 typed after it was unbound.
        QCOMPARE(raster->curRect, QRectF(10, 20, 40, 25));
    }

    void sizeEdits_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("result");
        const QRectF frame(10, 20, 40, 25);
        // With the lock on, the other side follows by the same factor: 80 / 40 = 2, so the height
        // goes from 25 to 50.
        QTest::newRow("width locked") << "widthEdit" << "80" << true << frame << QRectF(10, 20, 80, 50);
        QTest::newRow("width unlocked") << "widthEdit" << "80" << false << frame << QRectF(10, 20, 80, 25);
        // The same factor the other way round: 50 / 25 = 2, so the width goes from 40 to 80.
        QTest::newRow("height locked") << "heightEdit" << "50" << true << frame << QRectF(10, 20, 80, 50);
        QTest::newRow("height unlocked") << "heightEdit" << "50" << false << frame << QRectF(10, 20, 40, 50);
        // A side of zero gives no ratio, as 30 / 0 is not a usable factor, so the other side keeps
        // its 25 although the lock is on.
        QTest::newRow("width locked from zero") << "widthEdit" << "30" << true << QRectF(10, 20, 0, 25)
                                                << QRectF(10, 20, 30, 25);
        QTest::newRow("height locked from zero") << "heightEdit" << "30" << true << QRectF(10, 20, 40, 0)
                                                 << QRectF(10, 20, 40, 30);
    }
    void sizeEdits()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(bool, locked);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, result);

        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(0, 0, 40, 25));
        // Only the current rectangle is replaced. The native one stays 40 x 25, so a zero side
        // enters through the edit and not through the frame's construction.
        frame->curRect = rect;
        ItemShapeWidget bar(nullptr);
        bar.show();
        bar.selectChange(frame);
        auto *lock = child<CustomPushButton>(bar, "aspectLockButton");
        // The lock starts checked, so one click is enough to get the unlocked case.
        QVERIFY(lock->isChecked());
        if (!locked)
            QTest::mouseClick(lock, Qt::LeftButton);
        QCOMPARE(lock->isChecked(), locked);
        // The spy starts after binding and after the lock click, so it counts nothing but the
        // typed edit.
        QSignalSpy changes(&bar, &ItemShapeWidget::shapeChanged);

        enter(box(bar, qPrintable(boxName)), typed);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(frame->curRect, result);
        // The rectangle from before the edit must be left here, because this is what an undo goes
        // back to.
        QCOMPARE(frame->prevRect, rect);
        // Guards the rows with a zero side, where a division would leave infinity or not-a-number
        // in the rectangle.
        QVERIFY(qIsFinite(frame->curRect.width()) && qIsFinite(frame->curRect.height()));
    }

    void positionEditKeepsTheRotation()
    {
        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(0, 0, 40, 25));
        frame->curRect = QRectF(10, -250, 40, 25);
        // The box shows 33 for this angle, so writing all boxes back on a position edit would turn
        // the frame by 0.7 degrees.
        frame->angle = 33.7;
        ItemShapeWidget bar(nullptr);
        bar.show();
        bar.selectChange(frame);
        QSignalSpy changes(&bar, &ItemShapeWidget::shapeChanged);

        enter(box(bar, "posXEdit"), QStringLiteral("15"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(frame->curRect, QRectF(15, -250, 40, 25));
        QCOMPARE(frame->angle, 33.7);
        QCOMPARE(frame->prevRect, QRectF(10, -250, 40, 25));
        // The old angle is recorded along with the old rectangle, although only the position was
        // edited.
        QCOMPARE(frame->prevAngle, 33.7);

        enter(rotateBox(bar), QStringLiteral("-90"));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(frame->angle, -90.0);
        // Turning must leave the position alone, here the X of 15 typed before and a Y above the
        // bed.
        QCOMPARE(frame->curRect.topLeft(), QPointF(15, -250));
    }

    // The boxes take what the work area of the canvas allows, and edits of one
    // box leave what another box shows as it was.
    void editsOnTheWorkArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QRectF>("result");
        // Y is edited while X stands at 1020, so a range too small for X would show up as a moved
        // frame.
        QTest::newRow("X near the far edge of a wide bed") << QSize(1050, 1050) << QRectF(1020, 10, 20, 20)
                                                           << "posYEdit" << "30" << QRectF(1020, 30, 20, 20);
        QTest::newRow("typed X near the far edge") << QSize(1050, 1050) << QRectF(10, 10, 20, 20) << "posXEdit"
                                                   << "1040" << QRectF(1040, 10, 20, 20);
        // The factor is 300 / 600 = 0.5, which takes the width from 1200 to 600. The width starts
        // out larger than the bed's 1050 and must enter the calculation uncut.
        QTest::newRow("locked frame wider than the old range") << QSize(1050, 630) << QRectF(0, 0, 1200, 600)
                                                               << "heightEdit" << "300" << QRectF(0, 0, 600, 300);
        // The width may reach the bed's diagonal, the square root of 1050² + 630², about 1224.5.
        // The locked height follows as 1224 * 50 / 100 = 612.
        QTest::newRow("typed width of a whole turned bed") << QSize(1050, 630) << QRectF(0, 0, 100, 50)
                                                           << "widthEdit" << "1224" << QRectF(0, 0, 1224, 612);
        // Y and width lie far outside what a 300 x 230 bed would allow, yet an edit of X must not
        // pull them into range.
        QTest::newRow("frame off a small bed stays where it is") << QSize(300, 230) << QRectF(-900, 2500, 1500, 20)
                                                                 << "posXEdit" << "-800"
                                                                 << QRectF(-800, 2500, 1500, 20);
        // A width of 0.01 would give a height of 0.005, below the smallest side of 0.01. The
        // height is held at 0.01 instead and the width becomes 0.02, which keeps the ratio of 2 to
        // 1.
        QTest::newRow("smallest locked width") << QSize(1050, 630) << QRectF(10, 10, 1200, 600) << "widthEdit"
                                               << "0.01" << QRectF(10, 10, 0.02, 0.01);
        // The same limit with the sides swapped: the width is the short side here, so it is held
        // at 0.01 and the height becomes 0.02.
        QTest::newRow("smallest locked height") << QSize(1050, 630) << QRectF(10, 10, 600, 1200) << "heightEdit"
                                                << "0.01" << QRectF(10, 10, 0.01, 0.02);
        // Zero is no usable size, so the edit leaves both sides as they were instead of shrinking
        // them to the minimum.
        QTest::newRow("height typed as zero") << QSize(1050, 630) << QRectF(10, 10, 600, 1200) << "heightEdit"
                                              << "0" << QRectF(10, 10, 600, 1200);
    }
    void editsOnTheWorkArea()
    {
        QFETCH(QSize, area);
        QFETCH(QRectF, rect);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QRectF, result);

        MainScene scene;
        // The area must be set before the bar is bound, because binding takes the limits of the
        // boxes from the scene.
        scene.setMovableRange(area);
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(0, 0, 40, 25));
        frame->curRect = rect;
        ItemShapeWidget bar(nullptr);
        bar.show();
        bar.selectChange(frame);

        enter(box(bar, qPrintable(boxName)), typed);
        QCOMPARE(frame->curRect, result);
        QVERIFY(frame->curRect.width() >= 0.01 && frame->curRect.height() >= 0.01);
    }

    // A larger work area set after binding reaches the boxes with the next
    // refill, as the settings' new area does through the scene change.
    void newWorkAreaReachesTheBoxes()
    {
        MainScene scene;
        scene.setMovableRange(QSize(300, 230));
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(10, 10, 40, 25));
        ItemShapeWidget bar(nullptr);
        bar.show();
        bar.selectChange(frame);
        QCOMPARE(box(bar, "posXEdit")->maximum(), 300.0);
        // Sizes are limited by the bed's diagonal, rounded up: the square root of 300² + 230² is
        // about 378.02, which gives 379.
        QCOMPARE(box(bar, "widthEdit")->maximum(), 379.0);

        scene.setMovableRange(QSize(1050, 630));
        bar.updateEdit();
        QCOMPARE(box(bar, "posXEdit")->maximum(), 1050.0);
        // For 1050 x 630 the diagonal is about 1224.5, rounded up to 1225.
        QCOMPARE(box(bar, "widthEdit")->maximum(), 1225.0);
        // This value lies past the former limit of 300, so it proves that the new range also holds
        // for typing.
        enter(box(bar, "posXEdit"), QStringLiteral("1020"));
        QCOMPARE(frame->curRect.x(), 1020.0);
    }

    // Every label and every value, down to the largest a box can hold, is
    // shown whole in the fonts in use, also at the bar's smallest width.
    void textsFitAtTheSmallestWidth_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("angle");
        QTest::newRow("values of a small bed") << QSize(300, 230) << QRectF(129, 129, 129, 129) << -179.0;
        QTest::newRow("four digits and two decimals") << QSize(1050, 630) << QRectF(1000, -1000, 1000, 1224)
                                                      << -180.0;
        // The diagonal of this bed is about 4242.6, rounded up to 4243, so these are the longest
        // texts the boxes have to hold, with the minus sign on X and Y.
        QTest::newRow("largest bed") << QSize(3000, 3000) << QRectF(-4243, -4243, 4243, 4243) << 0.0;
    }
    void textsFitAtTheSmallestWidth()
    {
        QFETCH(QSize, area);
        QFETCH(QRectF, rect);
        QFETCH(double, angle);

        MainScene scene;
        scene.setMovableRange(area);
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(0, 0, 40, 25));
        // Adds a remainder too small to change the two decimals shown: a side of 129.004 still
        // reads 129.00.
        frame->curRect = rect.adjusted(0, 0, 0.004, 0.004);
        frame->angle = angle;
        ItemShapeWidget bar(nullptr);
        bar.selectChange(frame);
        bar.show();
        // Sizes and fonts are measured below, so the layout has to be in effect on a shown window
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // One pixel is less than the layout allows, so the bar stops at its minimum width, which
        // the next line confirms.
        bar.resize(1, bar.height());
        QCOMPARE(bar.width(), bar.minimumSizeHint().width());

        for (QAbstractSpinBox *spin : bar.findChildren<QAbstractSpinBox *>()) {
            auto *edit = spin->findChild<QLineEdit *>();
            const QString text = edit->text();
            // The size and position texts must carry their decimals, or the width check would pass
            // on a shorter text than the longest one. The rotation box has whole numbers and is
            // exempt.
            QVERIFY2(text.contains(QLatin1Char('.')) || spin == rotateBox(bar), qPrintable(text));
            QVERIFY2(lineEditTextShownWhole(edit), qPrintable(spin->objectName() + QLatin1String(": ") + text));
        }
        for (QLabel *label : bar.findChildren<QLabel *>())
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
        for (QWidget *widget : bar.findChildren<QWidget *>()) {
            // Hidden widgets and separate windows such as popups take no room in the bar, so their
            // geometry says nothing about the layout.
            if (!widget->isVisibleTo(&bar) || widget->isWindow())
                continue;
            // A child's own position is relative to its direct parent, so it is mapped to the bar
            // before the comparison.
            const QRect inBar(widget->mapTo(&bar, QPoint(0, 0)), widget->size());
            QVERIFY2(bar.rect().contains(inBar), qPrintable(widget->objectName()));
        }
    }

    void everyFinishedEditIsOneRecord()
    {
        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(10, 20, 40, 25));
        ItemShapeWidget bar(nullptr);
        bar.show();
        QSignalSpy changes(&bar, &ItemShapeWidget::shapeChanged);

        // Binding, refilling and binding again must not multiply the connections.
        bar.selectChange(frame);
        bar.updateEdit();
        bar.selectChange(frame);
        bar.updateEdit();
        QDoubleSpinBox *y = box(bar, "posYEdit");
        y->setFocus();
        // Return without any change still counts as a finished edit. Two of them must give two
        // signals; connections doubled by the second binding would give four.
        QTest::keyClick(y, Qt::Key_Return);
        QTest::keyClick(y, Qt::Key_Return);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(frame->curRect, QRectF(10, 20, 40, 25));
    }

    void refillFollowsTheFrame()
    {
        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(10, 20, 40, 25));
        ItemShapeWidget bar(nullptr);
        bar.selectChange(frame);
        // Disabled by hand here, so the check below shows that a refill changes the values but not
        // whether the box can be used.
        rotateBox(bar)->setEnabled(false);
        QSignalSpy changes(&bar, &ItemShapeWidget::shapeChanged);

        frame->curRect = QRectF(1.5, 2.25, 3, 4);
        frame->angle = 12.9;
        bar.updateEdit();
        QCOMPARE(box(bar, "posXEdit")->value(), 1.5);
        QCOMPARE(box(bar, "posYEdit")->value(), 2.25);
        QCOMPARE(box(bar, "widthEdit")->value(), 3.0);
        QCOMPARE(box(bar, "heightEdit")->value(), 4.0);
        QCOMPARE(rotateBox(bar)->value(), 12);
        QVERIFY(!rotateBox(bar)->isEnabled());
        // Filling the boxes from the frame is not an edit, so it must not emit anything that would
        // become an undo record.
        QCOMPARE(changes.count(), 0);
    }

    void actualSizeRestoresTheNativeSize()
    {
        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(0, 0, 40, 25));
        frame->curRect = QRectF(30, 40, 80, 50);
        // Brings the frame's transform to the doubled size, so that the button starts from a frame
        // that is really scaled.
        applyCurrent(frame);
        ItemShapeWidget bar(nullptr);
        bar.selectChange(frame);
        QSignalSpy changes(&bar, &ItemShapeWidget::shapeChanged);

        QTest::mouseClick(child<CustomPushButton>(bar, "actualFitButton"), Qt::LeftButton);
        QCOMPARE(changes.count(), 1);
        // Only the size returns to the native 40 x 25; the top left corner stays at 30, 40.
        QCOMPARE(frame->curRect, QRectF(30, 40, 40, 25));
        QCOMPARE(frame->prevRect, QRectF(30, 40, 80, 50));
    }

    // An edit of one frame records the present geometry of every selected frame
    // as its old geometry, so undoing it leaves the others where they are now.
    void editRecordsEverySelectedFrame()
    {
        QGraphicsScene scene;
        GraphicsFlexibleFrame *edited = makeFrame(scene, QRectF(10, 20, 40, 25));
        GraphicsFlexibleFrame *other = makeFrame(scene, QRectF(100, 100, 10, 10));
        edited->setSelected(true);
        other->setSelected(true);
        // An earlier nudge moved the other frame without touching its slots.
        other->prevRect = QRectF(100, 100, 10, 10);
        // From here the other frame's current values differ from its previous ones, 105 against
        // 100 and 15 degrees against 0, which makes a missing update visible.
        other->curRect = QRectF(105, 100, 10, 10);
        other->prevAngle = 0;
        other->angle = 15;
        applyCurrent(other);
        ItemShapeWidget bar(nullptr);
        bar.show();
        bar.selectChange(edited);

        enter(box(bar, "posXEdit"), QStringLiteral("12"));
        QCOMPARE(edited->prevRect, QRectF(10, 20, 40, 25));
        // The edit was made on one frame, yet the other's old rectangle now holds its present X of
        // 105 instead of 100.
        QCOMPARE(other->prevRect, QRectF(105, 100, 10, 10));
        QCOMPARE(other->prevAngle, 15.0);

        // Size edits and the actual-size button have to record the other frame just as the
        // position edit did.
        enter(box(bar, "widthEdit"), QStringLiteral("20"));
        QCOMPARE(other->prevRect, QRectF(105, 100, 10, 10));
        QTest::mouseClick(child<CustomPushButton>(bar, "actualFitButton"), Qt::LeftButton);
        QCOMPARE(other->prevRect, QRectF(105, 100, 10, 10));
        QCOMPARE(other->prevAngle, 15.0);
    }

    // The same through the undo history: a redo leaves the frames' previous
    // geometry behind, and undoing the bar's next edit must not take the other
    // frame back there.
    void undoOfAnEditMovesNoOtherFrame()
    {
        MainScene scene;
        CommandManager manager(&scene);
        GraphicsFlexibleFrame *edited = makeFrame(scene, QRectF(10, 20, 40, 25));
        GraphicsFlexibleFrame *other = makeFrame(scene, QRectF(100, 100, 10, 10));
        edited->setSelected(true);
        other->setSelected(true);
        ItemShapeWidget bar(nullptr);
        bar.show();
        // With this connection each finished edit goes to the manager as a record, which undo and
        // redo below then work on.
        connect(&bar, SIGNAL(shapeChanged(bool)), &manager, SLOT(shapeChangeCommand(bool)));

        // A drag of both frames 5 mm to the right, undone and redone.
        for (GraphicsFlexibleFrame *frame : {edited, other}) {
            // The present geometry has to be stored as the old one before the move, or the undo
            // below would have nothing to go back to.
            frame->passCurAngle();
            frame->passCurRect();
            frame->curRect.translate(5, 0);
        }
        manager.shapeChangeCommand(true);
        manager.undo();
        manager.redo();
        QCOMPARE(other->curRect, QRectF(105, 100, 10, 10));

        bar.selectChange(edited);
        enter(box(bar, "widthEdit"), QStringLiteral("80"));
        // One record for the drag and one for the width, so a single undo takes back the width
        // alone.
        QCOMPARE(manager.undoStack->count(), 2);
        // X is 15 from the drag, and the locked height doubles with the width: 80 / 40 = 2 gives
        // 50.
        QCOMPARE(edited->curRect, QRectF(15, 20, 80, 50));

        manager.undo();
        QCOMPARE(edited->curRect, QRectF(15, 20, 40, 25));
        // Old values left over from the drag would put this frame back at X 100 here.
        QCOMPARE(other->curRect, QRectF(105, 100, 10, 10));
        manager.redo();
        QCOMPARE(edited->curRect, QRectF(15, 20, 80, 50));
        QCOMPARE(other->curRect, QRectF(105, 100, 10, 10));
    }

    // A frame turned by a drag of its rotate handle and placed at values the
    // boxes cannot show keeps every value the user did not change, whichever
    // box is edited or left, bit for bit; a locked resize scales the other
    // side from the frame's exact size. "kept" stands for the value before
    // the edit. A sliver narrower than the smallest side a resize keeps stays
    // as narrow when no box changes.
    void untouchedBoxesKeepTheExactValues_data()
    {
        // Not-a-number equals no value, itself included, so it cannot be mistaken for an expected
        // number and has to be detected with qIsNaN.
        const double kept = qQNaN();
        // None of these values fits two decimals except the width: X shows as 123.46 and the
        // height of 33.333... as 33.33, so writing back a shown value would be noticed.
        const QRectF plate(123.456789, 45.678912, 100, 100.0 / 3);
        // The width of 0.004 shows as 0.00 and lies below the 0.01 a resize keeps, so both the
        // shown value and the limit could spoil it.
        const QRectF sliver(123.456789, 45.678912, 0.004, 5);
        QTest::addColumn<QRectF>("placed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QList<double>>("expected"); // x, y, width, height, angle
        const QList<double> allKept{kept, kept, kept, kept, kept};
        // An empty text means that the box is left with Tab and nothing is typed.
        QTest::newRow("tab through X and Y") << plate << QStringList{"posXEdit", "posYEdit"} << QString() << true
                                             << allKept;
        QTest::newRow("tab through width and height") << plate << QStringList{"widthEdit", "heightEdit"}
                                                      << QString() << true << allKept;
        QTest::newRow("tab through the rotation") << plate << QStringList{"rotateEdit"} << QString() << true
                                                  << allKept;
        QTest::newRow("Y typed") << plate << QStringList{"posYEdit"} << "60" << true
                                 << QList<double>{kept, 60, kept, kept, kept};
        QTest::newRow("X typed") << plate << QStringList{"posXEdit"} << "130" << true
                                 << QList<double>{130, kept, kept, kept, kept};
        QTest::newRow("rotation typed") << plate << QStringList{"rotateEdit"} << "-90" << true
                                        << QList<double>{kept, kept, kept, kept, -90};
        // The factor 50 / 100 applies to the exact height and gives 50 / 3. Scaling the shown
        // 33.33 would give 16.665 instead.
        QTest::newRow("locked width") << plate << QStringList{"widthEdit"} << "50" << true
                                      << QList<double>{kept, kept, 50, 50.0 / 3, kept};
        // The factor is 20 / (100 / 3) = 0.6, so the width of 100 becomes 60.
        QTest::newRow("locked height") << plate << QStringList{"heightEdit"} << "20" << true
                                       << QList<double>{kept, kept, 60, 20, kept};
        QTest::newRow("unlocked width") << plate << QStringList{"widthEdit"} << "50" << false
                                        << QList<double>{kept, kept, 50, kept, kept};
        QTest::newRow("unlocked height") << plate << QStringList{"heightEdit"} << "20" << false
                                         << QList<double>{kept, kept, kept, 20, kept};
        QTest::newRow("tab through the width of a sliver") << sliver << QStringList{"widthEdit"} << QString()
                                                           << true << allKept;
        QTest::newRow("tab through the height of a sliver") << sliver << QStringList{"heightEdit"} << QString()
                                                            << true << allKept;
        QTest::newRow("tab through width and height of a sliver, unlocked")
            << sliver << QStringList{"widthEdit", "heightEdit"} << QString() << false << allKept;
        QTest::newRow("tab through every box of a sliver")
            << sliver << QStringList{"posXEdit", "posYEdit", "widthEdit", "heightEdit", "rotateEdit"} << QString()
            << true << allKept;
        // A real edit of the position must not raise the width of 0.004 to the smallest size
        // either.
        QTest::newRow("sliver moved") << sliver << QStringList{"posXEdit"} << "130" << true
                                      << QList<double>{130, kept, kept, kept, kept};
    }
    void untouchedBoxesKeepTheExactValues()
    {
        QFETCH(QRectF, placed);
        QFETCH(QStringList, boxes);
        QFETCH(QString, typed);
        QFETCH(bool, locked);
        QFETCH(QList<double>, expected);

        QTemporaryDir dir;
        Canvas canvas;
        ItemShapeWidget bar(nullptr);
        // These three connections close the loop: a selection binds the bar, a change of the scene
        // refills it, and a finished edit becomes an undo record, after which the scene changes
        // again.
        connect(canvas.scene, SIGNAL(selectionChanged(QGraphicsItem*)), &bar, SLOT(selectChange(QGraphicsItem*)));
        connect(canvas.scene, SIGNAL(changed(QList<QRectF>)), &bar, SLOT(updateEdit()));
        connect(&bar, SIGNAL(shapeChanged(bool)), canvas.manager, SLOT(shapeChangeCommand(bool)));
        const QList<ItemInfo *> items = canvas.import({ItemFixture::drawing(dir, "plate.svg", 100, 50)});
        QCOMPARE(items.size(), 1);
        GraphicsFlexibleFrame *frame = items.first()->frame;
        CanvasFixture::place(frame, placed);
        // The selection is cleared first so that selecting the frame is a real change, which binds
        // the bar to the geometry just placed.
        canvas.select({});
        canvas.select({frame});

        // Turned by its rotate handle, to an angle of no whole degrees.
        SizeGrip *rotateHandle = nullptr;
        for (SizeGrip *handle : frame->handleItems()) {
            if (handle->code == SizeGrip::Rotate)
                rotateHandle = handle;
        }
        QVERIFY(rotateHandle && rotateHandle->isVisible());
        const QPointF handleAt = rotateHandle->scenePos();
        ViewMouse::drag(canvas.view, handleAt, handleAt + QPointF(17, 3));
        const double turned = frame->angle;
        // The case proves nothing with a whole angle, since the box would then show it exactly, so
        // the drag has to produce a fraction.
        QVERIFY2(turned > 1.0 && turned != std::trunc(turned), qPrintable(QString::number(turned)));
        QCOMPARE(frame->curRect.size(), placed.size());

        bar.show();
        // Focus and Tab work only in an active window, so the bar is activated and waited for
        // before the clicks.
        bar.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        // The scene reports its changes from the event loop, so the box may catch up with the drag
        // only after a moment.
        QTRY_COMPARE(rotateBox(bar)->value(), int(turned));
        auto *lock = child<CustomPushButton>(bar, "aspectLockButton");
        if (!locked)
            QTest::mouseClick(lock, Qt::LeftButton);
        QCOMPARE(lock->isChecked(), locked);
        const QRectF before = frame->curRect;
        const QTransform placement = frame->transform();
        const QList<double> exact{before.x(), before.y(), before.width(), before.height(), turned};
        // Confirms that the box shows a rounded X while the frame holds 123.456789.
        QCOMPARE(box(bar, "posXEdit")->value(), 123.46);
        // Earlier steps such as the drag may already have left records, so the count is taken as a
        // base for the checks and for the undo at the end.
        const int records = canvas.records();

        for (const QString &name : boxes) {
            // Clicked into its text, clear of the arrows.
            auto *edited = child<QAbstractSpinBox>(bar, qPrintable(name));
            QTest::mouseClick(edited, Qt::LeftButton, Qt::NoModifier, QPoint(4, edited->height() / 2));
            QVERIFY(edited->hasFocus());
            if (typed.isEmpty()) {
                // Tab takes the focus away, which finishes the edit just as Return does, but with
                // the text untouched.
                QTest::keyClick(edited, Qt::Key_Tab);
                QVERIFY(!edited->hasFocus());
            } else {
                enter(edited, typed);
            }
            // Lets the scene report the change, so that the bar is refilled before the next box is
            // used.
            QCoreApplication::processEvents();
        }

        // Every box left is one record; a Tab may also land in a box that the
        // next box's focus leaves again, which is one more.
        QVERIFY(canvas.records() >= records + boxes.size());
        const QList<double> now{frame->curRect.x(), frame->curRect.y(), frame->curRect.width(),
                                frame->curRect.height(), frame->angle};
        const char *names[] = {"x", "y", "width", "height", "angle"};
        for (int i = 0; i < now.size(); ++i) {
            const bool isKept = qIsNaN(expected.at(i));
            const double wanted = isKept ? exact.at(i) : expected.at(i);
            // A kept value must match exactly, since a rounding error is what the test looks for.
            // Typed or scaled values such as 50 / 3 may differ in the last digits.
            QVERIFY2(now.at(i) == wanted || (!isKept && qFuzzyCompare(now.at(i), wanted)),
                     qPrintable(QStringLiteral("%1 is %2, not %3").arg(QLatin1String(names[i]))
                                    .arg(now.at(i), 0, 'g', 17).arg(wanted, 0, 'g', 17)));
        }
        // Records of edits that changed nothing leave the frame where it is.
        if (std::all_of(expected.cbegin(), expected.cend(), [](double value) { return qIsNaN(value); }))
            QCOMPARE(frame->transform(), placement);
        // Undo takes every edit back to the exact geometry.
        while (canvas.records() > records)
            canvas.manager->undo();
        // The undo stopped at the base count, so the turn made with the handle is still in place
        // and the frame must match it exactly.
        QCOMPARE(frame->curRect, before);
        QCOMPARE(frame->angle, turned);
        QCOMPARE(frame->transform(), placement);
    }

    // The rotation box shows any angle a project holds, beyond int's range
    // and not a number included, without undefined conversions.
    void anyAngleIsShown_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("shown");
        // A value this large does not fit an int and converting it directly is undefined, so it
        // has to be limited to 180 first.
        QTest::newRow("1e300") << 1e300 << 180;
        QTest::newRow("-1e300") << -1e300 << -180;
        QTest::newRow("infinity") << qInf() << 180;
        // Not-a-number is neither above nor below a limit, so limiting alone does not settle it;
        // it is shown as 0.
        QTest::newRow("not a number") << qQNaN() << 0;
        QTest::newRow("just past the box") << 180.9 << 180;
        // Cut towards zero, so -0.7 shows as 0 and not as -1.
        QTest::newRow("negative fraction") << -0.7 << 0;
    }
    void anyAngleIsShown()
    {
        QFETCH(double, angle);
        QFETCH(int, shown);
        QGraphicsScene scene;
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(10, 20, 40, 25));
        frame->angle = angle;
        ItemShapeWidget bar(nullptr);
        bar.show();
        bar.selectChange(frame);
        QCOMPARE(rotateBox(bar)->value(), shown);

        // Editing another box leaves the stored angle as it was.
        enter(box(bar, "posXEdit"), QStringLiteral("15"));
        QCOMPARE(frame->curRect.x(), 15.0);
        // Not-a-number never compares equal to itself, so that row needs its own test.
        QVERIFY(frame->angle == angle || (qIsNaN(angle) && qIsNaN(frame->angle)));
    }

    void actualSizeIsOneUndoStep()
    {
        MainScene scene;
        CommandManager manager(&scene);
        GraphicsFlexibleFrame *frame = makeFrame(scene, QRectF(0, 0, 40, 25));
        frame->curRect = QRectF(30, 40, 80, 50);
        applyCurrent(frame);
        ItemShapeWidget bar(nullptr);
        connect(&bar, SIGNAL(shapeChanged(bool)), &manager, SLOT(shapeChangeCommand(bool)));
        bar.selectChange(frame);

        QTest::mouseClick(child<CustomPushButton>(bar, "actualFitButton"), Qt::LeftButton);
        QCOMPARE(frame->curRect, QRectF(30, 40, 40, 25));
        // The scale is measured against the native size: 40 / 40 = 1. It shows that the record
        // also updated the transform and not just the rectangle.
        QCOMPARE(frame->transformParam0(), 1.0);
        manager.undo();
        QCOMPARE(frame->curRect, QRectF(30, 40, 80, 50));
        // One undo is enough to return both rectangle and transform, with a scale of 80 / 40 = 2.
        QCOMPARE(frame->transformParam0(), 2.0);
    }
};

QTEST_MAIN(TstItemShapeWidget)
#include "tst_itemShapeWidget.moc"
