/*
 * Turns a path into project JSON and back, and rebuilds one from command arrays. writeDown and
 * readData share two keys, one for the attributes and one for the elements in their order;
 * children and the source node take no part. Both ways of reading go through setAttribute, which
 * holds the fallbacks for absent values.
 */
#include "transfer/svgPath.h"

namespace {

QJsonObject colorObject(const SvgColor &color)
{
    QJsonObject obj;
    color.writeDown(obj);
    return obj;
}

} // namespace

void SvgPath::writeDown(QJsonObject &obj) const
{
    QJsonObject attributes;
    attributes.insert(QStringLiteral("Common_Fill"), colorObject(comm.fill));
    attributes.insert(QStringLiteral("Common_Stroke"), colorObject(comm.stroke));
    attributes.insert(QStringLiteral("Common_StrokeWidth"), comm.strokeWidth);
    attributes.insert(QStringLiteral("Common_StrokeDash"), comm.dashArray);
    QJsonObject transform;
    comm.transform.writeDown(transform);
    attributes.insert(QStringLiteral("Common_Transform"), transform);
    attributes.insert(QStringLiteral("Common_Display"), comm.display);
    obj.insert(QStringLiteral("Common"), attributes);

    QJsonArray list;
    for (const SvgPathEle &element : elements) {
        QJsonObject elementObject;
        element.writeDown(elementObject);
        list.append(elementObject);
    }
    obj.insert(QStringLiteral("PathElementList"), list);
}

void SvgPath::readData(const QJsonObject &obj)
{
    setAttribute(obj.value(QStringLiteral("Common")).toObject());
    // The loop below appends, so elements from an earlier reading would otherwise stay in front of
    // the new ones.
    elements.clear();
    const QJsonArray list = obj.value(QStringLiteral("PathElementList")).toArray();
    for (const QJsonValue &value : list) {
        SvgPathEle element;
        element.readData(value.toObject());
        elements.append(element);
    }
}

void SvgPath::setAttribute(const QJsonObject &attribute)
{
    comm.fill.readData(attribute.value(QStringLiteral("Common_Fill")).toObject());
    comm.stroke.readData(attribute.value(QStringLiteral("Common_Stroke")).toObject());
    const double strokeWidth = attribute.value(QStringLiteral("Common_StrokeWidth")).toDouble(0);
    // An absent width reads as 0, and zero or a negative value becomes 1.0; 0.25 stays as it is.
    comm.strokeWidth = strokeWidth <= 0 ? 1.0 : strokeWidth;
    comm.dashArray = attribute.value(QStringLiteral("Common_StrokeDash")).toString();
    // Without a stored matrix the path stays where it is drawn; the all-zero
    // matrix would collapse it into one point.
    const QJsonValue transform = attribute.value(QStringLiteral("Common_Transform"));
    comm.transform.initMenber();
    if (transform.isObject())
        comm.transform.readData(transform.toObject());
    // Without the key the path counts as not displayed.
    comm.display = attribute.value(QStringLiteral("Common_Display")).toBool(false);
}

void SvgPath::setPathJson(const QJsonObject &attribute, const QJsonArray &path, const double &dpi)
{
    setAttribute(attribute);
    // The commands become path-data text with a blank after each value, so that loadPath does the
    // parsing: the array M, 10, 20.5 gives "M 10 20.5 ". Numbers keep six significant digits, so
    // 1234.5678 is written as 1234.57. Entries that are not arrays are passed over.
    QString text;
    for (const QJsonValue &command : path) {
        if (!command.isArray())
            continue;
        const QJsonArray values = command.toArray();
        for (const QJsonValue &value : values) {
            if (value.isString())
                text += value.toString();
            else if (value.isDouble())
                text += QString::number(value.toDouble(), 'g', 6);
            text += QLatin1Char(' ');
        }
    }
    loadPath(text, SVG_UNIT_NONE, dpi);
}
