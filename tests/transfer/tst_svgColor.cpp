/*
 * Checks how SvgColor reads colour text, how it prints the result and when it counts a colour as
 * effective. Each table row sets one text on a new object and compares the outcome, and a last
 * test covers the default value, copying and assignment. A colour that is not valid prints as
 * none.
 */
#include "transfer/svgColor.h"

#include <QtTest>

class TstSvgColor : public QObject
{
    Q_OBJECT

private slots:
    void setColor_data();
    void setColor();
    void effective_data();
    void effective();
    void defaultsAndCopies();
};

// The result column is what setColor returns, which is separate from whether a colour was read. An
// unknown word such as "bogus" returns true and leaves none, while a malformed rgb() such as
// "rgb(10,20)" returns false.
void TstSvgColor::setColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");
    // Empty: none.
    QTest::addColumn<QString>("name");

    QTest::newRow("hex with blanks") << "  #FF0000 " << true << "#ff0000";
    QTest::newRow("short hex") << "#0f0" << true << "#00ff00";
    QTest::newRow("keyword") << "navy" << true << "#000080";
    QTest::newRow("keyword any case") << "Red" << true << "#ff0000";
    QTest::newRow("rgb") << "rgb(255, 0, 0)" << true << "#ff0000";
    QTest::newRow("rgb percent") << "rgb(100%, 50%, 0%)" << true << "#fe7f00";
    QTest::newRow("rgba read opaque") << "rgba(255,0,0,0.5)" << true << "#ff0000";
    QTest::newRow("rgb two pieces") << "rgb(10,20)" << false << "";
    QTest::newRow("rgb fraction") << "rgb(1.5,2,3)" << false << "";
    QTest::newRow("rgb empty piece") << "rgb(10,,20,30)" << false << "";
    QTest::newRow("rgb bad percent") << "rgb(x%,0,0)" << false << "";
    QTest::newRow("rgba three pieces") << "rgba(1,2,3)" << false << "";
    QTest::newRow("rgb out of range") << "rgb(300,0,0)" << true << "";
    QTest::newRow("rgb huge percent") << "rgb(2000000000%,0,0)" << true << "";
    QTest::newRow("none") << "none" << true << "";
    QTest::newRow("empty") << "" << true << "";
    QTest::newRow("bogus") << "bogus" << true << "";
    QTest::newRow("upper-case function") << "RGB(1,2,3)" << true << "";
    QTest::newRow("unclosed function") << "rgb(1,2,3" << true << "";
}

void TstSvgColor::setColor()
{
    QFETCH(QString, text);
    QFETCH(bool, result);
    QFETCH(QString, name);

    // The expected warning has to be registered before setColor runs. QtTest fails a test whose
    // expected message never comes, so it is registered for just the rows that cause it.
    if (text == QLatin1String("rgb(300,0,0)") || text.contains(QLatin1String("2000000000")))
        QTest::ignoreMessage(QtWarningMsg, "QColor::setRgb: RGB parameters out of range");

    SvgColor color;
    QCOMPARE(color.setColor(text), result);
    if (name.isEmpty()) {
        QVERIFY(!color.getColorObj().isValid());
        QCOMPARE(color.toString(), QString("none"));
    } else {
        QCOMPARE(color.toString(), name);
        QCOMPARE(color.getColorObj().alpha(), 255);
    }
}

// White counts as not effective at any of the opacities listed, and so do none and transparent. In
// "#80ff0000" the first pair is the alpha, so that row is a half transparent red.
void TstSvgColor::effective_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("effective");

    QTest::newRow("white hex") << "#ffffff" << false;
    QTest::newRow("white short hex") << "#FFF" << false;
    QTest::newRow("white keyword") << "white" << false;
    QTest::newRow("transparent") << "transparent" << false;
    QTest::newRow("none") << "none" << false;
    QTest::newRow("black") << "black" << true;
    QTest::newRow("near black") << "rgb(1,1,1)" << true;
    QTest::newRow("half transparent") << "#80ff0000" << true;
    QTest::newRow("half transparent white") << "#80ffffff" << false;
    QTest::newRow("white in rgb()") << "rgb(255,255,255)" << false;
    QTest::newRow("nearly white") << "#fffffe" << true;
}

void TstSvgColor::effective()
{
    QFETCH(QString, text);
    QFETCH(bool, effective);
    SvgColor color;
    color.setColor(text);
    QCOMPARE(color.isEffectiveColor(), effective);
}

void TstSvgColor::defaultsAndCopies()
{
    // A new object holds opaque black, unlike one set from an empty text, which holds none.
    SvgColor fresh;
    QCOMPARE(fresh.getColorObj(), QColor(0, 0, 0, 255));
    QVERIFY(fresh.isEffectiveColor());

    SvgColor blue;
    blue.setColor("blue");
    SvgColor copy(blue);
    QCOMPARE(copy.toString(), QString("#0000ff"));
    fresh = blue;
    QCOMPARE(fresh.toString(), QString("#0000ff"));
    // The reference allows a self-assignment without the warning compilers give for assigning a
    // variable to itself by name.
    SvgColor &self = fresh;
    fresh = self;
    QCOMPARE(fresh.toString(), QString("#0000ff"));
}

QTEST_GUILESS_MAIN(TstSvgColor)
#include "tst_svgColor.moc"
