#include "graphics/graphicsFlexibleFrame.h"

#include "graphics/canvasRevision.h"
#include "graphics/coveredPictures.h"
#include "graphics/sizeGrip.h"
#include "graphics/vectorImageItem.h"

#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineF>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinimumSide = 0.01;
constexpr double MinimumNativeSide = 5.0;

const int HandleOrder[] = {SizeGrip::TopLeft,    SizeGrip::Top,        SizeGrip::TopRight,
                           SizeGrip::Right,      SizeGrip::BottomRight, SizeGrip::Bottom,
                           SizeGrip::BottomLeft, SizeGrip::Left,       SizeGrip::Rotate};

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Draws nothing and takes no press: what the handles hang from.
class HandleHolder : public QGraphicsItem
{
public:
    explicit HandleHolder(QGraphicsItem *parent)
        : QGraphicsItem(parent)
    {
        setFlag(ItemHasNoContents);
    }

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

} // namespace

GraphicsFlexibleFrame::GraphicsFlexibleFrame(QGraphicsItem *centred)
    : handleHolder(new HandleHolder(this))
{
    setFlags(ItemIsMovable | ItemIsSelectable);
    for (int code : HandleOrder)
        handles << new SizeGrip(code, this, handleHolder);
    setCenteredItem(centred);
    showHandles(false);
}

GraphicsFlexibleFrame::~GraphicsFlexibleFrame()
{
    // Qt repaints a deleted item only where it last drew it itself.
    repaintViewsWholeIfLifted();
    CanvasRevision::bump();
}

void GraphicsFlexibleFrame::setCenteredItem(QGraphicsItem *item)
{
    centredItem = item;
    if (!item)
        return;
    item->setParentItem(this);
    item->setFlag(ItemStacksBehindParent, true);

    if (item->type() == QGraphicsItemGroup::Type) {
        const QRectF bounds = item->boundingRect() | item->childrenBoundingRect();
        groupOffset = bounds.topLeft();
        curRect = prevRect = bounds;
        baseRect = QRectF(0, 0, bounds.width(), bounds.height());
        item->moveBy(-bounds.left(), -bounds.top());
        angle = 0.0;
    } else if (item->type() == VectorImageItem::Type) {
        const QSizeF size = static_cast<VectorImageItem *>(item)->getSizeInMM();
        curRect = item->sceneBoundingRect();
        curRect.setSize(QSizeF(std::max(size.width(), MinimumNativeSide),
                               std::max(size.height(), MinimumNativeSide)));
        prevRect = curRect;
        baseRect = QRectF(0, 0, curRect.width(), curRect.height());
        angle = 0.0;
    }
    setRect(baseRect);
    updateHandleItemPositions();
    updateMatrix();
}

void GraphicsFlexibleFrame::setTop(double y)
{
    prevRect = curRect;
    if (std::isfinite(y))
        curRect.setTop(y);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setRight(double x)
{
    prevRect = curRect;
    if (std::isfinite(x))
        curRect.setRight(x);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setBottom(double y)
{
    prevRect = curRect;
    if (std::isfinite(y))
        curRect.setBottom(y);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setLeft(double x)
{
    prevRect = curRect;
    if (std::isfinite(x))
        curRect.setLeft(x);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setTopLeft(const QPointF &point)
{
    prevRect = curRect;
    if (finite(point))
        curRect.setTopLeft(point);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setTopRight(const QPointF &point)
{
    prevRect = curRect;
    if (finite(point))
        curRect.setTopRight(point);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setBottomRight(const QPointF &point)
{
    prevRect = curRect;
    if (finite(point))
        curRect.setBottomRight(point);
    keepMinimumSize();
}

void GraphicsFlexibleFrame::setBottomLeft(const QPointF &point)
{
    prevRect = curRect;
    if (finite(point))
        curRect.setBottomLeft(point);
    keepMinimumSize();
}

// The smaller side becomes the minimum with the aspect ratio kept. A side
// dragged onto or past its opposite edge has no ratio to keep: it becomes the
// minimum on the side of the edge that stayed, and the other side is left as
// it is.
void GraphicsFlexibleFrame::keepMinimumSize()
{
    const double w = curRect.width();
    const double h = curRect.height();
    if (!(w > 0.0)) {
        if (curRect.left() == prevRect.left())
            curRect.setWidth(MinimumSide);
        else
            curRect.setLeft(prevRect.right() - MinimumSide);
    }
    if (!(h > 0.0)) {
        if (curRect.top() == prevRect.top())
            curRect.setHeight(MinimumSide);
        else
            curRect.setTop(prevRect.bottom() - MinimumSide);
    }
    const double width = curRect.width();
    const double height = curRect.height();
    if (width < MinimumSide || height < MinimumSide) {
        const double factor = MinimumSide / std::min(width, height);
        curRect.setSize(QSizeF(width * factor, height * factor));
    }
}

void GraphicsFlexibleFrame::setAnchorCenter()
{
    anchor = curRect.center();
}

void GraphicsFlexibleFrame::updateAngle(QPointF from, QPointF to)
{
    const QPointF c = curRect.center();
    const QLineF toLine(c, to);
    const QLineF fromLine(c, from);
    // Seen from the centre itself a point has no direction.
    if (toLine.isNull() || fromLine.isNull() || !finite(from) || !finite(to))
        return;
    prevAngle = angle;
    angle += toLine.unitVector().angleTo(fromLine.unitVector());
    if (angle >= 180.0)
        angle -= 360.0;
}

// A frame without a native size (a group frame before its picture is set)
// keeps the scale 1 instead of dividing by zero.
void GraphicsFlexibleFrame::updateScale()
{
    scaleX = baseRect.width() > 0.0 ? curRect.width() / baseRect.width() : 1.0;
    scaleY = baseRect.height() > 0.0 ? curRect.height() / baseRect.height() : 1.0;
}

void GraphicsFlexibleFrame::updateMatrix()
{
    rotateMatrix = QTransform();
    rotateMatrix.translate(anchor.x(), anchor.y());
    rotateMatrix.rotate(angle);
    rotateMatrix.translate(-anchor.x(), -anchor.y());
    scaleMatrix = QTransform(scaleX, 0.0, 0.0, scaleY, curRect.x(), curRect.y());
    // Set in one step: going through the identity first would count as two
    // changes of geometry, each dirtying the frame and its picture, even
    // when the transform stays what it was, as at every move of a drag.
    const QTransform placed = scaleMatrix * rotateMatrix;
    if (placed == transform())
        return;
    // While anything listens to the scene's changed() (the editor bar
    // does), Qt repaints the place a moved frame leaves only as far as the
    // frame reached, not where its handles, which keep their size in view
    // pixels, stood beyond it. A drag of the frame itself moves it by its
    // position, repainted by the scene (MainScene::moveRepainted).
    if (handlesLifted)
        repaintViewsWholeIfLifted();
    else if (isSelected())
        repaintWhereShown();
    CanvasRevision::bump();
    setTransform(placed);
}

void GraphicsFlexibleFrame::updateHandleItemPositions()
{
    const double x = baseRect.x();
    const double y = baseRect.y();
    const double w = baseRect.width();
    const double h = baseRect.height();
    repaintViewsWholeIfLifted();
    places.clear();
    for (SizeGrip *grip : handles) {
        QPointF position;
        switch (grip->code) {
        case SizeGrip::TopLeft: position = QPointF(x, y); break;
        case SizeGrip::Top: position = QPointF(x + w / 2 - 1, y); break;
        case SizeGrip::TopRight: position = QPointF(x + w, y); break;
        case SizeGrip::Right: position = QPointF(x + w, y + h / 2 - 1); break;
        case SizeGrip::BottomRight: position = QPointF(x + w, y + h); break;
        case SizeGrip::Bottom: position = QPointF(x + w / 2 - 1, y + h); break;
        case SizeGrip::BottomLeft: position = QPointF(x, y + h); break;
        case SizeGrip::Left: position = QPointF(x, y + h / 2 - 1); break;
        case SizeGrip::Rotate: position = QPointF(x + w / 2 - 1, y - 0.1 * h); break;
        }
        grip->setPos(position);
        places.append({grip->code, position});
    }
}

QRectF GraphicsFlexibleFrame::handlesReach(const QTransform &toDevice) const
{
    if (places.isEmpty())
        return QRectF();
    double left = places.first().at.x();
    double right = left;
    double top = places.first().at.y();
    double bottom = top;
    for (const HandlePlace &place : places) {
        left = std::min(left, place.at.x());
        right = std::max(right, place.at.x());
        top = std::min(top, place.at.y());
        bottom = std::max(bottom, place.at.y());
    }
    const QRectF handle = SizeGrip::bounds();
    const QRectF held = toDevice.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    return held.adjusted(handle.left() - 1, handle.top() - 1, handle.right() + 1, handle.bottom() + 1);
}

void GraphicsFlexibleFrame::setToScene(QGraphicsScene *scene)
{
    if (!scene)
        return;
    if (this->scene() != scene) {
        if (this->scene())
            this->scene()->removeItem(this);
        scene->addItem(this);
    }
    setAnchorCenter();
    updateScale();
    updateMatrix();
    setSelected(true);
}

void GraphicsFlexibleFrame::removeFromScene(QGraphicsScene *scene)
{
    if (!scene || this->scene() != scene)
        return;
    repaintWhereShown();
    scene->removeItem(this);
}

// While anything listens to the scene's changed() (the editor bar does), Qt
// repaints the place of a removed item only within the scene rectangle, the
// work area. The handles keep their size in view pixels and reach beyond it
// from a frame at the edge, as does a frame dragged partly off the area: each
// view repaints where the frame, its picture and its handles were. Hidden
// handles count too: a deselect right before the removal (an undone import
// or paste) hid them, and no view has painted since.
void GraphicsFlexibleFrame::repaintWhereShown() const
{
    if (!scene())
        return;
    QList<const QGraphicsItem *> parts{this};
    for (int i = 0; i < parts.size(); ++i) {
        for (const QGraphicsItem *child : parts.at(i)->childItems())
            parts.append(child);
    }
    for (QGraphicsView *view : scene()->views()) {
        const QTransform toViewport = view->viewportTransform();
        QRectF painted;
        for (const QGraphicsItem *item : parts)
            painted |= item->deviceTransform(toViewport).mapRect(item->boundingRect());
        // The handles hug the frame, so one rectangle holds all; the margin is
        // the one Qt itself gives antialiased edges. A far or huge frame maps
        // beyond what an int holds, so the rectangle is cut to the viewport
        // while it is still in floating point; one that maps to no number at
        // all may be anywhere on it.
        const QRectF viewport(view->viewport()->rect());
        painted.adjust(-2, -2, 2, 2);
        const bool finite = std::isfinite(painted.left()) && std::isfinite(painted.top())
                            && std::isfinite(painted.right()) && std::isfinite(painted.bottom());
        const QRectF shown = finite ? painted & viewport : viewport;
        if (!shown.isEmpty())
            view->viewport()->update(shown.toAlignedRect());
    }
}

void GraphicsFlexibleFrame::updateRectFit()
{
    curRect.moveCenter(sceneBoundingRect().center());
}

QPointF GraphicsFlexibleFrame::transformItemCoordinate(QPointF v) const
{
    return QTransform().rotate(-angle).map(v);
}

QPointF GraphicsFlexibleFrame::rectPos(int code) const
{
    const double x = curRect.x();
    const double y = curRect.y();
    const double w = curRect.width();
    const double h = curRect.height();
    switch (code) {
    case SizeGrip::Top: return QPointF(x + w / 2, y);
    case SizeGrip::TopRight: return QPointF(x + w, y);
    case SizeGrip::Right: return QPointF(x + w, y + h / 2);
    case SizeGrip::BottomRight: return QPointF(x + w, y + h);
    case SizeGrip::Bottom: return QPointF(x + w / 2, y + h);
    case SizeGrip::BottomLeft: return QPointF(x, y + h);
    case SizeGrip::Left: return QPointF(x, y + h / 2);
    case SizeGrip::Rotate: return QPointF(x + w / 2, y - 20);
    default: return QPointF(x, y);
    }
}

void GraphicsFlexibleFrame::actualFit()
{
    curRect.setSize(baseRect.size());
    anchor = curRect.center();
    scaleX = scaleY = 1.0;
}

void GraphicsFlexibleFrame::applyGroupModify(QPointF centre, double sx, double sy, double dAngle)
{
    angle += dAngle;
    curRect.setSize(QSizeF(curRect.width() * sx, curRect.height() * sy));
    curRect.moveCenter(centre);
    anchor = centre;
    updateScale();
}

QPointF GraphicsFlexibleFrame::calcNewCenter(QPointF p) const
{
    return (scaleMatrix * rotateMatrix).map(p - groupOffset);
}

void GraphicsFlexibleFrame::passCurRect()
{
    prevRect = curRect;
}

void GraphicsFlexibleFrame::passCurAngle()
{
    prevAngle = angle;
}

double GraphicsFlexibleFrame::transformParam0() const { return transform().m11(); }
double GraphicsFlexibleFrame::transformParam1() const { return transform().m12(); }
double GraphicsFlexibleFrame::transformParam2() const { return transform().m21(); }
double GraphicsFlexibleFrame::transformParam3() const { return transform().m22(); }
double GraphicsFlexibleFrame::transformParam4() const { return transform().dx(); }
double GraphicsFlexibleFrame::transformParam5() const { return transform().dy(); }

void GraphicsFlexibleFrame::hideRotateGrip()
{
    rotateGripHidden = true;
    for (SizeGrip *grip : handles) {
        if (grip->code == SizeGrip::Rotate) {
            handles.removeOne(grip);
            grip->setParentItem(nullptr);
            delete grip;
            updateHandleItemPositions();
            return;
        }
    }
}

QRectF GraphicsFlexibleFrame::placedShape() const
{
    if (angle == 0.0)
        return curRect;
    const QPointF c = curRect.center();
    QTransform rotation;
    rotation.translate(c.x(), c.y());
    rotation.rotate(angle);
    rotation.translate(-c.x(), -c.y());
    return rotation.mapRect(curRect);
}

quint64 GraphicsFlexibleFrame::paintRound = 1;

void GraphicsFlexibleFrame::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                                  QWidget *widget)
{
    if (!isSelected())
        return;
    paintedDevice = painter->device();
    paintedRound = paintRound;
    paintedTransform = painter->worldTransform();
    // Where opaque pictures drawn later in this paint (the frame's own one
    // among them) will cover it, the outline is left out.
    CoveredPictures *covers = CoveredPictures::painting(widget);
    QRect reach;
    if (covers && outlineReach(painter->worldTransform(), &reach) && covers->hides(reach))
        return;
    const auto hidden = [covers](const QRect &pixels) { return covers && covers->hides(pixels); };
    if (brush().style() == Qt::NoBrush && outline.draw(painter, rect(), pen(), hidden))
        return;
    // The outline is the selection mark; the base class's dashed highlight
    // would draw it a second time.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~QStyle::State_Selected;
    QGraphicsRectItem::paint(painter, &plain, widget);
}

// The pixels the outline's stroke may touch, through the painter's
// transform; false where they lie too far out to count in ints.
bool GraphicsFlexibleFrame::outlineReach(const QTransform &toPixels, QRect *reach) const
{
    const QPen outlinePen = pen();
    const double penWidth = outlinePen.widthF();
    // Past the pen's corners and the stroker's rounding.
    constexpr double Rounding = 2.0;
    const double inItem = outlinePen.isCosmetic() ? 0.0 : penWidth;
    const double inPixels = (outlinePen.isCosmetic() ? std::max(penWidth, 1.0) : 1.0) + Rounding;
    const QRectF reached = toPixels.mapRect(rect().adjusted(-inItem, -inItem, inItem, inItem))
                               .adjusted(-inPixels, -inPixels, inPixels, inPixels);
    constexpr double Farthest = 1e6;
    for (double edge : {reached.left(), reached.top(), reached.right(), reached.bottom()}) {
        if (!(std::abs(edge) < Farthest))
            return false;
    }
    *reach = reached.toAlignedRect();
    return true;
}

QVariant GraphicsFlexibleFrame::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemSelectedChange:
        CanvasRevision::bump();
        repaintViewsWholeIfLifted();
        liftHandles(false);
        showHandles(!isSelected());
        break;
    case ItemVisibleChange:
    case ItemSceneChange:
    case ItemParentChange:
        CanvasRevision::bump();
        repaintViewsWholeIfLifted();
        break;
    case ItemZValueChange:
        CanvasRevision::bump();
        break;
    default:
        break;
    }
    return value;
}

void GraphicsFlexibleFrame::liftHandles(bool lifted)
{
    if (lifted == handlesLifted)
        return;
    handlesLifted = lifted;
    for (SizeGrip *grip : handles)
        grip->setFlag(ItemHasNoContents, lifted);
}

// Qt repaints lifted handles nowhere, neither where they were nor where they
// go; nor does it know where they were last drawn, which it repaints when they
// are set down and hidden. Telling the scene that all of it changed costs the
// same for one frame as for a thousand: Qt keeps no account item by item
// until the views have painted, and the handles of a frame at the work
// area's edge reach beyond the scene, so the viewports repaint whole too.
void GraphicsFlexibleFrame::repaintViewsWholeIfLifted() const
{
    QGraphicsScene *canvas = scene();
    if (!handlesLifted || !canvas)
        return;
    canvas->update();
    for (QGraphicsView *view : canvas->views())
        view->viewport()->update();
}

void GraphicsFlexibleFrame::showHandles(bool shown)
{
    handleHolder->setVisible(shown);
}
