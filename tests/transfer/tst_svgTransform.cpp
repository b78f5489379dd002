/*
 * Feeds SVG transform lists to SvgTransform and checks the matrix they yield and where that matrix
 * sends points. The two table-driven tests read rows from the slot named with "_data" and start
 * from a fresh transform for each row. Parsed matrices are compared as six fields at once, while
 * rotations are checked through mapped points with a small tolerance. The remaining tests start
 * from matrices built with setters or parsed text and pin down composition order, text output, the
 * scale factor, copying and reset.
 */
#include "transfer/svgTransform.h"

#include <QtTest>

#include <array>

using Matrix = std::array<double, 6>;
// Lets a Matrix travel inside a QVariant, which the "matrix" column and its QFETCH need.
Q_DECLARE_METATYPE(Matrix)

namespace {

// Keeps the argument order of matrix(a,b,c,d,e,f), so a row's expected values can be read straight
// from the text.
Matrix fields(const SvgTransform &t)
{
    return {t.a, t.b, t.c, t.d, t.e, t.f};
}

// The tolerance is needed because the cosine of 90 degrees is not exactly zero in doubles, which
// leaves rotated points a tiny distance from whole coordinates.
bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

class TstSvgTransform : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void rotateAboutCentre_data();
    void rotateAboutCentre();
    void composesOntoHeldMatrix();
    void toStringAndScale();
    void copiesAndReset();
};

void TstSvgTransform::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<Matrix>("matrix");

    const Matrix identity{1, 0, 0, 1, 0, 0};
    // The unit column is an int, so the enum is converted here and cast back in parse().
    const int none = SVG_UNIT_NONE;
    QTest::newRow("empty") << "" << none << 96.0 << identity;
    QTest::newRow("blanks") << "  \t " << none << 96.0 << identity;
    QTest::newRow("translate one value") << "translate(10)" << none << 96.0 << Matrix{1, 0, 0, 1, 10, 0};
    QTest::newRow("translate comma") << "translate(10,20)" << none << 96.0 << Matrix{1, 0, 0, 1, 10, 20};
    QTest::newRow("translate blank") << "translate(10 20)" << none << 96.0 << Matrix{1, 0, 0, 1, 10, 20};
    QTest::newRow("translate comma blank") << "translate(10, 20)" << none << 96.0
                                           << Matrix{1, 0, 0, 1, 10, 20};
    QTest::newRow("blank before parenthesis") << "translate (3,4)" << none << 96.0
                                              << Matrix{1, 0, 0, 1, 3, 4};
    // The comparison of arrays is exact, so the expected value is the tangent of 45 degrees as
    // doubles compute it, just under 1. skewX fills c and skewY fills b.
    QTest::newRow("skewX") << "skewX(45)" << none << 96.0
                           << Matrix{1, 0, 0.9999999999999999, 1, 0, 0};
    QTest::newRow("skewY") << "skewY(45)" << none << 96.0
                           << Matrix{1, 0.9999999999999999, 0, 1, 0, 0};
    // The function written last acts on the point first: x becomes 2x, then 2x + 10.
    QTest::newRow("translate then scale") << "translate(10) scale(2)" << none << 96.0
                                          << Matrix{2, 0, 0, 2, 10, 0};
    // Here the shift comes first and is scaled with the point: 2(x + 10) = 2x + 20, so e is 20.
    QTest::newRow("scale then translate") << "scale(2) translate(10)" << none << 96.0
                                          << Matrix{2, 0, 0, 2, 20, 0};
    QTest::newRow("scale two values") << "scale(2,3)" << none << 96.0 << Matrix{2, 0, 0, 3, 0, 0};
    QTest::newRow("matrix") << "matrix(1,2,3,4,5,6)" << none << 96.0 << Matrix{1, 2, 3, 4, 5, 6};
    QTest::newRow("translate in inches") << "translate(1,1)" << int(SVG_UNIT_IN) << 96.0
                                         << Matrix{1, 0, 0, 1, 96, 96};
    // Only e and f are lengths. One inch at 96 dpi gives 96, while the other four values are
    // ratios and stay as written.
    QTest::newRow("matrix translation in inches") << "matrix(1,0,0,1,1,1)" << int(SVG_UNIT_IN)
                                                  << 96.0 << Matrix{1, 0, 0, 1, 96, 96};
    QTest::newRow("scale never converted") << "scale(2)" << int(SVG_UNIT_IN) << 96.0
                                           << Matrix{2, 0, 0, 2, 0, 0};
    // A refused function leaves the matrix as it was, which is the identity for a fresh transform.
    QTest::newRow("three translate values refused") << "translate(1 2 3)" << none << 96.0 << identity;
    QTest::newRow("unknown function") << "foo(1)" << none << 96.0 << identity;
    QTest::newRow("unit suffix refused") << "translate(10px)" << none << 96.0 << identity;
    QTest::newRow("no values") << "translate()" << none << 96.0 << identity;
    // Refusal covers one function and not the whole list: the translate is dropped and the scale
    // after it still applies.
    QTest::newRow("refused function, next applies") << "translate(10px) scale(2)" << none << 96.0
                                                    << Matrix{2, 0, 0, 2, 0, 0};
    // Qt's own text-to-double conversion accepts "nan" and "inf", so a successful conversion alone
    // is not enough to refuse these rows.
    QTest::newRow("nan refused") << "translate(nan)" << none << 96.0 << identity;
    QTest::newRow("inf refused") << "scale(inf)" << none << 96.0 << identity;
    QTest::newRow("name case-sensitive") << "Translate(5)" << none << 96.0 << identity;
    QTest::newRow("seven matrix values") << "matrix(1,0,0,1,0,0,0)" << none << 96.0 << identity;
    // A rotation takes an angle alone or an angle with both centre coordinates; half a centre is
    // refused.
    QTest::newRow("rotate two values") << "rotate(90,1)" << none << 96.0 << identity;
}

void TstSvgTransform::parse()
{
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(double, dpi);
    QFETCH(Matrix, matrix);

    SvgTransform t;
    // The call returns true for the refused rows too, so the result does not tell whether a
    // function was applied. Only the matrix shows that.
    QVERIFY(t.setTransform(text, static_cast<EN_SVG_UNIT>(unit), dpi));
    QCOMPARE(fields(t), matrix);
}

void TstSvgTransform::rotateAboutCentre_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QPointF>("in");
    QTest::addColumn<QPointF>("out");

    QTest::newRow("centre stays") << "rotate(90 10 20)" << int(SVG_UNIT_NONE) << QPointF(10, 20)
                                  << QPointF(10, 20);
    // The point lies (1, 0) from the centre. A quarter turn makes that (0, 1), and adding the
    // centre back gives (10, 21).
    QTest::newRow("quarter turn about centre") << "rotate(90 10 20)" << int(SVG_UNIT_NONE)
                                               << QPointF(11, 20) << QPointF(10, 21);
    QTest::newRow("plain quarter turn") << "rotate(90)" << int(SVG_UNIT_NONE) << QPointF(1, 0)
                                        << QPointF(0, 1);
    // The centre is a position and takes the document unit like translate.
    QTest::newRow("centre in inches stays") << "rotate(90,1,1)" << int(SVG_UNIT_IN)
                                            << QPointF(96, 96) << QPointF(96, 96);
    // The centre becomes (96, 96), but the mapped points are already pixels and are not converted:
    // offset (1, 0) turns into (0, 1), giving (96, 97).
    QTest::newRow("turn about centre in inches") << "rotate(90,1,1)" << int(SVG_UNIT_IN)
                                                 << QPointF(97, 96) << QPointF(96, 97);
}

void TstSvgTransform::rotateAboutCentre()
{
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(QPointF, in);
    QFETCH(QPointF, out);

    SvgTransform t;
    t.setTransform(text, static_cast<EN_SVG_UNIT>(unit), 96);
    const QPointF mapped = t.applyTransform(in);
    // near() yields just a bool, so the message carries the mapped point for a failing row.
    QVERIFY2(near(mapped, out), qPrintable(QString("(%1, %2)").arg(mapped.x()).arg(mapped.y())));
}

void TstSvgTransform::composesOntoHeldMatrix()
{
    // A child's list parsed onto its parent's matrix: the parent acts last.
    SvgTransform t;
    t.setTranslate(100, 0);
    // Parsing multiplies onto the held translation instead of replacing it: (1, 1) is scaled to
    // (2, 2), then moved to (102, 2).
    t.setTransform("scale(2)", SVG_UNIT_NONE, 96);
    QCOMPARE(t.applyTransform(QPointF(1, 1)), QPointF(102, 2));

    SvgTransform m;
    m.setScale(2, 3);
    // setMatrix composes as well. The held scale multiplies the new values by row: b = 3 * 1 = 3,
    // c = 2 * -1 = -2 and e = 2 * 5 = 10.
    m.setMatrix(0, 1, -1, 0, 5, 0);
    QCOMPARE(fields(m), (Matrix{0, 3, -2, 0, 10, 0}));
    QCOMPARE(m.applyTransform(QPointF(1, 0)), QPointF(10, 3));
}

void TstSvgTransform::toStringAndScale()
{
    SvgTransform identity;
    QCOMPARE(identity.toString(), QString("matrix(1,0,0,1,0,0)"));

    SvgTransform t;
    t.setMatrix(0.5, 0, 0, 1234.5678, 0.00001, 2500000);
    // Numbers are written with six significant digits, switching to an exponent for very small or
    // large ones: 1234.5678 is rounded to 1234.57.
    QCOMPARE(t.toString(), QString("matrix(0.5,0,0,1234.57,1e-05,2.5e+06)"));

    SvgTransform scale;
    scale.setTransform("scale(2,3)", SVG_UNIT_NONE, 96);
    // With unequal axes the larger factor is expected, here 3 rather than 2.
    QCOMPARE(scale.getScale(), 3.0);
    SvgTransform rotated;
    // Both diagonal entries are zero, so the factor has to come from the other two: lengths 4 and
    // 3, of which 4 is the larger.
    rotated.setMatrix(0, 4, -3, 0, 0, 0);
    QCOMPARE(rotated.getScale(), 4.0);
}

void TstSvgTransform::copiesAndReset()
{
    SvgTransform t;
    t.setMatrix(1, 2, 3, 4, 5, 6);
    SvgTransform copy(t);
    QCOMPARE(fields(copy), (Matrix{1, 2, 3, 4, 5, 6}));
    SvgTransform assigned;
    assigned = t;
    SvgTransform &self = assigned;
    // Assigning an object to itself must leave its values intact.
    assigned = self;
    QCOMPARE(fields(assigned), (Matrix{1, 2, 3, 4, 5, 6}));
    assigned.initMenber();
    QCOMPARE(fields(assigned), (Matrix{1, 0, 0, 1, 0, 0}));
}

// No display is needed, as this main creates a core application. The moc file must be included
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstSvgTransform)
#include "tst_svgTransform.moc"
