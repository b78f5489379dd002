#pragma once

#include "transfer/unitTransfer.h"

#include <QPointF>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A 2-D affine matrix: (x, y) maps to (a*x + c*y + e, b*x + d*y + f). Every
// added transformation multiplies on the right, so it acts first on a point.
class SvgTransform
{
public:
    SvgTransform();
    SvgTransform(const SvgTransform &other);
    SvgTransform &operator=(const SvgTransform &other);
    ~SvgTransform();

    // Back to the identity.
    void initMenber();

    // Applies an SVG transform list; functions it cannot use are skipped.
    // Always true. unit and dpi convert translations into pixels.
    bool setTransform(const QString &text, EN_SVG_UNIT unit, double dpi);
    void getTransformValue(const QString &name, const QStringList &values, EN_SVG_UNIT unit,
                           double dpi);
    void setTranslate(double tx, double ty);
    void setScale(double sx, double sy);
    void setMatrix(double a, double b, double c, double d, double e, double f);
    QPointF applyTransform(const QPointF &p) const;
    // "matrix(a,b,c,d,e,f)"
    QString toString() const;
    // The larger of the column lengths |(a, b)| and |(c, d)|.
    double getScale() const;

    // --- Project data (svgTransformData.cpp) ---

    void writeDown(QJsonObject &obj) const;
    void readData(const QJsonObject &obj);

    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

private:
    void copyMenber(const SvgTransform &other);
    void deleteMenber();
    void setRotate(double degrees);
};
