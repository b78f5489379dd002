/*
 * Feeds small SVG documents to SvgParser and checks the style and transform its paths end up with:
 * which source of a value wins, how lengths become pixels, and which unreadable values are passed
 * over. One table drives a single test that wraps a path in a group, loads the document and
 * compares the parsed fields; the remaining tests load documents of their own. They share one
 * temporary directory and a flag in the SysParam singleton, which initTestCase sets before the
 * first parse.
 */
#include "support/svgFixture.h"

#include "common/sysParam.h"
#include "transfer/svgParser.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Passed as the prolog, this comment makes lengths count 96 pixels to the inch instead of the 90
// used without it: 1pc with it gives 96 / 6 = 16, while 0.1in without it gives 9.
const QString corel96 = QStringLiteral("<!-- CorelDraw -->");
// st0 sets fill, stroke and width but st1 only the stroke, so for a shape naming both classes the
// stroke alone tells which rule was applied last.
const QString sheet0 = QStringLiteral(
    "<style>.st0{fill:#FF0000;stroke:#000000;stroke-width:2;} .st1{stroke:blue}</style>");

} // namespace

// QtTest runs the private slots in the order they are declared, and attributes runs once for each
// row that attributes_data adds. If initTestCase fails, the other tests are not run.
class TstSvgStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The singleton keeps this value for the whole run, so a test sees the same setting
        // whether it runs alone or after others.
        SysParam::getInstance()->setEffectiveStrokeWid(false);
    }

    // One shape inside a group; what the shape ends with.
    void attributes_data()
    {
        // Names and types here must match the QFETCH calls in attributes, and a row streams its
        // values in this order. QtTest checks the type of a streamed value, so a width has to be a
        // double: 2.0, not 2.
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("stroke");
        QTest::addColumn<double>("strokeWidth");
        QTest::addColumn<QString>("dash");

        QTest::newRow("class rule") << QString() << sheet0 << QString() << "class='st0'"
                                    << "#ff0000" << "#000000" << 2.0 << QString();
        // The order of names in the class attribute decides, not the order of rules in the sheet:
        // 'st0 st1' ends with st1's blue stroke and 'st1 st0' with st0's black one. What st1 does
        // not set, fill and width, stays as st0 gave it.
        QTest::newRow("later class wins") << QString() << sheet0 << QString() << "class='st0 st1'"
                                          << "#ff0000" << "#0000ff" << 2.0 << QString();
        QTest::newRow("earlier class loses") << QString() << sheet0 << QString() << "class='st1 st0'"
                                             << "#ff0000" << "#000000" << 2.0 << QString();
        QTest::newRow("style attribute after class rules")
            << QString() << sheet0 << QString() << "class='st0' style='fill:blue'"
            << "#0000ff" << "#000000" << 2.0 << QString();
        // The style attribute stands before fill in the tag and still wins, so precedence does not
        // follow the order of the attributes.
        QTest::newRow("style attribute over presentation attribute")
            << QString() << QString() << QString() << "style='fill:blue' fill='#00ff00'"
            << "#0000ff" << "#000000" << 0.5 << QString();
        QTest::newRow("class rule over presentation attribute")
            << QString() << sheet0 << QString() << "class='st0' fill='#00ff00' stroke-width='7'"
            << "#ff0000" << "#000000" << 2.0 << QString();
        // Only the fill is replaced; stroke and width come down from the group. Where neither
        // shape nor group sets a value, the rows expect no fill, a black stroke, width 0.5 and an
        // empty dash text.
        QTest::newRow("presentation attribute over inherited")
            << QString() << QString() << "fill='lime' stroke='red' stroke-width='3'" << "fill='navy'"
            << "#000080" << "#ff0000" << 3.0 << QString();
        QTest::newRow("inherited from the group's style")
            << QString() << QString() << "style='fill:lime;stroke-dasharray:4 2'" << QString()
            << "#00ff00" << "#000000" << 0.5 << "4 2";
        QTest::newRow("stroke none becomes black") << QString() << QString() << QString()
                                                   << "stroke='none'" << "none" << "#000000" << 0.5
                                                   << QString();
        QTest::newRow("dash attribute trimmed") << QString() << QString() << QString()
                                                << "stroke-dasharray=' 5, 2 '" << "none" << "#000000"
                                                << 0.5 << "5, 2";
        QTest::newRow("unknown class") << QString() << sheet0 << "fill='lime'" << "class='nothing'"
                                       << "#00ff00" << "#000000" << 0.5 << QString();
        // A selector list is not split at its comma, so class 'a' finds no rule and the shape
        // keeps the defaults.
        QTest::newRow("grouped selector matches neither")
            << QString() << "<style>.a, .b{fill:red}</style>" << QString() << "class='a'"
            << "none" << "#000000" << 0.5 << QString();
        // The empty body of .a must still be paired with its own name; otherwise .b and .c would
        // pick up each other's declarations.
        QTest::newRow("empty rule shifts nothing")
            << QString() << "<style>.a{}\n.b{fill:red}\n.c{stroke:blue}</style>" << QString()
            << "class='b c'" << "#ff0000" << "#0000ff" << 0.5 << QString();
        QTest::newRow("root-level sheet wins over defs")
            << QString()
            << "<defs><style>.a{fill:blue}</style></defs><style>.a{fill:red}</style>"
            << QString() << "class='a'" << "#ff0000" << "#000000" << 0.5 << QString();
        QTest::newRow("last sheet inside defs")
            << QString()
            << "<defs><style>.a{fill:blue}</style><style>.a{fill:lime}</style></defs>"
            << QString() << "class='a'" << "#00ff00" << "#000000" << 0.5 << QString();
        QTest::newRow("sheet in CDATA") << QString() << "<style><![CDATA[ .a { fill : red } ]]></style>"
                                        << QString() << "class='a'" << "#ff0000" << "#000000" << 0.5
                                        << QString();

        // Lengths.
        QTest::newRow("empty stroke width") << QString() << QString() << "stroke-width='4'"
                                            << "stroke-width=''" << "none" << "#000000" << 1.0
                                            << QString();
        // An empty width counts as a value: it gives 1, neither the inherited 4 nor the default
        // 0.5.
        QTest::newRow("empty stroke width declaration")
            << QString() << QString() << "stroke-width='4'" << "style='stroke-width:'" << "none"
            << "#000000" << 1.0 << QString();
        // 0.5 / 25.4 * 96 = 1.88976...; at 90 to the inch the result would be about 1.77.
        QTest::newRow("mm at 96") << corel96 << QString() << QString() << "stroke-width='0.5mm'"
                                  << "none" << "#000000" << 1.8897637795275593 << QString();
        QTest::newRow("pt at 90") << QString() << QString() << QString() << "stroke-width='2pt'"
                                  << "none" << "#000000" << 2.5 << QString();
        QTest::newRow("pc at 96") << corel96 << QString() << QString() << "style='stroke-width:1pc'"
                                  << "none" << "#000000" << 16.0 << QString();
        QTest::newRow("cm at 90") << QString() << QString() << QString() << "stroke-width='0.254cm'"
                                  << "none" << "#000000" << 9.0 << QString();
        QTest::newRow("in at 90") << QString() << QString() << QString() << "stroke-width='0.1in'"
                                  << "none" << "#000000" << 9.0 << QString();
        QTest::newRow("px") << QString() << QString() << QString() << "stroke-width='3px'" << "none"
                            << "#000000" << 3.0 << QString();
        QTest::newRow("negative taken as it is") << QString() << QString() << QString()
                                                 << "stroke-width='-2'" << "none" << "#000000"
                                                 << -2.0 << QString();

        // Values that cannot be read keep what was inherited.
        QTest::newRow("percent width attribute ignored")
            << QString() << QString() << "stroke-width='3'" << "stroke-width='1%' fill='red'"
            << "#ff0000" << "#000000" << 3.0 << QString();
        // Skipping is per declaration: the width stays at the inherited 3, while the fill after it
        // in the same style text is still applied.
        QTest::newRow("em width declaration ignored, later ones apply")
            << QString() << QString() << "stroke-width='3'" << "style='stroke-width:2em;fill:red'"
            << "#ff0000" << "#000000" << 3.0 << QString();
        QTest::newRow("malformed rgb attribute keeps inherited fill")
            << QString() << QString() << "fill='red'" << "fill='rgb(10,20)'" << "#ff0000" << "#000000"
            << 0.5 << QString();
        QTest::newRow("malformed rgb declaration keeps inherited stroke")
            << QString() << QString() << "stroke='blue'" << "style='stroke:rgb(1.5,2,3)'" << "none"
            << "#0000ff" << 0.5 << QString();
        // Unlike the malformed forms above, three whole numbers can be read. The colour they make
        // is not valid, so it replaces the inherited red with none instead of leaving it.
        QTest::newRow("components out of range give none")
            << QString() << QString() << "fill='red'" << "fill='rgb(300,0,0)'" << "none" << "#000000"
            << 0.5 << QString();
        QTest::newRow("piece without colon ignored") << QString() << QString() << QString()
                                                     << "style='fill:red;stroke'" << "#ff0000"
                                                     << "#000000" << 0.5 << QString();
        // A piece counts only with exactly one colon, so 'stroke:blue:x' is dropped whole and the
        // stroke stays black instead of turning blue.
        QTest::newRow("piece with two colons ignored")
            << QString() << QString() << QString() << "style='stroke:blue:x;fill:red'" << "#ff0000"
            << "#000000" << 0.5 << QString();
        QTest::newRow("rgb forms") << QString() << QString() << QString()
                                   << "style='fill:rgb(100%, 50%, 0%);stroke:rgba(255,0,0,0.5)'"
                                   << "#fe7f00" << "#ff0000" << 0.5 << QString();
    }

    void attributes()
    {
        QFETCH(QString, prolog);
        QFETCH(QString, sheet);
        QFETCH(QString, parent);
        QFETCH(QString, own);
        QFETCH(QString, fill);
        QFETCH(QString, stroke);
        QFETCH(double, strokeWidth);
        QFETCH(QString, dash);

        // Both places are filled in one pass, so a percent sign inside a row's value is never
        // taken for a place marker. The sheet goes before the group, as a child of the root.
        const QString body = sheet + QStringLiteral("<g %1><path d='M0 0 L1 1' %2/></g>").arg(parent, own);
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body, "width='10mm'", prolog)));
        QCOMPARE(parser.getPaths().size(), 1);
        const ST_SVG_ELE_COM comm = parser.getPaths().first().getComm();
        QCOMPARE(comm.fill.toString(), fill);
        QCOMPARE(comm.stroke.toString(), stroke);
        // An absolute tolerance, with the parsed width as the failure message, since a converted
        // length such as 1.8897637795275593 need not match to the last bit.
        QVERIFY2(qAbs(comm.strokeWidth - strokeWidth) < 1e-9, qPrintable(QString::number(comm.strokeWidth, 'g', 12)));
        QCOMPARE(comm.dashArray, dash);
    }

    void styleSheetKeys()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<style>\n\t.st0 { fill : #FF0000 ; stroke:none; }\n.x{}</style>"
                                 "<path d='M0 0 L1 1'/>")));
        // Keys lose their dot and declarations their blanks, but the colour keeps its capitals. A
        // rule with an empty body still gets an entry.
        const QMap<QString, QString> expected{{"st0", "fill:#FF0000;stroke:none;"}, {"x", ""}};
        QCOMPARE(parser.getCommon().classStyles, expected);
    }

    void groupTransformReachesMembers()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<g transform='translate(5,6)'><g transform='scale(2)'>"
                                 "<path transform='translate(1,1)' d='M0 0 L1 1'/></g></g>")));
        // The innermost transform applies first: (0,0) moves to (1,1), doubles to (2,2) and moves
        // to (7,8). The second point lands 2 further right, which shows that the scale reaches the
        // path's own axes too.
        const SvgTransform t = parser.getPaths().first().getComm().transform;
        QCOMPARE(t.applyTransform(QPointF(0, 0)), QPointF(7, 8));
        QCOMPARE(t.applyTransform(QPointF(1, 0)), QPointF(9, 8));
    }

    void translationInDocumentUnits()
    {
        // Bare numbers of a transform are read in the document unit (which a
        // view box makes the width's unit).
        SvgParser parser;
        // One view box unit spans the whole width of 1in, which is 96 pixels with this prolog, so
        // translate(1,0) moves the origin to x = 96.
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<path transform='translate(1,0)' d='M0 0 L1 1'/>",
                                 "width='1in' viewBox='0 0 1 1'", corel96)));
        QCOMPARE(parser.getPaths().first().getComm().transform.applyTransform(QPointF(0, 0)),
                 QPointF(96, 0));
    }

private:
    QTemporaryDir dir;
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included here, after the class.
QTEST_MAIN(TstSvgStyle)
#include "tst_svgStyle.moc"
