#pragma once

#include "transfer/dxfRecords.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

// Converts an ASCII DXF drawing into SVG text that the SVG loader reads like
// any other SVG file. Holds no state: every operation touches only its
// arguments, so one parser may serve any number of files.
class DxfParser
{
public:
    // Below this many nested INSERT levels block references are expanded.
    static constexpr int MaxInsertDepth = 32;
    // The caps below are set from what loading a drawing costs: every point
    // becomes a path element of the item (a few hundred bytes, a few
    // microseconds), every entity a path of its own. Blocks inserted inside
    // blocks multiply both, so a small file could otherwise take minutes and
    // gigabytes. A drawing of 200,000 lines and arcs (about 4 million points)
    // still loads whole.
    // At most this many entities come out of the INSERT expansion.
    static constexpr int MaxExpandedEntities = 500000;
    // At most this many points are drawn.
    static constexpr qint64 MaxDrawingPoints = 5000000;
    // Splines of a higher degree are not evaluated (de Boor costs degree^2).
    static constexpr int MaxSplineDegree = 64;
    // Bound on the work of evaluating splines (per sample: their control
    // points, knots and order squared): a long spline in a block inserted
    // many times would take hours.
    static constexpr qint64 MaxSplineWork = 1000000000;

    DxfParser() = default;
    ~DxfParser() = default;

    // Reads the DXF file at path and replaces svg with the document text.
    // False, leaving svg untouched, when the file cannot be read as DXF.
    bool dxfToSvg(const QString &path, QByteArray &svg) const;

    // Reading (dxfParserRead.cpp)
    bool toLines(const QString &path, QStringList *lines) const;
    bool convertToTypesAndValues(const QStringList &lines, QList<ST_DXF_TYPE_A_VALUE> *records) const;
    void separateSections(const QList<ST_DXF_TYPE_A_VALUE> &records,
                          QList<QList<ST_DXF_TYPE_A_VALUE>> *sections) const;
    void reduceSection(const QList<QList<ST_DXF_TYPE_A_VALUE>> &sections, ST_DXF_SECTIONS *drawing) const;

    void headerHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_HEADER *header) const;
    void tablesHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_TABLES *tables) const;
    void blocksHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_BLOCKS *blocks) const;
    void entitiesHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIES *entities) const;

    void layerTableHandler(const QList<ST_DXF_TYPE_A_VALUE> &records,
                           QMap<QString, ST_DXF_TABLE_LAYER> *layers) const;
    void stylesTableHandler(const QList<ST_DXF_TYPE_A_VALUE> &records,
                            QMap<QString, ST_DXF_TABLE_STYLE> *styles) const;

    // Entity handlers (dxfParserEntities.cpp)
    void arcHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void circleHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void ellipseHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void insertHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void lineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void lwpolylineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void pointHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void solidHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void splineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;
    void polylineHandler(const QList<ST_DXF_TYPE_A_VALUE> &records, ST_DXF_ENTITIE *entity) const;

    // Geometry (dxfParserGeometry.cpp)
    QList<ST_DXF_ENTITIE> denormalise(const QList<ST_DXF_ENTITIE> &entities,
                                      const QList<ST_DXF_TRANSFORM> &transforms,
                                      const ST_DXF_BLOCKS &blocks) const;
    // As above with the cap on expanded entities given by the caller.
    QList<ST_DXF_ENTITIE> denormalise(const QList<ST_DXF_ENTITIE> &entities,
                                      const QList<ST_DXF_TRANSFORM> &transforms,
                                      const ST_DXF_BLOCKS &blocks, int maxEntities) const;
    QList<QPointF> entityToPolyline(const ST_DXF_ENTITIE &entity) const;
    QList<QPointF> interpolateElliptic(qreal cx, qreal cy, qreal a, qreal b,
                                       qreal start, qreal end, qreal rotation) const;
    QList<QPointF> createArcForLWPolyine(ST_DXF_POINT from, ST_DXF_POINT to, qreal bulge) const;
    ST_DXF_POINT bspline(qreal t, int order, QList<QPointF> points, QList<double> knots) const;

    // SVG document (dxfParserSvg.cpp)
    void toSVG(const ST_DXF_SECTIONS &drawing, QByteArray &svg) const;
    // As above with the caps on drawn points and spline work given by the caller.
    void toSVG(const ST_DXF_SECTIONS &drawing, QByteArray &svg, qint64 maxPoints, qint64 maxSplineWork) const;

    // Colour of a layer's colour number; numbers outside the palette are mapped
    // into it (a negative number marks a layer that is off).
    static QColor layerColor(int colorNumber);
};
