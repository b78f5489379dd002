/*
 * Turns one SVG element into a path object. Basic shapes are first rewritten as path data text, so
 * that loadPath is the single way in for geometry; containers and use elements keep just their
 * attributes and DOM node. The parser calls setNode on a fresh object, then adds children to
 * containers, and later asks for the bounding box, which is computed from the path's own elements
 * and mapped through its transform.
 */
#include "transfer/svgPath.h"

#include "transfer/numberText.h"

#include <QDebug>
#include <QRectF>

#include <algorithm>
#include <initializer_list>

SvgPath::SvgPath()
{
    initMenber();
}

SvgPath::SvgPath(const SvgPath &other)
{
    copyMenber(other);
}

// The self test is needed because the old content is cleared before copying; assigning a path to
// itself would otherwise lose its geometry, children and node.
SvgPath &SvgPath::operator=(const SvgPath &other)
{
    if (this != &other) {
        deleteMenber();
        copyMenber(other);
    }
    return *this;
}

SvgPath::~SvgPath()
{
    deleteMenber();
}

void SvgPath::initMenber()
{
    comm.fill.setColor(QStringLiteral("none"));
    comm.stroke.setColor(QStringLiteral("none"));
    comm.strokeWidth = 1.0;
    comm.dashArray.clear();
    comm.transform.initMenber();
    comm.display = true;
    comm.classStyles.clear();
    children.clear();
    elements.clear();
    node = QDomElement();
}

// QDomElement is a handle, so the copy refers to the same DOM element as the original; the element
// itself is not duplicated.
void SvgPath::copyMenber(const SvgPath &other)
{
    comm = other.comm;
    children = other.children;
    elements = other.elements;
    node = other.node;
}

// Leaves comm as it is: assignment overwrites it straight afterwards, and the destructor needs no
// reset.
void SvgPath::deleteMenber()
{
    children.clear();
    elements.clear();
    node = QDomElement();
}

namespace {

// A numeric attribute: its trimmed text, no unit suffix; an absent attribute
// reads as empty text and so does not convert.
double attributeNumber(const QDomElement &element, const QString &name, bool *ok)
{
    return NumberText::toDouble(element.attribute(name).trimmed(), ok);
}

// Reads an attribute that counts as 0 after a message when it does not
// convert.
double optionalNumber(const QDomElement &element, const QString &name, const char *message)
{
    bool ok = false;
    const double value = attributeNumber(element, name, &ok);
    if (!ok)
        qDebug() << message;
    return value;
}

// Appends format with "%1" to "%9" replaced by the values as QString::arg
// writes a double (six significant digits). Chained arg calls would search the
// whole text again for every value, which shows in drawings of many shapes.
void appendText(QString *text, const char *format, std::initializer_list<double> values)
{
    // run marks the start of the plain text not yet copied. "M %1,%2 " with 1.5 and 20 gives "M
    // 1.5,20 ". The digit indexes values unchecked, so the list must hold at least as many entries
    // as the highest digit in format.
    const char *run = format;
    const char *p = format;
    for (; *p; ++p) {
        if (p[0] != '%' || p[1] < '1' || p[1] > '9')
            continue;
        text->append(QLatin1String(run, int(p - run)));
        text->append(QString::number(values.begin()[p[1] - '1'], 'g', 6));
        ++p;
        run = p + 1;
    }
    text->append(QLatin1String(run, int(p - run)));
}

// Builds the outline from four quarter arcs, starting at the leftmost point, because a single arc
// that ends where it starts draws nothing. For centre 10,10 and radii of 5 it starts at 5,10 and
// passes 10,15, then 15,10, then 10,5 and returns to 5,10.
QString circleText(double cx, double cy, double rx, double ry)
{
    QString text;
    text.reserve(160);
    appendText(&text, "M %1,%2 ", {cx - rx, cy});
    const QPointF ends[] = {QPointF(cx, cy + ry), QPointF(cx + rx, cy), QPointF(cx, cy - ry),
                            QPointF(cx - rx, cy)};
    for (const QPointF &end : ends)
        appendText(&text, "A %1,%2 0 0 0 %3,%4 ", {rx, ry, end.x(), end.y()});
    text += QLatin1Char('z');
    return text;
}

} // namespace

// Takes over the resolved attributes and loads the geometry the tag calls for. On false, comm has
// already changed but node has not; appendParsed then drops this element and goes on with its
// siblings. A missing position counts as 0, whereas a missing or unreadable size refuses the
// element.
bool SvgPath::setNode(const QDomElement &element, ST_SVG_ELE_COM attributes, EN_SVG_UNIT unit,
                      qreal dpi)
{
    const QString tag = element.tagName();
    comm = attributes;
    // A stroke without a valid colour turns black here; for a container the children inherit that
    // black, since parseChildren starts from getComm().
    if (!comm.stroke.getColorObj().isValid())
        comm.stroke.setColor(QStringLiteral("black"));

    QString text;
    // Doubles as the mark that text holds path data: it stays null for containers and use, which
    // therefore skip loadPath.
    const char *loadFailure = nullptr;
    bool ok = false;

    if (tag == QLatin1String("path")) {
        if (!element.hasAttribute(QStringLiteral("d"))) {
            qDebug() << "Path has NOT attribute \"d\".";
            return false;
        }
        text = element.attribute(QStringLiteral("d")).trimmed();
        loadFailure = "Fail to load path attribute \"d\".";
    } else if (tag == QLatin1String("circle")) {
        if (!element.hasAttribute(QStringLiteral("r"))) {
            qDebug() << "Circle has NOT attribute \"r\".";
            return false;
        }
        const double cx = optionalNumber(element, QStringLiteral("cx"), "Circle cx is invalid.");
        const double cy = optionalNumber(element, QStringLiteral("cy"), "Circle cy is invalid");
        const double r = attributeNumber(element, QStringLiteral("r"), &ok);
        if (!ok) {
            qDebug() << "Circle r is invalid";
            return false;
        }
        text = circleText(cx, cy, r, r);
        loadFailure = "Fail to load path circle.";
    } else if (tag == QLatin1String("ellipse")) {
        if (!element.hasAttribute(QStringLiteral("rx")) || !element.hasAttribute(QStringLiteral("ry"))) {
            qDebug() << "Ellipse has NOT attribute \"rx\" or \"ry\".";
            return false;
        }
        const double cx = optionalNumber(element, QStringLiteral("cx"), "Ellipse cx is invalid.");
        const double cy = optionalNumber(element, QStringLiteral("cy"), "Ellipse cy is invalid.");
        const double rx = attributeNumber(element, QStringLiteral("rx"), &ok);
        if (!ok) {
            qDebug() << "Ellipse rx is invalid.";
            return false;
        }
        const double ry = attributeNumber(element, QStringLiteral("ry"), &ok);
        if (!ok) {
            qDebug() << "Ellipse ry is invalid.";
            return false;
        }
        text = circleText(cx, cy, rx, ry);
        loadFailure = "Fail to load path ellipse.";
    } else if (tag == QLatin1String("rect")) {
        if (!element.hasAttribute(QStringLiteral("width"))
            || !element.hasAttribute(QStringLiteral("height"))) {
            qDebug() << "Rect has NOT attribute \"width\" or \"height\".";
            return false;
        }
        const double x = optionalNumber(element, QStringLiteral("x"), "Rect x is invalid.");
        const double y = optionalNumber(element, QStringLiteral("y"), "Rect y is invalid.");
        const double width = attributeNumber(element, QStringLiteral("width"), &ok);
        if (!ok) {
            qDebug() << "Rect width is invalid.";
            return false;
        }
        const double height = attributeNumber(element, QStringLiteral("height"), &ok);
        if (!ok) {
            qDebug() << "Rect height is invalid.";
            return false;
        }
        text = rectText(element, x, y, width, height);
        loadFailure = "Fail to load path rect.";
    } else if (tag == QLatin1String("line")) {
        const double x1 = optionalNumber(element, QStringLiteral("x1"), "line x1 is invalid.");
        const double y1 = optionalNumber(element, QStringLiteral("y1"), "line y1 is invalid.");
        const double x2 = optionalNumber(element, QStringLiteral("x2"), "line x2 is invalid.");
        const double y2 = optionalNumber(element, QStringLiteral("y2"), "line y2 is invalid.");
        appendText(&text, "M %1,%2 L %3,%4", {x1, y1, x2, y2});
        loadFailure = "Fail to load path line.";
    } else if (tag == QLatin1String("polyline") || tag == QLatin1String("polygon")) {
        const bool polygon = tag == QLatin1String("polygon");
        if (!element.hasAttribute(QStringLiteral("points"))) {
            if (polygon)
                qDebug() << "Polygon has NOT attribute \"points\".";
            else
                qDebug() << "Polyline has NOT attribute \"points\".";
            return false;
        }
        // The points are read without a unit because loadPath is given the unit together with the
        // finished text.
        QList<QPointF> points;
        if (!getPoints(element.attribute(QStringLiteral("points")).trimmed(), &points,
                       SVG_UNIT_NONE, dpi)) {
            if (polygon)
                qDebug() << "Fail to get point polygon.";
            else
                qDebug() << "Fail to get point polyline.";
            return false;
        }
        text.reserve(2 + 16 * points.size());
        // In path data, further pairs after an M are lines to those points, so one M serves the
        // whole list.
        text += QLatin1String("M ");
        for (const QPointF &p : points)
            appendText(&text, "%1,%2 ", {p.x(), p.y()});
        if (polygon)
            text += QStringLiteral("z");
        loadFailure = polygon ? "Fail to load path polygon." : "Fail to load path polyline.";
    } else if (tag == QLatin1String("use")) {
        // Just the presence of the reference is checked; it stays readable through content().
        if (!element.hasAttribute(QStringLiteral("href"))) {
            qDebug() << "use has NOT attribute \"xlink:href\".";
            return false;
        }
    }

    if (loadFailure && !loadPath(text, unit, dpi)) {
        qDebug() << loadFailure;
        return false;
    }
    // Set last, so that content() yields the element only after it has loaded.
    node = element;
    return true;
}

// SVG's rules for the corner radii: a radius that is given alone (and is not
// negative) serves for both, and each is limited to half the side it rounds.
// A negative radius, or none at all, gives square corners.
QString SvgPath::rectText(const QDomElement &element, double x, double y, double width,
                          double height)
{
    const bool hasRx = element.hasAttribute(QStringLiteral("rx"));
    const bool hasRy = element.hasAttribute(QStringLiteral("ry"));
    double rx = hasRx ? NumberText::toDouble(element.attribute(QStringLiteral("rx")).trimmed()) : 0.0;
    double ry = hasRy ? NumberText::toDouble(element.attribute(QStringLiteral("ry")).trimmed()) : 0.0;
    const bool rounded = (hasRx || hasRy) && !(hasRx && rx < 0) && !(hasRy && ry < 0);

    const double right = x + width;
    const double bottom = y + height;
    QString text;
    if (!rounded) {
        appendText(&text, "M %1,%2 H %3 V %4 H %5 z", {x, y, right, bottom, x});
        return text;
    }
    // A lone radius is copied before the limits apply, so that each is cut by its own side: rx 8
    // on a 10 by 40 rect gives 5 and 8, while limiting first would give 5 and 5.
    if (!hasRx)
        rx = ry;
    if (!hasRy)
        ry = rx;
    rx = std::min(rx, std::max(0.0, width / 2));
    ry = std::min(ry, std::max(0.0, height / 2));

    text.reserve(160);
    // Runs from the end of the top left corner along the top, right, bottom and left sides. Each
    // corner is a quadratic curve with the square corner as its control point.
    appendText(&text, "M %1,%2 L %3,%4 ", {x + rx, y, right - rx, y});
    appendText(&text, "Q %1,%2 %3,%4 L %5,%6 ", {right, y, right, y + ry, right, bottom - ry});
    appendText(&text, "Q %1,%2 %3,%4 L %5,%6 ", {right, bottom, right - rx, bottom, x + rx, bottom});
    appendText(&text, "Q %1,%2 %3,%4 L %5,%6 ", {x, bottom, x, bottom - ry, x, y + ry});
    appendText(&text, "Q %1,%2 %3,%4 z", {x, y, x + rx, y});
    return text;
}

// Reads pairs of numbers: "10,20 30,40" gives two points. An odd count or an unreadable number
// refuses the whole text, and *points may then hold the pairs read so far, so use it only on true.
bool SvgPath::getPoints(const QString &text, QList<QPointF> *points, EN_SVG_UNIT unit, qreal dpi)
{
    points->clear();
    // Blanks, commas, line feeds and tabs separate; other white space stays
    // in a piece for trimmed() below.
    QStringList pieces;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        // The blank supplied past the end closes the last piece.
        const QChar c = i < text.size() ? text.at(i) : QLatin1Char(' ');
        if (c != QLatin1Char(' ') && c != QLatin1Char(',') && c != QLatin1Char('\n')
            && c != QLatin1Char('\t'))
            continue;
        if (i > start)
            pieces.append(text.mid(start, i - start));
        start = i + 1;
    }
    if (pieces.size() % 2 != 0) {
        qDebug() << "XY count is weird.";
        return false;
    }
    for (int i = 0; i + 1 < pieces.size(); i += 2) {
        bool ok = false;
        const double x = NumberText::toDouble(pieces.at(i).trimmed(), &ok);
        if (!ok) {
            qDebug() << "X value is invalid.";
            return false;
        }
        const double y = NumberText::toDouble(pieces.at(i + 1).trimmed(), &ok);
        if (!ok) {
            qDebug() << "Y value is invalid.";
            return false;
        }
        points->append(QPointF(UnitTransfer::toSvgPixel(x, unit, dpi),
                               UnitTransfer::toSvgPixel(y, unit, dpi)));
    }
    // Empty text arrives here, since zero pieces pass the test for an even count.
    if (points->isEmpty()) {
        qDebug() << "Point Length is 0.";
        return false;
    }
    return true;
}

SvgColor SvgPath::getStrokeColor() const
{
    return comm.stroke;
}

SvgColor SvgPath::getFillColor() const
{
    return comm.fill;
}

ST_SVG_ELE_COM SvgPath::getComm() const
{
    return comm;
}

QDomElement SvgPath::content() const
{
    return node;
}

// Looks at the path's own elements alone; a container with nothing but children counts as empty.
bool SvgPath::isEmpty() const
{
    return elements.isEmpty();
}

// Stores a copy, so a child must be complete when added; appendParsed parses a container's
// children before handing it over.
void SvgPath::addChildrenPath(SvgPath path)
{
    children.append(path);
}

// Gives the upright box around the transformed box of the elements, which after a rotation can be
// larger than the shape itself. Children are not included. Without elements, or when one of them
// has no box, it returns false and leaves *box untouched.
bool SvgPath::getBBox(ST_SVG_BBOX *box) const
{
    if (elements.isEmpty()) {
        qDebug();
        return false;
    }
    // United from the first element's box, not from fixed seeds that would
    // clip drawings reaching beyond +-9999 px.
    ST_SVG_BBOX united;
    for (int i = 0; i < elements.size(); ++i) {
        ST_SVG_BBOX one;
        if (!elements.at(i).getBBox(&one)) {
            qDebug();
            return false;
        }
        if (i == 0) {
            united = one;
        } else {
            united.x1 = std::min(united.x1, one.x1);
            united.y1 = std::min(united.y1, one.y1);
            united.x2 = std::max(united.x2, one.x2);
            united.y2 = std::max(united.y2, one.y2);
        }
    }

    const SvgTransform &matrix = comm.transform;
    // All four corners are needed, as a rotation moves the extremes to other corners. Turning 0,0
    // to 10,4 by 90 degrees, with x,y going to -y,x, gives k1 0,0, k2 -4,10, k3 0,10 and k4 -4,0.
    const QPointF k1 = matrix.applyTransform(QPointF(united.x1, united.y1));
    const QPointF k2 = matrix.applyTransform(QPointF(united.x2, united.y2));
    const QPointF k3 = matrix.applyTransform(QPointF(united.x2, united.y1));
    const QPointF k4 = matrix.applyTransform(QPointF(united.x1, united.y2));
    const QPointF diagonal = k2 - k1;
    const QPointF antiDiagonal = k4 - k3;
    // Each rectangle spans one diagonal and may have a negative width or height; uniting them puts
    // the edges in order. In the example both cover x from -4 to 0 and y from 0 to 10.
    const QRectF rect = QRectF(k1.x(), k1.y(), diagonal.x(), diagonal.y())
        | QRectF(k3.x(), k3.y(), antiDiagonal.x(), antiDiagonal.y());
    box->x1 = rect.left();
    box->y1 = rect.top();
    box->x2 = rect.left() + rect.width();
    box->y2 = rect.top() + rect.height();
    return true;
}
