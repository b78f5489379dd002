/*
 * Turns path elements into text for comparison in tests. Each element starts with its type number,
 * followed by a lettered group for each kind of data it holds; the list version gives one string
 * per element, in order.
 */
#include "support/pathElementText.h"

namespace {

QString point(const QPointF &p)
{
    // 17 significant digits tell any two different doubles apart. The point (0.5, 2) becomes
    // "0.5,2", and an element of type 0 holding only that reads "0: p 0.5,2".
    return QString::number(p.x(), 'g', 17) + "," + QString::number(p.y(), 'g', 17);
}

} // namespace

QString describe(const SvgPathEle &ele)
{
    QString text = QString::number(int(ele.getPathEle())) + ":";
    if (ele.getPointData())
        text += " p " + point(*ele.getPointData());
    if (const auto &q = ele.getQuadraticData())
        text += " q " + point(q->start) + " " + point(q->control) + " " + point(q->end);
    if (const auto &b = ele.getBezierData()) {
        text += " c " + point(b->start) + " " + point(b->control1) + " " + point(b->control2)
            + " " + point(b->end);
    }
    if (const auto &a = ele.getArcData()) {
        text += " a";
        for (const ST_SVG_PATH_BEZIER &s : a->segments) {
            text += " [" + point(s.start) + " " + point(s.control1) + " " + point(s.control2)
                + " " + point(s.end) + "]";
        }
    }
    return text;
}

QStringList describe(const QList<SvgPathEle> &elements)
{
    QStringList list;
    for (const SvgPathEle &ele : elements)
        list << describe(ele);
    return list;
}
