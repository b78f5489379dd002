/*
 * Checks how SvgParser stores paths as JSON and reads them back, and how it converts path objects
 * that come from the browser. Some tests load an SVG text through SvgFixture, write it down, then
 * inspect the JSON or read it into a second parser; others build the JSON by hand with the small
 * helpers below to reach defaults, failures and odd entries. The browser tests look at both
 * results of transferPathToCurrent: the JSON it returns and the path it adds to the parser.
 */
#include "support/svgFixture.h"

#include "common/sysParam.h"
#include "transfer/paramData.h"
#include "transfer/svgParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonObject point(double x, double y)
{
    return QJsonObject{{"Point_X", x}, {"Point_Y", y}};
}

// Curve points carry their place in the curve, counted from 1 for the start point.
QJsonObject numbered(double x, double y, int number)
{
    QJsonObject obj = point(x, y);
    obj.insert("Point_No", number);
    return obj;
}

QJsonObject pointElement(int type, double x, double y)
{
    return QJsonObject{{"PathElement_Type", type}, {"PathElement_Point", point(x, y)}};
}

// Leaving out the second argument stores an empty Common object, which is how the tests reach the
// defaults for a path's attributes.
QJsonObject pathObject(const QJsonArray &elements, const QJsonObject &common = QJsonObject())
{
    return QJsonObject{{"Common", common}, {"PathElementList", elements}};
}

QJsonObject document(const QJsonArray &paths)
{
    return QJsonObject{{"PathList", paths}};
}

// A move to (0,0) and a line to (10,5), so its box is 10 by 5 before any transform.
const QJsonArray line{pointElement(1, 0, 0), pointElement(2, 10, 5)};

} // namespace

class TstSvgData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the other tests. SysParam is a single shared instance, so both
    // settings stay in force for the whole program.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        SysParam::getInstance()->setEffectiveStrokeWid(false);
        SysParam::getInstance()->setEffectiveFill(true);
    }

    // Writes the loaded document, reads that into a new parser and writes it again; both JSON
    // texts must match. The two writes are compared, rather than the write and the SVG, because
    // the first write already drops details such as alpha. The path uses each drawing command once
    // or more, so every element type makes the trip.
    void roundTrip()
    {
        SvgParser loaded;
        QVERIFY(SvgFixture::load(
            &loaded, dir,
            SvgFixture::document(
                "<path stroke='#80ff0000' fill='transparent' stroke-dasharray='3 1' "
                "transform='rotate(30) translate(4,5)' "
                "d='M0 0 L10 0 H 20 V 10 Q 25 15 30 10 T 40 10 C 40 20 50 20 50 10 "
                "S 60 0 60 10 A 5 8 20 1 0 70 20 Z'/>"
                "<circle fill='#336699' cx='5' cy='5' r='3'/>",
                "width='100mm' height='80mm' viewBox='0 0 100 80'", "<!-- Inkscape -->")));

        // The JSON of the first write is the reference for everything below.
        QJsonObject first;
        loaded.writeDown(first);
        SvgParser restored;
        QCOMPARE(restored.readData(first), 0);
        QJsonObject second;
        restored.writeDown(second);
        QCOMPARE(QJsonDocument(second).toJson(), QJsonDocument(first).toJson());

        QCOMPARE(restored.getBBox(), loaded.getBBox());
        QCOMPARE(restored.outerSize(), loaded.outerSize());
        QCOMPARE(restored.getStartPoint(), loaded.getStartPoint());
        QCOMPARE(restored.dpi(), loaded.dpi());
        QCOMPARE(restored.getPaths().size(), 2);
        QCOMPARE(restored.getPaths().first().getElements().size(),
                 loaded.getPaths().first().getElements().size());
        // The path string is compared as well, since equal element counts alone would not show a
        // changed coordinate.
        QCOMPARE(restored.getPaths().first().getPathStr(), loaded.getPaths().first().getPathStr());

        // Alpha is not stored; a fully transparent colour is stored as none.
        const QJsonObject common = first["PathList"].toArray().at(0).toObject()["Common"].toObject();
        QCOMPARE(common["Common_Stroke"].toObject()["Color"].toString(), QStringLiteral("#ff0000"));
        QCOMPARE(common["Common_Fill"].toObject()["Color"].toString(), QStringLiteral("none"));
        QCOMPARE(common["Common_StrokeDash"].toString(), QStringLiteral("3 1"));
        QCOMPARE(first["ColorMap"].toArray().at(0).toObject()["Color"].toString(),
                 QStringLiteral("#ff0000"));
        QCOMPARE(first["EffectiveAttribute"].toArray().size(), 11);
        QCOMPARE(first["MadeBy"].toInt(), 1);
        QCOMPARE(first["Unit"].toInt(), int(SVG_UNIT_MM));
        QCOMPARE(first["ViewBox"].toObject()["ViewBox_W"].toDouble(), loaded.getViewBox().w);
    }

    // Pins the number stored for each path command, in the order M, L, H, V, Q, T, C, S, A, Z from
    // 1 to 10. Saved items hold these numbers, so changing one would make existing items read as
    // other shapes.
    void elementKinds()
    {
        SvgParser loaded;
        QVERIFY(SvgFixture::load(
            &loaded, dir,
            SvgFixture::document("<path d='M0 0 L1 0 H 2 V 1 Q 3 2 4 1 T 6 1 C 6 2 7 2 7 1 "
                                 "S 8 0 8 1 A 1 1 0 0 1 10 1 Z'/>")));
        QJsonObject stored;
        loaded.writeDown(stored);
        const QJsonArray elements =
            stored["PathList"].toArray().at(0).toObject()["PathElementList"].toArray();
        QList<int> types;
        for (const QJsonValue &value : elements)
            types << value.toObject()["PathElement_Type"].toInt();
        QCOMPARE(types, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // H keeps the full end point; curves are numbered points.
        QCOMPARE(elements.at(2).toObject()["PathElement_Point"].toObject(), point(2, 0));
        // The start point is stored too: V ends at (2,1), so the curve is written as (2,1),
        // control (3,2) and end (4,1).
        QCOMPARE(elements.at(4).toObject()["PathElement_Quadratic"].toArray(),
                 (QJsonArray{numbered(2, 1, 1), numbered(3, 2, 2), numbered(4, 1, 3)}));
        // A cubic has start, two controls and end, and shares the key used for quadratic curves.
        QCOMPARE(elements.at(6).toObject()["PathElement_Quadratic"].toArray().size(), 4);
        // An arc is stored as a list of segments, each a list of points; the first one here has
        // four.
        QCOMPARE(elements.at(8).toObject()["PathElement_Arc"].toArray().at(0).toArray().size(), 4);
    }

    // Each row gives a document, the value readData returns for it and the critical message it
    // logs. An empty message marks a document that is accepted.
    void readFailures_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("critical");

        QTest::newRow("no PathList") << QJsonObject() << 603 << "There is not path.";
        QTest::newRow("empty PathList") << document(QJsonArray()) << 603 << "There is not path.";
        // The list only has to hold an entry: a path with no elements and an object with no keys
        // are both accepted.
        QTest::newRow("paths without elements")
            << document(QJsonArray{pathObject(QJsonArray()), QJsonObject()}) << 0 << QString();
        QTest::newRow("PathList entry not an object") << document(QJsonArray{5}) << 0 << QString();
        // One element outside the types 1 to 10 fails the whole document, even after a good
        // element.
        QTest::newRow("element of type 0")
            << document(QJsonArray{pathObject(QJsonArray{pointElement(1, 0, 0), pointElement(0, 1, 1)})})
            << 603 << "Failed to calcurate bounding box.";
        QTest::newRow("element without type")
            << document(QJsonArray{pathObject(QJsonArray{QJsonObject{{"PathElement_Point", point(1, 1)}}})})
            << 603 << "Failed to calcurate bounding box.";
        QTest::newRow("element of type 11")
            << document(QJsonArray{pathObject(QJsonArray{pointElement(11, 1, 1)})}) << 603
            << "Failed to calcurate bounding box.";
        // An arc with an empty segment list has no points to measure, so no box can be made from
        // it.
        QTest::newRow("arc without segments")
            << document(QJsonArray{pathObject(QJsonArray{
                   pointElement(1, 0, 0),
                   QJsonObject{{"PathElement_Type", 9}, {"PathElement_Arc", QJsonArray()}}})})
            << 603 << "Failed to calcurate bounding box.";
        // Both stored numbers are finite, but the transform multiplies them: 1e200 times 1e200 is
        // beyond the largest double, about 1.8e308, and becomes infinite.
        QTest::newRow("box beyond the number range")
            << document(QJsonArray{pathObject(
                   QJsonArray{pointElement(1, 0, 0), pointElement(2, 1e200, 1)},
                   QJsonObject{{"Common_Transform",
                                QJsonObject{{"Transform_0", 1e200}, {"Transform_3", 1}}}})})
            << 603 << "Failed to calcurate bounding box.";
        QTest::newRow("line") << document(QJsonArray{pathObject(line)}) << 0 << QString();
    }

    void readFailures()
    {
        QFETCH(QJsonObject, data);
        QFETCH(int, result);
        QFETCH(QString, critical);
        // QDebug prints a QString in quotes, so the expected text needs them as well. The message
        // must be registered before readData logs it, and the test fails if it never comes.
        if (!critical.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable('"' + critical + '"'));
        SvgParser parser;
        QCOMPARE(parser.readData(data), result);
    }

    // Reads one path without any attributes beside one with some of them, to separate the default
    // for a missing value from the treatment of a given one.
    void readDefaults()
    {
        SvgParser parser;
        const QJsonObject bare = pathObject(line);
        const QJsonObject partial = pathObject(
            line, QJsonObject{{"Common_Transform", QJsonObject{{"Transform_0", 2}, {"Transform_3", 3}}},
                              {"Common_Display", true},
                              {"Common_StrokeWidth", -2},
                              {"Common_Fill", QJsonObject{{"Color", "#FF0000"}}},
                              {"Common_Stroke", QJsonObject{{"Color", "rgb(1,2,3)"}}}});
        QCOMPARE(parser.readData(document(QJsonArray{bare, partial})), 0);

        const ST_SVG_ELE_COM missing = parser.getPaths().at(0).getComm();
        // No stored matrix: the identity.
        QCOMPARE(missing.transform.applyTransform(QPointF(3, 4)), QPointF(3, 4));
        QVERIFY(!missing.display);
        QCOMPARE(missing.strokeWidth, 1.0);
        QVERIFY(!missing.fill.getColorObj().isValid());
        QVERIFY(!missing.stroke.getColorObj().isValid());
        QVERIFY(missing.dashArray.isEmpty());

        const ST_SVG_ELE_COM given = parser.getPaths().at(1).getComm();
        // A stored matrix keeps zero for every coefficient it lacks.
        QCOMPARE(given.transform.applyTransform(QPointF(3, 4)), QPointF(6, 12));
        QVERIFY(given.display);
        // The stored width of -2 is not kept; the path gets the same 1.0 as one without a width.
        QCOMPARE(given.strokeWidth, 1.0);
        QCOMPARE(given.fill.toString(), QStringLiteral("#ff0000"));
        // The stored text "rgb(1,2,3)" gives no colour here, although "#FF0000" in the fill of the
        // same path is read.
        QVERIFY(!given.stroke.getColorObj().isValid());

        // The document's root record and sizes default as well.
        QCOMPARE(parser.dpi(), 0.0);
        QVERIFY(!parser.isKeepAspectRatio());
        QCOMPARE(parser.getCommon().strokeWidth, 1.0);
        QCOMPARE(parser.getCommon().transform.applyTransform(QPointF(3, 4)), QPointF(3, 4));
        QVERIFY(parser.getEnableTags().isEmpty());
        // The first path covers (0,0) to (10,5). The second is scaled by 2 and 3 and reaches
        // (20,15), so the union is 20 by 15.
        QCOMPARE(parser.getBBox(), QRectF(0, 0, 20, 15));
    }

    // Entries keep their number and order: the unreadable one stays as an invalid colour and the
    // repeated green is not merged. On writing, the invalid entry becomes "#000000", the name
    // QColor gives an invalid colour, so a second read would see black.
    void colourMapKeepsUnreadableEntries()
    {
        QJsonObject data = document(QJsonArray{pathObject(line)});
        data.insert("ColorMap", QJsonArray{QJsonObject{{"Color", "#00FF00"}}, QJsonObject{{"Color", "bogus"}},
                                           QJsonObject{{"Color", "#00ff00"}}});
        SvgParser parser;
        QCOMPARE(parser.readData(data), 0);
        QCOMPARE(parser.colorMap().size(), 3);
        QVERIFY(!parser.colorMap().at(1).isValid());
        QJsonObject written;
        parser.writeDown(written);
        QCOMPARE(written["ColorMap"].toArray(),
                 (QJsonArray{QJsonObject{{"Color", "#00ff00"}}, QJsonObject{{"Color", "#000000"}},
                             QJsonObject{{"Color", "#00ff00"}}}));
    }

    // Points are placed by their Point_No and not by their position in the array. Numbers outside
    // the curve are passed over, and a missing control point stays at (0,0).
    void numberedPoints_data()
    {
        QTest::addColumn<QJsonArray>("points");
        QTest::addColumn<QPointF>("control");
        QTest::newRow("in order") << QJsonArray{numbered(0, 0, 1), numbered(5, 10, 2), numbered(10, 0, 3)}
                                  << QPointF(5, 10);
        QTest::newRow("any order") << QJsonArray{numbered(10, 0, 3), numbered(5, 10, 2), numbered(0, 0, 1)}
                                   << QPointF(5, 10);
        QTest::newRow("number 5 ignored")
            << QJsonArray{numbered(0, 0, 1), numbered(5, 10, 2), numbered(10, 0, 3), numbered(9, 9, 5)}
            << QPointF(5, 10);
        QTest::newRow("missing control") << QJsonArray{numbered(0, 0, 1), numbered(10, 0, 3)} << QPointF(0, 0);
    }

    void numberedPoints()
    {
        QFETCH(QJsonArray, points);
        QFETCH(QPointF, control);
        SvgPathEle element;
        element.readData(QJsonObject{{"PathElement_Type", 5}, {"PathElement_Quadratic", points}});
        QVERIFY(element.getQuadraticData().has_value());
        QCOMPARE(element.getQuadraticData()->control, control);
        // The end point comes from number 3, which every row contains.
        QCOMPARE(element.getQuadraticData()->end, QPointF(10, 0));
    }

    // Type 8 has four points, so number 3 is the second control point and number 4 the end.
    // Writing must give back the same array, start point included, and no single point beside it.
    void cubicUnderQuadraticKey()
    {
        const QJsonArray points{numbered(0, 0, 1), numbered(0, 10, 2), numbered(10, 10, 3), numbered(10, 0, 4)};
        SvgPathEle element;
        element.readData(QJsonObject{{"PathElement_Type", 8}, {"PathElement_Quadratic", points}});
        QCOMPARE(element.getBezierData()->control2, QPointF(10, 10));
        QJsonObject written;
        element.writeDown(written);
        QCOMPARE(written["PathElement_Quadratic"].toArray(), points);
        QVERIFY(!written.contains("PathElement_Point"));

        SvgPathEle unknown;
        // A type outside 1 to 10 keeps its number when written, but its point is dropped.
        unknown.readData(QJsonObject{{"PathElement_Type", 42}, {"PathElement_Point", point(1, 1)}});
        QJsonObject unknownWritten;
        unknown.writeDown(unknownWritten);
        QCOMPARE(unknownWritten, (QJsonObject{{"PathElement_Type", 42}}));
    }

    // How the loader stored a 50 mm rectangle drawn in a file whose width is
    // in mm without a view box, when such files still read user units as mm.
    // The item keeps its stored size and geometry.
    void itemSavedWithMillimetreUserUnitsReadsBack()
    {
        // 50 mm in pixels at 90 per inch, about 177.17.
        const double side = 50 * 90 / 25.4;
        const QJsonObject black{{"Color", "#000000"}};
        const QJsonObject identity{{"Transform_0", 1}, {"Transform_1", 0}, {"Transform_2", 0},
                                   {"Transform_3", 1}, {"Transform_4", 0}, {"Transform_5", 0}};
        const QJsonObject common{{"Common_Fill", QJsonObject{{"Color", "none"}}},
                                 {"Common_Stroke", black},
                                 {"Common_StrokeWidth", 1},
                                 {"Common_StrokeDash", ""},
                                 {"Common_Transform", identity},
                                 {"Common_Display", true}};
        // Four corners and a close; the closing element carries the start point again.
        const QJsonArray rect{pointElement(1, 0, 0), pointElement(2, side, 0),
                              pointElement(2, side, side), pointElement(2, 0, side),
                              pointElement(10, 0, 0)};
        // The order matters, because the written array is compared element by element.
        QJsonArray tags;
        for (const char *tag : {"g", "path", "circle", "ellipse", "rect", "line", "polyline",
                                "polygon", "defs", "use", "symbol"})
            tags.append(tag);
        // The whole object is compared after the round trip, so it must hold exactly the keys that
        // writeDown produces. A key added to the stored format has to be added here too.
        const QJsonObject stored{
            {"EffectiveAttribute", tags},
            {"PathList", QJsonArray{pathObject(rect, common)}},
            {"ColorMap", QJsonArray{black}},
            {"MadeBy", 0},
            {"Dpi", 90},
            {"Width", 2 * side},
            {"Height", 2 * side},
            {"Unit", int(SVG_UNIT_MM)},
            {"KeepAspectRatio", true},
            {"Common", QJsonObject{{"Common_Fill", QJsonObject{{"Color", "none"}}},
                                   {"Common_Stroke", QJsonObject{{"Color", "none"}}},
                                   {"Common_StrokeWidth", 0.5},
                                   {"Common_Transform", identity},
                                   {"Common_Display", true}}},
            {"ViewBox", QJsonObject{{"ViewBox_X", 0}, {"ViewBox_Y", 0}, {"ViewBox_W", 0}, {"ViewBox_H", 0}}}};

        SvgParser parser;
        QCOMPARE(parser.readData(stored), 0);
        QJsonObject written;
        parser.writeDown(written);
        QCOMPARE(written, stored);
        QCOMPARE(parser.getUnit(), SVG_UNIT_MM);
        // The small tolerance allows for rounding, since the side was itself computed from
        // millimetres by a division.
        QVERIFY(qAbs(UnitTransfer::SvgPixelto(parser.outerSize().width(), SVG_UNIT_MM, parser.dpi()) - 50)
                < 1e-9);

        // The row has the black of the rectangle's stroke.
        ParamData row(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
        const QStringList gcode = parser.toGcode(1, 0, 0, 1, 0, 0, {&row});
        // The corner at (side, side) must come out in millimetres: 177.17 pixels times 25.4 / 90
        // gives 50.00. On failure the whole G-code is printed.
        QVERIFY2(gcode.contains(QStringLiteral("G1X50.00Y50.00\n")), qPrintable(gcode.join(QString())));
    }

    // Converts a path given as command arrays, with lower-case z closing it. The returned JSON
    // keeps the colour texts as given, turns the width 0 into 1.0 and spreads the matrix over
    // named coefficients.
    void browserPath()
    {
        SvgParser parser;
        const QJsonObject item{{"path", QJsonArray{QJsonArray{"M", 10, 20}, QJsonArray{"L", 30.5, 40},
                                                   QJsonArray{"z"}}},
                               {"visible", true},
                               {"fill", "#00ff00"},
                               {"stroke", "#FF0000"},
                               {"strokeWidth", 0},
                               {"transformMatrix", QJsonArray{2, 0, 0, 2, 1, 1}}};
        const QJsonObject result = parser.transferPathToCurrent(item, 96);

        const QJsonObject expectedCommon{
            {"Common_Display", true},
            {"Common_Fill", QJsonObject{{"Color", "#00ff00"}}},
            {"Common_Stroke", QJsonObject{{"Color", "#FF0000"}}},
            {"Common_StrokeWidth", 1.0},
            {"Common_Transform",
             QJsonObject{{"Transform_0", 2}, {"Transform_1", 0}, {"Transform_2", 0}, {"Transform_3", 2},
                         {"Transform_4", 1}, {"Transform_5", 1}}}};
        QCOMPARE(result["Common"].toObject(), expectedCommon);
        const QJsonArray elements = result["PathElementList"].toArray();
        // The closing element is given the point of the opening move, (10,20).
        QCOMPARE(elements, (QJsonArray{pointElement(1, 10, 20), pointElement(2, 30.5, 40),
                                       pointElement(10, 10, 20)}));
        QCOMPARE(parser.getPaths().size(), 1);
        // The matrix doubles and shifts by 1: (10,20) becomes (21,41) and (30.5,40) becomes
        // (62,81), which makes the box 41 by 40.
        QCOMPARE(parser.getBBox(), QRectF(21, 41, 41, 40));
        // The list takes the stroke colour only; the green fill is not in it.
        QCOMPARE(parser.colorMap(), QList<QColor>{QColor(Qt::red)});
    }

    void browserPathDefaults()
    {
        SvgParser parser;
        const QJsonObject hidden{{"path", QJsonArray{QJsonArray{"M", 0, 0}, QJsonArray{"L", 10, 10}}},
                                 {"stroke", "#ff0000"},
                                 {"strokeWidth", -2}};
        const QJsonObject result = parser.transferPathToCurrent(hidden, 96);
        // The returned JSON keeps the width of -2 as given, while the path held by the parser uses
        // 1.0.
        QCOMPARE(result["Common"].toObject()["Common_StrokeWidth"].toDouble(), -2.0);
        QVERIFY(!result["Common"].toObject().contains("Common_StrokeDash"));
        const ST_SVG_ELE_COM comm = parser.getPaths().first().getComm();
        QCOMPARE(comm.strokeWidth, 1.0);
        // An item without the visible key is taken as not displayed.
        QVERIFY(!comm.display);
        // Without a matrix the path stays where it is drawn.
        QCOMPARE(comm.transform.applyTransform(QPointF(3, 4)), QPointF(3, 4));

        // Same stroke again, a fill-only path and a path given as a string.
        parser.transferPathToCurrent(hidden, 96);
        parser.transferPathToCurrent(
            QJsonObject{{"path", QJsonArray{QJsonArray{"M", 50, 50}, QJsonArray{"L", 60, 60}}},
                        {"fill", "#0000ff"}},
            96);
        const QJsonObject text = parser.transferPathToCurrent(
            QJsonObject{{"path", "M 0 0 L 1 1"}, {"stroke", "#00ff00"}}, 96);
        // A path given as text instead of arrays yields no elements, but it is still added as the
        // fourth path.
        QVERIFY(text["PathElementList"].toArray().isEmpty());
        QCOMPARE(parser.getPaths().size(), 4);
        // The repeated red is listed once and the fill-only path adds nothing. The green stroke is
        // listed even though its path has no elements.
        QCOMPARE(parser.colorMap(), (QList<QColor>{Qt::red, Qt::green}));
        // The diagonals from 0 to 10 and from 50 to 60 make up the box; the path without elements
        // adds nothing to it.
        QCOMPARE(parser.getBBox(), QRectF(0, 0, 60, 60));

        // The converted paths read back as a stored item.
        QJsonArray pathList;
        pathList.append(result);
        pathList.append(text);
        SvgParser item;
        // Only the first and the last result are stored, so the box shrinks to the 10 by 10 of the
        // first path.
        QCOMPARE(item.readData(document(pathList)), 0);
        QCOMPARE(item.getBBox(), QRectF(0, 0, 10, 10));
    }

    // Coordinates are cut to six significant digits on the way: 1234.5678 arrives as 1234.57 and
    // 1234567 as 1234570. Very small and large values take an exponent in such a form, as in
    // 1e-05, and it must be read as part of the number.
    void browserNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("elementCount");
        QTest::addColumn<double>("x");
        QTest::newRow("six significant digits") << 1234.5678 << 2 << 1234.57;
        QTest::newRow("small exponent is read") << 0.00001 << 2 << 0.00001;
        QTest::newRow("large exponent is read") << 1234567.0 << 2 << 1234570.0;
    }

    void browserNumbers()
    {
        QFETCH(double, value);
        QFETCH(int, elementCount);
        QFETCH(double, x);
        SvgParser parser;
        const QJsonObject result = parser.transferPathToCurrent(
            QJsonObject{{"path", QJsonArray{QJsonArray{"M", 0, 0}, QJsonArray{"L", value, 1}}},
                        {"stroke", "#ff0000"}},
            96);
        const QJsonArray elements = result["PathElementList"].toArray();
        // The move and the line must remain two elements; a number split at its exponent could
        // change that.
        QCOMPARE(elements.size(), elementCount);
        if (elementCount == 2)
            QCOMPARE(elements.at(1).toObject()["PathElement_Point"].toObject()["Point_X"].toDouble(), x);
    }

private:
    // Passed to SvgFixture::load by the tests that load an SVG text. The directory is removed
    // together with the test object.
    QTemporaryDir dir;
};

QTEST_MAIN(TstSvgData)
#include "tst_svgData.moc"
