/*
 * Checks the conversion between SVG lengths and pixels in both directions, and the strict reading
 * of numbers from text. Three table-driven tests take their rows from the matching "_data" slot,
 * and one direct test converts a whole point. Units are stored as int in the tables, which also
 * lets rows pass values that match no known unit.
 */
#include "transfer/numberText.h"
#include "transfer/unitTransfer.h"

#include <QtTest>

#include <cmath>

class TstUnits : public QObject
{
    Q_OBJECT

private slots:
    void toSvgPixel_data();
    void toSvgPixel();
    void pixelsToUnit_data();
    void pixelsToUnit();
    void pointToUnit();
    void numberText_data();
    void numberText();
};

void TstUnits::toSvgPixel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("pixels");

    // A point is 1/72 inch and a pica 1/6 inch, so 72 pt, 1 in and 6 pc all come to one inch, or
    // 96 pixels at 96 dpi.
    QTest::newRow("72 pt at 96 dpi is exactly 96") << 72.0 << int(SVG_UNIT_PT) << 96.0 << 96.0;
    QTest::newRow("1 in at 96 dpi") << 1.0 << int(SVG_UNIT_IN) << 96.0 << 96.0;
    QTest::newRow("6 pc at 96 dpi") << 6.0 << int(SVG_UNIT_PC) << 96.0 << 96.0;
    // The expected value is written as value times pixels per centimetre, with the quotient formed
    // first, so that it rounds as that calculation does.
    QTest::newRow("2.54 cm at 90 dpi") << 2.54 << int(SVG_UNIT_CM) << 90.0 << 2.54 * (90.0 / 2.54);
    QTest::newRow("25.4 mm at 90 dpi") << 25.4 << int(SVG_UNIT_MM) << 90.0 << 25.4 * (90.0 / 25.4);
    // At 300 dpi any conversion would visibly change the 5, so an unchanged value shows that the
    // resolution is ignored here.
    QTest::newRow("px unchanged") << 5.0 << int(SVG_UNIT_PX) << 300.0 << 5.0;
    QTest::newRow("none unchanged") << 5.0 << int(SVG_UNIT_NONE) << 300.0 << 5.0;
    // A value outside the known units is treated like pixels and is not an error.
    QTest::newRow("unknown unit 7 unchanged") << 5.0 << 7 << 300.0 << 5.0;
    QTest::newRow("negative unit unchanged") << 5.0 << -1 << 300.0 << 5.0;
}

void TstUnits::toSvgPixel()
{
    QFETCH(double, value);
    QFETCH(int, unit);
    QFETCH(double, dpi);
    QFETCH(double, pixels);
    // Exact comparison: the conversion factors are fixed doubles.
    QCOMPARE(UnitTransfer::toSvgPixel(value, static_cast<EN_SVG_UNIT>(unit), dpi), pixels);
}

void TstUnits::pixelsToUnit_data()
{
    QTest::addColumn<double>("pixels");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("value");

    // 90 dpi gives 90 / 25.4 pixels per millimetre, and 90 pixels divided by that is 25.4.
    QTest::newRow("90 px at 90 dpi is exactly 25.4 mm") << 90.0 << int(SVG_UNIT_MM) << 90.0 << 25.4;
    // One pixel is 1 / (90 / 25.4), a division, not 1 * (25.4 / 90).
    QTest::newRow("1 px at 90 dpi in mm") << 1.0 << int(SVG_UNIT_MM) << 90.0 << 1.0 / (90.0 / 25.4);
    // One point is 96 / 72 = 1.333 pixels, so 96 pixels make 72 points.
    QTest::newRow("96 px at 96 dpi is 72 pt") << 96.0 << int(SVG_UNIT_PT) << 96.0
                                              << 96.0 / (96.0 * 0.013888888888888888);
    QTest::newRow("300 px at 300 dpi is 1 in") << 300.0 << int(SVG_UNIT_IN) << 300.0 << 1.0;
    QTest::newRow("px unchanged") << 7.5 << int(SVG_UNIT_PX) << 90.0 << 7.5;
    QTest::newRow("unknown unit unchanged") << 7.5 << 42 << 90.0 << 7.5;
}

void TstUnits::pixelsToUnit()
{
    QFETCH(double, pixels);
    QFETCH(int, unit);
    QFETCH(double, dpi);
    QFETCH(double, value);
    QCOMPARE(UnitTransfer::SvgPixelto(pixels, static_cast<EN_SVG_UNIT>(unit), dpi), value);
}

void TstUnits::pointToUnit()
{
    // Each coordinate is converted by itself with the same factor: 90 gives 25.4 and 45 gives
    // 12.7.
    const QPointF mm = UnitTransfer::SvgPixelPointto(QPointF(90, 45), SVG_UNIT_MM, 90);
    QCOMPARE(mm.x(), 25.4);
    QCOMPARE(mm.y(), 12.7);
    const QPointF same = UnitTransfer::SvgPixelPointto(QPointF(90, 45), SVG_UNIT_NONE, 90);
    QCOMPARE(same, QPointF(90, 45));
}

void TstUnits::numberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << "12.5" << true << 12.5;
    QTest::newRow("exponent") << "1e+06" << true << 1e6;
    QTest::newRow("upper exponent") << "1E5" << true << 1e5;
    // A failed conversion yields 0.0, the same as a real zero, so callers need the flag to tell
    // them apart.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("unit suffix") << "10mm" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("minus inf") << "-inf" << false << 0.0;
    // 1e999 is beyond the range of a double, whose largest value is about 1.8e308, and counts as a
    // failure rather than as infinity.
    QTest::newRow("overflow") << "1e999" << false << 0.0;
}

void TstUnits::numberText()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(double, value);
    bool ok = !converts;
    const double result = NumberText::toDouble(text, &ok);
    QCOMPARE(ok, converts);
    QCOMPARE(result, value);
    QCOMPARE(NumberText::isNumber(text), converts);
}

// Nothing here needs a window, so the test runs without a display.
QTEST_GUILESS_MAIN(TstUnits)
#include "tst_units.moc"
