/*
 * Sets up a scene, a view and a command manager for tests and drives them by direct calls or by
 * mouse events made by hand. Imported items live in the DataManager singleton, not in the Canvas,
 * so one canvas has to clear the project before the next starts. Pictures of the canvas come
 * either from its own view, once background sharpening has settled, or from a second view made for
 * a single grab.
 */
#include "canvasFixture.h"

#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/pictureCache.h"
#include "graphics/sizeGrip.h"
#include "ui/command/commandManager.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"

#include <QApplication>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

namespace CanvasFixture {

void place(GraphicsFlexibleFrame *frame, const QRectF &rect, double angle)
{
    frame->curRect = rect;
    frame->angle = angle;
    frame->updateScale();
    frame->setAnchorCenter();
    frame->updateMatrix();
    frame->passCurRect();
    frame->passCurAngle();
}

int handleCount(const GraphicsFlexibleFrame *frame)
{
    // Walks the tree with a work list instead of recursion. The comparison adds 1 for a grip and 0
    // for anything else; the frame itself is not counted.
    int count = 0;
    QList<QGraphicsItem *> under = frame->childItems();
    while (!under.isEmpty()) {
        const QGraphicsItem *item = under.takeLast();
        count += item->type() == SizeGrip::Type;
        under += item->childItems();
    }
    return count;
}

} // namespace CanvasFixture

namespace ViewMouse {

namespace {

void send(QWidget *view, QEvent::Type type, QPointF scenePos, int button, int buttons, int modifiers)
{
    // A graphics view takes its mouse events on the viewport, so the point is mapped there and
    // rounded to a whole pixel. For any other widget the scene point is taken as a position in the
    // widget itself.
    auto *graphicsView = qobject_cast<QGraphicsView *>(view);
    QWidget *target = graphicsView ? graphicsView->viewport() : view;
    const QPoint pos = graphicsView ? graphicsView->mapFromScene(scenePos) : scenePos.toPoint();
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::MouseButton(button),
                      Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(target, &event);
}

} // namespace

void press(QWidget *view, QPointF scenePos, int button, int modifiers)
{
    // The pressed button counts among the held ones during a press, but no longer during its
    // release, as Qt reports them.
    send(view, QEvent::MouseButtonPress, scenePos, button, button, modifiers);
}

void move(QWidget *view, QPointF scenePos, int buttons)
{
    send(view, QEvent::MouseMove, scenePos, Qt::NoButton, buttons, 0);
}

void release(QWidget *view, QPointF scenePos, int button, int modifiers)
{
    send(view, QEvent::MouseButtonRelease, scenePos, button, Qt::NoButton, modifiers);
}

void doubleClick(QWidget *view, QPointF scenePos, int button)
{
    // Qt delivers a double click as press, release, double click, release; the third event stands
    // in place of a second press.
    press(view, scenePos, button);
    release(view, scenePos, button);
    send(view, QEvent::MouseButtonDblClick, scenePos, button, button, 0);
    release(view, scenePos, button);
}

void drag(QWidget *view, QPointF from, QPointF to, int steps)
{
    // With 4 steps from 0 to 100 the moves land on 25, 50, 75 and 100, so the release comes where
    // the last move was. With 0 steps there is a press and a release only.
    press(view, from);
    for (int i = 1; i <= steps; ++i)
        move(view, from + (to - from) * (double(i) / steps));
    release(view, to);
}

} // namespace ViewMouse

Canvas::Canvas(const QSize &workArea)
    : scene(new MainScene)
    , view(new MainView)
{
    scene->setMovableRange(workArea);
    scene->createGrid();
    view->setSceneAndRange(scene);
    view->resize(workArea.width() + 40, workArea.height() + 40);
    view->show();
    // One scene millimetre per view pixel, so that clicks land on whole
    // millimetres.
    view->setTransform(QTransform());
    // Keeps the scene's corner at the viewport's corner when the scene is smaller than the view,
    // instead of centring it.
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    manager = new CommandManager(scene);

    // The string-based connections are matched by spelling at run time: renaming a signal or slot
    // still compiles, and the connection then fails with just a warning.
    QObject::connect(scene, SIGNAL(modify(bool)), manager, SLOT(shapeChangeCommand(bool)));
    QObject::connect(scene, SIGNAL(pastedOnMenu(QPointF)), manager, SLOT(pasteCommnad(QPointF)));
    QObject::connect(scene, SIGNAL(deleted()), manager, SLOT(deleteCommand()));
    QObject::connect(scene, SIGNAL(grouped()), manager, SLOT(groupCommand()));
    QObject::connect(scene, SIGNAL(ungrouped()), manager, SLOT(ungroupCommand()));
    QObject::connect(scene, SIGNAL(selectionChanged()), scene, SLOT(sendChanged()));
    QObject::connect(scene, &MainScene::copied, scene, &MainScene::copyFlexFrame);
}

Canvas::~Canvas()
{
    // Needs the scene and the manager, so it runs before anything is deleted. The scene goes last
    // because the view and the manager were both given it.
    clearProject();
    delete manager;
    delete view;
    delete scene;
}

QList<ItemInfo *> Canvas::import(const QStringList &paths)
{
    // The store may already hold items, so the new ones are found as the difference between the
    // lists before and after. Removing the old pointers keeps the order of the rest.
    const QList<ItemInfo *> before = DataManager::getInstance()->ImageItem();
    manager->importCommnad(paths);
    QList<ItemInfo *> added = DataManager::getInstance()->ImageItem();
    for (ItemInfo *item : before)
        added.removeOne(item);
    return added;
}

void Canvas::clearProject()
{
    DataManager *store = DataManager::getInstance();
    scene->unsetGroup();
    scene->toggleActionGroup(false);
    // The loop reads the store's list and so has to come before dataClear. The undo history is
    // emptied before freeClearedItems, so that no record is left when the cleared items are freed.
    for (ItemInfo *item : store->ImageItem())
        item->removeItemFromScene(scene);
    store->dataClear();
    manager->clearHistory();
    store->freeClearedItems();
    store->isSaved = true;
}

GraphicsFlexibleFrame *Canvas::frame(const QString &formalName) const
{
    ItemInfo *item = DataManager::getInstance()->getImageWithFormalName(formalName);
    return item ? item->frame : nullptr;
}

void Canvas::select(const QList<GraphicsFlexibleFrame *> &frames)
{
    // Makes the selection exactly the given frames; an empty list leaves nothing selected.
    scene->unselect();
    for (GraphicsFlexibleFrame *frame : frames)
        frame->setSelected(true);
}

int Canvas::records() const
{
    // The index counts the commands now applied, while count() would include undone ones: three
    // pushed and one undone give 2.
    return manager->undoStack->index();
}

QImage Canvas::shown() const
{
    // A paint at a new scale starts the sharper pictures it draws coarse
    // meanwhile: the grab is taken again once they have landed.
    QImage image;
    // Each round waits at most 100 times 20 ms, about 2 seconds, and there are at most five. After
    // that the last grab is returned even if sharpening still goes on, so a test cannot hang here.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
        for (int i = 0; i < 100 && PictureCache::sharpeningsUnderWay() > 0; ++i)
            QTest::qWait(20);
        QCoreApplication::processEvents();
        image = view->viewport()->grab().toImage();
        if (PictureCache::sharpeningsUnderWay() == 0)
            break;
    }
    return image;
}

QImage Canvas::paintedByFreshView() const
{
    MainView fresh(view);
    fresh.setSceneAndRange(scene);
    fresh.show();
    fresh.setGeometry(QRect(QPoint(), view->size()));
    // After the first fit to the viewport, as the canvas's own view.
    fresh.setTransform(view->transform());
    fresh.setAlignment(view->alignment());
    // Scroll bars a zoom brings are laid out first.
    QCoreApplication::sendPostedEvents(&fresh, QEvent::LayoutRequest);
    // A scroll bar clamps its value to its range, and the range follows from the size, the
    // transform and the layout. Set any earlier, the position could be cut short.
    fresh.horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
    fresh.verticalScrollBar()->setValue(view->verticalScrollBar()->value());
    return fresh.viewport()->grab().toImage();
}
