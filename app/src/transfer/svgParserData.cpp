/*
 * Saves a parsed drawing to project JSON and restores it, and converts single items of
 * browser-edition projects to the same layout. writeDown and readData share their key names, so a
 * key changed in one must change in the other. The bounding box is not stored: readData rebuilds
 * it from the paths at the end and reports failure when that is impossible. transferPathToCurrent
 * both returns the converted item and adds its path to this parser.
 */
#include "transfer/svgParser.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// Gives the colour an object of its own, the shape that SvgColor::readData expects under
// Common_Fill and Common_Stroke.
QJsonObject colorObject(const SvgColor &color)
{
    QJsonObject obj;
    color.writeDown(obj);
    return obj;
}

// A colour-list entry: no "none" case for an invalid entry (it prints as
// black), but a fully transparent one is not effective and is not stored
// as a colour.
QJsonObject colorListObject(const QColor &color)
{
    QJsonObject obj;
    const bool transparent = color.isValid() && color.alpha() == 0;
    // name() has the form "#rrggbb" and carries no alpha, so a half-transparent red is stored as
    // "#ff0000".
    obj.insert(QStringLiteral("Color"), transparent ? QStringLiteral("none") : color.name());
    return obj;
}

QJsonObject transformObject(const SvgTransform &transform)
{
    QJsonObject obj;
    transform.writeDown(obj);
    return obj;
}

} // namespace

void SvgParser::writeDown(QJsonObject &obj) const
{
    QJsonArray names;
    for (const QString &name : enableTags)
        names.append(name);
    obj.insert(QStringLiteral("EffectiveAttribute"), names);

    QJsonArray pathList;
    for (const SvgPath &path : paths) {
        QJsonObject pathObject;
        path.writeDown(pathObject);
        pathList.append(pathObject);
    }
    obj.insert(QStringLiteral("PathList"), pathList);

    QJsonArray colors;
    for (const QColor &color : colorList)
        colors.append(colorListObject(color));
    obj.insert(QStringLiteral("ColorMap"), colors);

    obj.insert(QStringLiteral("MadeBy"), madeBy);
    obj.insert(QStringLiteral("Dpi"), resolution);
    obj.insert(QStringLiteral("Width"), width);
    obj.insert(QStringLiteral("Height"), height);
    // Stored as the enumerator's number, so renumbering EN_SVG_UNIT would change the meaning of
    // saved projects.
    obj.insert(QStringLiteral("Unit"), static_cast<int>(unit));
    obj.insert(QStringLiteral("KeepAspectRatio"), keepAspectRatio);

    QJsonObject root;
    root.insert(QStringLiteral("Common_Fill"), colorObject(common.fill));
    root.insert(QStringLiteral("Common_Stroke"), colorObject(common.stroke));
    root.insert(QStringLiteral("Common_StrokeWidth"), common.strokeWidth);
    root.insert(QStringLiteral("Common_Transform"), transformObject(common.transform));
    root.insert(QStringLiteral("Common_Display"), common.display);
    obj.insert(QStringLiteral("Common"), root);

    QJsonObject box;
    box.insert(QStringLiteral("ViewBox_X"), viewBox.x);
    box.insert(QStringLiteral("ViewBox_Y"), viewBox.y);
    box.insert(QStringLiteral("ViewBox_W"), viewBox.w);
    box.insert(QStringLiteral("ViewBox_H"), viewBox.h);
    obj.insert(QStringLiteral("ViewBox"), box);
}

// Returns 0 on success and 603 when the box cannot be computed or no path was stored. On failure
// the parser keeps what it has read so far.
int SvgParser::readData(const QJsonObject &obj)
{
    renewContentStamp();
    initMenber();

    // The stored names replace the list, so that writing the parser again
    // gives the list that was read.
    enableTags.clear();
    for (const QJsonValue &name : obj.value(QStringLiteral("EffectiveAttribute")).toArray())
        enableTags.append(name.toString());

    for (const QJsonValue &entry : obj.value(QStringLiteral("PathList")).toArray()) {
        SvgPath path;
        path.readData(entry.toObject());
        paths.append(path);
    }

    for (const QJsonValue &entry : obj.value(QStringLiteral("ColorMap")).toArray()) {
        QColor color;
        color.setNamedColor(entry.toObject().value(QStringLiteral("Color")).toString());
        // Appended without the duplicate check of addColorlist, so the stored order and length
        // survive. "none" is not a Qt colour name and gives an invalid entry.
        colorList.append(color);
    }

    madeBy = obj.value(QStringLiteral("MadeBy")).toInt(0);
    unit = static_cast<EN_SVG_UNIT>(obj.value(QStringLiteral("Unit")).toInt(0));
    resolution = obj.value(QStringLiteral("Dpi")).toDouble(0);
    width = obj.value(QStringLiteral("Width")).toDouble(0);
    height = obj.value(QStringLiteral("Height")).toDouble(0);
    // A missing key reads as false here, although initMenber has just set true; the same holds for
    // Common_Display below.
    keepAspectRatio = obj.value(QStringLiteral("KeepAspectRatio")).toBool(false);

    const QJsonObject root = obj.value(QStringLiteral("Common")).toObject();
    common.fill.readData(root.value(QStringLiteral("Common_Fill")).toObject());
    common.stroke.readData(root.value(QStringLiteral("Common_Stroke")).toObject());
    const double strokeWidth = root.value(QStringLiteral("Common_StrokeWidth")).toDouble(0);
    // A missing, zero or negative width becomes 1.0, while a stored 0.5 stays 0.5.
    common.strokeWidth = strokeWidth <= 0 ? 1.0 : strokeWidth;
    const QJsonValue transform = root.value(QStringLiteral("Common_Transform"));
    common.transform.initMenber();
    // Without a stored object the transform stays as initMenber left it.
    if (transform.isObject())
        common.transform.readData(transform.toObject());
    common.display = root.value(QStringLiteral("Common_Display")).toBool(false);

    const QJsonObject box = obj.value(QStringLiteral("ViewBox")).toObject();
    viewBox.x = box.value(QStringLiteral("ViewBox_X")).toDouble(0);
    viewBox.y = box.value(QStringLiteral("ViewBox_Y")).toDouble(0);
    viewBox.w = box.value(QStringLiteral("ViewBox_W")).toDouble(0);
    viewBox.h = box.value(QStringLiteral("ViewBox_H")).toDouble(0);

    // Needs the complete path list, so it runs after the paths are read. It also succeeds for an
    // empty list, which is why that case has its own test below.
    if (!calcBBox()) {
        qCritical() << QStringLiteral("Failed to calcurate bounding box.");
        return 603;
    }
    if (paths.isEmpty()) {
        qCritical() << QStringLiteral("There is not path.");
        return 603;
    }
    return 0;
}

// Builds the attribute object in the current layout, lets an SvgPath read it together with the
// item's path commands, and writes that path back out as the result. The parser's own resolution
// and bounding box are not updated, so the box has to be recomputed once the items are added.
QJsonObject SvgParser::transferPathToCurrent(const QJsonObject &item, const double &dpi)
{
    renewContentStamp();
    QJsonObject attribute;
    attribute.insert(QStringLiteral("Common_Display"),
                     item.value(QStringLiteral("visible")).toBool(false));
    QJsonObject fill;
    fill.insert(QStringLiteral("Color"), item.value(QStringLiteral("fill")).toString());
    attribute.insert(QStringLiteral("Common_Fill"), fill);
    QJsonObject stroke;
    stroke.insert(QStringLiteral("Color"), item.value(QStringLiteral("stroke")).toString());
    attribute.insert(QStringLiteral("Common_Stroke"), stroke);
    const double strokeWidth = item.value(QStringLiteral("strokeWidth")).toDouble(0);
    attribute.insert(QStringLiteral("Common_StrokeWidth"), strokeWidth == 0 ? 1.0 : strokeWidth);
    // Without a matrix the path keeps the identity (see SvgPath::setAttribute).
    const QJsonValue matrix = item.value(QStringLiteral("transformMatrix"));
    if (matrix.isArray()) {
        const QJsonArray values = matrix.toArray();
        QJsonObject transform;
        // Exactly six keys are written: a short array is padded with zeros and extra values are
        // ignored. [2, 0, 0, 2] is stored as 2, 0, 0, 2, 0, 0.
        for (int i = 0; i < 6; ++i)
            transform.insert(QStringLiteral("Transform_%1").arg(i), i < values.size() ? values.at(i).toDouble(0) : 0.0);
        attribute.insert(QStringLiteral("Common_Transform"), transform);
    }

    SvgPath path;
    path.setPathJson(attribute, item.value(QStringLiteral("path")).toArray(), dpi);
    paths.append(path);
    // Only the stroke colour is entered in the colour list here, whereas addPathColors enters
    // stroke and fill.
    if (path.hasEffectiveStrokeColor())
        addColorlist(path.getStrokeColor().getColorObj());

    QJsonObject result;
    path.writeDown(result);
    // Inserted after the path has written itself, because insert replaces an existing key: the
    // result then carries exactly the attributes converted above.
    result.insert(QStringLiteral("Common"), attribute);
    return result;
}
