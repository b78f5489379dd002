/*
 * Folds an SVG transform list, left to right, into one 2-D affine matrix. setTransform cuts the
 * text into function calls, getTransformValue checks the arguments of a call and chooses the
 * operation, and every operation ends in setMatrix, which multiplies onto the current
 * coefficients. Parsing doesn't reset the matrix first, so a second setTransform continues from
 * the first unless initMenber is called in between.
 */
#include "transfer/svgTransform.h"

#include "transfer/numberText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

double toRadians(double degrees)
{
    return (degrees * 3.141592653589793) / 180.0;
}

} // namespace

SvgTransform::SvgTransform()
{
    initMenber();
}

SvgTransform::SvgTransform(const SvgTransform &other)
{
    copyMenber(other);
}

SvgTransform &SvgTransform::operator=(const SvgTransform &other)
{
    if (this != &other) {
        deleteMenber();
        copyMenber(other);
    }
    return *this;
}

SvgTransform::~SvgTransform()
{
    deleteMenber();
}

void SvgTransform::initMenber()
{
    a = 1.0;
    b = 0.0;
    c = 0.0;
    d = 1.0;
    e = 0.0;
    f = 0.0;
}

void SvgTransform::copyMenber(const SvgTransform &other)
{
    a = other.a;
    b = other.b;
    c = other.c;
    d = other.d;
    e = other.e;
    f = other.f;
}

void SvgTransform::deleteMenber()
{
}

bool SvgTransform::setTransform(const QString &text, EN_SVG_UNIT unit, double dpi)
{
    if (text.trimmed().isEmpty())
        return true;

    // Text between matches is passed over, so calls may be separated by blanks, commas or nothing.
    static const QRegularExpression function(QStringLiteral("[A-Za-z]+\\s*\\([^)]*\\)"));
    QRegularExpressionMatchIterator it = function.globalMatch(text);
    while (it.hasNext()) {
        const QString call = it.next().captured(0);
        const int open = call.indexOf(QLatin1Char('('));
        const QString name = call.left(open).trimmed();
        // Drops the name and both parentheses: for "scale(2)" the length is 8 and open is 5, which
        // leaves one character from index 6.
        const QString valueText = call.mid(open + 1, call.length() - open - 2);

        QStringList values;
        const QStringList commaPieces = valueText.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &commaPiece : commaPieces)
            values += commaPiece.split(QLatin1Char(' '), Qt::SkipEmptyParts);

        getTransformValue(name, values, unit, dpi);
    }
    return true;
}

void SvgTransform::getTransformValue(const QString &name, const QStringList &values,
                                     EN_SVG_UNIT unit, double dpi)
{
    // The upper limit also keeps the loop below inside p.
    if (values.isEmpty() || values.size() > 6)
        return;

    double p[6] = {0, 0, 0, 0, 0, 0};
    // Every argument is read before the matrix is touched, so one unreadable number drops the
    // whole function instead of applying half of it.
    for (int i = 0; i < values.size(); ++i) {
        bool ok = false;
        p[i] = NumberText::toDouble(values.at(i).trimmed(), &ok);
        if (!ok)
            return;
    }

    const int n = values.size();
    if (name == QLatin1String("translate") && (n == 1 || n == 2)) {
        setTranslate(UnitTransfer::toSvgPixel(p[0], unit, dpi),
                     n == 2 ? UnitTransfer::toSvgPixel(p[1], unit, dpi) : 0.0);
    } else if (name == QLatin1String("rotate") && n == 1) {
        setRotate(p[0]);
    } else if (name == QLatin1String("rotate") && n == 3) {
        // The centre is a position like a translation, so it takes the
        // document unit too; otherwise it turns about the wrong point.
        const double cx = UnitTransfer::toSvgPixel(p[1], unit, dpi);
        const double cy = UnitTransfer::toSvgPixel(p[2], unit, dpi);
        // The last step acts first on a point: the centre moves to the origin, the turn happens
        // there, and the centre moves back. With pixel units, rotate(90, 10, 0) takes (11, 0) to
        // (1, 0), then (0, 1), then (10, 1).
        setTranslate(cx, cy);
        setRotate(p[0]);
        setTranslate(-cx, -cy);
    } else if (name == QLatin1String("scale") && n == 1) {
        setScale(p[0], p[0]);
    } else if (name == QLatin1String("scale") && n == 2) {
        setScale(p[0], p[1]);
    } else if (name == QLatin1String("matrix") && n == 6) {
        // Only the last two values are lengths and take the unit; the first four are plain ratios.
        setMatrix(p[0], p[1], p[2], p[3], UnitTransfer::toSvgPixel(p[4], unit, dpi),
                  UnitTransfer::toSvgPixel(p[5], unit, dpi));
    } else if (name == QLatin1String("skewX") && n == 1) {
        setMatrix(1, 0, std::tan(toRadians(p[0])), 1, 0, 0);
    } else if (name == QLatin1String("skewY") && n == 1) {
        setMatrix(1, std::tan(toRadians(p[0])), 0, 1, 0, 0);
    }
}

void SvgTransform::setTranslate(double tx, double ty)
{
    setMatrix(1, 0, 0, 1, tx, ty);
}

void SvgTransform::setScale(double sx, double sy)
{
    setMatrix(sx, 0, 0, sy, 0, 0);
}

void SvgTransform::setRotate(double degrees)
{
    const double theta = toRadians(degrees);
    const double cosT = std::cos(theta);
    const double sinT = std::sin(theta);
    setMatrix(cosT, sinT, -sinT, cosT, 0, 0);
}

void SvgTransform::setMatrix(double na, double nb, double nc, double nd, double ne, double nf)
{
    // Computes current times new. All six results are held in locals because each formula needs
    // the old coefficients. For translate(10, 0) and then scale(2), a becomes 2 and e stays 10, so
    // (1, 0) maps to 12 and not 22.
    const double ra = na * a + nb * c;
    const double rb = na * b + nb * d;
    const double rc = nc * a + nd * c;
    const double rd = nc * b + nd * d;
    const double re = ne * a + nf * c + e;
    const double rf = ne * b + nf * d + f;
    a = ra;
    b = rb;
    c = rc;
    d = rd;
    e = re;
    f = rf;
}

QPointF SvgTransform::applyTransform(const QPointF &p) const
{
    return QPointF(a * p.x() + c * p.y() + e, b * p.x() + d * p.y() + f);
}

QString SvgTransform::toString() const
{
    return QStringLiteral("matrix(%1,%2,%3,%4,%5,%6)")
        .arg(a, 0, 'g')
        .arg(b, 0, 'g')
        .arg(c, 0, 'g')
        .arg(d, 0, 'g')
        .arg(e, 0, 'g')
        .arg(f, 0, 'g');
}

double SvgTransform::getScale() const
{
    // A rotation leaves both column lengths at 1, so only stretching shows up here; scale(2, 3)
    // gives 3.
    return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d));
}
