#include "ui/graphicArea/mainScene.h"

#include "graphics/canvasRevision.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/groupInfo.h"
#include "graphics/sizeGrip.h"
#include "ui/graphicArea/workAreaFrame.h"

#include <QAction>
#include <QDebug>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPen>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int FrameType = QGraphicsItem::UserType + 10;
constexpr int GridPitch = 50;

GraphicsFlexibleFrame *asFrame(QGraphicsItem *item)
{
    return item && item->type() == FrameType ? static_cast<GraphicsFlexibleFrame *>(item) : nullptr;
}

} // namespace

MainScene::MainScene(QObject *parent)
    : QGraphicsScene(parent)
    , workArea(new WorkAreaFrame)
{
    // Qt's tree index walks its list of items that ignore transformations at
    // every paint and hit test, looking up each one's top-level item in a
    // list: with nine such handles under every frame, selected or not, a
    // canvas of a thousand items spent most of each paint there. The canvas
    // moves its items all the time, the case Qt's plain list is meant for.
    setItemIndexMethod(NoIndex);
    copyAction = contextMenu.addAction(tr("copy"));
    pasteAction = contextMenu.addAction(tr("paste"));
    deleteAction = contextMenu.addAction(tr("delete"));
    contextMenu.addSeparator();
    groupAction = contextMenu.addAction(tr("group"));
    ungroupAction = contextMenu.addAction(tr("ungroup"));
    pasteAction->setEnabled(false);
    ungroupAction->setEnabled(false);

    connect(copyAction, SIGNAL(triggered()), this, SIGNAL(copied()));
    connect(pasteAction, SIGNAL(triggered()), this, SLOT(emitPasteOnMenu()));
    connect(deleteAction, SIGNAL(triggered()), this, SIGNAL(deleted()));
    connect(groupAction, SIGNAL(triggered()), this, SIGNAL(grouped()));
    connect(ungroupAction, SIGNAL(triggered()), this, SIGNAL(ungrouped()));
    // First of the selection's listeners, so that all of them find it anew.
    connect(this, &QGraphicsScene::selectionChanged, this, [this] {
        selectionKept = false;
        keptSelection.clear();
        keptSelectedItems.clear();
        drag.restart();
    });

    qDebug() << QStringLiteral("Scene Init Done.");
}

MainScene::~MainScene()
{
    delete workArea;
    workArea = nullptr;
    destructGrid();
    clear();
    qDebug() << QStringLiteral("Scene Destruct Done.");
}

void MainScene::setMovableRange(QSize size)
{
    const QRectF range(0, 0, size.width(), size.height());
    CanvasRevision::bump();
    workArea->setRect(range);
    setSceneRect(range);
    qDebug() << QStringLiteral("Set Scene Rect (W:%1 H:%2).").arg(size.width()).arg(size.height());
}

void MainScene::createGrid()
{
    CanvasRevision::bump();
    QPen framePen(Qt::red, 0.1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    workArea->setPen(framePen);
    workArea->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    if (workArea->scene() != this)
        addItem(workArea);

    const int width = int(workArea->rect().width());
    const int height = int(workArea->rect().height());
    const QPen gridPen(QBrush(Qt::darkGray), 0.1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    for (int x = 0; x <= width; x += GridPitch) {
        auto *line = new QGraphicsLineItem(x, 0, x, height);
        line->setPen(gridPen);
        gridLines.append(line);
    }
    for (int y = 0; y <= height; y += GridPitch) {
        auto *line = new QGraphicsLineItem(0, y, width, y);
        line->setPen(gridPen);
        gridLines.append(line);
    }
    for (QGraphicsLineItem *line : qAsConst(gridLines))
        addItem(line);
}

void MainScene::destructGrid()
{
    CanvasRevision::bump();
    qDeleteAll(gridLines);
    gridLines.clear();
}

void MainScene::showGrid()
{
    CanvasRevision::bump();
    for (QGraphicsLineItem *line : qAsConst(gridLines))
        line->setVisible(true);
}

void MainScene::hideGrid()
{
    CanvasRevision::bump();
    for (QGraphicsLineItem *line : qAsConst(gridLines))
        line->setVisible(false);
}

// Qt builds the list of selected items anew at every call, a millisecond
// with a thousand items selected, and every move and every paint of the
// editing view asks for the selection: it is kept until Qt tells of a change
// (it does for every one, a selected item removed or deleted included).
QList<GraphicsFlexibleFrame *> MainScene::selectedFlexFrame() const
{
    keepSelection();
    return keptSelection;
}

void MainScene::keepSelection() const
{
    if (selectionKept)
        return;
    keptSelectedItems = selectionInStackingOrder();
    keptSelection.clear();
    for (QGraphicsItem *item : qAsConst(keptSelectedItems)) {
        if (GraphicsFlexibleFrame *frame = asFrame(item))
            keptSelection.append(frame);
    }
    selectionKept = true;
}

// Qt keeps the selection in a set ordered by address, which differs from run to
// run, and without an index its list of all items is in address order too. The
// selection is listed bottom first, as the scene stacks it, so that a copy
// pastes and an undone delete comes back stacked as the user left it.
QList<QGraphicsItem *> MainScene::selectionInStackingOrder() const
{
    const QList<QGraphicsItem *> selected = selectedItems();
    if (selected.size() < 2)
        return selected;
    QRectF bounds;
    for (const QGraphicsItem *item : selected)
        bounds |= item->sceneBoundingRect();
    QList<QGraphicsItem *> stacked;
    stacked.reserve(selected.size());
    for (QGraphicsItem *item : items(bounds, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
        if (item->isSelected())
            stacked.append(item);
    }
    if (stacked.size() < selected.size()) {
        // One the walk passes by, such as an item with nothing to draw.
        const QSet<QGraphicsItem *> listed(stacked.cbegin(), stacked.cend());
        for (QGraphicsItem *item : selected) {
            if (!listed.contains(item))
                stacked.append(item);
        }
    }
    return stacked;
}

QList<GraphicsFlexibleFrame *> MainScene::allFlexFrames() const
{
    QList<GraphicsFlexibleFrame *> frames;
    for (QGraphicsItem *item : items(Qt::DescendingOrder)) {
        if (GraphicsFlexibleFrame *frame = asFrame(item))
            frames.append(frame);
    }
    return frames;
}

void MainScene::copyFlexFrame()
{
    const QList<GraphicsFlexibleFrame *> frames = selectedFlexFrame();
    if (frames.isEmpty())
        return;
    copiedFrames = frames;
    QRectF bounds;
    for (GraphicsFlexibleFrame *frame : frames)
        bounds = bounds.united(frame->curRect);
    copyOrigin = bounds.topLeft();
    if (!pasteAction->isEnabled())
        pasteAction->setEnabled(true);
}

QList<GraphicsFlexibleFrame *> MainScene::copyList() const
{
    return copiedFrames;
}

void MainScene::clearCopyList()
{
    copiedFrames.clear();
}

void MainScene::allSelect()
{
    for (GraphicsFlexibleFrame *frame : allFlexFrames())
        frame->setSelected(true);
}

void MainScene::unselect()
{
    for (GraphicsFlexibleFrame *frame : allFlexFrames())
        frame->setSelected(false);
}

void MainScene::setGroup(GroupInfo *group)
{
    if (!group)
        return;
    currentGroup = group;
    group->set();
    addItem(group->groupFrame);
    group->show();
}

void MainScene::unsetGroup()
{
    if (!currentGroup)
        return;
    currentGroup->apply();
    currentGroup->groupFrame->removeFromScene(this);
    currentGroup->hide();
    currentGroup = nullptr;
}

bool MainScene::hasGroup() const
{
    return currentGroup != nullptr;
}

void MainScene::toggleActionGroup(bool)
{
    groupAction->setEnabled(!currentGroup);
    ungroupAction->setEnabled(currentGroup != nullptr);
}

void MainScene::emitPasteOnMenu()
{
    emit pastedOnMenu(pastePos);
}

void MainScene::sendChanged()
{
    const QList<GraphicsFlexibleFrame *> frames = selectedFlexFrame();
    emit selectionChanged(frames.isEmpty() ? nullptr : static_cast<QGraphicsItem *>(frames.first()));
}

void MainScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainScene::dragMoveEvent(QGraphicsSceneDragDropEvent *)
{
    // The base handling refuses the drag wherever no item takes drops; the
    // whole canvas takes files.
}

void MainScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    QStringList paths;
    if (event->mimeData()) {
        for (const QUrl &url : event->mimeData()->urls())
            paths.append(url.toLocalFile());
    }
    emit dropFiles(paths);
}

void MainScene::keyPressEvent(QKeyEvent *event)
{
    const QList<GraphicsFlexibleFrame *> frames = selectedFlexFrame();
    if (frames.isEmpty()) {
        event->ignore();
        return;
    }
    // Arrow keys carry the keypad flag on some platforms; it is not a modifier
    // the user holds.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    const double step = held == Qt::ControlModifier ? 1.0 : 5.0;

    QPointF offset;
    switch (event->key()) {
    case Qt::Key_Left: offset = QPointF(-step, 0); break;
    case Qt::Key_Right: offset = QPointF(step, 0); break;
    case Qt::Key_Up: offset = QPointF(0, -step); break;
    case Qt::Key_Down: offset = QPointF(0, step); break;
    default: return;
    }
    for (GraphicsFlexibleFrame *frame : frames) {
        frame->curRect.translate(offset);
        frame->setAnchorCenter();
        frame->updateMatrix();
        // A nudge is no record of its own; the next record must not take the
        // place before the nudge as its starting point.
        frame->passCurAngle();
        frame->passCurRect();
    }
}

// A selected frame's handles lie above the other frames for the press: where
// a handle overlaps a neighbour stacked above its frame, Qt would give the
// press to the neighbour. For Qt's choice of the item under the mouse, the
// handle's frame is lifted above everything under the press; the handle keeps
// the grab it takes until the release, and the frame goes back to its place
// in the stacking at once. Handles keep their size in view pixels, so they are
// found through the transform of the view the press came from.
void MainScene::pressWithHandlesOnTop(QGraphicsSceneMouseEvent *event, const std::function<void()> &deliver)
{
    QWidget *viewport = event->widget();
    auto *view = viewport ? qobject_cast<QGraphicsView *>(viewport->parentWidget()) : nullptr;
    const QList<QGraphicsItem *> under = view
        ? items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, view->viewportTransform())
        : QList<QGraphicsItem *>();
    GraphicsFlexibleFrame *lifted = nullptr;
    for (QGraphicsItem *item : under) {
        if (item->type() != SizeGrip::Type || !item->isVisible())
            continue;
        auto *grip = static_cast<SizeGrip *>(item);
        if (grip->frame && grip->frame->isSelected() && grip->frame->parentItem() == nullptr) {
            lifted = grip->frame;
            break;
        }
    }
    if (!lifted) {
        deliver();
        return;
    }
    const qreal restingZ = lifted->zValue();
    qreal top = restingZ;
    for (QGraphicsItem *item : under)
        top = std::max(top, item->topLevelItem()->zValue());
    lifted->setZValue(top + 1.0);
    deliver();
    lifted->setZValue(restingZ);
}

void MainScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    pressWithHandlesOnTop(event, [this, event] { QGraphicsScene::mouseDoubleClickEvent(event); });
}

void MainScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    drag.end();
    pressWithHandlesOnTop(event, [this, event] { QGraphicsScene::mousePressEvent(event); });

    if (event->button() == Qt::RightButton) {
        showContextMenu(event);
        return;
    }
    pressShapes.clear();
    const QList<GraphicsFlexibleFrame *> frames = selectedFlexFrame();
    if (frames.isEmpty())
        return;
    dragHeadSent = false;
    for (GraphicsFlexibleFrame *frame : frames)
        pressShapes.insert(frame, ItemShape{frame->curRect, frame->angle});
}

void MainScene::showContextMenu(QGraphicsSceneMouseEvent *event)
{
    const bool nothingSelected = selectedFlexFrame().isEmpty();
    if (nothingSelected)
        pastePos = event->scenePos();
    copyAction->setVisible(!nothingSelected);
    deleteAction->setVisible(!nothingSelected);
    groupAction->setVisible(!nothingSelected);
    ungroupAction->setVisible(!nothingSelected);
    pasteAction->setVisible(true);
    contextMenu.exec(event->screenPos());
}

void MainScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The views track the mouse, so moves without a held button reach the
    // scene as well; only drags are edits.
    if (event->buttons() == Qt::NoButton) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    moveSelected(event);
}

void MainScene::moveSelected(QGraphicsSceneMouseEvent *event)
{
    moveRepainted(event);
    const QList<GraphicsFlexibleFrame *> frames = selectedFlexFrame();
    if (frames.isEmpty())
        return;

    if (!dragHeadSent) {
        // The record starts from the geometry at the press; frames that a
        // rubber band selected on the way start from where they stand.
        for (GraphicsFlexibleFrame *frame : frames) {
            const auto pressed = pressShapes.constFind(frame);
            if (pressed != pressShapes.constEnd()) {
                frame->prevRect = pressed->rect;
                frame->prevAngle = pressed->angle;
            } else {
                frame->passCurAngle();
                frame->passCurRect();
            }
        }
        dragHeadSent = true;
        emit modify(true);
        return;
    }
    for (GraphicsFlexibleFrame *frame : frames) {
        frame->passCurAngle();
        frame->passCurRect();
    }
    emit modify(false);
}

// The base handling of a move, with the repaint a body drag of selected
// frames needs. Qt works out what a move repaints item by item, and for the
// frames that follow the dragged one it leaves their handles drawn where they
// were (the handles keep their size in view pixels); each moving frame is
// repainted where it was and where it lands. Qt adds each handle's old and
// new place to a region of rectangles, one by one, at a cost that grows with
// the rectangles already in it: with hundreds of selected frames that
// bookkeeping took far longer than the paint itself, which covers nearly the
// whole view anyway. When that many frames move together, the scene and its
// views repaint whole, and the frames' handles are lifted out of Qt's walk
// (the editing view lifts them at its paint too, but the drag may come
// first).
void MainScene::moveRepainted(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem *grabber = mouseGrabberItem();
    const bool bodyDrag = grabber && grabber->type() != SizeGrip::Type;
    const QList<GraphicsFlexibleFrame *> moving = bodyDrag ? selectedFlexFrame() : QList<GraphicsFlexibleFrame *>();
    if (moving.size() >= ManyFrames) {
        for (GraphicsFlexibleFrame *frame : moving)
            frame->liftHandles(true);
        repaintWhole();
        deliverMove(event, grabber);
        return;
    }
    for (GraphicsFlexibleFrame *frame : moving)
        frame->repaintWhereShown();
    deliverMove(event, grabber);
    for (GraphicsFlexibleFrame *frame : moving)
        frame->repaintWhereShown();
}

void MainScene::deliverMove(QGraphicsSceneMouseEvent *event, QGraphicsItem *grabber)
{
    if (!SelectionDrag::takes(grabber)) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    keepSelection();
    // A copy: the drag may select the grabbed item, which drops the kept list.
    const QList<QGraphicsItem *> selected = keptSelectedItems;
    drag.move(grabber, selected, event);
    event->accept();
}

void MainScene::repaintWhole()
{
    update();
    for (QGraphicsView *view : views())
        view->viewport()->update();
}

void MainScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->buttons() == Qt::NoButton)
        drag.end();
    if (event->button() == Qt::RightButton)
        return;
    const QList<GraphicsFlexibleFrame *> frames = selectedFlexFrame();
    if (frames.isEmpty())
        return;
    for (GraphicsFlexibleFrame *frame : frames) {
        frame->updateRectFit();
        frame->setPos(0, 0);
        frame->setAnchorCenter();
        frame->passCurAngle();
        frame->passCurRect();
    }
    pressShapes.clear();
    emit modify(false);
}
