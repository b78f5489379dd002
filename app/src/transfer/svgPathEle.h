#pragma once

#include "transfer/flatPolylines.h"
#include "transfer/svgTransform.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <limits>
#include <optional>

// Kind of a path element; stored as int in project data, where values outside
// the list occur.
enum EN_SVG_PATH_ELE : int {
    SVG_PATH_ELE_NONE = 0,
    SVG_PATH_ELE_M = 1,
    SVG_PATH_ELE_L = 2,
    SVG_PATH_ELE_H = 3,
    SVG_PATH_ELE_V = 4,
    SVG_PATH_ELE_Q = 5,
    SVG_PATH_ELE_T = 6,
    SVG_PATH_ELE_C = 7,
    SVG_PATH_ELE_S = 8,
    SVG_PATH_ELE_A = 9,
    SVG_PATH_ELE_Z = 10,
};

// Upper-case (absolute) or lower-case (relative) path command.
enum EN_SVG_PATH_VALUE : int {
    SVG_PATH_VALUE_ABSOLUTE = 0,
    SVG_PATH_VALUE_RELATIVE = 1,
};

struct ST_SVG_PATH_QUADRATIC {
    QPointF start;
    QPointF control;
    QPointF end;
};

struct ST_SVG_PATH_BEZIER {
    QPointF start;
    QPointF control1;
    QPointF control2;
    QPointF end;
};

// An elliptical arc held as consecutive cubic segments: the first starts at the
// arc's start point, every further one at the end of the one before.
struct ST_SVG_PATH_ARC {
    QList<ST_SVG_PATH_BEZIER> segments;
};

// A box in pixels: (x1, y1) smallest, (x2, y2) largest.
struct ST_SVG_BBOX {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// One path element in absolute pixel coordinates of the drawing. Only the
// geometry member of its kind is filled; the others stay absent.
class SvgPathEle
{
public:
    SvgPathEle();
    SvgPathEle(const SvgPathEle &other);
    SvgPathEle &operator=(const SvgPathEle &other);
    ~SvgPathEle();

    // --- Construction and access ---

    // Kinds M, L, H, V, Z.
    void setPoint(EN_SVG_PATH_ELE type, const QPointF &p);
    // Kinds Q, T.
    void setQuadratic(EN_SVG_PATH_ELE type, const QPointF &start, const QPointF &control,
                      const QPointF &end);
    // Kinds C, S.
    void setBezier(EN_SVG_PATH_ELE type, const QPointF &start, const QPointF &control1,
                   const QPointF &control2, const QPointF &end);
    // Kind A: rebuilds the cubic segments. radii holds (rx, ry), rotation is
    // the x-axis rotation in degrees. False when a segment's control-point
    // factor is not finite (the segments made so far stay).
    bool setArc(EN_SVG_PATH_ELE type, const QPointF &start, const QPointF &end,
                const QPointF &radii, const double &rotation, bool largeArc, bool sweep);

    EN_SVG_PATH_ELE getPathEle() const;
    // The point of kinds M, L, H, V, Z; (0, 0) for every other kind.
    QPointF getPoint() const;
    // The geometry records, absent unless set.
    const std::optional<QPointF> &getPointData() const { return point; }
    const std::optional<ST_SVG_PATH_QUADRATIC> &getQuadraticData() const { return quadratic; }
    const std::optional<ST_SVG_PATH_BEZIER> &getBezierData() const { return bezier; }
    const std::optional<ST_SVG_PATH_ARC> &getArcData() const { return arc; }

    // --- Geometry ---

    // False for kind none, unknown kinds and an arc without segments; *box
    // is then left as it was.
    bool getBBox(ST_SVG_BBOX *box) const;
    static void getBBoxBezierCurve(ST_SVG_BBOX *box, const QPointF &p0, const QPointF &p1,
                                   const QPointF &p2, const QPointF &p3);

    // Append the flattened points of the element, each mapped through
    // pathMatrix (pixels), shifted by -offset, converted to millimetres at dpi
    // and mapped through placement (left in the drawing's millimetres when
    // placement is null). Elements of other kinds append nothing.
    // Subdivision adds no middle point once out holds maxPoints: a curve
    // kilometres long would add half a million per piece.
    // Out is a QList<QPointF> or the PolylineTail growing at the end of a
    // point buffer; both are instantiated in the source.
    template<typename Out>
    void getQuadraticBezier(Out *out, const SvgTransform *pathMatrix, const SvgTransform *placement,
                            double dpi, double tol, QPointF offset,
                            int maxPoints = std::numeric_limits<int>::max()) const;
    template<typename Out>
    void getCubicBezier(Out *out, const SvgTransform *pathMatrix, const SvgTransform *placement,
                        double dpi, double tol, QPointF offset,
                        int maxPoints = std::numeric_limits<int>::max()) const;
    template<typename Out>
    void getArc(Out *out, const SvgTransform *pathMatrix, const SvgTransform *placement, double dpi,
                double tol, QPointF offset, int maxPoints = std::numeric_limits<int>::max()) const;
    static void addQuadraticBezier(QList<QPointF> *out, const SvgTransform *pathMatrix,
                                   const SvgTransform *placement, double dpi, double tol,
                                   QPointF offset, const QPointF &p0, const QPointF &p1,
                                   const QPointF &p2, int depth,
                                   int maxPoints = std::numeric_limits<int>::max());
    static void addCubicBezier(QList<QPointF> *out, const SvgTransform *pathMatrix,
                               const SvgTransform *placement, double dpi, double tol,
                               QPointF offset, const QPointF &p0, const QPointF &p1,
                               const QPointF &p2, const QPointF &p3, int depth,
                               int maxPoints = std::numeric_limits<int>::max());

    // Every point P becomes (P - origin) * (sx, sy) + origin + offset.
    void applyViewBox(QPointF origin, QPointF offset, double sx, double sy);
    static void applyViewBoxArc(ST_SVG_PATH_ARC *arcData, QPointF origin, QPointF offset,
                                double sx, double sy);

    // --- Project data (svgPathEleData.cpp) ---

    void writeDown(QJsonObject &obj) const;
    void readData(const QJsonObject &obj);
    void writeDownPoint(QJsonObject &obj) const;
    void writeDownQuad(QJsonArray &array) const;
    void writeDownBezier(QJsonArray &array, const ST_SVG_PATH_BEZIER &curve) const;
    void writeDownArc(QJsonArray &array) const;
    void readDataPoint(const QJsonObject &obj);
    void readDataQuad(const QJsonArray &array);
    void readDataBezier(const QJsonArray &array, ST_SVG_PATH_BEZIER *curve);
    void readDataArc(const QJsonArray &array);

    // --- SVG text (svgPathEleText.cpp) ---

    // The element as an absolute path-data command.
    QString getEleStr() const;
    void appendEleText(QByteArray *out) const;

private:
    void initMenber();
    void copyMenber(const SvgPathEle &other);
    void deleteMenber();

    EN_SVG_PATH_ELE type = SVG_PATH_ELE_NONE;
    std::optional<QPointF> point;
    std::optional<ST_SVG_PATH_QUADRATIC> quadratic;
    std::optional<ST_SVG_PATH_BEZIER> bezier;
    std::optional<ST_SVG_PATH_ARC> arc;
};
