// Items of a browser-edition project file.
#include "graphics/itemInfo.h"

#include "graphics/storedItemLimits.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "transfer/jsonNumbers.h"
#include "transfer/paramData.h"
#include "transfer/svgParser.h"
#include "transfer/unitTransfer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

using JsonNumbers::clampToShort;

// "feedrate": a number or the text of one; its whole part.
short speedValue(const QJsonValue &value)
{
    bool ok = true;
    const double number = value.isDouble() ? value.toDouble() : value.toString().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    return clampToShort(std::trunc(number));
}

// "intensity" and "processTimes": a whole number or the text of one, else 0.
short wholeValue(const QJsonValue &value)
{
    if (value.isDouble())
        return JsonNumbers::wholeShort(value);
    bool ok = false;
    const qlonglong number = value.toString().toLongLong(&ok);
    return ok ? clampToShort(double(number)) : 0;
}

// "rgb(r,g,b)"; false when the text has fewer than three parts.
bool readRgb(const QString &text, QColor *color)
{
    QString rest = text;
    rest.remove(QStringLiteral("rgb(")).remove(QLatin1Char(')'));
    const QStringList parts = rest.split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    int rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(parts.at(i).toInt(), 0, 255);
    *color = QColor(rgb[0], rgb[1], rgb[2], 255);
    return true;
}

// Beyond these the canvas, the editor bar and the job cannot use a value;
// the object is refused like one whose numbers are not finite.
bool isUsablePosition(const QPointF &point)
{
    return StoredItemLimits::isPosition(point.x()) && StoredItemLimits::isPosition(point.y());
}

bool tooManyRows(qint64 count)
{
    if (count <= StoredItemLimits::MaxParamRows)
        return false;
    qCritical() << QStringLiteral("There are too many parameter rows.");
    return true;
}

// One row per enabled colour of every pass, then a row without passes for
// every colour that no pass used. False when the rows cannot be derived or
// are more than an item may hold.
bool deriveRows(const QJsonObject &params, QList<ParamData *> *rows)
{
    const QJsonArray colorTexts = params.value(QStringLiteral("colors")).toArray();
    // Every colour of the list ends in a row: a pass row takes it, or it gets
    // a row of its own. So the list alone may already hold too many.
    if (tooManyRows(colorTexts.size()))
        return false;
    QList<QColor> colors;
    for (const QJsonValue &text : colorTexts) {
        QColor color;
        if (!readRgb(text.toString(), &color)) {
            qCritical() << QStringLiteral("There is invalid color.") << text.toString();
            return false;
        }
        colors.append(color);
    }
    const auto append = [rows](const QColor &color, short speed, short power, short passes) {
        auto *row = new ParamData(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
        row->color = color;
        row->speed = speed;
        row->laserPower = power;
        row->processTimes = passes;
        row->keepInPanelRanges();
        rows->append(row);
    };

    // Each pass row takes the first occurrence of its colour that is still
    // in the list. Counted per colour, the list is walked once at the end
    // instead of once per row. The list's colours are all valid, so a colour
    // that did not read takes none.
    QHash<QRgb, qint64> taken;
    for (const QJsonValue &value : params.value(QStringLiteral("passes")).toArray()) {
        const QJsonObject pass = value.toObject();
        const short speed = speedValue(pass.value(QStringLiteral("feedrate")));
        const short power = wholeValue(pass.value(QStringLiteral("intensity")));
        const short times = wholeValue(pass.value(QStringLiteral("processTimes")));
        QList<QColor> enabled;
        for (const QJsonValue &entry : pass.value(QStringLiteral("colors")).toArray()) {
            const QJsonObject colorEntry = entry.toObject();
            if (!colorEntry.value(QStringLiteral("enabled")).toBool(false))
                continue;
            QColor color;
            color.setNamedColor(colorEntry.value(QStringLiteral("hex")).toString());
            enabled.append(color);
        }
        if (enabled.isEmpty())
            continue;

        // One colour: one row of the pass's count. Several: the colours in
        // turn, once per pass of the count, each row of one pass; a count of
        // 0 gives them once without passes, a negative one not at all.
        const bool single = enabled.size() == 1;
        const int repetitions = single || times == 0 ? 1 : std::max<int>(times, 0);
        if (tooManyRows(rows->size() + qint64(repetitions) * enabled.size()))
            return false;
        const short rowPasses = single ? times : (times == 0 ? 0 : 1);
        for (int i = 0; i < repetitions; ++i) {
            for (const QColor &color : qAsConst(enabled)) {
                append(color, speed, power, rowPasses);
                if (color.isValid())
                    ++taken[color.rgba()];
            }
        }
    }

    for (const QColor &color : qAsConst(colors)) {
        const auto used = taken.find(color.rgba());
        if (used != taken.end() && used.value() > 0) {
            --used.value();
            continue;
        }
        if (tooManyRows(rows->size() + 1))
            return false;
        append(color, 3000, 100, 0);
    }
    return true;
}

} // namespace

int ItemInfo::setupBrowserData(const QJsonObject &params, const QJsonObject &object)
{
    filePath.clear();
    const QStringList parts = params.value(QStringLiteral("fileName")).toString().split(QLatin1Char('.'));
    if (parts.size() > 1) {
        suffix = parts.last();
        name = parts.mid(0, parts.size() - 1).join(QString());
    } else {
        name = parts.join(QString());
    }
    copyIndex = -1;

    const bool vector = suffix.contains(QLatin1String("svg"), Qt::CaseInsensitive)
        || suffix.contains(QLatin1String("dxf"), Qt::CaseInsensitive);
    if (createFrame(vector ? transferSvgToCurrent(object) : transferImgToCurrent(object))
        != LOAD_STATE_SUCCESS) {
        qCritical() << QStringLiteral("Failed to create frame.");
        return 603;
    }

    const double dpi = object.value(QStringLiteral("dpi")).toDouble(0);
    if (!(dpi > 0)) {
        qCritical() << QStringLiteral("There is wrang DPI parameter.");
        return 603;
    }
    const auto toMM = [&](const char *key) {
        return UnitTransfer::SvgPixelto(object.value(QLatin1String(key)).toDouble(0), SVG_UNIT_MM,
                                        dpi);
    };

    const QPointF corner(toMM("originLeft"), toMM("originTop"));
    if (!isUsablePosition(corner)) {
        qCritical() << QStringLiteral("Pos is not finite ");
        return 603;
    }
    frame->curRect.moveTopLeft(corner);

    const double width = toMM("width");
    const double height = toMM("height");
    if (!std::isfinite(width) || !std::isfinite(height)) {
        qCritical() << QStringLiteral("Size is not finite ");
        return 603;
    }
    const double scaleX = object.value(QStringLiteral("originScaleX")).toDouble(0);
    const double scaleY = object.value(QStringLiteral("originScaleY")).toDouble(0);
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) {
        qCritical() << QStringLiteral("Scale is not finite ");
        return 603;
    }
    const QSizeF size(width * scaleX, height * scaleY);
    if (!StoredItemLimits::isSize(size.width()) || !StoredItemLimits::isSize(size.height())) {
        qCritical() << QStringLiteral("Size is not finite ");
        return 603;
    }
    const double angle = object.value(QStringLiteral("angle")).toDouble(0);
    if (!StoredItemLimits::isAngle(angle)) {
        qCritical() << QStringLiteral("Angle is out of range ");
        return 603;
    }
    frame->curRect.setSize(size);
    frame->angle = angle;

    // The file gives the rotated top-left corner; move the unrotated
    // rectangle so that, turned about its centre, that corner lands there.
    frame->setAnchorCenter();
    frame->updateScale();
    frame->updateMatrix();
    const QPointF rotatedCorner = frame->transform().map(QPointF(0, 0));
    const QPointF topLeft = corner - (rotatedCorner - corner);
    if (!isUsablePosition(topLeft)) {
        qCritical() << QStringLiteral("Pos is not finite ");
        return 603;
    }
    frame->curRect.moveTopLeft(topLeft);

    return deriveRows(params, &this->params) ? 0 : 603;
}

QJsonObject ItemInfo::transferSvgToCurrent(const QJsonObject &object)
{
    const double dpi = object.value(QStringLiteral("dpi")).toDouble(0);
    SvgParser converter;
    QJsonArray pathList;
    for (const QJsonValue &path : object.value(QStringLiteral("paths")).toArray())
        pathList.append(converter.transferPathToCurrent(path.toObject(), dpi));
    const QRectF box = converter.getBBox();

    QJsonArray colorMap;
    for (const QColor &color : converter.colorMap())
        colorMap.append(QJsonObject{{QStringLiteral("Color"), color.name()}});

    const double strokeWidth = object.value(QStringLiteral("strokeWidth")).toDouble(0);
    const QJsonObject identity{{QStringLiteral("Transform_0"), 1}, {QStringLiteral("Transform_1"), 0},
                               {QStringLiteral("Transform_2"), 0}, {QStringLiteral("Transform_3"), 1},
                               {QStringLiteral("Transform_4"), 0}, {QStringLiteral("Transform_5"), 0}};
    const QJsonObject common{
        {QStringLiteral("Common_Display"), object.value(QStringLiteral("visible")).toBool(false)},
        {QStringLiteral("Common_Fill"),
         QJsonObject{{QStringLiteral("Color"), object.value(QStringLiteral("fill")).toString()}}},
        {QStringLiteral("Common_Stroke"),
         QJsonObject{{QStringLiteral("Color"), object.value(QStringLiteral("stroke")).toString()}}},
        {QStringLiteral("Common_StrokeWidth"), strokeWidth == 0 ? 1.0 : strokeWidth},
        {QStringLiteral("Common_Transform"), identity}};

    const QJsonObject data{
        {QStringLiteral("MadeBy"), 8},
        {QStringLiteral("Dpi"), dpi},
        {QStringLiteral("PathList"), pathList},
        {QStringLiteral("Unit"), int(SVG_UNIT_MM)},
        {QStringLiteral("ViewBox"),
         QJsonObject{{QStringLiteral("ViewBox_X"), box.x()}, {QStringLiteral("ViewBox_Y"), box.y()},
                     {QStringLiteral("ViewBox_W"), box.width()},
                     {QStringLiteral("ViewBox_H"), box.height()}}},
        {QStringLiteral("Width"), box.width()},
        {QStringLiteral("Height"), box.height()},
        {QStringLiteral("ColorMap"), colorMap},
        {QStringLiteral("Common"), common},
        {QStringLiteral("KeepAspectRatio"), true},
        {QStringLiteral("EffectiveAttribute"),
         QJsonArray{QStringLiteral("g"), QStringLiteral("path"), QStringLiteral("circle"),
                    QStringLiteral("ellipse"), QStringLiteral("rect"), QStringLiteral("line"),
                    QStringLiteral("polyline"), QStringLiteral("polygon")}}};
    return QJsonObject{{QStringLiteral("ImageType"), 2}, {QStringLiteral("ImageData"), data}};
}

QJsonObject ItemInfo::transferImgToCurrent(const QJsonObject &object)
{
    QJsonObject result{{QStringLiteral("ImageType"), 1}};
    const QJsonArray paths = object.value(QStringLiteral("paths")).toArray();
    if (paths.isEmpty())
        return result;
    // The last picture wins. A source without a comma holds no payload, so
    // the item is left without data and the raster parser refuses it.
    const QString source = paths.last().toObject().value(QStringLiteral("src")).toString();
    if (!source.contains(QLatin1Char(',')))
        return result;
    result.insert(QStringLiteral("ImageData"),
                  QJsonObject{{QStringLiteral("ImageData"), source.section(QLatin1Char(','), 1, 1)}});
    return result;
}
