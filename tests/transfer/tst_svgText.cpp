#include "support/svgFixture.h"

#include "common/sysParam.h"
#include "transfer/svgParser.h"

#include <QDomDocument>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The document must outlive the walk over its elements: a handle keeps only
// its own element, not the links to its siblings.
QDomDocument parsed(const QByteArray &text)
{
    QDomDocument document;
    if (!document.setContent(text))
        qWarning() << "not well-formed:" << text;
    return document;
}

QMap<QString, QString> attributesOf(const QDomElement &element)
{
    QMap<QString, QString> result;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        result.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    return result;
}

QJsonObject element(int type, const QPointF &p)
{
    QJsonObject point{{"Point_X", p.x()}, {"Point_Y", p.y()}};
    return QJsonObject{{"PathElement_Type", type}, {"PathElement_Point", point}};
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
        QTest::newRow("halfway values round away from zero")
            << "M 1234.125 0.5 L 123456.5 -41820.25" << "M 1234.13,0.5 L 123457,-41820.3";
        QTest::newRow("negative zero") << "M -0 0 L 1 -0" << "M 0,0 L 1,0";
        QTest::newRow("H and V") << "M 0 7 H 30 V 9" << "M 0,7 H 30 V 9";
        QTest::newRow("relative commands are absolute") << "m 1 2 l 3 4 h 1 v 1 z"
                                                        << "M 1,2 L 4,6 H 5 V 7 Z";
        QTest::newRow("quadratic") << "M0 0 Q 10 10 20 0" << "M 0,0 Q 10,10 20,0";
        QTest::newRow("T with its control point") << "M0 0 Q 10 10 20 0 T 40 0"
                                                  << "M 0,0 Q 10,10 20,0 Q 30,-10 40,0";
        QTest::newRow("T after a line") << "M0 0 L 10 0 T 20 0" << "M 0,0 L 10,0 Q 10,0 20,0";
        QTest::newRow("S with both control points") << "M0 0 C 0 10 10 10 10 0 S 20 -10 20 0"
                                                    << "M 0,0 C 0,10 10,10 10,0 C 10,-10 20,-10 20,0";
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
        QCOMPARE(path.getPathStr(), QStringLiteral("M 0,0   L 1,1"));
    }

    void hiddenPathWrittenAsFalse()
    {
        SvgParser parser;
        const QJsonObject hidden{{"Common", QJsonObject{{"Common_Display", false}}},
                                 {"PathElementList",
                                  QJsonArray{element(1, QPointF(0, 0)), element(2, QPointF(4, 2))}}};
        QCOMPARE(parser.readData(QJsonObject{{"PathList", QJsonArray{hidden}}}), 0);
        const QDomElement path = parsed(parser.toByte()).documentElement().firstChildElement();
        QCOMPARE(path.attribute("display"), QStringLiteral("false"));
        QCOMPARE(path.attribute("stroke"), QStringLiteral("none"));
        QCOMPARE(path.attribute("stroke-width"), QStringLiteral("1"));
    }

    void rendersWhereTheGeometryIs()
    {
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
        painter.end();

        // The triangle's corner is the picture's top-left corner.
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(image.pixelColor(5, 90), QColor(Qt::red));
        QCOMPARE(image.pixelColor(80, 80).alpha(), 0);
        QCOMPARE(image.pixelColor(95, 40).alpha(), 0);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TstSvgText)
#include "tst_svgText.moc"
