/*
 * Holds GcodeNumber to Qt's own formatting by writing the same doubles both ways and comparing the
 * text. The data rows pick out signs, ties and carries, a seeded random run covers the coordinate
 * range, and the last pair of functions checks values that writeFixed2() declines and moveLine()
 * must still print.
 */
#include "transfer/gcodeNumber.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

// The G-code writers' own number form must be QString::number(value, 'f', 2)
// to the character, or the text sent to the machine would change.
class TstGcodeNumber : public QObject
{
    Q_OBJECT

private:
    static QString written(double value)
    {
        char text[GcodeNumber::MaxLength];
        // The returned length bounds the text, so the buffer needs no terminating zero; a return
        // of 0 gives an empty string.
        return QString::fromLatin1(text, GcodeNumber::writeFixed2(value, text));
    }

private slots:
    void asQStringNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("negative value rounding to zero") << -0.001;
        QTest::newRow("negative just below half a hundredth") << -0.004999;
        QTest::newRow("tiny positive") << 1e-320;
        QTest::newRow("tiny negative") << -1e-320;
        QTest::newRow("exact half rounds away from zero") << 0.125;
        QTest::newRow("negative exact half") << -0.125;
        QTest::newRow("exact half of a large value") << 1234567.125;
        // The decimal literal is not what gets rounded: 2.675 is held as 2.67499... and becomes
        // 2.67, while 0.005 is held slightly above the half and becomes 0.01.
        QTest::newRow("stored below a half") << 2.675;
        QTest::newRow("stored below a half, 1.005") << 1.005;
        QTest::newRow("stored above a half") << 0.005;
        QTest::newRow("carries into the whole part") << 99.995;
        QTest::newRow("negative carry") << -99.995;
        // One step of a double to either side of the tie at 0.375 must give 0.38 and 0.37.
        QTest::newRow("just above a half") << std::nextafter(0.375, 1.0);
        QTest::newRow("just below a half") << std::nextafter(0.375, 0.0);
        QTest::newRow("largest of the fast form") << 999999999.994;
        QTest::newRow("work-area coordinate") << 612.3456;
    }

    void asQStringNumber()
    {
        QFETCH(double, value);
        QCOMPARE(written(value), QString::number(value, 'f', 2));
        QCOMPARE(GcodeNumber::moveLine("G1X", value, -value),
                 "G1X" + QString::number(value, 'f', 2) + "Y" + QString::number(-value, 'f', 2) + "\n");
    }

    // Values from the whole range of coordinates, many of them on or right
    // next to a halfway point.
    void asQStringNumberOverManyValues()
    {
        // The fixed seed gives the same values in each run, so a failure can be repeated.
        QRandomGenerator random(42);
        for (int i = 0; i < 20000; ++i) {
            const double any = random.bounded(2000.0) - 1000.0;
            const double thousandths = std::round(any * 1000.0) / 1000.0;
            // Thousandths ending in 5 lie on or beside a halfway point, and nextafter() moves one
            // step to either side; odd multiples of an eighth such as 0.375 hit it exactly. The
            // last candidate reaches magnitudes near 1e9, the end of the fast form.
            const double candidates[] = {any, thousandths, std::nextafter(thousandths, 1e9),
                                         std::nextafter(thousandths, -1e9), std::round(any * 8.0) / 8.0,
                                         any * 1e6};
            for (const double value : candidates)
                QCOMPARE(written(value), QString::number(value, 'f', 2));
        }
    }

    void beyondTheFastFormWritesNothing_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("1e9") << 1e9;
        QTest::newRow("-1e12") << -1e12;
        QTest::newRow("infinite") << qInf();
        QTest::newRow("not a number") << qQNaN();
    }

    void beyondTheFastFormWritesNothing()
    {
        QFETCH(double, value);
        char text[GcodeNumber::MaxLength];
        QCOMPARE(GcodeNumber::writeFixed2(value, text), 0);
        // The line is still written as QString::number writes it.
        QCOMPARE(GcodeNumber::moveLine("G0X", value, 1.0),
                 "G0X" + QString::number(value, 'f', 2) + "Y1.00\n");
    }
};

QTEST_APPLESS_MAIN(TstGcodeNumber)
#include "tst_gcodeNumber.moc"
