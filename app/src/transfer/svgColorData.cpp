#include "transfer/svgColor.h"

void SvgColor::writeDown(QJsonObject &obj) const
{
    // A fully transparent colour is not effective; stored as black it would
    // come back as a colour that is cut.
    if (color.isValid() && color.alpha() == 0)
        obj.insert(QStringLiteral("Color"), QStringLiteral("none"));
    else
        obj.insert(QStringLiteral("Color"), toString());
}

void SvgColor::readData(const QJsonObject &obj)
{
    color = QColor();
    color.setNamedColor(obj.value(QStringLiteral("Color")).toString());
}
