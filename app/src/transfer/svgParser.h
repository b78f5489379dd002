#pragma once

#include "transfer/dxfParser.h"
#include "transfer/parserCore.h"
#include "transfer/svgEleCom.h"
#include "transfer/svgPath.h"
#include "transfer/svgPathEle.h"
#include "transfer/unitTransfer.h"
#include "transfer/unplacedOutlines.h"

#include <QByteArray>
#include <QColor>
#include <QDomElement>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The root's view box in pixels, after the aspect-ratio fit.
struct ST_SVG_VIEWBOX {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
};

// The vector parser of one canvas item: an SVG drawing, or a DXF drawing
// converted to SVG text. Inside it every length is in pixels at resolution
// pixels per inch.
class SvgParser : public ParserCore
{
public:
    // A crafted file must not expand its use references without bound.
    static constexpr int MaxUseCopies = 100000;
    // Nor without bound in memory: path elements of all copies together.
    static constexpr int MaxUseElements = 1000000;
    // Deeper nesting of use references is dropped.
    static constexpr int MaxUseDepth = 64;
    // Levels that one parseUse pass may walk at once, groups and references
    // together: a reference chain through deep groups would exhaust the
    // stack. Above the nesting that a loaded document may have.
    static constexpr int MaxUseLevels = 4000;

    // Bounds on the toolpath work of one whole drawing, all outlines and all
    // use copies together, so that any drawing turns into G-code within
    // seconds: each hatch row or dash piece costs some ten microseconds and
    // a few hundred bytes on its way to G-code. A full work area (3000 mm) at
    // the finest pitch (0.2 mm) is 15,000 rows.
    static constexpr double MaxDrawingHatchRows = 2e5;
    static constexpr double MaxDrawingDashPieces = 2e5;
    // Points the outlines of one drawing flatten into: a curve is halved up
    // to 18 times, so a curve kilometres long adds half a million points.
    // As many as the largest DXF drawing that loads may have.
    static constexpr qint64 MaxDrawingFlatPoints = DxfParser::MaxDrawingPoints;

    SvgParser();
    SvgParser(const SvgParser &other);
    SvgParser &operator=(const SvgParser &other);
    ~SvgParser() override;

    // --- ParserCore ---
    QPointF getStartPoint() override;
    QByteArray toByte() override;
    int readData(const QJsonObject &obj) override;
    void writeDown(QJsonObject &obj) const override;
    bool loadFile(const QString &filePath) override;
    QList<QColor> colorMap() override;
    QStringList toGcode(double a, double b, double c, double d, double e, double f,
                        QList<ParamData *> rows) override;
    QSizeF outerSize() override;
    double dpi() override;
    int parserType() override;

    // --- Document ---
    // Recomputes the box from the paths; (x1, y1, x2 - x1, y2 - y1) in pixels.
    QRectF getBBox();
    SvgPath getPathById(QString id);
    void addColorlist(QColor color);
    // Counts the copies that use references have made during one parseUse
    // pass, and their path elements; false once a cap is reached.
    bool takeUseCopy(int elementCount = 0);
    // Enters one level of the running parseUse pass; false, and the level
    // must be dropped, once MaxUseLevels are open. Every true is paired with
    // a leaveUseLevel.
    bool enterUseLevel();
    void leaveUseLevel();

    void initEnableTags();
    void initMenber();

    // Loading steps, in the order loadFile runs them.
    bool parseRoot(const QDomElement &root);
    bool parseStyle(const QDomElement &root);
    QList<SvgPath> parseChildren(const QDomElement &parent, ST_SVG_ELE_COM inherited);
    bool parseChildren(SvgPath *parent);
    void parseUse();
    void screeningDisplayPaths();
    bool calcBBox();

    // --- Attributes and style sheets ---
    bool getAttribute(const QDomElement &element, ST_SVG_ELE_COM *record);
    bool applyStyle(const QString &declarations, ST_SVG_ELE_COM *record);
    // A stroke width text in pixels; false when the number does not convert.
    bool readLength(const QString &text, double *pixels) const;

    // --- Browser-edition projects ---
    QJsonObject transferPathToCurrent(const QJsonObject &item, const double &dpi);

    // --- Vector G-code (svgParserGcode.cpp) ---
    using ColorSubpointMap = QMap<QString, QList<QList<QPointF>>>;

    // Every displayed path as work-area millimetre polylines under its colour
    // key: outline (dashed when the path has a pattern), then hatch.
    void getSubPoints(ColorSubpointMap *map, const SvgTransform &transform);
    // As above with the bounds on the drawing's hatch rows and dash pieces
    // given by the caller.
    void getSubPoints(ColorSubpointMap *map, const SvgTransform &transform, double maxHatchRows,
                      double maxDashPieces, qint64 maxFlatPoints = MaxDrawingFlatPoints);
    // Appends the polyline under key, joined onto the key's last polyline when
    // it starts within tolerance (squared) of that polyline's end.
    static void setColorSubpointMap(ColorSubpointMap *map, QList<QPointF> line, QString key,
                                    double tolerance);
    // Joins, simplifies and orders every colour's polylines.
    static void optimizeAll(ColorSubpointMap &map);
    static void connect_segments(QList<QList<QPointF>> &lines);
    static void simplify_all(QList<QList<QPointF>> &lines);
    // Nearest-end order from the work-area origin.
    static void sort_by_seektime(QList<QList<QPointF>> &lines);
    // Radial-distance reduction, then Douglas-Peucker; tolerance is squared.
    static QList<QPointF> simplify(const QList<QPointF> &points, double tolerance);
    // Marks the points of the stretch first..last that Douglas-Peucker keeps.
    static void simplifyDP(double tolerance, const QList<QPointF> &points, int first, int last,
                           bool *marks);
    // Appends, per row with passes, the feed and power element and the row's
    // colour moves once per pass, each pass closed by "\n~\n".
    static void makeGCodeStr(QStringList &out, const ColorSubpointMap &map,
                             const QList<ParamData *> &rows);
    // --- end of vector G-code ---

    // --- Read access ---
    const QList<SvgPath> &getPaths() const { return paths; }
    const QStringList &getEnableTags() const { return enableTags; }
    int getMadeBy() const { return madeBy; }
    double getWidth() const { return width; }
    double getHeight() const { return height; }
    EN_SVG_UNIT getUnit() const { return unit; }
    const ST_SVG_VIEWBOX &getViewBox() const { return viewBox; }
    bool isKeepAspectRatio() const { return keepAspectRatio; }
    const ST_SVG_ELE_COM &getCommon() const { return common; }
    const ST_SVG_BBOX &getStoredBBox() const { return bbox; }

private:
    void copyMenber(const SvgParser &other);
    void findGenerator(const QByteArray &svg);
    bool appendParsed(const QDomElement &element, const ST_SVG_ELE_COM &inherited,
                      QList<SvgPath> *topLevel, SvgPath *container, bool *stop);
    void addPathColors(const SvgPath &path);
    void indexIds(const SvgPath &path);

    QStringList enableTags;
    QList<SvgPath> paths;
    QList<QColor> colorList;
    int madeBy = 0;
    double resolution = 0.0;
    double width = 0.0;
    double height = 0.0;
    EN_SVG_UNIT unit = SVG_UNIT_NONE;
    ST_SVG_VIEWBOX viewBox;
    bool keepAspectRatio = true;
    ST_SVG_ELE_COM common;
    ST_SVG_BBOX bbox;

    // Copies made by use references in the running parseUse pass.
    int useCopies = 0;
    int useElements = 0;
    // Open levels of the running parseUse pass.
    int useLevels = 0;
    bool useLevelsExceeded = false;
    // The tree's paths by id (first in document order) while parseUse runs.
    QHash<QString, SvgPath> idIndex;
    bool idIndexed = false;

    // The outlines of the last toolpath, for the next one at the same scale.
    UnplacedOutlines flattenedOutlines;
};
