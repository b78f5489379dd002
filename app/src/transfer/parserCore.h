#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class ParamData;

// The parser of one canvas item as the project model sees it. The order of the
// virtual operations is part of the contract (it is the order of the vtable).
class ParserCore
{
public:
    virtual ~ParserCore() {}

    // Top-left corner of the drawing in millimetres, in its own coordinates.
    virtual QPointF getStartPoint() = 0;
    // A complete SVG document that draws the item at outerSize() pixels.
    virtual QByteArray toByte() = 0;
    // 0 on success, 603 when the stored data are unusable.
    virtual int readData(const QJsonObject &obj) = 0;
    virtual void writeDown(QJsonObject &obj) const = 0;
    virtual bool loadFile(const QString &filePath) = 0;
    virtual QList<QColor> colorMap() = 0;
    // (a..f) places the item's millimetres, measured from getStartPoint(), on
    // the work area: x' = a*x + c*y + e, y' = b*x + d*y + f. The rows are
    // borrowed, never owned.
    virtual QStringList toGcode(double a, double b, double c, double d, double e, double f,
                                QList<ParamData *> rows) = 0;
    // Drawn size in pixels at dpi().
    virtual QSizeF outerSize() = 0;
    virtual double dpi() = 0;
    // 0 base, 1 raster, 2 vector.
    virtual int parserType() { return 0; }
};
