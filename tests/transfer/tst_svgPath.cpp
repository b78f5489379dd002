/*
 * Checks how SvgPath turns SVG elements into path elements, and what it keeps of the node and the
 * common record it is given. Each shape is compared with the path text it stands for: setNode
 * builds the elements from the DOM node, loadPath reads the text, and describe turns both into
 * string lists. The expected values therefore rest on the path reader, while point lists and boxes
 * are checked against plain numbers. Debug messages are part of the contract here, and they must
 * be registered before the call that logs them.
 */
#include "support/pathElementText.h"
#include "transfer/svgPath.h"

#include <QDomDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The first element inside an svg root, parsed with namespace processing as
// the drawing loader does (attributes keyed by their local name).
QDomElement parseElement(QDomDocument *doc, const QString &xml)
{
    // The xlink prefix has to be bound on the root, because parsing with namespace processing
    // would otherwise reject a fragment such as the one with xlink:href.
    const QString text = "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
        + xml + "</svg>";
    // Malformed XML gives a null element, which callers can tell from a real one with isNull().
    if (!doc->setContent(text, true))
        return QDomElement();
    return doc->documentElement().firstChildElement();
}

// A baseline record with neither fill nor stroke and a width of 1. Tests change single fields of
// it, so a value that differs afterwards comes from the test or from setNode.
ST_SVG_ELE_COM record()
{
    ST_SVG_ELE_COM comm;
    comm.fill.setColor("none");
    comm.stroke.setColor("none");
    comm.strokeWidth = 1.0;
    return comm;
}

// Reads the text with the same reader that handles a path's d attribute, so a shape and its text
// can be compared without spelling out every element. The unit and dpi apply to the numbers in the
// text as well.
QStringList elementsOf(const QString &pathText, EN_SVG_UNIT unit, qreal dpi)
{
    SvgPath reference;
    // Unreadable text gives a list with one telling entry instead of an empty list. An empty list
    // would pass for a shape without geometry and hide a mistake in the test row.
    if (!reference.loadPath(pathText, unit, dpi))
        return QStringList{"unreadable: " + pathText};
    return describe(reference.getElements());
}

} // namespace

class TstSvgPath : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row, so the two names must stay in step.
    void shapes_data();
    void shapes();
    void shapeInMillimetres();
    void shapeNumbersAsArgWrites();
    void attributesAndStroke();
    void failureKeepsNode();
    void points();
    void box_data();
    void box();
    void boxOfEmptyPath();
    void defaultsAndCopies();
};

// Rows give the XML, the result of setNode, the equivalent path text and the messages to expect. A
// row with a false result leaves the path text empty, since shapes() stops before comparing
// elements.
void TstSvgPath::shapes_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("result");
    // The path text the element stands for; empty for no geometry.
    QTest::addColumn<QString>("pathText");
    // Every message listed must be logged, or the row fails. An additional debug message does not
    // fail it, so an empty list does not prove silence.
    QTest::addColumn<QStringList>("messages");

    const QStringList quiet;
    // The outline starts at the leftmost point, (10 - 5, 20), and runs through bottom, right and
    // top in four quarter arcs with sweep 0. Start point and direction count, because the
    // comparison goes element by element.
    QTest::newRow("circle") << R"(<circle cx="10" cy="20" r="5"/>)" << true
                            << "M 5,20 A 5,5 0 0 0 10,25 A 5,5 0 0 0 15,20 A 5,5 0 0 0 10,15 "
                               "A 5,5 0 0 0 5,20 z"
                            << quiet;
    // A missing centre is reported but taken as 0, so the outline starts at (0 - 5, 0) and the
    // call still succeeds. Only the radius is required.
    QTest::newRow("circle without centre")
        << R"(<circle r="5"/>)" << true
        << "M -5,0 A 5,5 0 0 0 0,5 A 5,5 0 0 0 5,0 A 5,5 0 0 0 0,-5 A 5,5 0 0 0 -5,0 z"
        << QStringList{"Circle cx is invalid.", "Circle cy is invalid"};
    QTest::newRow("circle without r") << R"(<circle cx="1" cy="1"/>)" << false << ""
                                      << QStringList{"Circle has NOT attribute \"r\"."};
    // A unit suffix makes the number unreadable. For the centre that would mean 0, but for the
    // radius it ends the call with false.
    QTest::newRow("circle r with unit") << R"(<circle r="5mm"/>)" << false << ""
                                        << QStringList{"Circle cx is invalid.",
                                                       "Circle cy is invalid", "Circle r is invalid"};
    QTest::newRow("circle r not finite") << R"(<circle cx="0" cy="0" r="inf"/>)" << false << ""
                                         << QStringList{"Circle r is invalid"};
    QTest::newRow("ellipse") << R"(<ellipse cx="10" cy="20" rx="5" ry="3"/>)" << true
                             << "M 5,20 A 5,3 0 0 0 10,23 A 5,3 0 0 0 15,20 A 5,3 0 0 0 10,17 "
                                "A 5,3 0 0 0 5,20 z"
                             << quiet;
    QTest::newRow("ellipse without ry") << R"(<ellipse rx="5"/>)" << false << ""
                                        << QStringList{"Ellipse has NOT attribute \"rx\" or \"ry\"."};
    QTest::newRow("ellipse bad rx") << R"(<ellipse cx="a" cy="0" rx="x" ry="3"/>)" << false << ""
                                    << QStringList{"Ellipse cx is invalid.", "Ellipse rx is invalid."};
    QTest::newRow("ellipse bad ry") << R"(<ellipse cx="0" cy="b" rx="5" ry="nan"/>)" << false << ""
                                    << QStringList{"Ellipse cy is invalid.", "Ellipse ry is invalid."};
    QTest::newRow("rect") << R"(<rect x="0" y="0" width="10" height="5"/>)" << true
                          << "M 0,0 H 10 V 5 H 0 z" << quiet;
    // Corners are quadratic curves with the rectangle's corner as control point, not arcs. With rx
    // 2 and ry 1 the top edge runs from x = 2 to 10 - 2 = 8, and the first curve ends at (10, 1).
    QTest::newRow("rect rounded")
        << R"(<rect x="0" y="0" width="10" height="5" rx="2" ry="1"/>)" << true
        << "M 2,0 L 8,0 Q 10,0 10,1 L 10,4 Q 10,5 8,5 L 2,5 Q 0,5 0,4 L 0,1 Q 0,0 2,0 z" << quiet;
    QTest::newRow("rect rx alone serves for ry")
        << R"(<rect x="0" y="0" width="10" height="5" rx="2"/>)" << true
        << "M 2,0 L 8,0 Q 10,0 10,2 L 10,3 Q 10,5 8,5 L 2,5 Q 0,5 0,3 L 0,2 Q 0,0 2,0 z" << quiet;
    QTest::newRow("rect ry alone serves for rx")
        << R"(<rect x="0" y="0" width="10" height="5" ry="1"/>)" << true
        << "M 1,0 L 9,0 Q 10,0 10,1 L 10,4 Q 10,5 9,5 L 1,5 Q 0,5 0,4 L 0,1 Q 0,0 1,0 z" << quiet;
    // The single radius 8 serves both axes and is then cut to 10 / 2 = 5 across and 5 / 2 = 2.5
    // down. The straight edges shrink to zero length but stay in the list.
    QTest::newRow("rect radii limited to half the sides")
        << R"(<rect x="0" y="0" width="10" height="5" rx="8"/>)" << true
        << "M 5,0 L 5,0 Q 10,0 10,2.5 L 10,2.5 Q 10,5 5,5 L 5,5 Q 0,5 0,2.5 L 0,2.5 Q 0,0 5,0 z"
        << quiet;
    // One negative radius drops the rounding altogether, and the outline returns to the plain H
    // and V form although rx is valid.
    QTest::newRow("rect negative ry square")
        << R"(<rect x="0" y="0" width="10" height="5" rx="2" ry="-1"/>)" << true
        << "M 0,0 H 10 V 5 H 0 z" << quiet;
    // An unreadable rx differs from an absent one: it counts as 0 and does not borrow the value of
    // ry. The rounded form is still used, so the first curve goes from (10, 0) to (10, 1).
    QTest::newRow("rect unreadable radius is zero")
        << R"(<rect x="0" y="0" width="10" height="5" rx="a" ry="1"/>)" << true
        << "M 0,0 L 10,0 Q 10,0 10,1 L 10,4 Q 10,5 10,5 L 0,5 Q 0,5 0,4 L 0,1 Q 0,0 0,0 z" << quiet;
    QTest::newRow("rect width with unit") << R"(<rect x="0" y="0" width="10mm" height="5"/>)"
                                          << false << "" << QStringList{"Rect width is invalid."};
    QTest::newRow("rect bad height") << R"(<rect x="0" y="0" width="10" height=""/>)" << false
                                     << "" << QStringList{"Rect height is invalid."};
    QTest::newRow("rect without x and y") << R"(<rect width="10" height="5"/>)" << true
                                          << "M 0,0 H 10 V 5 H 0 z"
                                          << QStringList{"Rect x is invalid.", "Rect y is invalid."};
    QTest::newRow("rect without height") << R"(<rect width="10"/>)" << false << ""
                                         << QStringList{"Rect has NOT attribute \"width\" or \"height\"."};
    // A negative width is not refused. The right edge is simply x + width = 0 - 10, so the outline
    // runs to the left.
    QTest::newRow("rect negative size taken") << R"(<rect x="0" y="0" width="-10" height="5"/>)"
                                              << true << "M 0,0 H -10 V 5 H 0 z" << quiet;
    QTest::newRow("line") << R"(<line x1="1" y1="2" x2="3" y2="4"/>)" << true << "M 1,2 L 3,4"
                          << quiet;
    QTest::newRow("line without attributes")
        << "<line/>" << true << "M 0,0 L 0,0"
        << QStringList{"line x1 is invalid.", "line y1 is invalid.", "line x2 is invalid.",
                       "line y2 is invalid."};
    // Six significant digits in the text, read back in every notation.
    QTest::newRow("line numbers as written")
        << R"(<line x1="1234.5678" y1="0.00001" x2="2500000" y2="-0.5"/>)" << true
        << "M 1234.57,0.00001 L 2500000,-0.5" << quiet;
    // Polygon and polyline share the point syntax and differ only in the closing z.
    QTest::newRow("polygon") << R"(<polygon points="0,0 10,0 10,10"/>)" << true
                             << "M 0,0 L 10,0 L 10,10 z" << quiet;
    QTest::newRow("polyline") << R"(<polyline points="0,0 10,0 10,10"/>)" << true
                              << "M 0,0 L 10,0 L 10,10" << quiet;
    QTest::newRow("polyline exponent") << R"(<polyline points="1e2,5 0 0"/>)" << true
                                       << "M 100,5 L 0,0" << quiet;
    QTest::newRow("polyline without points") << "<polyline/>" << false << ""
                                             << QStringList{"Polyline has NOT attribute \"points\"."};
    QTest::newRow("polygon without points") << "<polygon/>" << false << ""
                                            << QStringList{"Polygon has NOT attribute \"points\"."};
    // Three numbers cannot form pairs, so the whole list is refused instead of dropping the last
    // value.
    QTest::newRow("polyline odd count") << R"(<polyline points="0,0 10"/>)" << false << ""
                                        << QStringList{"XY count is weird.", "Fail to get point polyline."};
    // The text splits into 10-5, 3, 4 and 6. That is an even count, so the list gets past the
    // count check and fails on the first x value instead.
    QTest::newRow("polygon minus does not separate")
        << R"(<polygon points="10-5,3 4,6"/>)" << false << ""
        << QStringList{"X value is invalid.", "Fail to get point polygon."};
    QTest::newRow("polygon bad y") << R"(<polygon points="1,y"/>)" << false << ""
                                   << QStringList{"Y value is invalid.", "Fail to get point polygon."};
    QTest::newRow("polygon blank points") << R"(<polygon points="   "/>)" << false << ""
                                          << QStringList{"Point Length is 0.", "Fail to get point polygon."};
    QTest::newRow("path") << R"(<path d=" M 0 0 L 10 10 "/>)" << true << "M 0 0 L 10 10" << quiet;
    QTest::newRow("path without d") << "<path/>" << false << ""
                                    << QStringList{"Path has NOT attribute \"d\"."};
    QTest::newRow("path unreadable") << R"(<path d="M10"/>)" << false << ""
                                     << QStringList{"Path string is short.",
                                                    "Fail to load path attribute \"d\"."};
    // The largest magnitudes are written with a signed exponent, so the reader has to accept
    // "1e+308" and not take the plus sign for the start of a new number.
    QTest::newRow("line huge coordinate") << R"(<line x1="1e308" y1="0" x2="0" y2="0"/>)" << true
                                          << "M 1e+308,0 L 0,0" << quiet;
    // cx - r overflows to -inf in the text, which the reader refuses.
    QTest::newRow("circle text unreadable")
        << R"(<circle cx="-1.7e308" cy="0" r="1.7e308"/>)" << false << ""
        << QStringList{"\"-\"", "Cannot get next path element M value A.",
                       "Fail to load path circle."};
    // Only the presence of the reference is checked. No element with the id "a" exists in this
    // document, and the call still succeeds without geometry.
    QTest::newRow("use") << R"(<use xlink:href="#a"/>)" << true << "" << quiet;
    QTest::newRow("use plain href") << R"(<use href="#a"/>)" << true << "" << quiet;
    QTest::newRow("use without href") << R"(<use x="1"/>)" << false << ""
                                      << QStringList{"use has NOT attribute \"xlink:href\"."};
    // A container succeeds with no elements of its own. The rect inside it adds nothing, since
    // setNode handles the given node alone.
    QTest::newRow("group") << R"(<g><rect width="1" height="1"/></g>)" << true << "" << quiet;
    QTest::newRow("other tag") << R"(<text>hi</text>)" << true << "" << quiet;
    // "Rect" is not "rect", so it is handled like any other tag: true, no geometry, and no
    // complaint about the missing x and y is expected.
    QTest::newRow("tag case-sensitive") << R"(<Rect width="1" height="1"/>)" << true << "" << quiet;
}

void TstSvgPath::shapes()
{
    QFETCH(QString, xml);
    QFETCH(bool, result);
    QFETCH(QString, pathText);
    QFETCH(QStringList, messages);

    QDomDocument doc;
    const QDomElement element = parseElement(&doc, xml);
    QVERIFY(!element.isNull());
    // The reference is built before any message is registered. A message logged by the reader at
    // this point cannot use up one that is meant for setNode.
    const QStringList expected =
        pathText.isEmpty() ? QStringList() : elementsOf(pathText, SVG_UNIT_NONE, 90);

    // Each registration covers one occurrence, and one that is never matched fails the row.
    for (const QString &message : messages)
        QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
    SvgPath path;
    QCOMPARE(path.setNode(element, record(), SVG_UNIT_NONE, 90), result);
    // After a failure on a fresh path the node must still be null. The elements are left
    // unchecked, so nothing here promises what they hold.
    if (!result) {
        QVERIFY(path.content().isNull());
        return;
    }
    QCOMPARE(describe(path.getElements()), expected);
    // QDomNode compares by shared node, not by content, so this shows that the path holds the very
    // element it was given.
    QVERIFY(path.content() == element);
    QCOMPARE(path.isEmpty(), expected.isEmpty());
}

void TstSvgPath::shapeInMillimetres()
{
    // The text carries the numbers as written; the reader converts them.
    QDomDocument doc;
    const QDomElement element =
        parseElement(&doc, R"(<polygon points="0,0 25.4,0 25.4,2.54"/>)");
    SvgPath path;
    QVERIFY(path.setNode(element, record(), SVG_UNIT_MM, 90));
    // 90 dots per inch make about 3.543 pixels per millimetre, so 25.4 mm become 90 and 2.54 mm
    // become 9. Seventeen digits keep the products exact on their way through the expected text.
    const double k = 90 / 25.4;
    QCOMPARE(describe(path.getElements()),
             elementsOf(QString("M 0,0 L %1,0 L %1,%2 z").arg(25.4 * k, 0, 'g', 17).arg(2.54 * k, 0, 'g', 17),
                        SVG_UNIT_NONE, 90));
}

// The text of a shape carries its numbers as QString::arg writes them: six
// significant digits, halfway cases away from zero, "e+06" exponents.
void TstSvgPath::shapeNumbersAsArgWrites()
{
    // The fixed seed repeats the same numbers on every run, so a failing round can be reproduced.
    QRandomGenerator random(151226);
    // Mixes four sorts of numbers so that rounding, exponents and whole values all occur. The
    // upper limit of bounded() is exclusive.
    const auto value = [&random]() {
        switch (random.bounded(4)) {
        case 0:
            // Quarters are exact in binary, so true halfway cases turn up at six digits: 10000.25
            // has to become 10000.3.
            return random.bounded(-4000000, 4000000) / 4.0;
        case 1:
            // The powers run from -9 to 11, which brings in both negative and positive exponents
            // in the written text.
            return (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-9, 12));
        case 2:
            return double(random.bounded(-2000, 2000));
        default:
            return random.bounded(-20000000, 20000000) / 8.0 * std::pow(10.0, random.bounded(-6, 6));
        }
    };
    // Seventeen digits bring back the same double, so setNode starts from exactly the values used
    // for the expected text.
    const auto attribute = [](double v) { return QString::number(v, 'g', 17); };
    for (int round = 0; round < 400; ++round) {
        // Separate statements fix the order of the draws. As arguments of one call they could be
        // evaluated in any order, and the seed would no longer give the same shapes everywhere.
        const double a = value();
        const double b = value();
        const double c = value();
        // The size or second radius is at least 1, while c keeps its sign, so negative widths and
        // x radii are covered too.
        const double d = std::abs(value()) + 1;
        QString xml;
        QString expected;
        switch (round % 4) {
        case 0:
            xml = QString(R"(<line x1="%1" y1="%2" x2="%3" y2="%4"/>)")
                      .arg(attribute(a), attribute(b), attribute(c), attribute(d));
            expected = QString("M %1,%2 L %3,%4").arg(a).arg(b).arg(c).arg(d);
            break;
        case 1:
            xml = QString(R"(<rect x="%1" y="%2" width="%3" height="%4"/>)")
                      .arg(attribute(a), attribute(b), attribute(c), attribute(d));
            // The far edges are added first and rounded afterwards. With x and width both 1.000004
            // the sum is written as 2.00001, whereas adding the rounded parts would give 2.
            expected = QString("M %1,%2 ").arg(a).arg(b) + QString("H %1 ").arg(a + c)
                + QString("V %1 ").arg(b + d) + QString("H %1 ").arg(a) + "z";
            break;
        case 2:
            xml = QString(R"(<ellipse cx="%1" cy="%2" rx="%3" ry="%4"/>)")
                      .arg(attribute(a), attribute(b), attribute(c), attribute(d));
            expected = QString("M %1,%2 ").arg(a - c).arg(b);
            // The order is bottom, right, top and back to the left, the same as in the fixed
            // circle and ellipse rows.
            for (const QPointF &end : {QPointF(a, b + d), QPointF(a + c, b), QPointF(a, b - d),
                                       QPointF(a - c, b)}) {
                expected += QString("A %1,%2 0 0 0 %3,%4 ").arg(c).arg(d).arg(end.x()).arg(end.y());
            }
            expected += "z";
            break;
        default:
            xml = QString(R"(<polyline points="%1,%2 %3 %4"/>)")
                      .arg(attribute(a), attribute(b), attribute(c), attribute(d));
            // One M is followed by both pairs. The reader takes the second pair as a line, so this
            // must describe the same elements as a text with an explicit L.
            expected = "M " + QString("%1,%2 ").arg(a).arg(b) + QString("%1,%2 ").arg(c).arg(d);
            break;
        }
        QDomDocument doc;
        SvgPath path;
        QVERIFY(path.setNode(parseElement(&doc, xml), record(), SVG_UNIT_NONE, 90));
        QCOMPARE(describe(path.getElements()), elementsOf(expected, SVG_UNIT_NONE, 90));
    }
}

void TstSvgPath::attributesAndStroke()
{
    QDomDocument doc;
    const QDomElement element = parseElement(&doc, R"(<rect width="1" height="1"/>)");

    // Every field is moved off its baseline value, so one that setNode fails to carry over shows
    // up in the record read back.
    ST_SVG_ELE_COM comm = record();
    comm.fill.setColor("red");
    comm.strokeWidth = 2.5;
    comm.dashArray = "5,3";
    comm.transform.setTranslate(1, 2);
    comm.display = false;
    comm.classStyles.insert("st0", "fill:#ff0000;");

    QTest::ignoreMessage(QtDebugMsg, "Rect x is invalid.");
    QTest::ignoreMessage(QtDebugMsg, "Rect y is invalid.");
    SvgPath path;
    QVERIFY(path.setNode(element, comm, SVG_UNIT_NONE, 90));
    // The record came in with stroke "none" and comes out black, while the fill keeps its own
    // colour. Later users of the path therefore see a visible stroke.
    QCOMPARE(path.getStrokeColor().toString(), QString("#000000"));
    QCOMPARE(path.getFillColor().toString(), QString("#ff0000"));
    const ST_SVG_ELE_COM got = path.getComm();
    QCOMPARE(got.strokeWidth, 2.5);
    QCOMPARE(got.dashArray, QString("5,3"));
    // A translation of (1, 2) lands in the e and f entries of the matrix.
    QCOMPARE(got.transform.e, 1.0);
    QCOMPARE(got.transform.f, 2.0);
    QCOMPARE(got.display, false);
    QCOMPARE(got.classStyles.value("st0"), QString("fill:#ff0000;"));

    comm.stroke.setColor("blue");
    // The earlier registrations are used up by the first call, so the second one needs its own.
    QTest::ignoreMessage(QtDebugMsg, "Rect x is invalid.");
    QTest::ignoreMessage(QtDebugMsg, "Rect y is invalid.");
    SvgPath blue;
    QVERIFY(blue.setNode(element, comm, SVG_UNIT_NONE, 90));
    // A given stroke colour survives, so the black only stands in for "none".
    QCOMPARE(blue.getStrokeColor().toString(), QString("#0000ff"));

    // Every tag gets the black stroke, containers too.
    SvgPath group;
    QVERIFY(group.setNode(parseElement(&doc, "<g/>"), record(), SVG_UNIT_NONE, 90));
    QCOMPARE(group.getStrokeColor().toString(), QString("#000000"));
}

void TstSvgPath::failureKeepsNode()
{
    QDomDocument doc;
    SvgPath path;
    const QDomElement group = parseElement(&doc, "<g/>");
    QVERIFY(path.setNode(group, record(), SVG_UNIT_NONE, 90));

    // A second document is needed, because parsing into the first would replace the tree that the
    // group element belongs to.
    QDomDocument other;
    ST_SVG_ELE_COM comm = record();
    comm.strokeWidth = 7;
    QTest::ignoreMessage(QtDebugMsg, "Path string is short.");
    QTest::ignoreMessage(QtDebugMsg, "Fail to load path attribute \"d\".");
    QVERIFY(!path.setNode(parseElement(&other, R"(<path d="M 1"/>)"), comm, SVG_UNIT_NONE, 90));
    // A failed call is not a full rollback: the old node stays, but the new record with width 7 is
    // already in place.
    QVERIFY(path.content() == group);
    QCOMPARE(path.getComm().strokeWidth, 7.0);
}

void TstSvgPath::points()
{
    // The stale point shows that getPoints empties the list before it fills it.
    QList<QPointF> points{{9, 9}};
    // Comma, tab and newline all separate. At 96 dpi an inch is 96 pixels, so 1, 2, 3 and 4 become
    // 96, 192, 288 and 384.
    QVERIFY(SvgPath::getPoints("1,2\t3\n4", &points, SVG_UNIT_IN, 96));
    // The outer parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    QCOMPARE(points, (QList<QPointF>{{96, 192}, {288, 384}}));

    // Pairs read before the failing one stay.
    QTest::ignoreMessage(QtDebugMsg, "X value is invalid.");
    QVERIFY(!SvgPath::getPoints("1,2 x,3", &points, SVG_UNIT_NONE, 96));
    QCOMPARE(points, (QList<QPointF>{{1, 2}}));

    // Runs of separators count once; other white space is trimmed off a piece.
    QVERIFY(SvgPath::getPoints(" 1\r,,2\t\t", &points, SVG_UNIT_NONE, 96));
    QCOMPARE(points, (QList<QPointF>{{1, 2}}));

    QTest::ignoreMessage(QtDebugMsg, "Point Length is 0.");
    QVERIFY(!SvgPath::getPoints("", &points, SVG_UNIT_NONE, 96));
    // The list is emptied even when the call fails, so the point from the call before is gone.
    QVERIFY(points.isEmpty());

    QTest::ignoreMessage(QtDebugMsg, "Y value is invalid.");
    QVERIFY(!SvgPath::getPoints("1 nan", &points, SVG_UNIT_NONE, 96));
}

void TstSvgPath::box_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<QString>("transform");
    QTest::addColumn<QRectF>("box");

    // The expected boxes are given as left, top, width and height in transformed coordinates.
    QTest::newRow("line") << "M 0 0 L 10 10" << "" << QRectF(0, 0, 10, 10);
    QTest::newRow("single point") << "M 3 4 z" << "" << QRectF(3, 4, 0, 0);
    // The curve peaks at y = 5, halfway, not at its control point. The matrix maps (x, y) to (-y,
    // x), which turns the 10 by 5 box into x from -5 to 0 and y from 0 to 10.
    QTest::newRow("quadratic under a quarter turn") << "M 0 0 Q 5 10 10 0" << "matrix(0,1,-1,0,0,0)"
                                                    << QRectF(-5, 0, 5, 10);
    // The scale acts first: (10, 5) becomes (20, 10) and then (21, 12), which leaves a box of 20
    // by 10 at (1, 2).
    QTest::newRow("translated and scaled") << "M 0 0 L 10 5" << "translate(1,2) scale(2)"
                                           << QRectF(1, 2, 20, 10);
    // Mirroring swaps left and right, so the corners have to be sorted again for x1 to stay the
    // smaller one.
    QTest::newRow("mirrored") << "M 0 0 L 10 5" << "scale(-1,1)" << QRectF(-10, 0, 10, 5);
    // Far from the origin: no fixed seed clips it.
    QTest::newRow("beyond 9999") << "M 20000 20000 L 20010 20005" << ""
                                 << QRectF(20000, 20000, 10, 5);
    // A box that started out at zero would reach up to the origin here, which the positive row
    // alone could not show for the right and bottom edges.
    QTest::newRow("all negative") << "M -20000 -20000 L -19990 -19995" << ""
                                  << QRectF(-20000, -20000, 10, 5);
    QTest::newRow("half circle") << "M 0 0 A 10 10 0 0 1 20 0" << "" << QRectF(0, -10, 20, 10);
}

void TstSvgPath::box()
{
    QFETCH(QString, d);
    QFETCH(QString, transform);
    QFETCH(QRectF, box);

    ST_SVG_ELE_COM comm = record();
    comm.transform.setTransform(transform, SVG_UNIT_NONE, 90);
    QDomDocument doc;
    QDomElement element = parseElement(&doc, "<path/>");
    element.setAttribute("d", d);
    SvgPath path;
    QVERIFY(path.setNode(element, comm, SVG_UNIT_NONE, 90));

    ST_SVG_BBOX got;
    QVERIFY(path.getBBox(&got));
    // An absolute tolerance is used because the relative comparison of QCOMPARE would reject a
    // tiny rounding error against an expected 0.
    const double tolerance = 1e-9;
    QVERIFY2(std::abs(got.x1 - box.left()) < tolerance && std::abs(got.y1 - box.top()) < tolerance
                 && std::abs(got.x2 - box.right()) < tolerance
                 && std::abs(got.y2 - box.bottom()) < tolerance,
             qPrintable(QString("%1 %2 %3 %4").arg(got.x1).arg(got.y1).arg(got.x2).arg(got.y2)));
}

void TstSvgPath::boxOfEmptyPath()
{
    SvgPath path;
    ST_SVG_BBOX box;
    // The marker value must survive, since a failed getBBox leaves the caller's box alone.
    box.x1 = 5;
    QTest::ignoreMessage(QtDebugMsg, "");
    QVERIFY(!path.getBBox(&box));
    QCOMPARE(box.x1, 5.0);
}

void TstSvgPath::defaultsAndCopies()
{
    const SvgPath fresh;
    const ST_SVG_ELE_COM comm = fresh.getComm();
    QCOMPARE(comm.fill.toString(), QString("none"));
    QCOMPARE(comm.stroke.toString(), QString("none"));
    QCOMPARE(comm.strokeWidth, 1.0);
    QCOMPARE(comm.transform.toString(), QString("matrix(1,0,0,1,0,0)"));
    QVERIFY(comm.display);
    QVERIFY(comm.dashArray.isEmpty());
    QVERIFY(comm.classStyles.isEmpty());
    QVERIFY(fresh.isEmpty());
    QVERIFY(fresh.getChildren().isEmpty());
    QVERIFY(fresh.content().isNull());

    QDomDocument doc;
    const QDomElement element = parseElement(&doc, R"(<path d="M 0 0 L 1 1"/>)");
    SvgPath path;
    QVERIFY(path.setNode(element, record(), SVG_UNIT_NONE, 90));
    SvgPath container;
    container.addChildrenPath(path);
    // An empty path is accepted as a child like any other, so the count rises to 2.
    container.addChildrenPath(fresh);
    QCOMPARE(container.getChildren().size(), 2);

    SvgPath copy(container);
    QCOMPARE(copy.getChildren().size(), 2);
    // The copied child refers to the same DOM node as the original, as copies of QDom handles
    // share their node.
    QVERIFY(copy.getChildren().first().content() == element);
    QCOMPARE(describe(copy.getChildren().first().getElements()), describe(path.getElements()));

    SvgPath assigned;
    assigned = path;
    SvgPath &self = assigned;
    // Assigning an object to itself must keep its contents. An operator that cleared its lists
    // before copying would lose both the M and the L element here.
    assigned = self;
    QCOMPARE(assigned.getElements().size(), 2);
    QVERIFY(assigned.content() == element);

    // The handle keeps its element readable after the document is gone.
    SvgPath survivor;
    {
        QDomDocument temporary;
        QVERIFY(survivor.setNode(parseElement(&temporary, "<g id=\"x\"/>"), record(),
                                 SVG_UNIT_NONE, 90));
    }
    QCOMPARE(survivor.content().tagName(), QString("g"));
    QCOMPARE(survivor.content().attribute("id"), QString("x"));
}

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstSvgPath)
#include "tst_svgPath.moc"
