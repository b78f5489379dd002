#include "ui/graphicArea/dragLayers.h"

#include "graphics/canvasRevision.h"
#include "graphics/graphicsFlexibleFrame.h"

#include <QGraphicsView>
#include <QPainter>

#include <cmath>

namespace {

// The frames of one drag move by the same way, each added to where it stood
// in millimetres: they differ by rounding alone.
constexpr double SameWayMM = 1e-9;
// A way of a whole number of mouse pixels maps back to as many pixels but
// for rounding.
constexpr double WholePixel = 1e-6;
// What Qt's own paint adds about an item for antialiased edges.
constexpr double EdgeMargin = 2.0;

bool isMovingFrame(const QGraphicsItem *topLevel)
{
    return topLevel->type() == GraphicsFlexibleFrame::Type && topLevel->isSelected();
}

} // namespace

bool DragLayers::begin(QGraphicsView *view, const QList<GraphicsFlexibleFrame *> &frames,
                       const HandlesPaint &paintHandles)
{
    refused = true;
    if (view->viewport()->devicePixelRatioF() != 1.0 || !fitsInView(view, frames))
        return false;
    const quint64 revision = CanvasRevision::current();
    paintLayers(view);
    // A paint may change what it paints (a picture's render landing).
    if (!stackingHolds || CanvasRevision::current() != revision) {
        moved.clear();
        return false;
    }
    paintedTransform = view->viewportTransform();
    paintedSize = view->viewport()->size();
    paintedRevision = revision;
    this->paintHandles = paintHandles;
    held = true;
    refused = false;
    served = false;
    return true;
}

// Qt paints no further than the viewport: a frame reaching beyond would
// come into view cut.
bool DragLayers::fitsInView(const QGraphicsView *view, const QList<GraphicsFlexibleFrame *> &frames)
{
    const QTransform toViewport = view->viewportTransform();
    const QRectF shown(view->viewport()->rect());
    QRectF reach;
    moved.clear();
    for (GraphicsFlexibleFrame *frame : frames) {
        if (frame->parentItem())
            continue;
        const QRectF body = frame->deviceTransform(toViewport)
                                .mapRect(frame->boundingRect())
                                .adjusted(-EdgeMargin, -EdgeMargin, EdgeMargin, EdgeMargin);
        if (!shown.contains(body)) {
            moved.clear();
            return false;
        }
        reach |= body;
        moved.append({frame, frame->pos()});
    }
    if (moved.isEmpty())
        return false;
    const QRect layer = reach.toAlignedRect() & view->viewport()->rect();
    movingOrigin = layer.topLeft();
    if (moving.size() != layer.size())
        moving = QImage(layer.size(), QImage::Format_ARGB32_Premultiplied);
    return true;
}

// Each layer is the view's own paint of its part: Qt hands the items it
// draws to QGraphicsView::drawItems only with indirect painting set, and
// the view keeps those of the part under way (keeps()).
void DragLayers::paintLayers(QGraphicsView *view)
{
    QWidget *viewport = view->viewport();
    if (still.size() != viewport->size())
        still = QImage(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    still.fill(Qt::transparent);
    moving.fill(Qt::transparent);
    const bool indirect = view->optimizationFlags() & QGraphicsView::IndirectPainting;
    view->setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    movingSeen = false;
    stackingHolds = true;
    painting = Part::Still;
    viewport->render(&still, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    painting = Part::Moving;
    // The viewport fills its ground before every paint, drawn or not.
    const bool groundLeftOut = viewport->testAttribute(Qt::WA_NoSystemBackground);
    viewport->setAttribute(Qt::WA_NoSystemBackground, true);
    viewport->render(&moving, -movingOrigin, QRegion(), QWidget::RenderFlags());
    viewport->setAttribute(Qt::WA_NoSystemBackground, groundLeftOut);
    painting = Part::Everything;
    view->setOptimizationFlag(QGraphicsView::IndirectPainting, indirect);
}

bool DragLayers::keeps(const QGraphicsItem *topLevel)
{
    const bool moves = isMovingFrame(topLevel);
    if (painting == Part::Still) {
        // Something still drawn after a moving frame lies above it.
        if (!moves && movingSeen)
            stackingHolds = false;
        movingSeen = movingSeen || moves;
        return !moves;
    }
    return painting == Part::Everything || moves;
}

bool DragLayers::paint(QGraphicsView *view)
{
    if (!held)
        return false;
    QPoint offset;
    if (!offsetNow(view, &offset)) {
        drop(view);
        refused = true;
        return false;
    }
    QPainter painter(view->viewport());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, still);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(offset + movingOrigin, moving);
    painter.setRenderHints(view->renderHints());
    paintHandles(&painter, QRectF(view->viewport()->rect()).adjusted(-1, -1, 1, 1));
    served = true;
    ++layeredCount;
    return true;
}

// The way the moving frames went since their layer was painted, in viewport
// pixels, when the layers still show the canvas.
bool DragLayers::offsetNow(const QGraphicsView *view, QPoint *offset) const
{
    if (CanvasRevision::current() != paintedRevision || view->viewport()->size() != paintedSize
        || view->viewportTransform() != paintedTransform)
        return false;
    const QPointF way = moved.first().frame->pos() - moved.first().start;
    for (const Moved &each : moved) {
        const QPointF off = each.frame->pos() - each.start - way;
        if (std::abs(off.x()) > SameWayMM || std::abs(off.y()) > SameWayMM)
            return false;
    }
    const QPointF shift = paintedTransform.map(way) - paintedTransform.map(QPointF());
    const QPoint whole = shift.toPoint();
    if (std::abs(shift.x() - whole.x()) > WholePixel || std::abs(shift.y() - whole.y()) > WholePixel)
        return false;
    *offset = whole;
    return true;
}

void DragLayers::end(QGraphicsView *view)
{
    drop(view);
    refused = false;
}

// Qt took no note of the paints the layers made: the next paint is whole.
void DragLayers::drop(QGraphicsView *view)
{
    if (served)
        view->viewport()->update();
    held = false;
    served = false;
    moved.clear();
}
