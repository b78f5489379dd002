#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>

// Records of a parsed ASCII DXF drawing. Plain values: copying one copies the
// whole record (Qt containers share their data until written).

// Kind of value a group holds, decided by the group code alone.
enum EN_DXF_VALUE_TYPE {
    DXF_VALUE_REAL = 0,
    DXF_VALUE_INTEGER = 1,
    DXF_VALUE_TEXT = 2
};

// Entity kinds, in the numbering stored in ST_DXF_ENTITIE::type.
enum EN_DXF_ENTITIE_TYPE {
    DXF_ENTITIE_ARC = 0,
    DXF_ENTITIE_CIRCLE = 1,
    DXF_ENTITIE_ELLIPSE = 2,
    DXF_ENTITIE_INSERT = 3,
    DXF_ENTITIE_LINE = 4,
    DXF_ENTITIE_LWPOLYLINE = 5,
    DXF_ENTITIE_POINT = 6,
    DXF_ENTITIE_POLYLINE = 7,
    DXF_ENTITIE_SOLID = 8,
    DXF_ENTITIE_SPLINE = 9
};

// One (group code, value) pair of the file.
struct ST_DXF_TYPE_A_VALUE {
    int code = 0;
    int valueType = DXF_VALUE_TEXT;
    double doubleValue = 0.0;
    int intValue = 0;
    QString stringValue;
};

struct ST_DXF_POINT {
    double x = 0.0;
    double y = 0.0;
};

struct ST_DXF_HEADER {
    ST_DXF_POINT extMin;
    ST_DXF_POINT extMax;
};

struct ST_DXF_TABLE_LAYER {
    QString name;
    QString lineType;
    int colorNumber = 0;
    int flags = 0;
    QString plotStyle;
};

struct ST_DXF_TABLE_STYLE {
    QString name;
    QString lineType;
    double fixedHeight = 0.0;
    double widthFactor = 0.0;
    double obliqueAngle = 0.0;
    int generationFlags = 0;
    double lastHeight = 0.0;
    QString fontFile;
    QString bigFontFile;
};

struct ST_DXF_TABLES {
    QMap<QString, ST_DXF_TABLE_LAYER> layers;
    QMap<QString, ST_DXF_TABLE_STYLE> styles;
};

struct ST_DXF_ENTITIE_COMMON {
    QString lineType;
    QString layer;
    double lineTypeScale = 1.0;
    int visible = 0;
    int colorNumber = 0;
    double extrusionX = 0.0;
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
};

// The bulge belongs to the segment that starts at this vertex.
struct ST_DXF_ENTITIE_VERTEX {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

// One INSERT level: p -> R(rotation) * (scaleX * p.x, scaleY * p.y) + translate.
struct ST_DXF_TRANSFORM {
    double translateX = 0.0;
    double translateY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double rotation = 0.0; // degrees, counter-clockwise
};

// One flat record for every entity kind; each kind fills only its own fields.
struct ST_DXF_ENTITIE {
    int type = DXF_ENTITIE_ARC;
    ST_DXF_ENTITIE_COMMON common;

    // LINE (start, end), POINT, SOLID (four corners)
    double x[4] = {0.0, 0.0, 0.0, 0.0};
    double y[4] = {0.0, 0.0, 0.0, 0.0};
    double thickness = 0.0;

    // ARC, CIRCLE
    double centerX = 0.0;
    double centerY = 0.0;
    double arcThickness = 0.0;
    double radius = 0.0;
    double startAngle = 0.0; // radians
    double endAngle = 0.0;   // radians

    // ELLIPSE
    double ellipseCenterX = 0.0;
    double ellipseCenterY = 0.0;
    double majorAxisX = 0.0; // end of the major axis, relative to the centre
    double majorAxisY = 0.0;
    double axisRatio = 0.0;
    double startParam = 0.0;
    double endParam = 0.0;

    // INSERT
    QString blockName;
    double insertX = 0.0;
    double insertY = 0.0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
    double rotation = 0.0; // degrees
    int columnCount = 0;
    int rowCount = 0;

    // LWPOLYLINE, POLYLINE
    int closed = 0;
    double polylineThickness = 0.0;
    QList<ST_DXF_ENTITIE_VERTEX> vertices;

    // SPLINE
    QList<QPointF> controlPoints;
    QList<double> knots;
    double knotTolerance = 0.0;
    double controlPointTolerance = 0.0;
    double fitTolerance = 0.0;
    int splineFlags = 0;
    int splineClosed = 0;
    int degree = 0;
    int knotCount = 0;
    int controlPointCount = 0;
    int fitPointCount = 0;

    // INSERT levels from the outermost to the innermost; set by the expansion.
    QList<ST_DXF_TRANSFORM> transforms;
};

using ST_DXF_ENTITIES = QList<ST_DXF_ENTITIE>;

struct ST_DXF_BLOCK {
    QString path;
    QString name;
    double baseX = 0.0;
    double baseY = 0.0;
    ST_DXF_ENTITIES entities;
};

using ST_DXF_BLOCKS = QList<ST_DXF_BLOCK>;

struct ST_DXF_SECTIONS {
    ST_DXF_HEADER header;
    ST_DXF_TABLES tables;
    ST_DXF_BLOCKS blocks;
    ST_DXF_ENTITIES entities;
};
