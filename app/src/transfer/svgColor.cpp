#include "transfer/svgColor.h"

#include <QtGlobal>

SvgColor::SvgColor()
{
    initMenber();
}

SvgColor::SvgColor(const SvgColor &other)
{
    copyMenber(other);
}

SvgColor &SvgColor::operator=(const SvgColor &other)
{
    if (this != &other) {
        deleteMenber();
        copyMenber(other);
    }
    return *this;
}

SvgColor::~SvgColor()
{
    deleteMenber();
}

void SvgColor::initMenber()
{
    color = QColor(0, 0, 0, 255);
}

void SvgColor::copyMenber(const SvgColor &other)
{
    color = other.color;
}

void SvgColor::deleteMenber()
{
}

bool SvgColor::setColor(const QString &text)
{
    const QString trimmed = text.trimmed();

    int pieceCount = 0;
    QString inner;
    if (trimmed.startsWith(QLatin1String("rgb(")) && trimmed.endsWith(QLatin1Char(')'))) {
        pieceCount = 3;
        inner = trimmed.mid(4, trimmed.length() - 5);
    } else if (trimmed.startsWith(QLatin1String("rgba(")) && trimmed.endsWith(QLatin1Char(')'))) {
        pieceCount = 4;
        inner = trimmed.mid(5, trimmed.length() - 6);
    }

    if (pieceCount == 0) {
        color.setNamedColor(trimmed);
        return true;
    }

    const QStringList parts = inner.split(QLatin1Char(','), Qt::KeepEmptyParts);
    int rgb[3] = {0, 0, 0};
    if (parts.size() != pieceCount || !getRgb(parts, rgb)) {
        color = QColor();
        return false;
    }
    // rgba() is read as opaque: the alpha piece is not looked at. Components
    // outside 0..255 make QColor invalid, that is none.
    color.setRgb(rgb[0], rgb[1], rgb[2], 255);
    return true;
}

bool SvgColor::getRgb(const QStringList &parts, int *rgb)
{
    if (parts.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const QString piece = parts.at(i).trimmed();
        bool ok = false;
        if (piece.endsWith(QLatin1Char('%'))) {
            const int percent = piece.left(piece.length() - 1).toInt(&ok, 10);
            if (!ok)
                return false;
            // Anything beyond 0..255 is refused by QColor later; keep the
            // product inside int so that the truncation is defined.
            rgb[i] = static_cast<int>(qBound(-1.0, percent * 2.55, 256.0));
        } else {
            rgb[i] = piece.toInt(&ok, 10);
            if (!ok)
                return false;
        }
    }
    return true;
}

QString SvgColor::toString() const
{
    return color.isValid() ? color.name() : QStringLiteral("none");
}

QColor SvgColor::getColorObj() const
{
    return color;
}

bool SvgColor::isEffectiveColor() const
{
    if (color.alpha() == 0)
        return false;
    // White whatever its alpha, as its "#rrggbb" name would tell, without
    // building the name for every path of a drawing.
    if ((color.rgb() & 0x00ffffff) == 0x00ffffff)
        return false;
    return color.isValid();
}
