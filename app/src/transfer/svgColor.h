#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The paint of a fill or a stroke. An invalid colour is the SVG paint "none".
class SvgColor
{
public:
    SvgColor();
    SvgColor(const SvgColor &other);
    SvgColor &operator=(const SvgColor &other);
    ~SvgColor();

    // False only for a malformed rgb()/rgba() form; any other text that Qt
    // does not know leaves the colour none and still answers true.
    bool setColor(const QString &text);
    bool getRgb(const QStringList &parts, int *rgb);
    // "#rrggbb", or "none" for no colour.
    QString toString() const;
    QColor getColorObj() const;
    // Valid, not fully transparent and not white.
    bool isEffectiveColor() const;

    // --- Project data (svgColorData.cpp) ---

    void writeDown(QJsonObject &obj) const;
    void readData(const QJsonObject &obj);

private:
    void initMenber();
    void copyMenber(const SvgColor &other);
    void deleteMenber();

    QColor color = QColor(0, 0, 0, 255);
};
