/*
 * Checks the SVG text that SvgParser::toByte writes, from two sides. Some tests parse the text
 * back and compare attributes and path data; others render it with QSvgRenderer and compare the
 * inked pixels with a picture painted from the parser's own geometry. The second way covers paths
 * too long for the renderer to take as one. Generators build such paths, and the number writer is
 * checked against QString::number on its own. Settings changed in the SysParam singleton stay in
 * force for the tests that run later.
 */
#include "support/messageRecorder.h"
#include "support/svgFixture.h"

#include "common/sysParam.h"
#include "transfer/svgParser.h"
#include "transfer/svgTextWriter.h"
#include "transfer/unitTransfer.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The document must outlive the walk over its elements: a handle keeps only
// its own element, not the links to its siblings.
QDomDocument parsed(const QByteArray &text)
{
    // Text that is not well-formed only gives a warning here; the test then fails on its
    // comparisons, with the offending text in the log.
    QDomDocument document;
    if (!document.setContent(text))
        qWarning() << "not well-formed:" << text;
    return document;
}

// A map makes comparisons independent of attribute order while still failing on an extra or a
// missing attribute.
QMap<QString, QString> attributesOf(const QDomElement &element)
{
    QMap<QString, QString> result;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        result.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    return result;
}

// Builds one entry of a PathElementList as readData takes it. In the tests below type 1 comes out
// as M and type 2 as L.
QJsonObject element(int type, const QPointF &p)
{
    QJsonObject point{{"Point_X", p.x()}, {"Point_Y", p.y()}};
    return QJsonObject{{"PathElement_Type", type}, {"PathElement_Point", point}};
}

// One path of many curves, as tracers write them: rings in a grid, each an
// outer circle with a hole turning the other way, every curve a "C".
QString ringsPathData(int rings)
{
    QString d;
    // Length of a control arm for a quarter circle, as a fraction of the radius. For the first
    // outer circle, centre (10,10) and radius 8, the arm is 4.4184, so the curve from (18,10) to
    // (10,18) has its control points at (18,14.4184) and (14.4184,18).
    const double k = 0.5523;
    const auto circle = [&](double cx, double cy, double r, bool clockwise) {
        const double s = clockwise ? 1.0 : -1.0;
        d += QStringLiteral("M%1,%2").arg(cx + r).arg(cy);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double a0 = s * quarter * M_PI / 2;
            const double a1 = s * (quarter + 1) * M_PI / 2;
            const QPointF p0(cx + r * std::cos(a0), cy + r * std::sin(a0));
            const QPointF p1(cx + r * std::cos(a1), cy + r * std::sin(a1));
            // Unit tangents in the direction of travel. The factor s turns them round for a circle
            // drawn the other way; without it the control points would fall on the wrong side of
            // the end points.
            const QPointF t0(-std::sin(a0) * s, std::cos(a0) * s);
            const QPointF t1(-std::sin(a1) * s, std::cos(a1) * s);
            const QPointF c0 = p0 + t0 * (k * r);
            const QPointF c1 = p1 - t1 * (k * r);
            d += QStringLiteral("C%1,%2 %3,%4 %5,%6")
                     .arg(c0.x()).arg(c0.y()).arg(c1.x()).arg(c1.y()).arg(p1.x()).arg(p1.y());
        }
        d += QLatin1Char('z');
    };
    // Rings stand 50 to a row at a pitch of 20, so outer circles of radius 8 keep a gap of 4. A
    // ring adds 8 curves: 2000 rings make 16000 curves, 300 make 2400.
    for (int i = 0; i < rings; ++i) {
        const double cx = 10 + (i % 50) * 20;
        const double cy = 10 + (i / 50) * 20;
        circle(cx, cy, 8, true);
        // Turning against the outer circle leaves the hole empty under the nonzero rule as well as
        // the even-odd one, so the picture and the toolpath can be compared whichever rule fills
        // them.
        circle(cx, cy, 4, false);
    }
    return d;
}

// One outline of many arches, rows joined into a single subpath and closed.
QString serpentinePathData(int arches)
{
    QString d = QStringLiteral("M0,0");
    QPointF at(0, 0);
    for (int i = 0; i < arches; ++i) {
        // A row holds 100 arches of width 10, and odd rows run back to the left. Arch 100 first
        // steps down from (1000,0) to (1000,12) and then heads for x = 990.
        const int row = i / 100;
        const double step = row % 2 == 0 ? 10 : -10;
        if (i > 0 && i % 100 == 0) {
            at += QPointF(0, 12);
            d += QStringLiteral("L%1,%2").arg(at.x()).arg(at.y());
        }
        const QPointF end = at + QPointF(step, 0);
        // With both control points 8 above its ends, an arch rises three quarters of that, 6,
        // which keeps it clear of the row 12 above. After an even number of rows the outline is
        // back at x = 0, so the closing line runs straight up the left edge.
        d += QStringLiteral("C%1,%2 %3,%4 %5,%6")
                 .arg(at.x()).arg(at.y() - 8).arg(end.x()).arg(end.y() - 8).arg(end.x()).arg(end.y());
        at = end;
    }
    return d + QLatin1Char('Z');
}

// The drawing's toolpath on a picture of the given size: the outlines the
// machine follows, filled (even-odd, as the hatch fill does) or stroked with
// the path's width.
QImage toolpathInk(SvgParser &parser, const QSize &size)
{
    // The box must have width and height, since the scale below divides by both. The same box's
    // corner is the origin of the outlines, so the drawing starts at the picture's top-left pixel.
    const QRectF box = parser.getBBox();
    const double dpi = parser.dpi();
    const double widthMM = UnitTransfer::SvgPixelto(box.width(), SVG_UNIT_MM, dpi);
    const double heightMM = UnitTransfer::SvgPixelto(box.height(), SVG_UNIT_MM, dpi);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps millimetres to pixels for everything painted from here on, pens included; this is why
    // the stroke width below is converted to millimetres and not to pixels.
    painter.scale(size.width() / widthMM, size.height() / heightMM);
    for (const SvgPath &path : parser.getPaths()) {
        QList<QList<QPointF>> lines;
        path.getSubPoint(&lines, SvgTransform(), dpi, 0.001, box.topLeft());
        QPainterPath outline;
        outline.setFillRule(Qt::OddEvenFill);
        // The lines of a path go into one outline before filling. Filled one by one, a hole would
        // be painted over instead of cut out by the even-odd rule.
        for (const QList<QPointF> &line : lines)
            outline.addPolygon(QPolygonF(line.toVector()));
        if (path.hasEffectiveFillColor())
            painter.fillPath(outline, Qt::black);
        if (path.hasEffectiveStrokeColor()) {
            // In short pieces: one long outline that crosses every row is
            // slow to fill.
            const double width = UnitTransfer::SvgPixelto(path.getComm().strokeWidth, SVG_UNIT_MM, dpi);
            painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (const QList<QPointF> &line : lines) {
                // Pieces take 33 points but advance by 32, so neighbours share a point and no
                // segment is lost: 65 points give points 0 to 32 and 32 to 64. The condition stops
                // before a piece of a single point.
                for (int first = 0; first + 1 < line.size(); first += 32)
                    painter.drawPolyline(line.mid(first, 33).toVector());
            }
        }
    }
    return image;
}

// Stretches the drawing's view box over the whole picture. As the written view box is the
// drawing's bounding box, the result lines up pixel for pixel with toolpathInk at the same size.
QImage rendered(const QByteArray &text, const QSize &size)
{
    QSvgRenderer renderer(text);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

// Looks at opacity alone, so colour does not matter, and counts an antialiased pixel as ink from
// about half coverage. The cast needs a 32-bit image such as Format_ARGB32, and x and y must lie
// inside it.
int inked(const QImage &image, int x, int y)
{
    return qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) > 127 ? 1 : 0;
}

// Pixels inked in the picture and in the toolpath, and in exactly one of them.
struct InkComparison {
    int picture = 0;
    int toolpath = 0;
    int differing = 0;
    // Squares of 12 pixels well inked in one image and blank in the other: a
    // part of the drawing missing from the picture, or drawn where nothing is
    // cut.
    int lonelyCells = 0;
};

// Both images must have the same size, as the loops take their bounds from the picture alone.
InkComparison compareInk(const QImage &picture, const QImage &toolpath)
{
    InkComparison result;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int a = inked(picture, x, y);
            const int b = inked(toolpath, x, y);
            result.picture += a;
            result.toolpath += b;
            result.differing += a != b;
        }
    }
    const int cell = 12;
    // Only whole cells are looked at; rows or columns left over at the bottom or right edge count
    // in the pixel totals but not here.
    for (int top = 0; top + cell <= picture.height(); top += cell) {
        for (int left = 0; left + cell <= picture.width(); left += cell) {
            int a = 0;
            int b = 0;
            for (int y = top; y < top + cell; ++y) {
                for (int x = left; x < left + cell; ++x) {
                    a += inked(picture, x, y);
                    b += inked(toolpath, x, y);
                }
            }
            // 144 / 5 gives 28 pixels. A straight edge shifted by one pixel inks about 12 in a
            // cell, too few to be taken for a missing part.
            const int well = cell * cell / 5;
            result.lonelyCells += (a >= well && b == 0) || (b >= well && a == 0);
        }
    }
    return result;
}

// Keeps the drawing's proportions at a fixed width: a box of 100 by 50 gives 480 by 240. A very
// flat drawing still gets one row of pixels, but the box must not have zero width.
QSize pictureSize(SvgParser &parser)
{
    const QRectF box = parser.getBBox();
    return QSize(480, qMax(1, qRound(480 * box.height() / box.width())));
}

} // namespace

class TstSvgText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        SysParam::getInstance()->setEffectiveStrokeWid(false);
    }

    // A side of zero length is written as 1, because a view box without area would keep the
    // drawing from being rendered. In the last row the second path's transform counts: it covers 5
    // to 6, which widens the box to 6 by 6.
    void rootViewBox_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("viewBox");
        QTest::newRow("box of the paths") << "<path d='M10 20 L110 70'/>" << "10 20 100 50";
        QTest::newRow("zero width written as 1") << "<path d='M10 20 L10 70'/>" << "10 20 1 50";
        QTest::newRow("zero height written as 1") << "<path d='M10 20 L110 20'/>" << "10 20 100 1";
        QTest::newRow("two paths") << "<path d='M0 0 L1 1'/><path transform='translate(5,5)' d='M0 0 L1 1'/>"
                                   << "0 0 6 6";
    }

    void rootViewBox()
    {
        QFETCH(QString, body);
        QFETCH(QString, viewBox);
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body)));
        const QDomElement root = parsed(parser.toByte()).documentElement();
        QCOMPARE(root.tagName(), QStringLiteral("svg"));
        // Comparing the whole map also proves that the root carries no other attribute, such as a
        // width or height.
        QCOMPARE(attributesOf(root), (QMap<QString, QString>{{"viewBox", viewBox}}));
    }

    void emptyParser()
    {
        SvgParser parser;
        const QDomDocument document = parsed(parser.toByte());
        const QDomElement root = document.documentElement();
        QCOMPARE(attributesOf(root), (QMap<QString, QString>{{"viewBox", "0 0 1 1"}}));
        QVERIFY(root.firstChild().isNull());
    }

    void pathAttributes()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document("<path d='M0 0 L10 0 Z'/>")));
        const QDomElement path = parsed(parser.toByte()).documentElement().firstChildElement();
        QCOMPARE(path.tagName(), QStringLiteral("path"));
        // The full set is expected even for a path that sets none of it: an empty dash text and
        // the identity matrix are written out, not left off.
        const QMap<QString, QString> expected{{"fill", "none"},
                                              {"stroke", "#000000"},
                                              {"stroke-width", "0.5"},
                                              {"stroke-dasharray", ""},
                                              {"transform", "matrix(1,0,0,1,0,0)"},
                                              {"d", "M 0,0 L 10,0 Z"},
                                              {"display", "true"}};
        QCOMPARE(attributesOf(path), expected);
    }

    void styledPathAttributes()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<path fill='#FF8000' stroke='blue' stroke-width='2.25' "
                                 "stroke-dasharray='4 2' transform='matrix(1,0,0,2,3.5,4)' "
                                 "d='M0 0 L1 1'/><path fill='transparent' d='M0 0 L1 1'/>")));
        // The document stays in a variable here because the test moves on to a sibling; with a
        // temporary, nextSiblingElement would find nothing.
        const QDomDocument document = parsed(parser.toByte());
        const QDomElement first = document.documentElement().firstChildElement();
        QCOMPARE(first.attribute("fill"), QStringLiteral("#ff8000"));
        QCOMPARE(first.attribute("stroke"), QStringLiteral("#0000ff"));
        QCOMPARE(first.attribute("stroke-width"), QStringLiteral("2.25"));
        QCOMPARE(first.attribute("stroke-dasharray"), QStringLiteral("4 2"));
        QCOMPARE(first.attribute("transform"), QStringLiteral("matrix(1,0,0,2,3.5,4)"));
        // A fully transparent paint is no paint on the canvas either.
        QCOMPARE(first.nextSiblingElement().attribute("fill"), QStringLiteral("none"));
    }

    void pathData_data()
    {
        QTest::addColumn<QString>("d");
        QTest::addColumn<QString>("text");
        QTest::newRow("six significant digits") << "M 1234.5678 0.00001 L 2500000 1"
                                                << "M 1234.57,1e-05 L 2.5e+06,1";
        // These values are exact in binary, so they are true ties at six digits. Rounding to even
        // would give 1234.12, 123456 and -41820.2 instead.
        QTest::newRow("halfway values round away from zero")
            << "M 1234.125 0.5 L 123456.5 -41820.25" << "M 1234.13,0.5 L 123457,-41820.3";
        QTest::newRow("negative zero") << "M -0 0 L 1 -0" << "M 0,0 L 1,0";
        QTest::newRow("H and V") << "M 0 7 H 30 V 9" << "M 0,7 H 30 V 9";
        QTest::newRow("relative commands are absolute") << "m 1 2 l 3 4 h 1 v 1 z"
                                                        << "M 1,2 L 4,6 H 5 V 7 Z";
        QTest::newRow("quadratic") << "M0 0 Q 10 10 20 0" << "M 0,0 Q 10,10 20,0";
        // T is written as a full Q. Its control point is the previous one mirrored in the current
        // point: (10,10) about (20,0) gives (30,-10). After a line there is nothing to mirror, so
        // the next row expects the current point (10,0) itself.
        QTest::newRow("T with its control point") << "M0 0 Q 10 10 20 0 T 40 0"
                                                  << "M 0,0 Q 10,10 20,0 Q 30,-10 40,0";
        QTest::newRow("T after a line") << "M0 0 L 10 0 T 20 0" << "M 0,0 L 10,0 Q 10,0 20,0";
        QTest::newRow("S with both control points") << "M0 0 C 0 10 10 10 10 0 S 20 -10 20 0"
                                                    << "M 0,0 C 0,10 10,10 10,0 C 10,-10 20,-10 20,0";
        // The arc is written as two cubic curves, the last with control point (20,-5.52285). S
        // must not mirror it to (20,5.52285): its first control point is the current point (20,0).
        QTest::newRow("S after an arc does not reflect the arc")
            << "M0 0 A 10 10 0 0 1 20 0 S 30 10 40 0"
            << "M 0,0 C 0,-5.52285 4.47715,-10 10,-10 C 15.5228,-10 20,-5.52285 20,0 "
               "C 20,0 30,10 40,0";
    }

    void pathData()
    {
        QFETCH(QString, d);
        QFETCH(QString, text);
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document("<path d='" + d + "'/>")));
        const QDomElement path = parsed(parser.toByte()).documentElement().firstChildElement();
        QCOMPARE(path.attribute("d"), text);
    }

    void textMatchesNodeElements()
    {
        SvgParser parser;
        QVERIFY(parser.loadFile(QStringLiteral(VANDRO_TEST_DATA_DIR "/svg/inkscape_mm.svg")));
        const QDomDocument written = parsed(parser.toByte());
        QDomDocument built;
        QDomElement path = written.documentElement().firstChildElement();
        // Walks both lists in step, so the order of the elements is checked as well, and the null
        // check after the loop catches surplus ones. This relies on each path being written as a
        // single element.
        for (const SvgPath &source : parser.getPaths()) {
            QVERIFY(!path.isNull());
            QCOMPARE(attributesOf(path), attributesOf(source.getNodeElement(&built)));
            path = path.nextSiblingElement();
        }
        QVERIFY(path.isNull());
    }

    void dashTextEscaped()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir,
                                 SvgFixture::document("<path stroke-dasharray='1 &amp; &lt;2&gt; &quot;' "
                                                      "d='M0 0 L1 1'/>")));
        const QDomDocument document = parsed(parser.toByte());
        // The parser decodes the entities while loading, so the written text has to escape them
        // again; a bare ampersand or less-than sign would make it unreadable as XML.
        QCOMPARE(document.documentElement().firstChildElement().attribute("stroke-dasharray"),
                 QStringLiteral("1 & <2> \""));
    }

    void elementsWithoutText()
    {
        // Type 0 and unknown types add only their separator.
        SvgPath path;
        path.readData(QJsonObject{{"PathElementList",
                                   QJsonArray{element(1, QPointF(0, 0)), element(0, QPointF(5, 5)),
                                              element(11, QPointF()), element(2, QPointF(1, 1))}}});
        // Three blanks between M and L: one after M and one for each of the two elements that have
        // no text of their own.
        QCOMPARE(path.getPathStr(), QStringLiteral("M 0,0   L 1,1"));
    }

    void hiddenPathWrittenAsFalse()
    {
        SvgParser parser;
        const QJsonObject hidden{{"Common", QJsonObject{{"Common_Display", false}}},
                                 {"PathElementList",
                                  QJsonArray{element(1, QPointF(0, 0)), element(2, QPointF(4, 2))}}};
        // A path read from JSON starts from other values than one read from SVG: with nothing
        // given, the stroke is none and the width 1, not black and 0.5.
        QCOMPARE(parser.readData(QJsonObject{{"PathList", QJsonArray{hidden}}}), 0);
        const QDomElement path = parsed(parser.toByte()).documentElement().firstChildElement();
        QCOMPARE(path.attribute("display"), QStringLiteral("false"));
        QCOMPARE(path.attribute("stroke"), QStringLiteral("none"));
        QCOMPARE(path.attribute("stroke-width"), QStringLiteral("1"));
    }

    void rendersWhereTheGeometryIs()
    {
        // The setting stays on in the singleton for the tests declared after this one.
        SysParam::getInstance()->setEffectiveFill(true);
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<polygon fill='red' stroke='red' points='50,50 150,50 50,150'/>")));
        QCOMPARE(parser.outerSize(), QSizeF(100, 100));

        QSvgRenderer renderer(parser.toByte());
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), QSize(100, 100));
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // Painting has to end before the pixels are read back.
        painter.end();

        // The triangle's corner is the picture's top-left corner.
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(image.pixelColor(5, 90), QColor(Qt::red));
        QCOMPARE(image.pixelColor(80, 80).alpha(), 0);
        QCOMPARE(image.pixelColor(95, 40).alpha(), 0);
    }

    void longPathDrawsWhole_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("pathData");
        // Outlines are drawn by a renderer and by this test's painter with
        // different pens, so only their coverage is compared; fills match
        // pixel for pixel, holes included.
        QTest::addColumn<bool>("filled");
        QTest::newRow("filled rings with holes")
            << "fill='#000000' stroke='none'" << ringsPathData(2000) << true;
        QTest::newRow("filled and outlined rings")
            << "fill='#000000' stroke='#000000' stroke-width='1'" << ringsPathData(2000) << true;
        QTest::newRow("one outline of many curves")
            << "fill='none' stroke='#000000' stroke-width='5'" << serpentinePathData(12000) << false;
    }

    void longPathDrawsWhole()
    {
        // More than Qt's SVG renderer takes in one path: it would draw the
        // first part only.
        QFETCH(QString, attributes);
        QFETCH(QString, pathData);
        QFETCH(bool, filled);
        SysParam::getInstance()->setEffectiveFill(true);
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir,
                                 SvgFixture::document(QStringLiteral("<path %1 d='%2'/>").arg(attributes, pathData))));
        QCOMPARE(parser.getPaths().size(), 1);
        // Guards the test itself: if the generated path became short enough for the renderer, the
        // comparison below would prove nothing about long ones.
        QVERIFY(!parser.getPaths().first().fitsOneRendererPath());

        const QSize size = pictureSize(parser);
        // Must exist before rendering, since it can only count messages issued after it is set up.
        MessageRecorder recorder;
        const QImage picture = rendered(parser.toByte(), size);
        QCOMPARE(recorder.count(QStringLiteral("Invalid path data")), 0);
        const InkComparison ink = compareInk(picture, toolpathInk(parser, size));
        const QString counts = QStringLiteral("picture %1, toolpath %2, differing %3, lonely cells %4")
                                   .arg(ink.picture).arg(ink.toolpath).arg(ink.differing).arg(ink.lonelyCells);
        // At least a twentieth of the picture has to be inked; otherwise two blank images would
        // agree and pass.
        QVERIFY2(ink.toolpath > size.width() * size.height() / 20, qPrintable(counts));
        QVERIFY2(ink.lonelyCells == 0, qPrintable(counts));
        // Antialiasing differs a little along the edges, so up to 4 percent of the toolpath's ink
        // may differ.
        if (filled)
            QVERIFY2(ink.differing < ink.toolpath / 25, qPrintable(counts));
    }

    void shortPathTextUnchanged()
    {
        // Below the renderer's limit a path stays one element with its own data.
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir,
                                 SvgFixture::document(QStringLiteral("<path fill='#000000' d='%1'/>")
                                                          .arg(ringsPathData(300)))));
        QVERIFY(parser.getPaths().first().fitsOneRendererPath());
        const QDomElement root = parsed(parser.toByte()).documentElement();
        QCOMPARE(root.elementsByTagName(QStringLiteral("path")).size(), 1);
        QCOMPARE(root.elementsByTagName(QStringLiteral("polygon")).size(), 0);
        QCOMPARE(root.firstChildElement().attribute("d"), parser.getPaths().first().getPathStr());
    }

    void tracedPortraitDrawsWhole()
    {
        // Debian's openclipart-svg: one filled path of 27,444 curves.
        const QString path =
            QStringLiteral("/usr/share/openclipart/svg/people/clothing/hats/jacob_leisler_mo_01.svg");
        // Without the package the test is reported as skipped, not failed.
        if (!QFile::exists(path))
            QSKIP("openclipart-svg is not installed");
        SysParam::getInstance()->setEffectiveFill(true);
        SvgParser parser;
        QVERIFY(parser.loadFile(path));
        const QSize size = pictureSize(parser);
        MessageRecorder recorder;
        const QImage picture = rendered(parser.toByte(), size);
        QCOMPARE(recorder.count(QStringLiteral("Invalid path data")), 0);
        const InkComparison ink = compareInk(picture, toolpathInk(parser, size));
        QVERIFY2(ink.differing < ink.toolpath / 25,
                 qPrintable(QStringLiteral("picture %1, toolpath %2, differing %3")
                                .arg(ink.picture).arg(ink.toolpath).arg(ink.differing)));
    }

    // Compares appendNumber with QString::number at six significant digits, over sixteen powers of
    // ten and both signs.
    void numbersAsQtWritesThem()
    {
        // Coordinates of every size and of few decimals, as drawings hold
        // them, halfway values among them.
        std::uint64_t seed = 12345;
        // A linear congruential generator whose arithmetic wraps at 64 bits. The top 53 bits, as
        // many as a double holds exactly, give a value from 0 up to but not including 1. The fixed
        // seed repeats the same values on every run, so a failure can be reproduced.
        const auto next = [&seed]() {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return double(seed >> 11) / double(1ULL << 53);
        };
        int compared = 0;
        for (int power = -7; power <= 8; ++power) {
            for (int i = 0; i < 20000; ++i) {
                double value = (next() * 10.0) * std::pow(10.0, power);
                // A third of the values stay as drawn, a third are rounded to thousandths and a
                // third to multiples of 1/2048. The last are exact in binary and so can be true
                // ties, as 1234.125 is. At the lowest powers rounding gives 0, and the sign change
                // below turns some of these into negative zero.
                if (i % 3 == 1)
                    value = std::round(value * 1000.0) / 1000.0;
                if (i % 3 == 2)
                    value = std::round(value * 2048.0) / 2048.0;
                if (i % 2 == 1)
                    value = -value;
                // Starts empty for each value, because appendNumber adds to the text it is given.
                QByteArray text;
                SvgTextWriter::appendNumber(&text, value);
                const QString expected = QString::number(value, 'g', 6);
                if (QString::fromLatin1(text) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 written %2, Qt writes %3")
                                         .arg(value, 0, 'g', 17).arg(QString::fromLatin1(text), expected)));
                ++compared;
            }
        }
        // Powers -7 to 8 make 16 rounds, so this fails if a changed loop silently compares fewer
        // values.
        QCOMPARE(compared, 16 * 20000);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TstSvgText)
#include "tst_svgText.moc"
