/*
 * Keeps a drawing's state: resets and copies it, expands use references, picks the paths to
 * display and measures their bounding box. During loading parseUse replaces the path tree with a
 * flat list, screeningDisplayPaths narrows that list, and calcBBox comes last, because
 * getStartPoint and outerSize read the box it stored. The use counters and the id index matter
 * only within one parseUse pass, where each path is handed this parser to look up ids and ask for
 * copies. Methods that change the drawing renew the content stamp, which toGcode checks before it
 * reuses flattened outlines.
 */
#include "transfer/svgParser.h"

#include "common/sysParam.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

SvgParser::SvgParser()
{
    initEnableTags();
    initMenber();
}

SvgParser::SvgParser(const SvgParser &other)
    : ParserCore()
{
    // copyMenber does not touch enableTags, so a new copy has to fill its own list first.
    initEnableTags();
    copyMenber(other);
}

SvgParser &SvgParser::operator=(const SvgParser &other)
{
    renewContentStamp();
    if (this != &other)
        copyMenber(other);
    return *this;
}

SvgParser::~SvgParser() = default;

void SvgParser::initEnableTags()
{
    renewContentStamp();
    enableTags.clear();
    enableTags << QStringLiteral("g") << QStringLiteral("path") << QStringLiteral("circle")
               << QStringLiteral("ellipse") << QStringLiteral("rect") << QStringLiteral("line")
               << QStringLiteral("polyline") << QStringLiteral("polygon") << QStringLiteral("defs")
               << QStringLiteral("use") << QStringLiteral("symbol");
}

// Also the first step of readData, which appends to paths and colorList and would otherwise add to
// the previous drawing. enableTags is left as it is.
void SvgParser::initMenber()
{
    renewContentStamp();
    flattenedOutlines.clear();
    paths.clear();
    colorList.clear();
    madeBy = 0;
    resolution = 0.0;
    width = 0.0;
    height = 0.0;
    unit = SVG_UNIT_NONE;
    viewBox = ST_SVG_VIEWBOX();
    keepAspectRatio = true;
    common.fill.setColor(QStringLiteral("none"));
    common.stroke.setColor(QStringLiteral("none"));
    common.strokeWidth = 0.5;
    common.transform.initMenber();
    common.display = true;
    bbox = ST_SVG_BBOX();
}

void SvgParser::copyMenber(const SvgParser &other)
{
    renewContentStamp();
    // Dropped rather than copied: these outlines were flattened from the paths replaced below. The
    // use counters and the id index are not copied either, as they belong to a running parseUse
    // pass.
    flattenedOutlines.clear();
    paths = other.paths;
    colorList = other.colorList;
    madeBy = other.madeBy;
    resolution = other.resolution;
    width = other.width;
    height = other.height;
    unit = other.unit;
    viewBox = other.viewBox;
    keepAspectRatio = other.keepAspectRatio;
    common = other.common;
    bbox = other.bbox;
}

// The stored box's (x1, y1) corner converted from pixels to millimetres. Nothing is recomputed, so
// calcBBox must have run since the paths last changed.
QPointF SvgParser::getStartPoint()
{
    return UnitTransfer::SvgPixelPointto(QPointF(bbox.x1, bbox.y1), SVG_UNIT_MM, resolution);
}

QList<QColor> SvgParser::colorMap()
{
    return colorList;
}

QSizeF SvgParser::outerSize()
{
    return QSizeF(bbox.x2 - bbox.x1, bbox.y2 - bbox.y1);
}

double SvgParser::dpi()
{
    return resolution;
}

int SvgParser::parserType()
{
    return 2;
}

QRectF SvgParser::getBBox()
{
    renewContentStamp();
    // When this fails, or there are no paths, bbox is untouched and the rectangle below shows the
    // box stored before.
    calcBBox();
    return QRectF(bbox.x1, bbox.y1, bbox.x2 - bbox.x1, bbox.y2 - bbox.y1);
}

void SvgParser::addColorlist(QColor color)
{
    renewContentStamp();
    // QColor equality includes alpha, so one RGB value with two alphas makes two entries.
    // First-seen order is kept.
    if (!colorList.contains(color))
        colorList.append(color);
}

void SvgParser::addPathColors(const SvgPath &path)
{
    renewContentStamp();
    if (path.hasEffectiveStrokeColor())
        addColorlist(path.getStrokeColor().getColorObj());
    if (path.hasEffectiveFillColor())
        addColorlist(path.getFillColor().getColorObj());
}

SvgPath SvgParser::getPathById(QString id)
{
    // The index answers only while parseUse runs; at other times the tree is searched path by
    // path. Either way the result is a copy, and an unknown id gives a default-constructed
    // SvgPath, so callers test for an empty id.
    if (idIndexed)
        return idIndex.value(id);
    for (const SvgPath &path : qAsConst(paths)) {
        const SvgPath found = path.getPathById(id);
        if (!found.id().isEmpty())
            return found;
    }
    return SvgPath();
}

bool SvgParser::takeUseCopy(int elementCount)
{
    renewContentStamp();
    // Subtracting from the cap avoids overflowing the sum. With 999,990 elements used, a copy of
    // 10 is accepted and one of 11 is refused.
    if (useCopies >= MaxUseCopies || elementCount > MaxUseElements - useElements) {
        if (useCopies <= MaxUseCopies)
            qWarning() << QStringLiteral("Too many use copies, the rest is dropped.");
        // One above the cap marks the pass as exhausted: later calls are refused even for small
        // copies, and the warning above is not repeated.
        useCopies = MaxUseCopies + 1;
        return false;
    }
    ++useCopies;
    useElements += elementCount;
    return true;
}

bool SvgParser::enterUseLevel()
{
    renewContentStamp();
    // A refused level is not counted, so the caller must not leave it. Unlike the copy cap this
    // refusal does not last: once open levels close, new ones are accepted again.
    if (useLevels >= MaxUseLevels) {
        if (!useLevelsExceeded)
            qWarning() << QStringLiteral("Use references nest too deeply, the rest is dropped.");
        useLevelsExceeded = true;
        return false;
    }
    ++useLevels;
    return true;
}

void SvgParser::leaveUseLevel()
{
    renewContentStamp();
    --useLevels;
}

void SvgParser::parseUse()
{
    renewContentStamp();
    useCopies = 0;
    useElements = 0;
    useLevels = 0;
    useLevelsExceeded = false;
    // Look-ups search the tree as the walk built it, so the result is
    // collected apart and replaces the paths only at the end. The index
    // keeps a drawing with many references from searching the whole tree
    // for each of them.
    idIndex.clear();
    for (const SvgPath &path : qAsConst(paths))
        indexIds(path);
    idIndexed = true;
    QList<SvgPath> flat;
    for (const SvgPath &path : qAsConst(paths))
        path.parseUse(this, &flat);
    // The index describes the tree that is about to be replaced, so look-ups must go back to
    // searching paths.
    idIndexed = false;
    idIndex.clear();
    paths = flat;
}

void SvgParser::indexIds(const SvgPath &path)
{
    renewContentStamp();
    const QString pathId = path.id();
    // A parent is entered before its children and a known id is not overwritten, so of duplicate
    // ids the first in document order wins.
    if (!pathId.isEmpty() && !idIndex.contains(pathId))
        idIndex.insert(pathId, path);
    for (const SvgPath &child : path.getChildren())
        indexIds(child);
}

void SvgParser::screeningDisplayPaths()
{
    renewContentStamp();
    const SysParam *settings = SysParam::getInstance();
    QList<SvgPath> shown;
    for (const SvgPath &path : qAsConst(paths))
        path.collectDisplayPaths(&shown, settings->getEffectiveStrokeWid(), settings->getStrokeWidth());
    // Runs before calcBBox, so that paths dropped here do not widen the drawing's box.
    paths = shown;
}

bool SvgParser::calcBBox()
{
    renewContentStamp();
    if (paths.isEmpty())
        return true;

    ST_SVG_BBOX united;
    united.x1 = 9999;
    united.y1 = 9999;
    united.x2 = -9999;
    united.y2 = -9999;
    // United from the first box rather than kept inside the fixed seeds, so
    // that a drawing lying beyond +-9999 pixels gets its true box; the seeds
    // stay only for a drawing whose every path is empty.
    bool first = true;
    for (const SvgPath &path : qAsConst(paths)) {
        if (path.isEmpty())
            continue;
        ST_SVG_BBOX box;
        // Failing here or below leaves the stored box as it was, since bbox is assigned only after
        // the whole loop.
        if (!path.getBBox(&box))
            return false;
        // Numbers beyond the double range give an infinite or undefined box;
        // its coordinates would reach the canvas and the G-code as "nan".
        if (!std::isfinite(box.x1) || !std::isfinite(box.y1) || !std::isfinite(box.x2)
            || !std::isfinite(box.y2))
            return false;
        // The union below relies on ordered corners: an x range given as 20 to 5 becomes 5 to 20.
        if (box.x2 < box.x1)
            std::swap(box.x1, box.x2);
        if (box.y2 < box.y1)
            std::swap(box.y1, box.y2);
        if (first) {
            united = box;
            first = false;
            continue;
        }
        // For example, x ranges 10 to 20 and 15 to 40 unite to 10 to 40.
        united.x1 = std::min(united.x1, box.x1);
        united.y1 = std::min(united.y1, box.y1);
        united.x2 = std::max(united.x2, box.x2);
        united.y2 = std::max(united.y2, box.y2);
    }
    bbox = united;
    return true;
}
