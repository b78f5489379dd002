/*
 * Drives a canvas by synthesized mouse, key, drop and menu input and checks what follows in frame
 * rectangles, selection, undo records and painted pixels. Test functions run between init(), which
 * builds a new canvas and waits until its view is on the screen, and cleanup(), which deletes it
 * and fails the test if connection warnings were gathered. Most tests put drawings at known scene
 * rectangles through addDrawing(), send input at scene points and compare curRect before and after
 * undo or redo. The DataManager instance is shared state, so tests that look at isSaved set it
 * themselves first. Painting tests compare pixels, either screen against fresh repaint or a
 * partial paint against a whole one.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/itemInfo.h"
#include "graphics/sizeGrip.h"
#include "ui/command/commandManager.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/graphicArea/maintenanceView.h"

#include "support/canvasFixture.h"
#include "support/connectWarningGuard.h"
#include "support/itemFixture.h"

#include <QGraphicsLineItem>
#include <QScreen>
#include <QWindow>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

namespace {

// Chooses the entry with this text in the next context menu, after reporting
// which entries it shows and whether each is enabled.
void chooseInNextMenu(const QString &entry, QStringList *shown)
{
    // The poll runs from timers after this function has returned and schedules itself again, so it
    // lives on the heap behind a shared pointer. The list behind shown is written at that later
    // time and must still exist then. Call this before the press that opens the menu: a menu that
    // blocks in an event loop of its own still serves the timer there.
    auto poll = std::make_shared<std::function<void()>>();
    // Copied, so that the later comparison is by the text of the name and not by a pointer that
    // QtTest may have moved on from.
    const QByteArray startedIn = QTest::currentTestFunction();
    *poll = [entry, shown, poll, startedIn]() {
        // A menu that never came must leave no poll behind for a later test.
        if (startedIn != QTest::currentTestFunction())
            return;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            // No popup yet: look again in 10 ms, for as long as the same test function is running.
            QTimer::singleShot(10, *poll);
            return;
        }
        QAction *chosen = nullptr;
        // The report holds what a user could see, in menu order. Separators and hidden entries are
        // left out, and a disabled one is marked, as in "paste (disabled)".
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            shown->append(action->text() + (action->isEnabled() ? "" : " (disabled)"));
            // A disabled entry is reported but not chosen, so asking for "paste" before anything
            // was copied takes the closing branch below.
            if (action->text() == entry && action->isEnabled())
                chosen = action;
        }
        if (chosen) {
            // The choice goes through the menu's own key handling, which both triggers the action
            // and closes the menu. Triggering the action directly would leave the menu open.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // With nothing to choose the menu still has to go, or a press that waits for it to end
            // would not return to the test.
            menu->close();
        }
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

// The canvas driven through an editing view by real mouse and key events.
class TstMainScene : public QObject
{
    Q_OBJECT

private:
    ConnectWarningGuard guard;
    // One directory for the whole run, unlike the canvas, and removed together with the test
    // object.
    QTemporaryDir dir;
    // Owned by the test: made in init(), deleted and set to null in cleanup(), so no frame pointer
    // may be carried from one test function or data row to the next.
    Canvas *canvas = nullptr;

    // Makes a drawing as large as rect, imports it and places it there. It returns null if the
    // import gives anything but one item, because QVERIFY cannot be used in a function that
    // returns a value; callers check the pointer instead.
    GraphicsFlexibleFrame *addDrawing(const QString &name, const QRectF &rect)
    {
        const QList<ItemInfo *> items
            = canvas->import({ItemFixture::drawing(dir, name, rect.width(), rect.height())});
        if (items.size() != 1)
            return nullptr;
        CanvasFixture::place(items.first()->frame, rect);
        return items.first()->frame;
    }

    // Takes curRect as scene coordinates. That holds while the frame's pos() is (0, 0), which
    // bodyDragIsOneRecord() checks after a drag.
    static QPointF centre(GraphicsFlexibleFrame *frame) { return frame->curRect.center(); }

    // The viewport as the view last put it on the screen, not painted anew.
    QImage shownViewport() const
    {
        // The grab is of the top-level window, so the viewport's place within that window has to
        // be worked out first. The window must already have a native handle, which the wait in
        // init() ensures.
        QWidget *viewport = canvas->view->viewport();
        QWidget *window = viewport->window();
        const QPoint inWindow = viewport->mapTo(window, QPoint(0, 0));
        return window->windowHandle()->screen()
            ->grabWindow(window->winId(), inWindow.x(), inWindow.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The viewport painted anew from the scene as it now stands.
    QImage repaintedViewport() const
    {
        // grab() has the widget paint into a pixmap and leaves the screen alone. The format is the
        // same as in shownViewport(), so that the two images can be compared directly.
        return canvas->view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Sends one move of a drag and lets the view paint what it changed, so
    // that every step of the drag reaches the screen.
    bool paintedMove(QPointF scenePos)
    {
        // The picture has to be taken before the move, as the wait looks for any difference from
        // it. The wait runs the event loop, so the view's paint events are delivered. A move that
        // changes nothing visible makes this return false after five seconds.
        const QImage before = shownViewport();
        ViewMouse::move(canvas->view, scenePos);
        return QTest::qWaitFor([&] { return shownViewport() != before; }, 5000);
    }

private slots:
    void initTestCase()
    {
        // The spies on selectionChanged(QGraphicsItem*) store the item in a QVariant, which needs
        // the pointer type registered under the name used in the signal before a spy is created.
        qRegisterMetaType<QGraphicsItem *>("QGraphicsItem*");
    }

    void init()
    {
        // Runs before each data row too, so rows do not see each other's frames or undo records.
        canvas = new Canvas;
        QVERIFY(QTest::qWaitForWindowExposed(canvas->view));
    }

    void cleanup()
    {
        // The canvas goes first, so that warnings raised while it is being destroyed are counted
        // by the check below as well.
        delete canvas;
        canvas = nullptr;
        QVERIFY2(ConnectWarningGuard::warnings().isEmpty(),
                 qPrintable(ConnectWarningGuard::warnings().join('\n')));
    }

    void grid_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<double>("verticalLength");
        // The counts fit one line every 50 units starting at 0: 600 / 50 + 1 = 13 vertical and 400
        // / 50 + 1 = 9 horizontal.
        QTest::newRow("600 x 400") << QSize(600, 400) << 13 << 9 << 400.0;
        // Sides that are no multiple of 50 add no line at the far edge: 615 / 50 is 12 and a rest,
        // so there are still 13 verticals. They do run the full 410, past the last horizontal at
        // 400.
        QTest::newRow("615 x 410") << QSize(615, 410) << 13 << 9 << 410.0;
        // Smaller than one step in both directions, which leaves just the lines through 0.
        QTest::newRow("40 x 30") << QSize(40, 30) << 1 << 1 << 30.0;
    }

    void grid()
    {
        QFETCH(QSize, area);
        QFETCH(int, vertical);
        QFETCH(int, horizontal);
        QFETCH(double, verticalLength);

        MainScene scene;
        // The range comes before the grid, since the number and length of the lines follow from
        // the area.
        scene.setMovableRange(area);
        scene.createGrid();
        QCOMPARE(scene.sceneRect(), QRectF(QPointF(0, 0), area));
        QCOMPARE(scene.workArea->rect(), QRectF(QPointF(0, 0), area));
        QCOMPARE(scene.workArea->pen().color(), QColor(Qt::red));
        QCOMPARE(scene.workArea->pen().style(), Qt::DotLine);
        int verticals = 0;
        for (QGraphicsLineItem *line : scene.gridLines) {
            const QLineF l = line->line();
            // Equal x at both ends marks a vertical line. The rest are taken as horizontal by
            // subtraction after the loop.
            if (l.x1() == l.x2()) {
                ++verticals;
                QCOMPARE(l.length(), verticalLength);
            }
            QVERIFY(l.x2() <= area.width() && l.y2() <= area.height());
            QCOMPARE(line->scene(), &scene);
        }
        QCOMPARE(verticals, vertical);
        QCOMPARE(scene.gridLines.size() - verticals, horizontal);

        // Hiding concerns the grid lines alone; the work area's outline stays visible.
        scene.hideGrid();
        QVERIFY(!scene.gridLines.first()->isVisible());
        QVERIFY(scene.workArea->isVisible());
        scene.showGrid();
        QVERIFY(scene.gridLines.last()->isVisible());
        // Destroying the grid empties gridLines but leaves the work area in the scene.
        scene.destructGrid();
        QVERIFY(scene.gridLines.isEmpty());
        QCOMPARE(scene.workArea->scene(), &scene);
    }

    // The work-area outline's dots keep their places on the work area when
    // a paint covers only part of it: a smaller device (a view's own pixmap,
    // not its window), one cut off at the outline's middle, only a part of
    // it repainted. What each paint shows is what a paint of the whole
    // outline shows there.
    void workAreaOutlineKeepsItsDots_data()
    {
        // The window is the part of the whole painting that the smaller device shows, in pixels of
        // the whole. The exposed rectangle is the part repainted, in pixels of that window.
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("exposed");
        const QRect view(0, 0, 729, 522);
        const auto add = [&](const char *name, double scale, QPointF origin, QRect window, QRect exposed) {
            QTest::newRow(name) << scale << origin << window << exposed;
        };
        // Zoomed in four times: a pen thinner than a pixel.
        const double zoomed = 5.64708;
        // Puts the window's far corner just past the work area's. At 5.64708 the area measures
        // 2258.8 by 1694.1 pixels, so the window starts at (2258 + 15 - 729, 1694 + 15 - 522) =
        // (1544, 1187). The area's corner, at about (2268.8, 1704.1) in the whole, then shows at
        // about (724.8, 517.1) in a window of 729 by 522.
        const QPoint far(int(400 * zoomed) + 15 - view.width(), int(300 * zoomed) + 15 - view.height());
        add("top-left corner", zoomed, {10, 10}, view.translated(10, 10), view);
        add("left edge, a third down", zoomed, {10, 10}, view.translated(10, 130), view);
        add("top edge, a way right", zoomed, {10, 10}, view.translated(97, 10), view);
        add("bottom-right corner", zoomed, {10, 10}, view.translated(far), view);
        // Rows 37 to 137 of the window are repainted, so the paint both starts and ends in the
        // middle of the edge.
        add("a part of the left edge repainted", zoomed, {10, 10}, view.translated(10, 130), {0, 37, 100, 101});
        // The work area's corner between pixels.
        add("top-left corner, off the pixel grid", 2.8913, {10.25, 10.37}, view.translated(10, 10), view);
        add("left edge, off the pixel grid", 2.8913, {10.25, 10.37}, view.translated(10, 130), view);
        // A pen wider than a pixel, which Qt dashes along the whole line.
        add("left edge, wide pen", 14.3, {10, 10}, view.translated(10, 130), view);
    }
    void workAreaOutlineKeepsItsDots()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, origin);
        QFETCH(QRect, window);
        QFETCH(QRect, exposed);
        MainScene scene;
        scene.setMovableRange(QSize(400, 300));
        scene.createGrid();
        // Paints the frame as a view does, the work area's corner at corner
        // of a device of the given size, only over painted.
        const auto paint = [&](const QSize &size, const QPointF &corner, const QRect &painted) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::lightGray);
            QPainter painter(&image);
            painter.setClipRect(painted);
            // The left factor is applied first: scene units are scaled, then shifted in device
            // pixels, so the shift itself is not scaled and the work area's (0, 0) lands exactly
            // on corner.
            const QTransform toDevice = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(corner.x(), corner.y());
            painter.setWorldTransform(toDevice);
            QStyleOptionGraphicsItem option;
            // The painted pixels mapped back to the item's units and cut to its bounds. An item
            // that draws only within exposedRect gets the same limits here as in a partial
            // repaint.
            option.exposedRect = toDevice.inverted().mapRect(QRectF(painted)) & scene.workArea->boundingRect();
            scene.workArea->paint(&painter, &option);
            return image;
        };
        // The 20 extra pixels leave room for the origin of about 10 before the work area and
        // nearly as much after it, so the outline is not cut in the reference picture.
        const QSize wholeSize(int(400 * scale) + 20, int(300 * scale) + 20);
        QVERIFY(QRect(QPoint(0, 0), wholeSize).contains(window));
        const QImage whole = paint(wholeSize, origin, QRect(QPoint(0, 0), wholeSize));
        // Moving the corner by the window's position keeps the same scene point under the same
        // pixel. For the left edge at (10, 130) the corner becomes (0, -120), which is 120 pixels
        // above the device.
        const QImage part = paint(window.size(), origin - window.topLeft(), exposed);
        int outline = 0;
        int moved = 0;
        for (int y = exposed.top(); y <= exposed.bottom(); ++y) {
            for (int x = exposed.left(); x <= exposed.right(); ++x) {
                // The same pixel in the whole painting: window pixel (x, y) lies at that point
                // plus the window's top left.
                const QRgb shown = whole.pixel(x + window.left(), y + window.top());
                outline += shown != qRgb(255, 255, 255) && shown != QColor(Qt::lightGray).rgb() ? 1 : 0;
                moved += part.pixel(x, y) != shown ? 1 : 0;
            }
        }
        // Counts pixels that are neither white nor the grey ground. Without any in the exposed
        // part, finding no moved pixel would prove nothing about the dots.
        QVERIFY(outline > 0);
        QCOMPARE(moved, 0);
    }

    void clickSelectsAndReportsTheFrame()
    {
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(10, 10, 20, 20));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(100, 10, 20, 20));
        QVERIFY(first && second);
        // The string form names the signal that carries the item, which is a different one from
        // QGraphicsScene's own selectionChanged() without arguments.
        QSignalSpy reported(canvas->scene, SIGNAL(selectionChanged(QGraphicsItem*)));

        ViewMouse::press(canvas->view, centre(first));
        ViewMouse::release(canvas->view, centre(first));
        QCOMPARE(canvas->scene->selectedFlexFrame(), (QList<GraphicsFlexibleFrame *>{first}));
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last().first().value<QGraphicsItem *>(), first);

        // A press on empty canvas clears the selection and is reported as well, with a null item.
        ViewMouse::press(canvas->view, QPointF(300, 300));
        ViewMouse::release(canvas->view, QPointF(300, 300));
        QVERIFY(canvas->scene->selectedFlexFrame().isEmpty());
        QCOMPARE(reported.last().first().value<QGraphicsItem *>(), nullptr);
    }

    // A press and release on a handle without a move leaves the selection as
    // it was. Qt's own release would give the selection to the handle, which
    // the deselected frame hides at once: the frames were deselected with no
    // change announced, and a Delete then took an item that no longer showed
    // as selected.
    void clickOnAHandleKeepsTheSelection_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("corner handle") << int(SizeGrip::BottomRight);
        QTest::newRow("rotate handle") << int(SizeGrip::Rotate);
    }

    void clickOnAHandleKeepsTheSelection()
    {
        QFETCH(int, code);
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(100, 100, 40, 20));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(200, 100, 40, 20));
        QVERIFY(first && second);
        canvas->select({first, second});
        // Created after the selection is made, so that it counts only what the click on the handle
        // causes.
        QSignalSpy changed(canvas->scene, &QGraphicsScene::selectionChanged);
        QPointF handleAt;
        for (SizeGrip *handle : first->handleItems()) {
            if (handle->code == code)
                handleAt = handle->scenePos();
        }

        ViewMouse::press(canvas->view, handleAt);
        ViewMouse::release(canvas->view, handleAt);

        // Compared as a set because selectedItems() promises no order. It covers items of every
        // kind, so a handle that took the selection would show here, where selectedFlexFrame()
        // lists frames alone.
        QSet<QGraphicsItem *> selected;
        for (QGraphicsItem *item : canvas->scene->selectedItems())
            selected.insert(item);
        QCOMPARE(selected, (QSet<QGraphicsItem *>{first, second}));
        QCOMPARE(canvas->scene->selectedFlexFrame(), (QList<GraphicsFlexibleFrame *>{first, second}));
        QCOMPARE(changed.count(), 0);
        for (SizeGrip *handle : first->handleItems())
            QVERIFY(handle->isVisible());
    }

    void bodyDragIsOneRecord()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(10, 10, 20, 20));
        QVERIFY(frame);
        const int records = canvas->records();
        // Set by hand, so that the check at the end shows that the drag itself cleared it.
        DataManager::getInstance()->isSaved = true;
        QSignalSpy modify(canvas->scene, SIGNAL(modify(bool)));

        ViewMouse::drag(canvas->view, QPointF(20, 20), QPointF(70, 40));

        QCOMPARE(modify.first().first().toBool(), true);
        QCOMPARE(modify.count(), 5);
        // The drag covers (50, 20), which takes the corner from (10, 10) to (60, 30). The way goes
        // into curRect while pos() stays at zero, so curRect can still be read as scene
        // coordinates; the item's bounds in the scene have to agree with it.
        QCOMPARE(frame->curRect, QRectF(60, 30, 20, 20));
        QCOMPARE(frame->pos(), QPointF(0, 0));
        QCOMPARE(frame->sceneBoundingRect().center(), QPointF(70, 40));
        QCOMPARE(canvas->records(), records + 1);
        QVERIFY(!DataManager::getInstance()->isSaved);

        canvas->manager->undo();
        QCOMPARE(frame->curRect, QRectF(10, 10, 20, 20));
        QCOMPARE(frame->sceneBoundingRect().center(), QPointF(20, 20));
        canvas->manager->redo();
        QCOMPARE(frame->curRect, QRectF(60, 30, 20, 20));
    }

    // Ctrl+A in the middle of a drag: the frames the drag takes on move from
    // where they stood then, the one it held goes on by the whole way.
    void selectAllDuringADrag()
    {
        const QList<QRectF> rects {QRectF(10, 10, 20, 20), QRectF(100, 10, 20, 20), QRectF(200, 10, 20, 20)};
        QList<GraphicsFlexibleFrame *> frames;
        for (int i = 0; i < rects.size(); ++i)
            frames << addDrawing(QStringLiteral("frame%1.svg").arg(i), rects.at(i));
        QVERIFY(!frames.contains(nullptr));

        const QPointF grip(20, 20);
        ViewMouse::press(canvas->view, grip);
        ViewMouse::move(canvas->view, grip + QPointF(5, 0));
        ViewMouse::move(canvas->view, grip + QPointF(10, 5));
        canvas->scene->allSelect();
        ViewMouse::move(canvas->view, grip + QPointF(20, 5));
        ViewMouse::move(canvas->view, grip + QPointF(30, 10));
        ViewMouse::release(canvas->view, grip + QPointF(30, 10));

        // The first frame gets the whole way, (30, 10). The other two join when the pointer stands
        // at (10, 5) from the grip, so they get only what is left: (30, 10) - (10, 5) = (20, 5).
        const QList<QPointF> shifts {{30, 10}, {20, 5}, {20, 5}};
        for (int i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames.at(i)->curRect, rects.at(i).translated(shifts.at(i)));
            QCOMPARE(frames.at(i)->pos(), QPointF(0, 0));
        }
    }

    // A save in the middle of a drag: the record goes on in a new one, so
    // that undo comes back to where the file stands.
    void saveDuringADragStartsANewRecord()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(10, 10, 20, 20));
        QVERIFY(frame);
        const int records = canvas->records();
        ViewMouse::press(canvas->view, QPointF(20, 20));
        ViewMouse::move(canvas->view, QPointF(25, 20));
        ViewMouse::move(canvas->view, QPointF(30, 20));
        // Setting the flag is all the test does to stand for a save; no file is written. It falls
        // between two pairs of moves within one press.
        DataManager::getInstance()->isSaved = true;
        ViewMouse::move(canvas->view, QPointF(35, 25));
        ViewMouse::move(canvas->view, QPointF(40, 30));
        ViewMouse::release(canvas->view, QPointF(40, 30));
        QCOMPARE(frame->curRect, QRectF(30, 20, 20, 20));
        // One record for the moves up to the save and one for those after it, though the button
        // was never released in between.
        QCOMPARE(canvas->records(), records + 2);
        QVERIFY(!DataManager::getInstance()->isSaved);

        canvas->manager->undo();
        QCOMPARE(frame->curRect, QRectF(10, 10, 20, 20));
        QVERIFY(DataManager::getInstance()->isSaved);
        canvas->manager->redo();
        QCOMPARE(frame->curRect, QRectF(30, 20, 20, 20));
        QVERIFY(!DataManager::getInstance()->isSaved);
    }

    void clickWithoutMoveIsARecordOfItsOwn()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(10, 10, 20, 20));
        QVERIFY(frame);
        const int records = canvas->records();
        DataManager::getInstance()->isSaved = true;
        ViewMouse::press(canvas->view, QPointF(22, 22));
        ViewMouse::release(canvas->view, QPointF(22, 22));
        // Even without a move, press and release on a frame add a record and clear isSaved.
        // Undoing it changes no rectangle and only brings the stack's index back to where it was.
        QCOMPARE(canvas->records(), records + 1);
        QVERIFY(!DataManager::getInstance()->isSaved);
        canvas->manager->undo();
        QCOMPARE(frame->curRect, QRectF(10, 10, 20, 20));
        QCOMPARE(canvas->manager->undoStack->index(), records);
    }

    void hoverIsNoEdit()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(10, 10, 20, 20));
        QVERIFY(frame);
        canvas->select({frame});
        const int records = canvas->records();
        QSignalSpy modify(canvas->scene, SIGNAL(modify(bool)));
        // Moves without a button, one over the selected frame and one off it. Neither may announce
        // a change or add a record.
        ViewMouse::move(canvas->view, QPointF(15, 15), Qt::NoButton);
        ViewMouse::move(canvas->view, QPointF(200, 150), Qt::NoButton);
        QCOMPARE(modify.count(), 0);
        QCOMPARE(canvas->records(), records);
    }

    void handleDragUndoesToThePress()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(100, 100, 40, 20));
        QVERIFY(frame);
        canvas->select({frame});
        SizeGrip *bottom = nullptr;
        for (SizeGrip *handle : frame->handleItems()) {
            if (handle->code == SizeGrip::Bottom)
                bottom = handle;
        }
        QVERIFY(bottom && bottom->isVisible());
        const QPointF grip = bottom->scenePos();
        const int records = canvas->records();

        ViewMouse::drag(canvas->view, grip, grip + QPointF(0, 20));

        QCOMPARE(canvas->records(), records + 1);
        // The bottom handle moves only the lower edge: 20 further down makes a height of 20 into
        // 40, within about one unit, while the top left stays.
        QCOMPARE(frame->curRect.topLeft(), QPointF(100, 100));
        QVERIFY2(qAbs(frame->curRect.height() - 40) < 1.01,
                 qPrintable(QString::number(frame->curRect.height())));
        canvas->manager->undo();
        QCOMPARE(frame->curRect, QRectF(100, 100, 40, 20));
        // Undo has to bring prevRect back together with curRect, or the two would disagree about
        // where the frame stands.
        QCOMPARE(frame->prevRect, frame->curRect);
    }

    // A selected frame's handles take the press where they lie over a
    // neighbour stacked above the frame; a press on the overlap away from
    // the handles still goes to the neighbour on top, and the processing
    // order stays as it was.
    void handlesOverANeighbourTakeThePress_data()
    {
        // The code picks the handle to press by its SizeGrip code. The value -1 matches none, so
        // the press stays at the centre of the overlap.
        QTest::addColumn<QRectF>("neighbourRect");
        QTest::addColumn<double>("neighbourAngle");
        QTest::addColumn<int>("code");
        QTest::addColumn<QPointF>("step");
        QTest::addColumn<bool>("handleTakesIt");
        // The frame is (100, 100, 60, 40); the neighbour is imported after it.
        QTest::newRow("bottom-right handle") << QRectF(150, 130, 60, 40) << 0.0 << 6 << QPointF(0, 10) << true;
        // Turned about its centre (160, 145), the neighbour still covers the frame's corner (160,
        // 140), which is only 5 units from that centre.
        QTest::newRow("bottom-right handle, neighbour turned over it")
            << QRectF(140, 125, 40, 40) << 30.0 << 6 << QPointF(0, 10) << true;
        QTest::newRow("left handle") << QRectF(80, 110, 30, 20) << 0.0 << 8 << QPointF(-10, 0) << true;
        QTest::newRow("rotate handle") << QRectF(110, 80, 40, 30) << 0.0 << 0 << QPointF(20, 0) << true;
        // The rectangles share (140, 120, 20, 20), so the press lands at (150, 130), inside both
        // and 10 units from the frame's right and bottom edges.
        QTest::newRow("overlap away from the handles") << QRectF(140, 120, 40, 40) << 0.0 << -1
                                                        << QPointF(10, 10) << false;
    }
    void handlesOverANeighbourTakeThePress()
    {
        QFETCH(QRectF, neighbourRect);
        QFETCH(double, neighbourAngle);
        QFETCH(int, code);
        QFETCH(QPointF, step);
        QFETCH(bool, handleTakesIt);

        const QRectF rect(100, 100, 60, 40);
        GraphicsFlexibleFrame *frame = addDrawing("frame.svg", rect);
        GraphicsFlexibleFrame *neighbour = addDrawing("neighbour.svg", neighbourRect);
        QVERIFY(frame && neighbour);
        // Placed a second time, because addDrawing() passes no angle.
        CanvasFixture::place(neighbour, neighbourRect, neighbourAngle);
        const QList<ItemInfo *> order = DataManager::getInstance()->ImageItem();
        canvas->select({frame});
        // The press lands on the handle, or on the overlap's centre.
        QPointF pressAt = (rect & neighbourRect).center();
        for (SizeGrip *handle : frame->handleItems()) {
            if (handle->code == code) {
                QVERIFY(handle->isVisible());
                pressAt = handle->scenePos();
            }
        }
        // The precondition of every row: the neighbour really lies under the press. Mapping into
        // its own coordinates takes its turn into account.
        QVERIFY(neighbour->contains(neighbour->mapFromScene(pressAt)));
        const QRectF neighbourBefore = neighbour->curRect;
        const double angleBefore = neighbour->angle;

        ViewMouse::drag(canvas->view, pressAt, pressAt + step);

        if (handleTakesIt) {
            QCOMPARE(canvas->scene->selectedFlexFrame(), (QList<GraphicsFlexibleFrame *>{frame}));
            QCOMPARE(neighbour->curRect, neighbourBefore);
            QCOMPARE(neighbour->angle, angleBefore);
            // Code 0 is the rotate handle, whose drag shows in the angle; the other handles change
            // the rectangle.
            if (code == 0)
                QVERIFY2(frame->angle > 5.0, qPrintable(QString::number(frame->angle)));
            else
                QVERIFY(frame->curRect != rect);
        } else {
            QCOMPARE(canvas->scene->selectedFlexFrame(), (QList<GraphicsFlexibleFrame *>{neighbour}));
            QCOMPARE(frame->curRect, rect);
            QCOMPARE(neighbour->curRect, neighbourBefore.translated(step));
        }
        // The handles get the press without the selected frame being raised above its neighbour.
        // Both z values stay 0, and the list of items keeps its order.
        QCOMPARE(frame->zValue(), 0.0);
        QCOMPARE(neighbour->zValue(), 0.0);
        QCOMPARE(DataManager::getInstance()->ImageItem(), order);
        // One record, which undo takes back.
        canvas->manager->undo();
        QCOMPARE(frame->curRect, rect);
        QCOMPARE(neighbour->curRect, neighbourBefore);
    }

    // What takes the press is what is seen: the selected frame's handles are
    // drawn over an opaque picture stacked above the frame.
    void handlesAreDrawnOverANeighbour()
    {
        GraphicsFlexibleFrame *frame = addDrawing("frame.svg", QRectF(100, 100, 60, 40));
        const QList<ItemInfo *> pictures = canvas->import({ItemFixture::picture(dir, "photo.png", 80, 60)});
        QVERIFY(frame && pictures.size() == 1);
        GraphicsFlexibleFrame *photo = pictures.first()->frame;
        CanvasFixture::place(photo, QRectF(110, 80, 40, 30));
        canvas->select({frame});
        SizeGrip *rotateHandle = nullptr;
        for (SizeGrip *handle : frame->handleItems()) {
            if (handle->code == SizeGrip::Rotate)
                rotateHandle = handle;
        }
        QVERIFY(rotateHandle && rotateHandle->isVisible());
        const QPoint handleAt = canvas->view->mapFromScene(rotateHandle->scenePos());
        // The picture, which reaches from y = 80 to 110, must cover the handle above the frame's
        // top edge; otherwise a yellow pixel would say nothing about which is drawn on top.
        QVERIFY(photo->contains(photo->mapFromScene(rotateHandle->scenePos())));

        const QImage shown = canvas->view->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(handleAt), QColor(Qt::yellow));
        // The picture itself is still drawn over the frame it lies above.
        const QPoint pictureOnly = canvas->view->mapFromScene(QPointF(140, 102));
        // The point (140, 102) lies inside both the frame and the picture, whose overlap runs from
        // y = 100 to 110.
        QVERIFY(shown.pixelColor(pictureOnly) == QColor(Qt::white) || shown.pixelColor(pictureOnly) == QColor(Qt::black));
        QCOMPARE(DataManager::getInstance()->ImageItem().first()->frame, frame);
    }

    // A drag among stacked items leaves on the screen what a full repaint of
    // the scene draws: no trail of the dragged picture, its outline or its
    // handles, and the items around it whole. Also while something listens
    // to the scene's changes, as the editor bar does, which makes Qt route
    // every repaint through the scene's change list.
    void dragAmongStackedItemsLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::addColumn<int>("handle");
        QTest::newRow("body") << false << -1;
        QTest::newRow("body, changes watched") << true << -1;
        QTest::newRow("corner handle") << false << int(SizeGrip::BottomRight);
        QTest::newRow("corner handle, changes watched") << true << int(SizeGrip::BottomRight);
        QTest::newRow("rotate handle, changes watched") << true << int(SizeGrip::Rotate);
    }
    void dragAmongStackedItemsLeavesNothingBehind()
    {
        QFETCH(bool, watched);
        QFETCH(int, handle);
        // Gives the connection below a context object. It goes out of scope at the end of this
        // function, which drops the connection before cleanup() deletes the scene. An empty slot
        // is enough, as being connected is what matters.
        QObject listener;
        if (watched)
            connect(canvas->scene, &QGraphicsScene::changed, &listener, [] {});

        // Opaque pictures and outlined drawings in turn, each overlapping the
        // ones before and after it.
        QList<GraphicsFlexibleFrame *> stack;
        for (int i = 0; i < 7; ++i) {
            // Each item is shifted by (22, 14) from the one before, so direct neighbours share an
            // area of 48 by 36.
            const QRectF rect(120 + 22 * i, 100 + 14 * i, 70, 50);
            const QString name = QStringLiteral("part%1").arg(i);
            const QList<ItemInfo *> items = canvas->import(
                {i % 2 == 0 ? ItemFixture::picture(dir, name + ".png", 70, 50)
                            : ItemFixture::drawing(dir, name + ".svg", 70, 50, {Qt::black, Qt::red})});
            QCOMPARE(items.size(), 1);
            CanvasFixture::place(items.first()->frame, rect);
            stack << items.first()->frame;
        }
        canvas->scene->unselect();
        // The middle one of seven, at (186, 142), with three items below it and three above.
        GraphicsFlexibleFrame *dragged = stack.at(3);
        // Retried until equal, since the screen catches up only when the event loop has delivered
        // the paint events.
        QTRY_COMPARE(shownViewport(), repaintedViewport());

        // This is (192, 148). The next item in the stack starts at (208, 156), so the press is not
        // taken by anything above; the item before does cover the point but lies below.
        const QPointF body = dragged->curRect.topLeft() + QPointF(6, 6);
        ViewMouse::press(canvas->view, body);
        ViewMouse::release(canvas->view, body);
        QVERIFY(dragged->isSelected());
        QTRY_COMPARE(shownViewport(), repaintedViewport());

        QPointF from = body;
        if (handle >= 0) {
            for (const SizeGrip *grip : dragged->handleItems()) {
                if (grip->code == handle)
                    from = grip->scenePos();
            }
            // Fails if no handle has the wanted code, in which case the drag would silently be a
            // drag of the body.
            QVERIFY(from != body);
        }
        const QRectF before = dragged->curRect;
        const double angleBefore = dragged->angle;
        ViewMouse::press(canvas->view, from);
        // The offsets zigzag: (9, -4), (18, 14), (27, -12) and so on to (54, 42). Each step thus
        // uncovers ground the step before had painted over, and the release comes at the point of
        // the last step.
        for (int step = 1; step <= 6; ++step)
            QVERIFY(paintedMove(from + QPointF(9 * step, (step % 2 == 0 ? 7 : -4) * step)));
        ViewMouse::release(canvas->view, from + QPointF(54, 42));
        // The rotate handle changes the angle, the other drags the rectangle. If neither changed,
        // equal pictures would not show that a drag leaves nothing behind.
        QVERIFY(dragged->curRect != before || dragged->angle != angleBefore);
        QTRY_COMPARE(shownViewport(), repaintedViewport());

        // Deselected, it leaves no outline or handle behind either.
        ViewMouse::press(canvas->view, QPointF(20, 380));
        ViewMouse::release(canvas->view, QPointF(20, 380));
        QVERIFY(canvas->scene->selectedFlexFrame().isEmpty());
        QTRY_COMPARE(shownViewport(), repaintedViewport());
    }

    void rubberBandSelects()
    {
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(10, 10, 20, 20));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(60, 20, 20, 20));
        GraphicsFlexibleFrame *far = addDrawing("far.svg", QRectF(300, 300, 20, 20));
        QVERIFY(first && second && far);
        canvas->scene->unselect();

        // Starts on empty canvas at (5, 5), so it draws a band and moves no frame. The band to
        // (100, 60) encloses the first two frames and stays far from the third at (300, 300).
        ViewMouse::drag(canvas->view, QPointF(5, 5), QPointF(100, 60));

        QList<GraphicsFlexibleFrame *> selected = canvas->scene->selectedFlexFrame();
        QCOMPARE(selected.size(), 2);
        QVERIFY(selected.contains(first) && selected.contains(second));
        QCOMPARE(first->curRect, QRectF(10, 10, 20, 20));
    }

    void nudge_data()
    {
        // The step is 5 units, and 1 with Ctrl alone; Shift together with Ctrl gives 5 again. A
        // key that is no arrow moves nothing.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QPointF(0, 5);
        QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << QPointF(0, 1);
        QTest::newRow("ctrl shift down")
            << int(Qt::Key_Down) << int(Qt::ControlModifier | Qt::ShiftModifier) << QPointF(0, 5);
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QPointF(-5, 0);
        QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier)
                                    << QPointF(1, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QPointF(0, -5);
        QTest::newRow("other key") << int(Qt::Key_A) << int(Qt::NoModifier) << QPointF(0, 0);
    }

    void nudge()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPointF, moved);

        QList<GraphicsFlexibleFrame *> frames{addDrawing("a.svg", QRectF(10, 10, 20, 20)),
                                              addDrawing("b.svg", QRectF(60, 10, 20, 20)),
                                              addDrawing("c.svg", QRectF(110, 10, 20, 20))};
        QVERIFY(!frames.contains(nullptr));
        canvas->select(frames);
        const int records = canvas->records();
        DataManager::getInstance()->isSaved = true;
        canvas->view->setFocus();

        QTest::keyClick(canvas->view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        for (int i = 0; i < 3; ++i) {
            const QRectF expected = QRectF(10 + 50 * i, 10, 20, 20).translated(moved);
            QCOMPARE(frames[i]->curRect, expected);
            // Both rectangles have to follow a nudge, as do the item's bounds in the scene.
            QCOMPARE(frames[i]->prevRect, expected);
            QCOMPARE(frames[i]->sceneBoundingRect().center(), expected.center());
        }
        // A nudge adds no record and leaves isSaved as it was. The undo that follows therefore
        // takes back an earlier record, and the first frame keeps its nudged place.
        QCOMPARE(canvas->records(), records);
        QVERIFY(DataManager::getInstance()->isSaved);
        canvas->manager->undo();
        QCOMPARE(frames[0]->curRect, QRectF(10, 10, 20, 20).translated(moved));
    }

    void keysWithoutSelectionGoToTheView()
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // Sent to the scene itself, so that isAccepted() gives the scene's own answer. With
        // nothing selected it leaves even an arrow key unaccepted; with a selection it accepts any
        // key tried here, including one that moves nothing.
        QApplication::sendEvent(canvas->scene, &event);
        QVERIFY(!event.isAccepted());

        GraphicsFlexibleFrame *frame = addDrawing("a.svg", QRectF(10, 10, 20, 20));
        canvas->select({frame});
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(canvas->scene, &other);
        QVERIFY(other.isAccepted());
    }

    void copyAndPasteTwice()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(10, 20, 20, 20));
        QVERIFY(frame);
        // Pasting becomes possible only once something has been copied.
        QVERIFY(!canvas->scene->pasteAction->isEnabled());
        canvas->select({frame});
        canvas->scene->copyAction->trigger();
        QVERIFY(canvas->scene->pasteAction->isEnabled());
        QCOMPARE(canvas->scene->copyOrigin, QPointF(10, 20));

        canvas->manager->pasteCommnad();
        canvas->manager->pasteCommnad();

        GraphicsFlexibleFrame *one = canvas->frame("logo_1.svg");
        GraphicsFlexibleFrame *two = canvas->frame("logo_2.svg");
        QVERIFY(one && two);
        // Each paste lands (10, 10) further than the one before: from (10, 20) to (20, 30), then
        // to (30, 40). Only the latest copy ends up selected.
        QCOMPARE(one->curRect, QRectF(20, 30, 20, 20));
        QCOMPARE(two->curRect, QRectF(30, 40, 20, 20));
        QCOMPARE(canvas->scene->selectedFlexFrame(), (QList<GraphicsFlexibleFrame *>{two}));
    }

    void copyOriginAndKeptCopy()
    {
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(10, 20, 30, 30));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(50, 5, 10, 10));
        canvas->select({first, second});
        canvas->scene->copyFlexFrame();
        // The origin is the top left of what the frames cover together: the smaller x is 10, from
        // the first, and the smaller y is 5, from the second. No frame has its own corner there.
        QCOMPARE(canvas->scene->copyOrigin, QPointF(10, 5));
        canvas->scene->unselect();
        // Copying with nothing selected keeps the earlier copies and their origin instead of
        // emptying them.
        canvas->scene->copyFlexFrame();
        QCOMPARE(canvas->scene->copyList().size(), 2);
        QCOMPARE(canvas->scene->copyOrigin, QPointF(10, 5));
    }

    void contextMenuOnEmptyCanvasPastesThere()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(10, 20, 20, 20));
        canvas->scene->unselect();
        QStringList shown;
        // Set up before the press, because the menu may open and close within the calls that
        // follow.
        chooseInNextMenu("paste", &shown);
        ViewMouse::press(canvas->view, QPointF(300, 200), Qt::RightButton);
        ViewMouse::release(canvas->view, QPointF(300, 200), Qt::RightButton);
        QCOMPARE(shown, QStringList{"paste (disabled)"});
        // The place of the press is remembered even when the menu is closed without a choice.
        QCOMPARE(canvas->scene->pastePos, QPointF(300, 200));

        canvas->select({frame});
        shown.clear();
        chooseInNextMenu("copy", &shown);
        ViewMouse::press(canvas->view, QPointF(20, 30), Qt::RightButton);
        ViewMouse::release(canvas->view, QPointF(20, 30), Qt::RightButton);
        QCOMPARE(shown, (QStringList{"copy", "paste (disabled)", "delete", "group",
                                     "ungroup (disabled)"}));
        QVERIFY(canvas->scene->pasteAction->isEnabled());

        canvas->scene->unselect();
        shown.clear();
        chooseInNextMenu("paste", &shown);
        ViewMouse::press(canvas->view, QPointF(200, 100), Qt::RightButton);
        ViewMouse::release(canvas->view, QPointF(200, 100), Qt::RightButton);
        QCOMPARE(shown, QStringList{"paste"});
        GraphicsFlexibleFrame *copy = canvas->frame("logo_1.svg");
        QVERIFY(copy);
        // Pasted from the menu, the copy has its top left exactly at the press, (200, 100),
        // without the (10, 10) shift of the other way of pasting.
        QCOMPARE(copy->curRect, QRectF(200, 100, 20, 20));
    }

    void groupMoveUngroup()
    {
        GraphicsFlexibleFrame *first = addDrawing("first.svg", QRectF(100, 100, 20, 10));
        GraphicsFlexibleFrame *second = addDrawing("second.svg", QRectF(190, 140, 10, 10));
        canvas->select({first, second});
        canvas->scene->groupAction->trigger();
        QVERIFY(canvas->scene->hasGroup());
        QVERIFY(!canvas->scene->groupAction->isEnabled());
        QVERIFY(canvas->scene->ungroupAction->isEnabled());
        GraphicsFlexibleFrame *groupFrame = canvas->scene->currentGroup->groupFrame;
        QCOMPARE(canvas->scene->selectedFlexFrame(), (QList<GraphicsFlexibleFrame *>{groupFrame}));

        const int records = canvas->records();
        // The press is inside the first member, yet it is the group's frame that moves, by (10, 5)
        // from (100, 100), and in one record.
        ViewMouse::drag(canvas->view, QPointF(110, 105), QPointF(120, 110));
        QCOMPARE(canvas->records(), records + 1);
        QCOMPARE(groupFrame->curRect.topLeft(), QPointF(110, 105));

        canvas->scene->ungroupAction->trigger();
        QVERIFY(!canvas->scene->hasGroup());
        QVERIFY(canvas->scene->groupAction->isEnabled());
        // Ungrouping hands the group's move on to the members: (100, 100) becomes (110, 105) and
        // (190, 140) becomes (200, 145), with their sizes kept.
        QCOMPARE(first->curRect, QRectF(110, 105, 20, 10));
        QCOMPARE(second->curRect, QRectF(200, 145, 10, 10));
        QVERIFY(first->isVisible() && first->isSelected() && second->isSelected());
        // The group's frame leaves the scene but has to exist still, since this line calls it
        // through the pointer taken before ungrouping.
        QVERIFY(!groupFrame->scene());
    }

    void droppedFilesAreHandedOn()
    {
        QSignalSpy dropped(canvas->scene, SIGNAL(dropFiles(QStringList)));
        QMimeData data;
        // The middle address is no local file and arrives as an empty string. It keeps its place
        // in the list, so there are still three entries and the receiver has to expect empty ones.
        data.setUrls({QUrl::fromLocalFile("/tmp/one.svg"), QUrl("https://example.invalid/two.png"),
                      QUrl::fromLocalFile("/tmp/three.vnp")});
        const QPoint at = canvas->view->mapFromScene(QPointF(100, 100));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Drag events go to the viewport, from which the view passes them to the scene, in the
        // order of a real drag: enter, move, drop.
        QApplication::sendEvent(canvas->view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->view->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->view->viewport(), &drop);

        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().first().toStringList(),
                 (QStringList{"/tmp/one.svg", QString(), "/tmp/three.vnp"}));

        QMimeData plain;
        plain.setText("no files");
        QDragEnterEvent refused(at, Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        // Data without file addresses is turned down at the enter event already.
        QApplication::sendEvent(canvas->view->viewport(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void doubleClickInPositionViewGrabsNothing()
    {
        GraphicsFlexibleFrame *frame = addDrawing("logo.svg", QRectF(100, 100, 40, 40));
        canvas->scene->unselect();
        // A second view on the same scene, so items and mouse grabber are shared with the editing
        // view.
        MaintenanceView confirm(canvas->scene);
        confirm.resize(640, 440);
        confirm.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        confirm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&confirm));
        // Unscaled, so that the click lands on a whole scene point.
        confirm.setTransform(QTransform());
        QSignalSpy positions(&confirm, SIGNAL(sendPos(QPointF)));

        ViewMouse::doubleClick(&confirm, QPointF(120, 120));

        // The double-click reports its scene position twice.
        QCOMPARE(positions.count(), 2);
        QCOMPARE(positions.last().first().toPointF(), QPointF(120, 120));
        // An item left holding the mouse here would follow the pointer in the other view too. The
        // move sent to the editing view below shows that the frame stays centred at (120, 120).
        QCOMPARE(canvas->scene->mouseGrabberItem(), nullptr);
        QVERIFY(canvas->scene->selectedFlexFrame().isEmpty());
        ViewMouse::move(canvas->view, QPointF(200, 200));
        QCOMPARE(frame->sceneBoundingRect().center(), QPointF(120, 120));
    }
};

// Supplies main() with an application object for the widgets. As the class with Q_OBJECT is
// defined in a source file, its generated code has to be included after it.
QTEST_MAIN(TstMainScene)
#include "tst_mainScene.moc"
