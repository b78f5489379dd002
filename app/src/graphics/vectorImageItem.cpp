#include "graphics/vectorImageItem.h"

#include "common/memoryHeadroom.h"
#include "graphics/canvasRevision.h"
#include "graphics/coveredPictures.h"
#include "graphics/viewportFlag.h"
#include "transfer/parserCore.h"
#include "transfer/unitTransfer.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <new>

namespace {

double millimetres(double pixels, double dpi)
{
    const double mm = UnitTransfer::SvgPixelto(pixels, SVG_UNIT_MM, dpi);
    return std::isfinite(mm) && mm > 0.0 ? mm : 0.0;
}

} // namespace

VectorImageItem::VectorImageItem(ParserCore *parser)
{
    setFlags(flags() | ItemIsMovable | ItemIsSelectable);
    // The item keeps its own pixels (see paint).
    setCacheMode(NoCache);
    drawingText = parser->toByte();
    // Qt's SVG handler does not survive running out of memory: it starts only
    // when the drawing it builds will fit, and otherwise the item fails as
    // one that needs more memory than there is. The headroom a load keeps
    // for every item is its own check, made before the item.
    const size_t text = size_t(drawingText.size());
    if (!MemoryHeadroom::available(text * MemoryHeadroom::RendererBytesPerTextByte,
                                   text * MemoryHeadroom::RendererLargestPerTextByte))
        throw std::bad_alloc();
    // Parsed before it becomes the item's child: should memory run out while
    // the drawing is parsed, only the renderer unwinds, not the item with a
    // half-made child.
    auto drawing = std::make_unique<QSvgRenderer>(drawingText);
    drawing->setParent(this);
    renderer = drawing.release();
    setSharedRenderer(renderer);

    const QSizeF pixels = parser->outerSize();
    const double dpi = parser->dpi();
    widthMM = millimetres(pixels.width(), dpi);
    heightMM = millimetres(pixels.height(), dpi);

    // The renderer rounds the drawing's size to whole pixels, differently on
    // each axis, so one factor for both would draw the picture up to half a
    // drawing pixel off the outline the machine follows. Each axis is scaled
    // onto its size in millimetres instead; a side without size takes the
    // other side's factor (or 1).
    const QSizeF drawn = boundingRect().size();
    double sx = widthMM > 0.0 && drawn.width() > 0.0 ? widthMM / drawn.width() : 0.0;
    double sy = heightMM > 0.0 && drawn.height() > 0.0 ? heightMM / drawn.height() : 0.0;
    if (!(sx > 0.0))
        sx = sy > 0.0 ? sy : 1.0;
    if (!(sy > 0.0))
        sy = sx;
    setTransform(QTransform::fromScale(sx, sy));
}

VectorImageItem::~VectorImageItem() = default;

void VectorImageItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
                            QWidget *widget)
{
    static ViewportFlag sharpensLater(SharpensLaterProperty);
    const bool sharpens = sharpensLater.isSetOn(widget);
    QSvgRenderer *drawing = QGraphicsSvgItem::renderer();
    const bool selectionMarked = option->state & QStyle::State_Selected;
    // Pixels held were rendered from this renderer as it stands, valid and
    // still (a load into it, or another renderer, drops them). Most paints (a
    // drag, a scroll, a neighbour's repaint) only draw them again.
    if (sharpens && !selectionMarked && drawing && drawing == followedRenderer
        && cache.drawHeld(painter, boundingRect(), CoveredPictures::painting(widget), this))
        return;
    // An animated drawing changes by itself, and the selection mark is the
    // base class's to draw.
    if (!drawing || !drawing->isValid() || drawing->animated() || selectionMarked) {
        QGraphicsSvgItem::paint(painter, option, widget);
        return;
    }
    followRenderer(drawing);
    const QRectF bounds = boundingRect();
    const auto render = [this](QPainter *target) { drawInto(target); };
    if (sharpens && drawnFromText(drawing))
        cache.draw(
            painter, bounds, render,
            {threadRender(),
             [this] {
                 CanvasRevision::bump();
                 update();
             }},
            CoveredPictures::painting(widget), this);
    else
        cache.draw(painter, bounds, render);
}

void VectorImageItem::drawInto(QPainter *target)
{
    QSvgRenderer *drawing = QGraphicsSvgItem::renderer();
    const QString element = elementId();
    if (element.isEmpty())
        drawing->render(target, boundingRect());
    else
        drawing->render(target, element, boundingRect());
}

bool VectorImageItem::drawnFromText(const QSvgRenderer *drawing) const
{
    // Only the item's own renderer draws what drawingText holds.
    return drawing && drawing == renderer && drawing->isValid() && !drawing->animated()
           && elementId().isEmpty();
}

PictureCache::Render VectorImageItem::threadRender() const
{
    const QByteArray text = drawingText;
    const QRectF bounds = boundingRect();
    return [text, bounds](QPainter *target) {
        QSvgRenderer copy(text);
        copy.render(target, bounds);
    };
}

void VectorImageItem::prepareFirstPaint()
{
    QSvgRenderer *drawing = QGraphicsSvgItem::renderer();
    QGraphicsScene *canvas = scene();
    if (!canvas || !isVisible() || !drawnFromText(drawing))
        return;
    const QRectF bounds = boundingRect();
    for (QGraphicsView *view : canvas->views()) {
        if (!view->isVisible())
            continue;
        const QTransform transform = deviceTransform(view->viewportTransform());
        if (!transform.mapRect(bounds).intersects(QRectF(view->viewport()->rect())))
            continue;
        followRenderer(drawing);
        cache.prepare(transform, bounds, view->viewport()->devicePixelRatioF(), view->renderHints(),
                      threadRender());
        return;
    }
}

// Pixels of one drawing never stand for another, nor for the same renderer
// once it has loaded something new.
void VectorImageItem::followRenderer(QSvgRenderer *drawing)
{
    if (drawing == followedRenderer)
        return;
    QObject::disconnect(followedChanges);
    followedRenderer = drawing;
    followedChanges = connect(drawing, &QSvgRenderer::repaintNeeded, this, [this] {
        CanvasRevision::bump();
        cache.clear();
    });
    cache.clear();
}

QSizeF VectorImageItem::getSizeInMM() const
{
    return QSizeF(widthMM, heightMM);
}
