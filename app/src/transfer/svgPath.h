#pragma once

#include "transfer/svgColor.h"
#include "transfer/flatPolylines.h"
#include "transfer/svgEleCom.h"
#include "transfer/svgPathEle.h"
#include "transfer/unitTransfer.h"

#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QStringList>

#include <functional>

class SvgParser;

// One element of an SVG drawing inside the vector parser: a shape, a use
// reference or a container. Its geometry is a list of path elements in the
// drawing's pixels, absolute coordinates, before the path's own transform.
class SvgPath
{
public:
    SvgPath();
    SvgPath(const SvgPath &other);
    SvgPath &operator=(const SvgPath &other);
    ~SvgPath();

    // --- Element and attributes ---

    // Takes one SVG element with the attribute record it inherits; shapes are
    // rewritten as path data and read by loadPath. False when the element
    // cannot be taken (the reason is logged).
    bool setNode(const QDomElement &element, ST_SVG_ELE_COM attributes, EN_SVG_UNIT unit,
                 qreal dpi);
    // Reads a "points" attribute; coordinates go through toSvgPixel.
    static bool getPoints(const QString &text, QList<QPointF> *points, EN_SVG_UNIT unit,
                          qreal dpi);
    SvgColor getStrokeColor() const;
    SvgColor getFillColor() const;
    ST_SVG_ELE_COM getComm() const;
    QDomElement content() const;
    bool isEmpty() const;
    void addChildrenPath(SvgPath path);
    const QList<SvgPath> &getChildren() const { return children; }
    const QList<SvgPathEle> &getElements() const { return elements; }

    // --- Path data ---

    // Replaces the elements by those of an SVG path-data text. False on the
    // first error; the elements read before it stay.
    bool loadPath(const QString &text, EN_SVG_UNIT unit, qreal dpi);
    static void pathSplit(QStringList *tokens, const QString &text);
    static bool pathGetNextCmd(QStringList *tokens, EN_SVG_PATH_ELE *type,
                               EN_SVG_PATH_VALUE *valueType);
    static bool pathGetNextNum(QStringList *tokens, qreal *value, EN_SVG_UNIT unit, qreal dpi,
                               bool convert);

    // --- Geometry ---

    // The box of all elements under the path's transform, in pixels. False
    // for a path without elements or with an element that has no box.
    bool getBBox(ST_SVG_BBOX *box) const;

    // --- Document tree (svgPathTree.cpp) ---

    // The "id" attribute, or the empty text.
    QString id() const;
    // The "href" attribute without any "#", or the empty text.
    QString referenceId() const;
    // This path or the first match among its children, depth first; a
    // default path when none matches.
    SvgPath getPathById(QString id) const;
    // The subtree flattened, with its use elements replaced by copies of
    // what they reference.
    QList<SvgPath> parseUse(SvgParser *parser) const;
    // As parseUse, appended to out.
    void parseUse(SvgParser *parser, QList<SvgPath> *out) const;
    // Moves every element by (x, y) in the path's own coordinates; false
    // when the path has no box.
    bool applyViewPos(double x, double y);
    QList<SvgPath> getDisplayPaths() const;
    // As getDisplayPaths, appended to out; fixedWidth replaces every stroke
    // width by fixedWidthValue.
    void collectDisplayPaths(QList<SvgPath> *out, bool fixedWidth, double fixedWidthValue) const;
    bool hasEffectiveStrokeColor() const;
    bool hasEffectiveFillColor() const;
    bool isDisplay() const { return comm.display; }

    // --- Project data (svgPathData.cpp) ---

    void writeDown(QJsonObject &obj) const;
    void readData(const QJsonObject &obj);
    // Fill, stroke, stroke width, dash text, transform and display from an
    // object holding the "Common_" keys.
    void setAttribute(const QJsonObject &attribute);
    // A path of a browser-edition project: attributes, then the elements
    // from its command arrays.
    void setPathJson(const QJsonObject &attribute, const QJsonArray &path, const double &dpi);

    // --- Flattening, dashes and hatch fill ---

    // Clears out, then appends the path's polylines in output millimetres: each
    // point through the path's transform, less offset (pixels), to millimetres
    // at dpi, then through the item transform.
    void getSubPoint(QList<QList<QPointF>> *out, const SvgTransform &itemTransform, double dpi,
                     double tolerance, QPointF offset) const;
    // As above, flattening no further element once the points made reach
    // *pointBudget (a curve element adds at most a few million); the points
    // made are taken off the budget. False when elements were left out.
    bool getSubPoint(QList<QList<QPointF>> *out, const SvgTransform &itemTransform, double dpi,
                     double tolerance, QPointF offset, qint64 *pointBudget) const;
    bool getSubPoint(FlatPolylines *out, const SvgTransform &itemTransform, double dpi,
                     double tolerance, QPointF offset, qint64 *pointBudget) const;
    // The same polylines left in the drawing's millimetres: the item transform
    // of the given scale (which sets how finely curves are flattened) is not
    // applied. Mapping each point through the item transform gives exactly
    // getSubPoint's points.
    bool getUnplacedSubPoint(FlatPolylines *out, double scale, double dpi, double tolerance,
                             QPointF offset, qint64 *pointBudget) const;
    // The dash pattern in unit; empty when the path has none or it is unusable.
    QList<double> createDashList(EN_SVG_UNIT unit, double dpi) const;
    // Appends the dash pieces of every polyline; an unusable pattern leaves the
    // polylines whole.
    static void getDashLines(QList<QList<QPointF>> *out, QList<QList<QPointF>> lines,
                             QList<double> pattern);
    // Clears out, then appends the horizontal hatch segments of the area the
    // polylines enclose (even-odd, each polyline closed), row by row at the
    // settings' fill pitch, left to right.
    static void getFillLines(QList<QList<QPointF>> *out, QList<QList<QPointF>> lines);
    // The same at the given pitch.
    static void getFillLines(FlatPolylines *out, const FlatPolylines &lines, double pitch);
    // The same segments handed over one by one as they are made, left end
    // first, so that a caller can join them without holding them all.
    static void getFillLines(const FlatPolylines &lines, double pitch,
                             const std::function<void(const QPointF &, const QPointF &)> &segment);
    // What getFillLines and getDashLines would make of the polylines: the
    // hatch rows at pitch and the dash pieces of the pattern (infinite when
    // the outline is unbounded); callers bound the work of a whole drawing.
    static double fillRowCount(const QList<QList<QPointF>> &lines, double pitch);
    static double fillRowCount(const FlatPolylines &lines, double pitch);
    static double dashPieceCount(const QList<QList<QPointF>> &lines, const QList<double> &pattern);
    // The consecutive edges of the polygon, without a closing edge.
    static QList<QLineF> polygonToLines(QPolygonF polygon);
    // The crossings of the horizontal scan line with the edges, sorted by x.
    // Rows must come in increasing y: edges the row has passed are dropped.
    static QList<QPointF> crossPoint(QLineF scanLine, QList<QLineF> *edges);
    // --- end of flattening, dashes and hatch fill ---

    // --- SVG text (svgPathText.cpp) ---

    // The path as a "path" element of doc, with its own attributes.
    QDomElement getNodeElement(QDomDocument *doc) const;
    // The element texts joined by one blank each.
    QString getPathStr() const;
    void appendPathText(QByteArray *out) const;
    // The element that getNodeElement makes, as text on one line; a path too
    // long for Qt's SVG renderer comes out as several elements that draw the
    // same (svgPathLongText.cpp).
    void appendNodeText(QByteArray *out) const;
    // Whether Qt's SVG renderer draws the path data whole: it stops a path
    // once its painter path holds more than 32767 elements.
    bool fitsOneRendererPath() const;

private:
    void initMenber();
    void copyMenber(const SvgPath &other);
    void deleteMenber();

    // getSubPoint with the item transform, or unplaced when it is null.
    bool flatten(FlatPolylines *out, const SvgTransform *itemTransform, double scale, double dpi,
                 double tolerance, QPointF offset, qint64 *pointBudget) const;

    static QString rectText(const QDomElement &element, double x, double y, double width,
                            double height);

    // --- Document tree (svgPathTree.cpp) ---
    // expanding: the ids of the use references being expanded around this
    // call, so that a reference cycle is cut.
    void parseUse(SvgParser *parser, QStringList *expanding, QList<SvgPath> *out) const;
    const SvgPath *findById(const QString &id) const;

    // --- Project data ---

    // --- Flattening, dashes and hatch fill ---

    // --- SVG text ---
    // A fully transparent paint draws nothing; written as a colour it would
    // paint black on the canvas.
    static QString paintText(const SvgColor &color);
    // fill, stroke, stroke-width, stroke-dasharray and transform, each after a blank.
    void appendPaintAttributes(QByteArray *out, const QString &fill, const QString &stroke) const;
    // Ends the attribute before it and adds display.
    void appendDisplayAttribute(QByteArray *out) const;
    void appendLongNodeText(QByteArray *out) const;
    void appendFillPolygon(QByteArray *out, const QString &fill) const;
    void appendStrokePieces(QByteArray *out, const QString &stroke) const;

    ST_SVG_ELE_COM comm;
    QList<SvgPath> children;
    QList<SvgPathEle> elements;
    QDomElement node;
};
