/*
 * Checks the SVG and DXF loader from outside: a document text is written to a temporary directory,
 * loaded through a new parser, and the getters are compared with figures worked out by hand. Tests
 * with a matching _data function run once per row, and the row supplies the markup and the
 * expected result. The parser reads process-wide settings, so initTestCase fixes them first and a
 * test that switches one puts it back before its first check. Sizes come back in pixels and are
 * turned into millimetres with the parser's own resolution, so an error in detecting the
 * resolution shows up as a wrong size.
 */
#include "support/svgFixture.h"
#include "support/dxfBuilder.h"

#include "common/sysParam.h"
#include "transfer/svgParser.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Smallest drawable body, with the box (0,0) to (10,10). Tests that are about something else add
// it because a document without a visible shape fails to load, as the "only defs" row of
// failures_data shows.
const QString line = QStringLiteral("<path d=\"M0 0 L10 10\"/>");

// Turns the out-parameter call into a value, so the box of a path can be used inside an
// expression.
ST_SVG_BBOX boxOf(const SvgPath &path)
{
    ST_SVG_BBOX box;
    path.getBBox(&box);
    return box;
}

} // namespace

// Qt Test runs the private slots in declaration order on one object, so the directory and the
// global settings carry over from one test to the next, while the parsers are local to each test.
class TstSvgParser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, and a failure here keeps them from running.
    // The settings belong to a singleton, so the values chosen here are the baseline the expected
    // stroke widths and colour lists depend on.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        SysParam::getInstance()->setEffectiveStrokeWid(false);
        SysParam::getInstance()->setEffectiveFill(true);
    }

    // Fixes the state before any load. The tag list is checked by size and by both ends, so
    // adding, removing or reordering tags at the ends has to be matched here and in
    // copyConstructor, which also expects 11.
    void freshParser()
    {
        SvgParser parser;
        QCOMPARE(parser.getEnableTags().size(), 11);
        QCOMPARE(parser.getEnableTags().first(), QStringLiteral("g"));
        QCOMPARE(parser.getEnableTags().last(), QStringLiteral("symbol"));
        QCOMPARE(parser.parserType(), 2);
        QCOMPARE(parser.getCommon().strokeWidth, 0.5);
        // Before a load the fill has no valid colour, which differs from a fill that is explicitly
        // black.
        QVERIFY(!parser.getCommon().fill.getColorObj().isValid());
        QVERIFY(parser.isKeepAspectRatio());
    }

    // Pairs a marker in front of the root element with the generator number and the resolution it
    // selects. The resolution matters most, since every length with a physical unit is scaled by
    // it: 1in is 72, 90, 96 or 100 pixels depending on the row.
    void generator_data()
    {
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QString>("rootAttributes");
        QTest::addColumn<int>("madeBy");
        QTest::addColumn<double>("resolution");

        QTest::newRow("none") << QString() << QString() << 0 << 90.0;
        QTest::newRow("Illustrator") << "<!-- Generator: Adobe Illustrator 24.0.0 -->" << QString()
                                     << 2 << 72.0;
        QTest::newRow("Intaglio") << "<!-- Intaglio -->" << QString() << 3 << 72.0;
        QTest::newRow("CorelDraw") << "<!-- CorelDraw -->" << QString() << 4 << 96.0;
        QTest::newRow("Qt in a comment") << "<!-- made by Qt -->" << QString() << 5 << 90.0;
        QTest::newRow("Visio") << "<!-- Visio -->" << QString() << 6 << 72.0;
        QTest::newRow("DXF converter") << "<!--Generator: VandroDxfToSvg-->" << QString() << 7
                                       << 100.0;
        // Qt stands first in the text, yet 2 is expected and not 5, so the search follows the
        // order of the marker table and not the position in the document.
        QTest::newRow("first marker in table order wins")
            << "<!-- Qt and Illustrator -->" << QString() << 2 << 72.0;
        // The blanks push the marker out of the part of the text that is searched, so the file
        // counts as unmarked and gets 0 and 90.
        QTest::newRow("marker after 400 bytes") << QString(400, QLatin1Char(' ')) + "<!-- Illustrator -->"
                                               << QString() << 0 << 90.0;
        QTest::newRow("marker is case-sensitive") << "<!-- illustrator -->" << QString() << 0 << 90.0;

        // For this generator the version attribute also decides the resolution: 0.91 gives 90 and
        // 1.1 gives 96, while a missing version gives 90. Three-part versions do not all behave
        // alike, as 0.92.4 with its bracketed suffix expects 96 and a plain 1.2.1 expects 90.
        const QString inkscape = QStringLiteral("<!-- Created with Inkscape -->");
        const QString ns = QStringLiteral("xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" ");
        QTest::newRow("Inkscape without version") << inkscape << QString() << 1 << 90.0;
        QTest::newRow("Inkscape 0.92.4") << inkscape << ns + "inkscape:version=\"0.92.4 (5da689c313)\""
                                         << 1 << 96.0;
        QTest::newRow("Inkscape 0.91") << inkscape << ns + "inkscape:version=\"0.91 r13725\"" << 1
                                       << 90.0;
        QTest::newRow("Inkscape 1.1") << inkscape << ns + "inkscape:version=\"1.1\"" << 1 << 96.0;
        QTest::newRow("Inkscape 1.2.1 is no number") << inkscape << ns + "inkscape:version=\"1.2.1\""
                                                     << 1 << 90.0;
    }

    // The body is a visible line, so the load succeeds and a mismatch can only come from the
    // marker or the root attributes.
    void generator()
    {
        QFETCH(QString, prolog);
        QFETCH(QString, rootAttributes);
        QFETCH(int, madeBy);
        QFETCH(double, resolution);

        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(line, rootAttributes, prolog)));
        QCOMPARE(parser.getMadeBy(), madeBy);
        QCOMPARE(parser.dpi(), resolution);
    }

    // The rows at 90 pixels per inch use lengths that are easy to check: 72pt, 6pc, 2.54cm and 1in
    // are all one inch, hence 90 pixels, and 210mm is 210 * 90 / 25.4 = 744.094 pixels. The unit
    // column is the unit reported for the document, not a factor still to be applied to the width.
    void rootSize_data()
    {
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QString>("widthText");
        QTest::addColumn<QString>("heightText");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("unit");

        const QString inkscape96 = QStringLiteral("<!-- Inkscape -->");
        QTest::newRow("mm at 90") << QString() << "210mm" << "297mm" << 744.0944882 << 1052.3622047
                                  << int(SVG_UNIT_MM);
        QTest::newRow("px") << QString() << "90px" << "45px" << 90.0 << 45.0 << int(SVG_UNIT_PX);
        QTest::newRow("pt") << QString() << "72pt" << "36pt" << 90.0 << 45.0 << int(SVG_UNIT_PT);
        QTest::newRow("pc") << QString() << "6pc" << "3pc" << 90.0 << 45.0 << int(SVG_UNIT_PC);
        QTest::newRow("cm") << QString() << "2.54cm" << "1.27cm" << 90.0 << 45.0 << int(SVG_UNIT_CM);
        QTest::newRow("in") << QString() << "1in" << "0.5in" << 90.0 << 45.0 << int(SVG_UNIT_IN);
        QTest::newRow("bare numbers") << QString() << "100" << "50" << 100.0 << 50.0
                                      << int(SVG_UNIT_NONE);
        // The height must not be shortened by the length of the width's suffix: cutting two
        // characters from "50" would leave nothing. The width becomes 354.33 pixels and the height
        // stays 50.
        QTest::newRow("height without suffix keeps its digits")
            << QString() << "100mm" << "50" << 100 * 90 / 25.4 << 50.0 << int(SVG_UNIT_MM);
        // The mirror case: the height is converted by its own suffix to 177.17 pixels, but the
        // document unit follows the width alone and stays none.
        QTest::newRow("height read with its own suffix")
            << QString() << "100" << "50mm" << 100.0 << 50 * 90 / 25.4 << int(SVG_UNIT_NONE);
        // A percentage has no reference size here, so it reads as 0 without making the load fail.
        QTest::newRow("percent reads 0") << QString() << "100%" << "100%" << 0.0 << 0.0
                                         << int(SVG_UNIT_NONE);
        // Null strings make rootSize() leave both attributes out, and the sizes then read 0.
        QTest::newRow("absent") << QString() << QString() << QString() << 0.0 << 0.0
                                << int(SVG_UNIT_NONE);
        // The lengths are still converted from millimetres, at 72 pixels per inch to 28.35, but
        // this generator forces the reported unit to pixels.
        QTest::newRow("Visio is pixels") << "<!-- Visio -->" << "10mm" << "10mm" << 10 * 72 / 25.4
                                         << 10 * 72 / 25.4 << int(SVG_UNIT_PX);
        // Here the generator forces millimetres although the numbers carry no suffix, and the
        // numbers themselves are kept unscaled: 10 stays 10.
        QTest::newRow("DXF converter is millimetres")
            << "<!-- VandroDxfToSvg -->" << "10" << "20" << 10.0 << 20.0 << int(SVG_UNIT_MM);
        Q_UNUSED(inkscape96)
    }

    void rootSize()
    {
        QFETCH(QString, prolog);
        QFETCH(QString, widthText);
        QFETCH(QString, heightText);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, unit);

        // The document unit only counts where a view box maps user units.
        QString attributes = QStringLiteral("viewBox=\"0 0 10 10\" ");
        // Null means the attribute is absent. An empty but non-null text would still write
        // width="", which is a different input.
        if (!widthText.isNull())
            attributes += QStringLiteral("width=\"%1\" ").arg(widthText);
        if (!heightText.isNull())
            attributes += QStringLiteral("height=\"%1\"").arg(heightText);
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(line, attributes, prolog)));
        // The expected values in the first row are rounded to seven decimals, so QCOMPARE, which
        // allows doubles to differ by about one part in 10^12, would reject a correct result.
        QVERIFY(qAbs(parser.getWidth() - width) < 1e-6);
        QVERIFY(qAbs(parser.getHeight() - height) < 1e-6);
        QCOMPARE(int(parser.getUnit()), unit);
    }

    // The named view's document units replace the unit taken from the width attribute, while the
    // size in pixels is left alone. Text that is not a known unit, such as "m", counts as pixels.
    void inkscapeNamedViewUnits_data()
    {
        QTest::addColumn<QString>("namedViews");
        QTest::addColumn<int>("unit");
        QTest::newRow("px") << "<sodipodi:namedview inkscape:document-units=\"px\"/>" << int(SVG_UNIT_PX);
        QTest::newRow("unknown text is px") << "<sodipodi:namedview inkscape:document-units=\"m\"/>"
                                            << int(SVG_UNIT_PX);
        // Both views are read in document order and the last one decides, so inches are expected
        // and not pixels.
        QTest::newRow("later view overrides")
            << "<sodipodi:namedview inkscape:document-units=\"px\"/>"
               "<sodipodi:namedview inkscape:document-units=\"in\"/>"
            << int(SVG_UNIT_IN);
        // Without the attribute the view changes nothing, and the unit stays at the millimetres of
        // width="210mm".
        QTest::newRow("without document units") << "<sodipodi:namedview/>" << int(SVG_UNIT_MM);
    }

    void inkscapeNamedViewUnits()
    {
        QFETCH(QString, namedViews);
        QFETCH(int, unit);
        // Version 1.0 selects 96 pixels per inch. The width carries mm on purpose, so that a row
        // expecting px or in proves that the view has overridden it.
        const QString attributes = QStringLiteral(
            "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
            "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
            "inkscape:version=\"1.0\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\"");
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir,
                                 SvgFixture::document(namedViews + line, attributes,
                                                      "<!-- Created with Inkscape -->")));
        QCOMPARE(int(parser.getUnit()), unit);
        // 210 * 96 / 25.4 = 793.7007874. It is the same for every row, because the named view must
        // not rescale the page.
        QVERIFY(qAbs(parser.getWidth() - 793.7007874) < 1e-6);
    }

    // Without a usable view box one user unit is one pixel, whatever unit the
    // width carries; the item's size in mm at 90 pixels per inch shows it.
    void userUnitsWithoutViewBox_data()
    {
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QString>("rootAttributes");
        QTest::addColumn<QString>("body");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<QPointF>("startMm");

        const QString rect = QStringLiteral("<rect width=\"50\" height=\"50\" stroke=\"black\"/>");
        // 50 user units taken as pixels at 90 per inch are 14.11 mm, and taken as points they are
        // 17.64 mm. A unit applied by mistake therefore gives a clearly different size.
        const double pixels50 = 50 * 25.4 / 90;
        const double points50 = 50 * 25.4 / 72;
        QTest::newRow("mm width") << QString() << "width=\"100mm\" height=\"100mm\"" << rect
                                  << pixels50 << QPointF();
        QTest::newRow("pt width") << QString() << "width=\"100pt\" height=\"100pt\"" << rect
                                  << pixels50 << QPointF();
        // With a view box the 100 units span 100 mm, so one unit is 1 mm and the square measures
        // 50 mm. The pt row below works alike: one unit is one point, which gives 17.64 mm.
        QTest::newRow("mm width, view box") << QString()
                                            << "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\""
                                            << rect << 50.0 << QPointF();
        QTest::newRow("pt width, view box") << QString()
                                            << "width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\""
                                            << rect << points50 << QPointF();
        QTest::newRow("unitless width") << QString() << "width=\"100\" height=\"100\"" << rect
                                        << pixels50 << QPointF();
        QTest::newRow("px width") << QString() << "width=\"100px\" height=\"100px\"" << rect
                                  << pixels50 << QPointF();
        // A view box of zero width and height cannot define a scale, so it is treated as missing
        // and the square is 14.11 mm wide again.
        QTest::newRow("unusable view box") << QString()
                                           << "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 0 0\""
                                           << rect << pixels50 << QPointF();
        // The shift of the group is in pixels too, so the start point is 20 * 25.4 / 90 = 5.64 mm
        // and 10 * 25.4 / 90 = 2.82 mm. The shift moves the start and must not enlarge the size.
        QTest::newRow("translated group under mm width")
            << QString() << "width=\"100mm\" height=\"100mm\""
            << "<g transform=\"translate(20,10)\">" + rect + "</g>" << pixels50
            << QPointF(20 * 25.4 / 90, 10 * 25.4 / 90);
        // No version is given, so the resolution is 90 as in the other rows. The named view
        // reports mm, but that must not turn user units into millimetres while there is no view
        // box.
        QTest::newRow("Inkscape named view in mm")
            << "<!-- Created with Inkscape -->"
            << "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
               "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
               "width=\"100mm\" height=\"100mm\""
            << "<sodipodi:namedview inkscape:document-units=\"mm\"/>" + rect << pixels50 << QPointF();
    }

    // The squares have a black stroke, yet the expected size is exactly 50 units, so the outer
    // size is measured on the geometry without the stroke width.
    void userUnitsWithoutViewBox()
    {
        QFETCH(QString, prolog);
        QFETCH(QString, rootAttributes);
        QFETCH(QString, body);
        QFETCH(double, widthMm);
        QFETCH(QPointF, startMm);

        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body, rootAttributes, prolog)));
        // The expected millimetres in the rows are computed with 90, so a different resolution
        // would make the later comparisons meaningless.
        QCOMPARE(parser.dpi(), 90.0);
        const double width = UnitTransfer::SvgPixelto(parser.outerSize().width(), SVG_UNIT_MM, parser.dpi());
        const double height = UnitTransfer::SvgPixelto(parser.outerSize().height(), SVG_UNIT_MM, parser.dpi());
        QVERIFY2(qAbs(width - widthMm) < 1e-6, qPrintable(QString::number(width)));
        QVERIFY2(qAbs(height - widthMm) < 1e-6, qPrintable(QString::number(height)));
        // The start point is already in millimetres, unlike the outer size, which is in pixels and
        // had to be converted above.
        const QPointF start = parser.getStartPoint();
        QVERIFY2(qAbs(start.x() - startMm.x()) < 1e-6 && qAbs(start.y() - startMm.y()) < 1e-6,
                 qPrintable(QStringLiteral("(%1, %2)").arg(start.x()).arg(start.y())));
    }

    // Each row checks two things: the view box as the parser stores it, and where a user point
    // lands under the root transform. Rows without width and height have nothing to scale to, so
    // the point (3,4) stays where it is.
    void viewBox_data()
    {
        QTest::addColumn<QString>("rootAttributes");
        QTest::addColumn<QRectF>("viewBox");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("mapped");

        QTest::newRow("blanks") << "viewBox=\"0 0 100 50\"" << QRectF(0, 0, 100, 50) << QPointF(3, 4)
                                << QPointF(3, 4);
        QTest::newRow("commas") << "viewBox=\"0,0,100,50\"" << QRectF(0, 0, 100, 50) << QPointF(3, 4)
                                << QPointF(3, 4);
        QTest::newRow("commas and blanks") << "viewBox=\" 0, 0, 100, 50 \"" << QRectF(0, 0, 100, 50)
                                           << QPointF(3, 4) << QPointF(3, 4);
        // An incomplete list is dropped as a whole: the box stays all zero and the point is not
        // moved.
        QTest::newRow("three numbers") << "viewBox=\"0 0 100\"" << QRectF() << QPointF(3, 4)
                                       << QPointF(3, 4);
        // The scale is the smaller of 200/100 and 100/100, so 1. The remaining 100 pixels of width
        // are split in halves, which moves x from 10 to 60 and widens the stored box to run from
        // -50 with width 200.
        QTest::newRow("wider than tall, centred")
            << "width=\"200\" height=\"100\" viewBox=\"0 0 100 100\"" << QRectF(-50, 0, 200, 100)
            << QPointF(10, 20) << QPointF(60, 20);
        QTest::newRow("taller than wide, centred")
            << "width=\"100\" height=\"200\" viewBox=\"0 0 100 100\"" << QRectF(0, -50, 100, 200)
            << QPointF(10, 20) << QPointF(10, 70);
        // Without a fixed aspect each axis has its own scale, 2 in x and 1 in y, so (10,20)
        // becomes (20,20). Nothing is left over to centre, and the stored box keeps its original
        // numbers.
        QTest::newRow("aspect none stretches")
            << "width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\""
            << QRectF(0, 0, 100, 100) << QPointF(10, 20) << QPointF(20, 20);
        // The scale is 2 and the view box origin is subtracted unscaled afterwards: 10 * 2 - 10 =
        // 10 and 20 * 2 - 10 = 30. Subtracting first would give (0,20).
        QTest::newRow("origin subtracted after scaling")
            << "width=\"200\" height=\"200\" viewBox=\"10 10 100 100\"" << QRectF(10, 10, 100, 100)
            << QPointF(10, 20) << QPointF(10, 30);
        // Only "none" is treated differently. Other values of the attribute give the centred
        // result, so the origin lands at x = 50 and not at 0.
        QTest::newRow("alignment values behave as centred meet")
            << "width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMin slice\""
            << QRectF(-50, 0, 200, 100) << QPointF(0, 0) << QPointF(50, 0);
        // The stored box is in pixels, 10 * 90 / 25.4 = 35.43, but the point stays at (1,1). The
        // step from millimetres to pixels is therefore not part of this transform, and reading
        // both values as the same unit would be an error.
        QTest::newRow("view box in document units")
            << "width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\""
            << QRectF(0, 0, 10 * 90 / 25.4, 10 * 90 / 25.4) << QPointF(1, 1) << QPointF(1, 1);
    }

    void viewBox()
    {
        QFETCH(QString, rootAttributes);
        QFETCH(QRectF, viewBox);
        QFETCH(QPointF, point);
        QFETCH(QPointF, mapped);

        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(line, rootAttributes)));
        const ST_SVG_VIEWBOX &box = parser.getViewBox();
        QVERIFY(qAbs(box.x - viewBox.x()) < 1e-9);
        QVERIFY(qAbs(box.y - viewBox.y()) < 1e-9);
        QVERIFY(qAbs(box.w - viewBox.width()) < 1e-9);
        QVERIFY(qAbs(box.h - viewBox.height()) < 1e-9);
        // The transform of the root is what nested shapes build on, so applying it to a bare point
        // shows the view box mapping without any shape being involved.
        const QPointF result = parser.getCommon().transform.applyTransform(point);
        QVERIFY2(qAbs(result.x() - mapped.x()) < 1e-9 && qAbs(result.y() - mapped.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(result.x()).arg(result.y())));
    }

    // The boxes are listed in drawing order as x, y, width and height. Their number counts as
    // well, since it shows whether a definition was drawn by mistake or a reference was lost.
    void useReferences_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<QRectF>>("boxes");

        // The rectangle sits in defs, so it must not appear by itself: two uses give two boxes,
        // not three.
        const QString rect = QStringLiteral(
            "<defs><rect id=\"r\" x=\"0\" y=\"0\" width=\"10\" height=\"5\" stroke=\"red\"/></defs>");
        QTest::newRow("two copies moved along x, not the definition")
            << rect + "<use xlink:href=\"#r\" x=\"10\"/><use xlink:href=\"#r\" x=\"20\"/>"
            << QList<QRectF>{QRectF(10, 0, 10, 5), QRectF(20, 0, 10, 5)};
        QTest::newRow("plain href") << rect + "<use href=\"#r\" y=\"3\"/>"
                                    << QList<QRectF>{QRectF(0, 3, 10, 5)};
        // A zero width does not remove the copy. It cancels the shift instead, so x="10" has no
        // effect and the box starts at 0.
        QTest::newRow("width 0 keeps the copy in place")
            << rect + "<use xlink:href=\"#r\" x=\"10\" width=\"0\"/>" << QList<QRectF>{QRectF(0, 0, 10, 5)};
        QTest::newRow("x with unit is no number") << rect + "<use xlink:href=\"#r\" x=\"5mm\"/>"
                                                  << QList<QRectF>{QRectF(0, 0, 10, 5)};
        // The extra line keeps the document loadable, as a body whose only reference finds nothing
        // has no geometry at all.
        QTest::newRow("unknown reference vanishes")
            << rect + "<use xlink:href=\"#nothing\"/>" + line << QList<QRectF>{QRectF(0, 0, 10, 10)};
        // The group is flattened into its two paths and both are shifted by 1 in x: (0,0) becomes
        // (1,0) and (2,2) becomes (3,2).
        QTest::newRow("use of a group gives its shapes")
            << "<defs><g id=\"g\"><path d=\"M0 0 L1 1\"/><path d=\"M2 2 L3 3\"/></g></defs>"
               "<use xlink:href=\"#g\" x=\"1\"/>"
            << QList<QRectF>{QRectF(1, 0, 1, 1), QRectF(3, 2, 1, 1)};
        // A reference that points straight at another use element is not followed. A use inside a
        // referenced group is, as the ring row below shows.
        QTest::newRow("use of a use gives nothing")
            << rect + "<defs><use id=\"u\" xlink:href=\"#r\"/></defs><use xlink:href=\"#u\"/>" + line
            << QList<QRectF>{QRectF(0, 0, 10, 10)};
        // The group is drawn once, and the use inside it adds one copy. Within that copy the same
        // reference is met again and dropped, which makes two equal boxes and ends the recursion.
        QTest::newRow("use inside its own reference is cut")
            << "<g id=\"a\"><path d=\"M0 0 L1 1\"/><use xlink:href=\"#a\"/></g>"
            << QList<QRectF>{QRectF(0, 0, 1, 1), QRectF(0, 0, 1, 1)};
        // Following a gives its own path and then b, whose path is added. The way back from b to a
        // is cut, so each path appears once.
        QTest::newRow("references in a ring are cut")
            << "<defs><g id=\"a\"><path d=\"M0 0 L1 1\"/><use xlink:href=\"#b\"/></g>"
               "<g id=\"b\"><path d=\"M5 5 L6 6\"/><use xlink:href=\"#a\"/></g></defs>"
               "<use xlink:href=\"#a\"/>"
            << QList<QRectF>{QRectF(0, 0, 1, 1), QRectF(5, 5, 1, 1)};
    }

    void useReferences()
    {
        QFETCH(QString, body);
        QFETCH(QList<QRectF>, boxes);

        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body)));
        // The sizes must match before the loop, because boxes.at(i) is read by the same index.
        // QCOMPARE returns from the test on a mismatch, so the loop is then not entered.
        QCOMPARE(parser.getPaths().size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i) {
            const ST_SVG_BBOX box = boxOf(parser.getPaths().at(i));
            QCOMPARE(QRectF(QPointF(box.x1, box.y1), QPointF(box.x2, box.y2)), boxes.at(i));
            QVERIFY(parser.getPaths().at(i).isDisplay());
        }
    }

    // The definition and its two copies are three red shapes, but the colour list holds a colour
    // once.
    void useCopiesColourOnce()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<defs><rect id=\"r\" width=\"10\" height=\"5\" stroke=\"red\"/></defs>"
                                 "<use xlink:href=\"#r\"/><use xlink:href=\"#r\" x=\"20\"/>")));
        QCOMPARE(parser.colorMap(), QList<QColor>{QColor(Qt::red)});
    }

    void exponentialUseIsCapped()
    {
        // Ten levels of ten references each would make 10^10 copies.
        QString body = QStringLiteral("<use xlink:href=\"#l10\"/><defs><path id=\"l0\" d=\"M0 0 L1 1\"/>");
        // Group l1 refers to the path ten times, and each higher group refers ten times to the one
        // below it. The first use names l10 before it is defined, so references have to be
        // resolved after the whole document is known.
        for (int level = 1; level <= 10; ++level) {
            body += QStringLiteral("<g id=\"l%1\">").arg(level);
            for (int i = 0; i < 10; ++i)
                body += QStringLiteral("<use xlink:href=\"#l%1\"/>").arg(level - 1);
            body += QStringLiteral("</g>");
        }
        body += QStringLiteral("</defs>");

        SvgParser parser;
        // This both silences the warning and demands it, since Qt Test fails a test whose
        // announced message does not arrive. The inner quotes are there because QDebug prints a
        // QString in quotes.
        QTest::ignoreMessage(QtWarningMsg, "\"Too many use copies, the rest is dropped.\"");
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body)));
        // Reaching the cap must not discard what was already copied: the load succeeds with a
        // shortened list, not an empty one.
        QVERIFY(!parser.getPaths().isEmpty());
        QVERIFY(parser.getPaths().size() <= SvgParser::MaxUseCopies);
    }

    // The path has one move and 999 line commands, so 1500 references would copy about 1.5 million
    // elements. A limit on the number of copies alone would not bound the memory.
    void largeUseCopiesAreCapped()
    {
        // Few references, but each copies a long path: the copies' elements
        // count, not only the copies.
        const QString body = QStringLiteral("<defs><path id='p' d='M0 0")
            + QStringLiteral(" L1 1").repeated(999) + QStringLiteral("'/></defs>")
            + QStringLiteral("<use href='#p'/>").repeated(1500);

        SvgParser parser;
        QTest::ignoreMessage(QtWarningMsg, "\"Too many use copies, the rest is dropped.\"");
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body)));
        int elements = 0;
        for (const SvgPath &path : parser.getPaths())
            elements += path.getElements().size();
        QVERIFY(elements > 0);
        QVERIFY(elements <= SvgParser::MaxUseElements);
    }

    // One definition holds 1501 nested groups, and 70 of them chained by references add up to
    // 105070 levels. Depth therefore has to be counted across references and not per definition.
    void referenceChainThroughDeepGroupsIsCut()
    {
        // Each definition nests within the parser's limit, but every
        // reference walks the next one's levels on top of the last.
        QString body = QStringLiteral("<defs>");
        for (int k = 0; k < 70; ++k)
            body += QStringLiteral("<g id='d%1'>").arg(k) + QStringLiteral("<g>").repeated(1500)
                + QStringLiteral("<use href='#d%1'/>").arg(k + 1) + QStringLiteral("</g>").repeated(1501);
        body += QStringLiteral("<path id='d70' d='M0 0 L1 1'/></defs><use href='#d0'/>") + line;

        SvgParser parser;
        QTest::ignoreMessage(QtWarningMsg, "\"Use references nest too deeply, the rest is dropped.\"");
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body)));
        // The chain is cut before it reaches the path in d70, so only the separate line remains.
        // Its box of 10 by 10 tells it apart from the 1 by 1 path.
        QCOMPARE(parser.getPaths().size(), 1);
        QCOMPARE(parser.getBBox(), QRectF(0, 0, 10, 10));
    }

    // The column holds the number of paths left after loading. Most rows add the visible line, so
    // a row expecting 1 passes only when the shape under test is gone.
    void display_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("shown");

        QTest::newRow("display:none group hides its shapes")
            << "<g style=\"display:none\"><path d=\"M0 0 L1 1\"/></g>" + line << 1;
        // The path's own display value takes precedence over the group's, so one of the two paths
        // is left. A hidden group therefore cannot simply be skipped with its content.
        QTest::newRow("inline member of a hidden group is shown")
            << "<g style=\"display:none\"><path d=\"M0 0 L1 1\"/>"
               "<path style=\"display:inline\" d=\"M0 0 L2 2\"/></g>"
            << 1;
        QTest::newRow("display attribute hides as the declaration does")
            << "<path display=\"none\" d=\"M0 0 L1 1\"/>" + line << 1;
        QTest::newRow("display attribute on a group")
            << "<g display=\"none\"><path d=\"M0 0 L1 1\"/><path d=\"M0 0 L1 1\"/></g>" + line << 1;
        // A symbol is not hidden by itself here, so both of its paths are drawn. It takes a defs
        // element around it to hide them.
        QTest::newRow("symbol outside defs is walked like a group")
            << "<symbol><path d=\"M0 0 L1 1\"/><path d=\"M0 0 L1 1\"/></symbol>" << 2;
        QTest::newRow("defs content stays hidden") << "<defs><path d=\"M0 0 L1 1\"/></defs>" + line << 1;
        // Tags outside the enabled list are dropped together with everything below them, even
        // where the content would be drawable, so only the line counts.
        QTest::newRow("other tags are skipped with their content")
            << "<a><path d=\"M0 0 L1 1\"/></a><switch><path d=\"M0 0 L1 1\"/></switch>"
               "<text>x</text>" + line
            << 1;
        // A width with a suffix cannot be read as a number in a rectangle. The shape is left out
        // and the rest of the document still loads.
        QTest::newRow("a shape that cannot be read is skipped")
            << "<rect width=\"10mm\" height=\"5\"/>" + line << 1;
        // The tag filter ignores case, but the handling of groups does not. The element counts as
        // one entry of its own and its inner path is not visited, so with the line there are 2.
        QTest::newRow("upper-case tag passes the filter as a shape without geometry")
            << "<G><path d=\"M0 0 L1 1\"/></G>" + line << 2;
    }

    void display()
    {
        QFETCH(QString, body);
        QFETCH(int, shown);
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(body)));
        QCOMPARE(parser.getPaths().size(), shown);
        // The resulting list is flat: groups have been resolved into their shapes, so callers can
        // draw the entries without walking children.
        for (const SvgPath &path : parser.getPaths()) {
            QVERIFY(path.isDisplay());
            QVERIFY(path.getChildren().isEmpty());
        }
    }

    // With the setting on, the configured 0.3 replaces the 4 written in the file.
    void displayStrokeWidthSetting()
    {
        SysParam::getInstance()->setEffectiveStrokeWid(true);
        SysParam::getInstance()->setStrokeWidth(0.3);
        SvgParser parser;
        const bool loaded = SvgFixture::load(
            &parser, dir, SvgFixture::document("<path stroke-width=\"4\" d=\"M0 0 L1 1\"/>"));
        // The setting goes back before the first QVERIFY, because a failing QVERIFY returns at
        // once and would leave it switched on for the tests that follow.
        SysParam::getInstance()->setEffectiveStrokeWid(false);
        QVERIFY(loaded);
        QCOMPARE(parser.getPaths().first().getComm().strokeWidth, 0.3);
    }

    // Colours are listed in order of first appearance and without repeats. The second red adds
    // nothing, and green joins only while fills are processed. The white stroke and the
    // transparent fill of the last path are missing from both lists.
    void colourList_data()
    {
        QTest::addColumn<bool>("fillProcessed");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::newRow("fill processing on") << true
                                            << QList<QColor>{Qt::red, Qt::blue, QColor(0, 128, 0)};
        QTest::newRow("fill processing off") << false << QList<QColor>{Qt::red, Qt::blue};
    }

    void colourList()
    {
        QFETCH(bool, fillProcessed);
        QFETCH(QList<QColor>, colours);
        SysParam::getInstance()->setEffectiveFill(fillProcessed);
        SvgParser parser;
        const bool loaded = SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<path stroke=\"red\" d=\"M0 0 L1 1\"/>"
                                 "<path stroke=\"blue\" d=\"M0 0 L1 1\"/>"
                                 "<path stroke=\"red\" fill=\"green\" d=\"M0 0 L1 1\"/>"
                                 "<path stroke=\"white\" fill=\"transparent\" d=\"M0 0 L1 1\"/>"));
        // Restored ahead of the checks, as in displayStrokeWidthSetting, so a failing row cannot
        // change the colours expected elsewhere.
        SysParam::getInstance()->setEffectiveFill(true);
        QVERIFY(loaded);
        QCOMPARE(parser.colorMap(), colours);
    }

    // The colour list is wider than the list of drawn paths: shapes in defs and hidden shapes
    // count too, in document order. Building it from getPaths() would lose blue and lime here.
    void hiddenAndDefinedShapesContributeColours()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<defs><path stroke=\"blue\" d=\"M0 0 L1 1\"/></defs>"
                                 "<path style=\"display:none\" stroke=\"lime\" d=\"M0 0 L1 1\"/>"
                                 "<path d=\"M0 0 L1 1\"/>")));
        // A shape without a stroke is stroked black.
        QCOMPARE(parser.colorMap(), (QList<QColor>{Qt::blue, QColor(0, 255, 0), Qt::black}));
    }

    // The marker selects 96 pixels per inch, so the corner at 96, 48 pixels lies at 25.4, 12.7 mm.
    // Start point and bounding box describe the same corner in different units.
    void startPointAndSize()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir,
                                 SvgFixture::document("<path d=\"M96 48 L192 96\"/>", QString(),
                                                      "<!-- CorelDraw -->")));
        QCOMPARE(parser.getStartPoint(), QPointF(25.4, 12.7));
        QCOMPARE(parser.outerSize(), QSizeF(96, 48));
        QCOMPARE(parser.getBBox(), QRectF(96, 48, 96, 48));
    }

    // A minimum search that starts from a fixed value below 20000 would keep that value as the
    // left and top edge. The far-off coordinates make such a start value visible in the box.
    void boxBeyondFixedSeeds()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document("<path d=\"M20000 20000 L20010 20005\"/>")));
        QCOMPARE(parser.getBBox(), QRectF(20000, 20000, 10, 5));
    }

    // The path's own transform applies first: (1,1) is scaled to (2,2) and then moved to (12,2).
    // In the reverse order the shift would be doubled and the box would start at 20.
    void transformsNest()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(
            &parser, dir,
            SvgFixture::document("<g transform=\"translate(10,0)\"><path transform=\"scale(2)\" "
                                 "d=\"M0 0 L1 1\"/></g>")));
        const ST_SVG_BBOX box = boxOf(parser.getPaths().first());
        QCOMPARE(QRectF(QPointF(box.x1, box.y1), QPointF(box.x2, box.y2)), QRectF(10, 0, 2, 2));
    }

    // Each row names the file, because the extension selects the reader, and gives the messages
    // expected on the way. The texts are compared letter for letter, so rewording a message in the
    // parser means changing it here too.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("debugMessages");
        QTest::addColumn<QString>("critical");

        QTest::newRow("empty file") << "a.svg" << QByteArray() << QStringList()
                                    << "Cannot parse DOM document.";
        QTest::newRow("broken XML") << "a.svg" << QByteArray("<svg><g></svg>") << QStringList()
                                    << "Cannot parse DOM document.";
        // The only row with two messages: a debug line states the cause, and the critical line
        // reports the failed step.
        QTest::newRow("root is not svg") << "a.svg" << QByteArray("<html/>")
                                         << QStringList{"Root is not SVG."} << "Failed to parse root.";
        // Definitions and hidden shapes do not count as something to draw, so this row and the
        // next fail like an empty drawing.
        QTest::newRow("only defs") << "a.svg" << SvgFixture::document("<defs>" + line + "</defs>")
                                   << QStringList() << "There is not path.";
        QTest::newRow("all hidden")
            << "a.svg" << SvgFixture::document("<g style=\"display:none\">" + line + "</g>")
            << QStringList() << "There is not path.";
        QTest::newRow("blank file with an empty layer")
            << "a.svg"
            << SvgFixture::document("<g id=\"layer1\"/>", "width=\"210mm\" height=\"297mm\"",
                                    "<!-- Created with Inkscape -->")
            << QStringList() << "There is not path.";
        // Both elements produce entries without geometry or nothing at all, so having elements in
        // the body is not enough for a load to succeed.
        QTest::newRow("shapes without geometry")
            << "a.svg" << SvgFixture::document("<G/><use xlink:href=\"#x\"/>") << QStringList()
            << "There is not path.";
        // The scale would be 1e308 / 1e-308, which overflows a double to infinity. The load has to
        // fail instead of passing on a box that is not finite.
        QTest::newRow("scale beyond the number range")
            << "a.svg" << SvgFixture::document(line, "width='1e308' height='1e308' viewBox='0 0 1e-308 1e-308'")
            << QStringList() << "Failed to calcurate bounding box.";
        // The overflow arises here in the product of scale and coordinate: 1e200 * 1e200 is beyond
        // the double range of about 1.8e308, although both factors can be read.
        QTest::newRow("coordinates beyond the number range")
            << "a.svg" << SvgFixture::document("<path transform='scale(1e200)' d='M1e200 0 L1 1'/>")
            << QStringList() << "Failed to calcurate bounding box.";
        // The coordinate "1..5" is not a number. The .dxf extension sends the text to the DXF
        // reader, which reports its own message.
        QTest::newRow("unreadable DXF") << "a.dxf" << QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1..5\n0\nENDSEC\n") << QStringList()
                                        << "Cannot parse DXF file.";
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, debugMessages);
        QFETCH(QString, critical);

        // The messages have to be announced before the load. An announced message that does not
        // appear fails the test, so these lines are checks as well as filters.
        for (const QString &message : debugMessages)
            QTest::ignoreMessage(QtDebugMsg, qPrintable('"' + message + '"'));
        QTest::ignoreMessage(QtCriticalMsg, qPrintable('"' + critical + '"'));
        SvgParser parser;
        QVERIFY(!SvgFixture::load(&parser, dir, text, name));
    }

    // The nesting depth has to be judged on the real element structure. The rows hide or add
    // levels in ways that a plain count of angle brackets would get wrong.
    void nesting_data()
    {
        QTest::addColumn<QString>("prolog");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("paths");

        // The quoted '>' is part of the attribute value and must not be taken for the end of the
        // tag.
        const QString level = QStringLiteral("<g id='a>b'>");
        const QString end = QStringLiteral("</g>");
        // A depth of 200 is accepted. The 2 entries are the drawn path and one that comes from the
        // markup nesting() puts around every row.
        QTest::newRow("200 levels") << QString() << level.repeated(200) << end.repeated(200) << true << 2;
        QTest::newRow("100000 levels") << QString() << level.repeated(100000) << end.repeated(100000)
                                       << false << 0;
        // Counting the end tags inside the instruction would lower the depth by 100000 before the
        // real groups open, and they would then seem to reach only 0.
        QTest::newRow("end tags inside a processing instruction")
            << QString() << "<?x " + end.repeated(100000) + "?>" + level.repeated(100000)
            << end.repeated(100000) << false << 0;
        // The text shows no group being opened in the body: 100 references to an entity of 1300
        // start tags make 130000 levels. The depth is only known once entities are expanded.
        QTest::newRow("levels opened by entity references")
            << "<!DOCTYPE svg [<!ENTITY a '" + QStringLiteral("<g>").repeated(1300) + "'>]>"
            << QStringLiteral("&a;").repeated(100) << end.repeated(130000) << false << 0;
        // XML itself does not declare nbsp. The unknown entity must not make the depth check or
        // the load fail.
        QTest::newRow("undeclared entity in a text")
            << QString() << "<text>&nbsp;</text>" + level.repeated(200) << end.repeated(200) << true << 2;
        // The first two references stand for plain characters, and the '<' from &#60; must not
        // begin a tag. The entity p does bring in an element, which raises the count from 2 to 3.
        QTest::newRow("shape from an entity")
            << "<!DOCTYPE svg [<!ENTITY p \"<path d='M0 0 L2 2'/>\">]>"
            << "&amp;&#60;&p;" + level.repeated(200) << end.repeated(200) << true << 3;
    }

    void nesting()
    {
        QFETCH(QString, prolog);
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(bool, loads);
        QFETCH(int, paths);
        // Comments, CDATA and quoted '>' or '/>' do not count as levels.
        const QString body = QStringLiteral("<!-- <g> <g> --><style><![CDATA[ <g> ]]></style>")
            + open + QStringLiteral("<path d='M0 0 L1 1'/>") + close + QStringLiteral("<g class='/>'/>");
        if (!loads)
            QTest::ignoreMessage(QtCriticalMsg, "\"Cannot parse DOM document.\"");
        SvgParser parser;
        // Compared with the flag instead of verified, since a refused document is the right
        // outcome for some rows. A refused load leaves the new parser without paths, hence the 0
        // in those rows.
        QCOMPARE(SvgFixture::load(&parser, dir, SvgFixture::document(body, QString(), prolog)), loads);
        QCOMPARE(parser.getPaths().size(), paths);
    }

    // A file that cannot be opened must not clear what was loaded before. This holds for both
    // readers, and the resolution still being 90 shows that the DXF attempt did not leave its 100
    // behind.
    void missingFileKeepsState()
    {
        SvgParser parser;
        QVERIFY(SvgFixture::load(&parser, dir, SvgFixture::document(line)));
        QTest::ignoreMessage(QtCriticalMsg, "\"Cannot open svg file.\"");
        QVERIFY(!parser.loadFile(dir.filePath("missing.svg")));
        QTest::ignoreMessage(QtCriticalMsg, "\"Cannot parse DXF file.\"");
        // The upper-case extension still selects the DXF reader, as the message shows.
        QVERIFY(!parser.loadFile(dir.filePath("missing.DXF")));
        QCOMPARE(parser.getPaths().size(), 1);
        QCOMPARE(parser.dpi(), 90.0);
    }

    // A DXF file gets the same generator number, resolution and unit as an SVG text carrying the
    // DXF converter marker in generator_data and rootSize_data.
    void dxfLoadsInMillimetres()
    {
        DxfBuilder dxf;
        // The two lines together span 100 by 50, so width and height differ and swapped axes would
        // be noticed.
        dxf.beginSection("ENTITIES").line(0, 0, 100, 50).line(100, 50, 100, 0).endSection().endOfFile();
        const QString path = dir.filePath("drawing.DXF");
        QVERIFY(dxf.save(path));
        SvgParser parser;
        QVERIFY(parser.loadFile(path));
        QCOMPARE(parser.getMadeBy(), 7);
        QCOMPARE(parser.dpi(), 100.0);
        QCOMPARE(int(parser.getUnit()), int(SVG_UNIT_MM));
        const QSizeF size = parser.outerSize();
        // 100 x 50 mm of the drawing, 3.937007874 pixels per mm.
        QVERIFY(qAbs(size.width() - 100 * 100 / 25.4) < 1e-6);
        QVERIFY(qAbs(size.height() - 50 * 100 / 25.4) < 1e-6);
        // Converting back with the parser's own resolution has to return the drawing's 100 mm.
        QVERIFY(qAbs(UnitTransfer::SvgPixelto(size.width(), SVG_UNIT_MM, parser.dpi()) - 100) < 1e-9);
    }

    // Whole files from the test data exercise resolution, view box, styles and colours together.
    // The size is given in millimetres, so it does not depend on the resolution of the row: 50.8
    // by 25.4 mm is two inches by one.
    void realWorldFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("madeBy");
        QTest::addColumn<int>("pathCount");
        QTest::addColumn<QSizeF>("sizeMm");
        QTest::addColumn<QList<QColor>>("colours");

        QTest::newRow("Inkscape mm with layers")
            << "inkscape_mm.svg" << 1 << 3 << QSizeF(100, 50)
            << QList<QColor>{QColor("#ff0000"), QColor("#0000ff")};
        QTest::newRow("Illustrator with classes")
            << "illustrator_classes.svg" << 2 << 3 << QSizeF(50.8, 25.4)
            << QList<QColor>{QColor("#ff0000"), QColor("#000000"), QColor("#00ff00")};
        QTest::newRow("minified compact path data")
            << "minified.svg" << 0 << 2 << QSizeF(40, 20)
            << QList<QColor>{QColor("#000000")};
    }

    void realWorldFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, madeBy);
        QFETCH(int, pathCount);
        QFETCH(QSizeF, sizeMm);
        QFETCH(QList<QColor>, colours);

        SvgParser parser;
        // The directory is a macro that must expand to a string literal, because it is joined with
        // the text next to it at compile time.
        QVERIFY(parser.loadFile(QStringLiteral(VANDRO_TEST_DATA_DIR "/svg/") + file));
        QCOMPARE(parser.getMadeBy(), madeBy);
        QCOMPARE(parser.getPaths().size(), pathCount);
        const QSizeF size = parser.outerSize();
        const double widthMm = UnitTransfer::SvgPixelto(size.width(), SVG_UNIT_MM, parser.dpi());
        const double heightMm = UnitTransfer::SvgPixelto(size.height(), SVG_UNIT_MM, parser.dpi());
        // The tolerance is a thousandth of a millimetre, wider than in the computed rows, and the
        // message prints the measured size if it is exceeded.
        QVERIFY2(qAbs(widthMm - sizeMm.width()) < 1e-3 && qAbs(heightMm - sizeMm.height()) < 1e-3,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(widthMm).arg(heightMm)));
        QCOMPARE(parser.colorMap(), colours);
    }

    // Copies twice, the second time from a const copy, and compares the last one with the
    // original. A member lost in either step shows up, including the class styles, which this file
    // defines.
    void copyConstructor()
    {
        SvgParser parser;
        QVERIFY(parser.loadFile(QStringLiteral(VANDRO_TEST_DATA_DIR "/svg/illustrator_classes.svg")));
        const SvgParser copy(parser);
        QCOMPARE(copy.getPaths().size(), parser.getPaths().size());
        QCOMPARE(copy.getEnableTags().size(), 11);
        SvgParser second(copy);
        QCOMPARE(second.outerSize(), parser.outerSize());
        QCOMPARE(second.getStartPoint(), parser.getStartPoint());
        QCOMPARE(second.colorMap(), parser.colorMap());
        QCOMPARE(second.getCommon().classStyles, parser.getCommon().classStyles);
    }

private:
    // Created with the test object and deleted with its content when the object goes. Tests share
    // it and use the same file names again, which works because they run one after another.
    QTemporaryDir dir;
};

// Generates main(), which runs the slots of the class. The moc output has to be included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstSvgParser)
#include "tst_svgParser.moc"
