#include "support/dxfBuilder.h"
#include "transfer/paramData.h"
#include "transfer/processTime.h"
#include "transfer/svgParser.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// A drawing file all the way to the machine's text: DXF to SVG, loading,
// placement, G-code and the time estimate of that G-code.
class TstJobChain : public QObject
{
    Q_OBJECT

private slots:
    void dxfOutlineBecomesPlacedMovesAndAnEstimate()
    {
        QTemporaryDir dir;
        DxfBuilder dxf;
        dxf.layerTables({{"CUT", 1}}).beginSection("ENTITIES")
            .line(0, 0, 100, 0, "CUT").line(100, 0, 100, 50, "CUT")
            .line(100, 50, 0, 50, "CUT").line(0, 50, 0, 0, "CUT")
            .endSection().endOfFile();
        const QString path = dir.filePath("plate.dxf");
        QVERIFY(dxf.save(path));

        SvgParser parser;
        QVERIFY(parser.loadFile(path));
        QCOMPARE(parser.colorMap(), QList<QColor>{QColor(255, 0, 0)});

        ParamData row(parser.colorMap().first(), 3000, 80, PARAM_USE_CUT, 1);
        const QStringList gcode = parser.toGcode(1, 0, 0, 1, 10, 20, {&row});
        QVERIFY(!gcode.isEmpty());
        QCOMPARE(gcode.first(), QString("G1F3000\nS204\n"));
        QCOMPARE(gcode.last(), QString("\n~\n"));

        // Every move lies on the placed rectangle (10..110 x 20..70), and all
        // four corners are visited.
        const QRegularExpression move("^G[01]X(-?[0-9.]+)Y(-?[0-9.]+)\n$");
        QSet<QString> corners;
        int moves = 0;
        for (const QString &piece : gcode.mid(1, gcode.size() - 2)) {
            const QRegularExpressionMatch m = move.match(piece);
            QVERIFY2(m.hasMatch(), qPrintable(piece));
            const double x = m.captured(1).toDouble();
            const double y = m.captured(2).toDouble();
            const bool onEdge = ((qAbs(x - 10) < 0.011 || qAbs(x - 110) < 0.011) && y > 19.99 && y < 70.01)
                || ((qAbs(y - 20) < 0.011 || qAbs(y - 70) < 0.011) && x > 9.99 && x < 110.01);
            QVERIFY2(onEdge, qPrintable(piece));
            corners.insert(m.captured(1) + "," + m.captured(2));
            ++moves;
        }
        QVERIFY(moves >= 5);
        for (const char *corner : {"10.00,20.00", "110.00,20.00", "110.00,70.00", "10.00,70.00"})
            QVERIFY2(corners.contains(corner), corner);

        // 300 mm at 3000 mm/min is 6 s of cutting, plus the corners and the
        // seek to the start.
        const int seconds = ProcessTime(gcode.join(QString())).calc();
        QVERIFY2(seconds >= 6 && seconds <= 9, qPrintable(QString::number(seconds)));
    }
};

QTEST_GUILESS_MAIN(TstJobChain)
#include "tst_jobChain.moc"
