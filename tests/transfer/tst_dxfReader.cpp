// Reading DXF text into the parsed drawing: typing of groups, sections,
// tables, blocks, entities and the colour palette.
#include "support/dxfBuilder.h"
#include "transfer/dxfDefinedColor.h"
#include "transfer/dxfParser.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>


// Tests the DXF reader stage by stage and as a whole. Typing, pairing and section splitting are
// fed lines directly, tables and entities go through read, and the last test calls the conversion
// to SVG. The expected values pin down lenient behaviour as well, such as which malformed parts
// are dropped and which make the reading fail.
class TstDxfReader : public QObject
{
    Q_OBJECT

private slots:
    void groupTyping_data();
    void groupTyping();
    void unreadableLines_data();
    void unreadableLines();
    void linesAreTrimmedAndPaired();
    void endOfFileEndsReading();
    void sections_data();
    void sections();
    void layerTable();
    void lastTableOfAKindWins();
    void styleTable();
    void header();
    void blocks();
    void markersInAnyGroupCode();
    void lwpolylineVertices();
    void vertexChains();
    void arcAngles();
    void insertDefaultsAndFields();
    void splineFields();
    void commonFields();
    void palette_data();
    void palette();
    void layerColorOutOfRange_data();
    void layerColorOutOfRange();
    void failedReadLeavesOutputAlone_data();
    void failedReadLeavesOutputAlone();

private:
    // Reads the builder's text through a file, as the loader does.
    bool read(const DxfBuilder &dxf, ST_DXF_SECTIONS *drawing);
    QString writeFile(const DxfBuilder &dxf);

    // One parser serves the calls within this object, so a test also relies on earlier readings
    // leaving nothing behind in it.
    DxfParser m_parser;
    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TstDxfReader::writeFile(const DxfBuilder &dxf)
{
    // The counter rises before use, so the first file is drawing1.dxf and a test that reads twice
    // gets two separate files.
    const QString path = m_dir.filePath(QStringLiteral("drawing%1.dxf").arg(++m_files));
    if (!dxf.save(path))
        return QString();
    return path;
}

// Runs the four stages in order: file to trimmed lines, lines to typed records, records to
// sections, sections to the drawing. The first two can fail, and then the drawing has not been
// touched; the last two report nothing, so a true result says only that the text was readable.
bool TstDxfReader::read(const DxfBuilder &dxf, ST_DXF_SECTIONS *drawing)
{
    QStringList lines;
    if (!m_parser.toLines(writeFile(dxf), &lines))
        return false;
    QList<ST_DXF_TYPE_A_VALUE> records;
    if (!m_parser.convertToTypesAndValues(lines, &records))
        return false;
    QList<QList<ST_DXF_TYPE_A_VALUE>> sections;
    m_parser.separateSections(records, &sections);
    m_parser.reduceSection(sections, drawing);
    return true;
}

// The valueType column is 0 for a real, 1 for an integer and 2 for text. The rows sit at the edges
// of the ranges: 10 to 59 and 210 to 239 are real, 60 to 99 integer, and the codes tried outside
// them text. Fields that do not belong to the type are expected to stay 0 or empty.
void TstDxfReader::groupTyping_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("valueType");
    QTest::addColumn<double>("doubleValue");
    QTest::addColumn<int>("intValue");
    QTest::addColumn<QString>("stringValue");

    QTest::newRow("10 real") << 10 << "1.5" << 0 << 1.5 << 0 << "";
    QTest::newRow("20 real with sign") << 20 << "+2.5E-1" << 0 << 0.25 << 0 << "";
    QTest::newRow("30 infinite") << 30 << "inf" << 0 << qInf() << 0 << "";
    QTest::newRow("31 infinite in capitals") << 31 << "-INF" << 0 << -qInf() << 0 << "";
    QTest::newRow("59 real") << 59 << "-2e3" << 0 << -2000.0 << 0 << "";
    QTest::newRow("210 real") << 210 << "1" << 0 << 1.0 << 0 << "";
    QTest::newRow("239 real") << 239 << "0.25" << 0 << 0.25 << 0 << "";
    QTest::newRow("60 integer") << 60 << "1" << 1 << 0.0 << 1 << "";
    QTest::newRow("99 integer") << 99 << "-7" << 1 << 0.0 << -7 << "";
    // Integer groups accept a fraction and cut it off toward zero, so 1.9 gives 1 and -1.9 gives
    // -1 instead of -2.
    QTest::newRow("70 '1.9' truncates") << 70 << "1.9" << 1 << 0.0 << 1 << "";
    QTest::newRow("70 '-1.9' truncates toward zero") << 70 << "-1.9" << 1 << 0.0 << -1 << "";
    // 4294967295 is 2^32 - 1. Clamping gives 2147483647, where a plain wrap to 32 bits would give
    // -1.
    QTest::newRow("90 beyond int is clamped") << 90 << "4294967295" << 1 << 0.0
                                              << std::numeric_limits<int>::max() << "";
    QTest::newRow("0 text") << 0 << "LINE" << 2 << 0.0 << 0 << "LINE";
    QTest::newRow("9 text") << 9 << "$EXTMIN" << 2 << 0.0 << 0 << "$EXTMIN";
    QTest::newRow("100 text") << 100 << "AcDbLine" << 2 << 0.0 << 0 << "AcDbLine";
    // 209 lies just below the second real range, so a value that looks like a number must stay a
    // string.
    QTest::newRow("209 text") << 209 << "1.5" << 2 << 0.0 << 0 << "1.5";
    QTest::newRow("240 text") << 240 << "x" << 2 << 0.0 << 0 << "x";
    QTest::newRow("280 '1' stays text") << 280 << "1" << 2 << 0.0 << 0 << "1";
    QTest::newRow("1000 text") << 1000 << "extended" << 2 << 0.0 << 0 << "extended";
    QTest::newRow("-1 text") << -1 << "abc" << 2 << 0.0 << 0 << "abc";
}

void TstDxfReader::groupTyping()
{
    QFETCH(int, code);
    QFETCH(QString, value);

    QList<ST_DXF_TYPE_A_VALUE> records;
    QVERIFY(m_parser.convertToTypesAndValues({QString::number(code), value}, &records));
    QCOMPARE(records.size(), 1);
    const ST_DXF_TYPE_A_VALUE &record = records.first();
    QCOMPARE(record.code, code);
    // QTEST compares with the data column of the given name. Checking the fields that do not match
    // the type as well catches a value stored in the wrong one.
    QTEST(record.valueType, "valueType");
    QTEST(record.doubleValue, "doubleValue");
    QTEST(record.intValue, "intValue");
    QTEST(record.stringValue, "stringValue");
}

// Each row holds at least one pair whose code is no integer or whose value does not fit the type
// its code asks for. Text values have no such row, since any string will do for them.
void TstDxfReader::unreadableLines_data()
{
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("code not a number") << QStringList{"abc", "LINE"};
    QTest::newRow("empty code line") << QStringList{"", "LINE"};
    QTest::newRow("code with a fraction") << QStringList{"1.5", "x"};
    QTest::newRow("real not a number") << QStringList{"10", "abc"};
    // Spellings of infinity and NaN that QString does not read are no numbers.
    QTest::newRow("real 'infinity'") << QStringList{"10", "infinity"};
    QTest::newRow("real '-nan'") << QStringList{"20", "-nan"};
    QTest::newRow("real 'nan(1)'") << QStringList{"40", "nan(1)"};
    QTest::newRow("integer not finite") << QStringList{"70", "nan"};
    QTest::newRow("integer not a number") << QStringList{"70", "abc"};
    // Two good pairs come first, so the conversion must still fail when it has already produced
    // records. The comma in 1,5 is not taken as a decimal point.
    QTest::newRow("bad pair after good ones") << QStringList{"0", "SECTION", "2", "ENTITIES", "10", "1,5"};
    QTest::newRow("blank line where a code belongs") << QStringList{"0", "SECTION", "", "ENTITIES"};
}

void TstDxfReader::unreadableLines()
{
    QFETCH(QStringList, lines);
    QList<ST_DXF_TYPE_A_VALUE> records;
    QVERIFY(!m_parser.convertToTypesAndValues(lines, &records));
}

// Lines are stripped at both ends and then taken in twos, code before value. The five lines here
// make two records, and the lone 10 has no value to go with.
void TstDxfReader::linesAreTrimmedAndPaired()
{
    QStringList lines;
    QVERIFY(m_parser.toLines(writeFile(DxfBuilder().raw("  0").raw("LINE  ").raw("8").raw("  Walls ").raw("10")),
                             &lines));
    QCOMPARE(lines, (QStringList{"0", "LINE", "8", "Walls", "10"}));

    // The dangling code line at the end is dropped without failing.
    QList<ST_DXF_TYPE_A_VALUE> records;
    QVERIFY(m_parser.convertToTypesAndValues(lines, &records));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).stringValue, QStringLiteral("Walls"));

    // Cleared by hand, so the check on the empty input does not depend on whether the conversion
    // empties its output first.
    records.clear();
    QVERIFY(m_parser.convertToTypesAndValues(QStringList(), &records));
    QVERIFY(records.isEmpty());

    QVERIFY(!m_parser.toLines(m_dir.filePath("missing.dxf"), &lines));
}

void TstDxfReader::endOfFileEndsReading()
{
    // Writers often end the file with a newline or padding after EOF.
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("ENTITIES")
                               .line(0, 0, 1, 1)
                               .endSection()
                               .endOfFile()
                               .raw("")
                               .raw("")
                               .raw("garbage");
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    QCOMPARE(drawing.entities.size(), 1);

    QList<ST_DXF_TYPE_A_VALUE> records;
    // A blank code line fails the conversion elsewhere, so success here shows that nothing after
    // EOF is looked at. The EOF pair itself is still delivered, hence one record.
    QVERIFY(m_parser.convertToTypesAndValues({"0", "EOF", "", "x"}, &records));
    QCOMPARE(records.size(), 1);
}

// The sizes count the records between the markers, with the markers themselves left out. In the
// first row HEADER holds just its name record, giving 1, and ENTITIES holds its name and the LINE,
// giving 2.
void TstDxfReader::sections_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("sectionSizes");

    QTest::newRow("two sections, EOF dropped")
        << QStringList{"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                       "0", "LINE", "0", "ENDSEC", "0", "EOF"}
        << QList<int>{1, 2};
    QTest::newRow("lower-case section is no marker")
        << QStringList{"0", "section", "2", "ENTITIES", "0", "ENDSEC"} << QList<int>{};
    QTest::newRow("ENDSEC without SECTION ignored")
        << QStringList{"0", "ENDSEC", "0", "SECTION", "2", "A", "0", "ENDSEC"} << QList<int>{1};
    // A section is handed over at its ENDSEC. B never reaches one, so only A remains, with its
    // name as the single record.
    QTest::newRow("unclosed section dropped")
        << QStringList{"0", "SECTION", "2", "A", "0", "ENDSEC", "0", "SECTION", "2", "B"} << QList<int>{1};
    // The size 1 belongs to B. The two records collected for A, its name and the group 8, are lost
    // when the next SECTION starts.
    QTest::newRow("second SECTION drops the open one")
        << QStringList{"0", "SECTION", "2", "A", "8", "x", "0", "SECTION", "2", "B", "0", "ENDSEC"}
        << QList<int>{1};
    // Section markers count only under group code 0. SECTION under 2 and ENDSEC under 9 are
    // therefore ordinary records, which makes 2.
    QTest::newRow("marker in another group code is a record")
        << QStringList{"0", "SECTION", "2", "SECTION", "9", "ENDSEC", "0", "ENDSEC"} << QList<int>{2};
    QTest::newRow("empty section kept") << QStringList{"0", "SECTION", "0", "ENDSEC"} << QList<int>{0};
}

void TstDxfReader::sections()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, sectionSizes);

    QList<ST_DXF_TYPE_A_VALUE> records;
    QVERIFY(m_parser.convertToTypesAndValues(lines, &records));
    QList<QList<ST_DXF_TYPE_A_VALUE>> sections;
    m_parser.separateSections(records, &sections);
    QList<int> sizes;
    for (const auto &section : sections)
        sizes << section.size();
    QCOMPARE(sizes, sectionSizes);

    // Empty sections and unknown ones are skipped without harm.
    ST_DXF_SECTIONS drawing;
    // Nothing is asserted about the drawing; the call has to get through section lists that are
    // empty, hold an empty section or carry unknown names.
    m_parser.reduceSection(sections, &drawing);
}

// A table of another kind comes first, so the reader has to pick the layer table by the name that
// follows the TABLE marker. Group 62 fills the colour, 6 the line type, 70 the flags and 390 the
// plot style.
void TstDxfReader::layerTable()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("TABLES")
                               .add(0, "TABLE").add(2, "LTYPE").add(70, 1)
                               .add(0, "LTYPE").add(2, "CONTINUOUS")
                               .add(0, "ENDTAB")
                               .add(0, "TABLE").add(2, "LAYER").add(70, 5)
                               .add(0, "LAYER").add(2, "0").add(62, 7).add(6, "CONTINUOUS")
                               .add(0, "LAYER").add(2, "Walls").add(62, 1).add(70, 4).add(390, "F")
                               .add(0, "LAYER").add(2, "LAYER").add(62, 3)
                               .add(0, "LAYER").add(2, "Dup").add(62, 2)
                               .add(0, "LAYER").add(2, "Dup").add(62, 5)
                               .add(0, "ENDTAB")
                               .endSection()
                               .endOfFile();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));

    const auto &layers = drawing.tables.layers;
    // The keys come back sorted, not in file order, and the two entries named Dup share one key.
    QCOMPARE(layers.keys(), (QStringList{"0", "Dup", "Walls"}));
    QCOMPARE(layers.value("0").colorNumber, 7);
    QCOMPARE(layers.value("0").lineType, QStringLiteral("CONTINUOUS"));
    const ST_DXF_TABLE_LAYER walls = layers.value("Walls");
    QCOMPARE(walls.colorNumber, 1);
    QCOMPARE(walls.flags, 4);
    QCOMPARE(walls.plotStyle, QStringLiteral("F"));
    // A layer named exactly like the marker is taken for one.
    QVERIFY(!layers.contains("LAYER"));
    // The later entry replaces the earlier one of the same name, so colour 5 wins over 2.
    QCOMPARE(layers.value("Dup").colorNumber, 5);
}

// Within one TABLES section a finished table replaces the previous one of its kind, so First is
// gone once Second is closed. The third table has no ENDTAB and must not replace anything.
void TstDxfReader::lastTableOfAKindWins()
{
    DxfBuilder dxf;
    dxf.beginSection("TABLES")
        .add(0, "TABLE").add(2, "LAYER")
        .add(0, "LAYER").add(2, "First").add(62, 1)
        .add(0, "ENDTAB")
        .add(0, "TABLE").add(2, "LAYER")
        .add(0, "LAYER").add(2, "Second").add(62, 2)
        .add(0, "ENDTAB")
        .add(0, "TABLE").add(2, "LAYER")
        .add(0, "LAYER").add(2, "Unclosed").add(62, 3)
        .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    QCOMPARE(drawing.tables.layers.keys(), QStringList{"Second"});

    // A second TABLES section adds to the same tables.
    DxfBuilder more;
    more.layerTables({{"A", 1}}).layerTables({{"B", 2}});
    ST_DXF_SECTIONS twice;
    QVERIFY(read(more, &twice));
    QCOMPARE(twice.tables.layers.keys(), (QStringList{"A", "B"}));
}

// The two styles list their groups in different orders, which shows that fields are filled by
// group code and not by position. Group 40 is the fixed height, 41 the width factor, 42 the last
// height, 50 the oblique angle and 71 the generation flags.
void TstDxfReader::styleTable()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("TABLES")
                               .add(0, "TABLE").add(2, "STYLE").add(70, 2)
                               .add(0, "STYLE").add(2, "Standard").add(70, 0).add(40, 0.0).add(41, 1.0)
                               .add(50, 0.0).add(71, 0).add(42, 2.5).add(3, "txt").add(4, "")
                               .add(0, "STYLE").add(2, "Bold").add(3, "bold.shx").add(4, "big.shx").add(71, 2)
                               .add(40, 3.5).add(50, 15.0)
                               .add(0, "ENDTAB")
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    const auto &styles = drawing.tables.styles;
    QCOMPARE(styles.size(), 2);
    QCOMPARE(styles.value("Standard").widthFactor, 1.0);
    QCOMPARE(styles.value("Standard").lastHeight, 2.5);
    QCOMPARE(styles.value("Standard").fontFile, QStringLiteral("txt"));
    const ST_DXF_TABLE_STYLE bold = styles.value("Bold");
    QCOMPARE(bold.bigFontFile, QStringLiteral("big.shx"));
    QCOMPARE(bold.generationFlags, 2);
    QCOMPARE(bold.fixedHeight, 3.5);
    QCOMPARE(bold.obliqueAngle, 15.0);
}

void TstDxfReader::header()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("HEADER")
                               .add(9, "$ACADVER").add(1, "AC1009")
                               .add(9, "$EXTMIN").add(10, -1.5).add(20, 2.0).add(30, 0.0).add(10, 99.0)
                               .add(9, "$EXTMAX").add(10, 40.0).add(20, 30.0).add(30, 0.0)
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    // The first group 10 after $EXTMIN counts. The extra 99.0, which follows the complete point,
    // must not overwrite -1.5.
    QCOMPARE(drawing.header.extMin.x, -1.5);
    QCOMPARE(drawing.header.extMin.y, 2.0);
    QCOMPARE(drawing.header.extMax.x, 40.0);
    QCOMPARE(drawing.header.extMax.y, 30.0);
}

// The groups before a block's first entity describe the block itself: 2 its name, 1 its path, 10
// and 20 its base point. The same codes later on belong to the entities, so the circle's centre
// must leave the base at 5.5 and -2.0.
void TstDxfReader::blocks()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("BLOCKS")
                               .add(0, "BLOCK").add(8, "0").add(2, "Empty").add(70, 0).add(10, 1.0).add(20, 1.0)
                               .add(0, "ENDBLK").add(8, "0")
                               .add(0, "BLOCK").add(8, "0").add(2, "Door").add(70, 0).add(10, 5.5).add(20, -2.0)
                               .add(30, 0.0).add(3, "Door").add(1, "xref.dwg")
                               .line(0, 0, 10, 0, "Walls")
                               .entity("CIRCLE").add(10, 1.0).add(20, 2.0).add(40, 3.0)
                               .add(0, "ENDBLK").add(8, "0")
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    // The block Empty closes without any entity and is not kept, so Door is the first and only
    // one.
    QCOMPARE(drawing.blocks.size(), 1);
    const ST_DXF_BLOCK &door = drawing.blocks.first();
    QCOMPARE(door.name, QStringLiteral("Door"));
    QCOMPARE(door.path, QStringLiteral("xref.dwg"));
    QCOMPARE(door.baseX, 5.5);
    QCOMPARE(door.baseY, -2.0);
    QCOMPARE(door.entities.size(), 2);
    QCOMPARE(door.entities.at(0).type, int(DXF_ENTITIE_LINE));
    QCOMPARE(door.entities.at(0).common.layer, QStringLiteral("Walls"));
    QCOMPARE(door.entities.at(0).x[1], 10.0);
    QCOMPARE(door.entities.at(1).type, int(DXF_ENTITIE_CIRCLE));
    QCOMPARE(door.entities.at(1).radius, 3.0);
}

void TstDxfReader::markersInAnyGroupCode()
{
    // Table, block and header markers are recognised by their text alone.
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("HEADER")
                               .add(1, "$EXTMAX").add(10, 7.0).add(20, 8.0)
                               .endSection()
                               .beginSection("TABLES")
                               .add(5, "TABLE").add(2, "LAYER")
                               .add(0, "LAYER").add(2, "Walls").add(62, 1)
                               .add(3, "ENDTAB")
                               .endSection()
                               .beginSection("BLOCKS")
                               .add(1000, "BLOCK").add(2, "Odd").line(0, 0, 1, 1)
                               .add(8, "ENDBLK")
                               .add(0, "BLOCK").add(2, "Cut short").line(0, 0, 2, 2)
                               .entity("LINE", "ENDBLK").add(10, 3.0) // a layer named like the marker
                               .add(0, "ENDBLK")
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    // The variable name stands under group 1 here instead of 9 and is still found, unlike the
    // section markers, which need code 0.
    QCOMPARE(drawing.header.extMax.x, 7.0);
    QCOMPARE(drawing.header.extMax.y, 8.0);
    QCOMPARE(drawing.tables.layers.keys(), QStringList{"Walls"});
    // Odd opens under group 1000 and closes under group 8, and still counts as a complete block.
    QCOMPARE(drawing.blocks.size(), 2);
    QCOMPARE(drawing.blocks.at(0).name, QStringLiteral("Odd"));
    QCOMPARE(drawing.blocks.at(0).entities.size(), 1);
    // The layer name ends the block: its LINE entry is cut at the name.
    QCOMPARE(drawing.blocks.at(1).entities.size(), 2);
    // The text ENDBLK was consumed as the end of the block before it could become the layer. The
    // group 10 and the real ENDBLK that follow lie outside any block and add none.
    QVERIFY(drawing.blocks.at(1).entities.at(1).common.layer.isEmpty());
}

void TstDxfReader::lwpolylineVertices()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("ENTITIES")
                               .entity("LWPOLYLINE", "L").add(90, 2).add(70, 129).add(20, 9.0).add(42, 9.0)
                               .add(10, 1.0).add(20, 2.0).add(42, 0.5).add(40, 7.0)
                               .add(10, 3.0).add(20, 4.0).add(39, 0.25)
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    QCOMPARE(drawing.entities.size(), 1);
    const ST_DXF_ENTITIE &polyline = drawing.entities.first();
    QCOMPARE(polyline.type, int(DXF_ENTITIE_LWPOLYLINE));
    // Only the lowest flag bit means closed: 129 is 128 + 1, and the result is 1, not 129.
    QCOMPARE(polyline.closed, 1);
    // The thickness comes after the last vertex in the text and must still reach the polyline.
    QCOMPARE(polyline.polylineThickness, 0.25);
    QCOMPARE(polyline.vertices.size(), 2);
    QCOMPARE(polyline.vertices.at(0).x, 1.0);
    QCOMPARE(polyline.vertices.at(0).y, 2.0);
    QCOMPARE(polyline.vertices.at(0).bulge, 0.5);
    QCOMPARE(polyline.vertices.at(1).x, 3.0);
    QCOMPARE(polyline.vertices.at(1).y, 4.0);
    // A vertex without a group 42 is straight; it must not inherit the 0.5 of the one before.
    QCOMPARE(polyline.vertices.at(1).bulge, 0.0);
}

// Old-style polylines spread their points over VERTEX entities that follow. The reader has to
// attach each one to the open polyline, until SEQEND closes it, and drop those that have none.
void TstDxfReader::vertexChains()
{
    const auto vertex = [](DxfBuilder &dxf, double x, double y, double bulge) {
        dxf.entity("VERTEX").add(10, x).add(20, y).add(42, bulge).add(70, 0);
    };
    DxfBuilder dxf;
    dxf.beginSection("ENTITIES");
    vertex(dxf, 9, 9, 0); // no polyline yet
    dxf.entity("POLYLINE", "P").add(66, 1).add(10, 0.0).add(20, 0.0).add(70, 1).add(39, 2.0);
    vertex(dxf, 1, 2, 0.5);
    dxf.line(0, 0, 1, 1); // does not close the polyline
    vertex(dxf, 3, 4, 0);
    dxf.entity("SEQEND");
    vertex(dxf, 7, 7, 0); // after SEQEND
    dxf.entity("POLYLINE").add(70, 0);
    vertex(dxf, 5, 6, 0);
    dxf.endSection();

    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    // Two polylines and the line between them. The vertices at 9,9 and 7,7 belong to no open
    // polyline and do not become entities of their own.
    QCOMPARE(drawing.entities.size(), 3);
    const ST_DXF_ENTITIE &first = drawing.entities.at(0);
    QCOMPARE(first.type, int(DXF_ENTITIE_POLYLINE));
    QCOMPARE(first.closed, 1);
    QCOMPARE(first.polylineThickness, 2.0);
    // Both 1,2 and 3,4 arrive although a LINE stands between them. The group 10 and 20 of the
    // POLYLINE itself are not counted as a point.
    QCOMPARE(first.vertices.size(), 2);
    QCOMPARE(first.vertices.at(0).bulge, 0.5);
    QCOMPARE(first.vertices.at(1).x, 3.0);
    QCOMPARE(drawing.entities.at(1).type, int(DXF_ENTITIE_LINE));
    // The second polyline starts afresh with 5,6, so neither the first chain nor the stray vertex
    // after SEQEND leaks into it.
    QCOMPARE(drawing.entities.at(2).vertices.size(), 1);
    QCOMPARE(drawing.entities.at(2).vertices.at(0).y, 6.0);
}

void TstDxfReader::arcAngles()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("ENTITIES")
                               .entity("ARC").add(10, 1.0).add(20, 2.0).add(40, 3.0).add(39, 0.5)
                               .add(50, 90.0).add(51, 180.0)
                               .entity("ELLIPSE").add(10, 1.0).add(20, 2.0).add(11, 0.0).add(21, 5.0)
                               .add(40, 0.5).add(41, 0.25).add(42, 6.0)
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    const ST_DXF_ENTITIE &arc = drawing.entities.at(0);
    QCOMPARE(arc.type, int(DXF_ENTITIE_ARC));
    // Arc angles are written in degrees and kept in radians, so 90 becomes pi / 2. The ellipse
    // parameters below must not go through the same conversion.
    QCOMPARE(arc.startAngle, M_PI / 2);
    QCOMPARE(arc.endAngle, M_PI);
    QCOMPARE(arc.arcThickness, 0.5);
    QCOMPARE(arc.centerY, 2.0);
    const ST_DXF_ENTITIE &ellipse = drawing.entities.at(1);
    QCOMPARE(ellipse.type, int(DXF_ENTITIE_ELLIPSE));
    // Groups 11 and 21 give the major axis, here 0 and 5, and group 40 is the axis ratio, whereas
    // for an arc 40 is the radius.
    QCOMPARE(ellipse.majorAxisY, 5.0);
    QCOMPARE(ellipse.axisRatio, 0.5);
    QCOMPARE(ellipse.startParam, 0.25); // radians, as written
    QCOMPARE(ellipse.endParam, 6.0);
}

void TstDxfReader::insertDefaultsAndFields()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("ENTITIES")
                               .entity("INSERT").add(2, "Plain")
                               .entity("INSERT").add(2, "Full").add(10, 1.0).add(20, 2.0).add(41, 3.0)
                               .add(42, 4.0).add(50, 30.0).add(70, 2).add(71, 3).add(44, 5.0).add(45, 6.0)
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    const ST_DXF_ENTITIE &plain = drawing.entities.at(0);
    QCOMPARE(plain.type, int(DXF_ENTITIE_INSERT));
    // Without groups 41 and 42 the scale must be 1; a default of 0 would collapse the inserted
    // block to a point.
    QCOMPARE(plain.scaleX, 1.0);
    QCOMPARE(plain.scaleY, 1.0);
    QCOMPARE(plain.rotation, 0.0);
    const ST_DXF_ENTITIE &full = drawing.entities.at(1);
    QCOMPARE(full.blockName, QStringLiteral("Full"));
    QCOMPARE(full.insertY, 2.0);
    QCOMPARE(full.scaleY, 4.0);
    // The rotation stays in degrees, unlike the angles of an arc, so code that uses it has to
    // convert it itself.
    QCOMPARE(full.rotation, 30.0);
    // Group 70 is the number of columns here, not a set of flags as it is for polylines; 71 is the
    // number of rows, and 45 the spacing between them.
    QCOMPARE(full.columnCount, 2);
    QCOMPARE(full.rowCount, 3);
    QCOMPARE(full.rowSpacing, 6.0);
    QVERIFY(full.transforms.isEmpty());
}

// Control points pair a group 10 with the next 20. The leading 20 of 99.0 has no 10 before it and
// is dropped, and the 41 between 2.0 and 3.0 does not break up the second pair.
void TstDxfReader::splineFields()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("ENTITIES")
                               .entity("SPLINE").add(20, 99.0).add(70, 11).add(71, 3).add(72, 8).add(73, 4)
                               .add(74, 0).add(42, 1e-9).add(43, 1e-8).add(44, 1e-7)
                               .add(40, 0.0).add(40, 0.0).add(40, 0.0).add(40, 0.0)
                               .add(40, 1.0).add(40, 1.0).add(40, 2.0).add(40, 1.5)
                               .add(10, 0.0).add(20, 1.0).add(10, 2.0).add(41, 0.5).add(20, 3.0)
                               .add(11, 8.0).add(21, 8.0)
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    const ST_DXF_ENTITIE &spline = drawing.entities.first();
    QCOMPARE(spline.type, int(DXF_ENTITIE_SPLINE));
    // The groups 11 and 21 at the end must not add 8,8 to the control points.
    QCOMPARE(spline.controlPoints, (QList<QPointF>{{0, 1}, {2, 3}}));
    // Knots are kept as written, repeated values included. The last one, 1.5 after 2, shows that
    // they are neither sorted nor rejected for falling.
    QCOMPARE(spline.knots, (QList<double>{0, 0, 0, 0, 1, 1, 2, 1.5}));
    QCOMPARE(spline.splineFlags, 11);
    // The flags 11 are 8 + 2 + 1; the lowest bit sets closed, while the full value is kept beside
    // it.
    QCOMPARE(spline.splineClosed, 1);
    QCOMPARE(spline.degree, 3);
    QCOMPARE(spline.knotCount, 8);
    // The count comes from group 73 and is not corrected to the two points actually read, so code
    // that loops over the points must go by the size of the list.
    QCOMPARE(spline.controlPointCount, 4);
    QCOMPARE(spline.knotTolerance, 1e-9);
    QCOMPARE(spline.fitTolerance, 1e-7);
}

void TstDxfReader::commonFields()
{
    const DxfBuilder dxf = DxfBuilder()
                               .beginSection("ENTITIES")
                               .entity("POINT", "Marks").add(6, "DASHED").add(48, 2.0).add(60, 0).add(62, 3)
                               .add(210, 0.0).add(220, 0.0).add(230, -1.0).add(10, 4.0).add(20, 5.0)
                               .add(39, 1.0)
                               .entity("SOLID").add(60, 1).add(10, 1.0).add(11, 2.0).add(12, 3.0).add(13, 4.0)
                               .add(20, 5.0).add(21, 6.0).add(22, 7.0).add(23, 8.0)
                               .entity("TEXT").add(1, "ignored")
                               .endSection();
    ST_DXF_SECTIONS drawing;
    QVERIFY(read(dxf, &drawing));
    // TEXT is not among the entities the reader keeps, so the point and the solid remain.
    QCOMPARE(drawing.entities.size(), 2);
    const ST_DXF_ENTITIE &point = drawing.entities.at(0);
    QCOMPARE(point.common.layer, QStringLiteral("Marks"));
    QCOMPARE(point.common.lineType, QStringLiteral("DASHED"));
    QCOMPARE(point.common.lineTypeScale, 2.0);
    // Group 60 says hidden, the field says visible, so the value is turned round: 0 gives 1 here,
    // and the 1 of the solid gives 0.
    QCOMPARE(point.common.visible, 1);
    QCOMPARE(point.common.colorNumber, 3);
    QCOMPARE(point.common.extrusionZ, -1.0);
    QCOMPARE(point.x[0], 4.0);
    QCOMPARE(point.thickness, 1.0);
    const ST_DXF_ENTITIE &solid = drawing.entities.at(1);
    QCOMPARE(solid.type, int(DXF_ENTITIE_SOLID));
    QCOMPARE(solid.common.visible, 0);
    // The solid has no group 48, so this is the default scale and not the 2.0 of the point before
    // it.
    QCOMPARE(solid.common.lineTypeScale, 1.0);
    // The last digit of the code picks the corner: 13 goes to x[3] and 22 to y[2]. The corners are
    // written out of pairs, first the x values and then the y values, so pairing by position would
    // fail.
    QCOMPARE(solid.x[3], 4.0);
    QCOMPARE(solid.y[2], 7.0);
}

void TstDxfReader::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("color");

    // A sample of the palette: the fixed colours at the start, the darker and paler shades of the
    // first hue from 10 to 19, the full tone of several further hues, and the greys that lighten
    // from 250 up to white at 255.
    const QVector<QPair<int, QColor>> rows = {
        {0, QColor(0, 0, 0)},         {1, QColor(255, 0, 0)},       {2, QColor(255, 255, 0)},
        {3, QColor(0, 255, 0)},       {4, QColor(0, 255, 255)},     {5, QColor(0, 0, 255)},
        {6, QColor(255, 0, 255)},     {7, QColor(255, 255, 255)},   {8, QColor(65, 65, 65)},
        {9, QColor(128, 128, 128)},   {10, QColor(255, 0, 0)},      {11, QColor(255, 170, 170)},
        {13, QColor(189, 126, 126)},  {15, QColor(129, 86, 86)},    {17, QColor(104, 69, 69)},
        {19, QColor(79, 53, 53)},     {20, QColor(255, 63, 0)},     {21, QColor(255, 191, 170)},
        {30, QColor(255, 127, 0)},    {40, QColor(255, 191, 0)},    {50, QColor(255, 255, 0)},
        {90, QColor(0, 255, 0)},      {130, QColor(0, 255, 255)},   {170, QColor(0, 0, 255)},
        {210, QColor(255, 0, 255)},   {240, QColor(255, 0, 63)},    {250, QColor(51, 51, 51)},
        {251, QColor(80, 80, 80)},    {252, QColor(105, 105, 105)}, {253, QColor(130, 130, 130)},
        {254, QColor(190, 190, 190)}, {255, QColor(255, 255, 255)},
    };
    for (const auto &row : rows)
        QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
}

void TstDxfReader::palette()
{
    QFETCH(int, index);
    QFETCH(QColor, color);
    QCOMPARE(DXF_DEFINED_COLOR::IndexOf[index], color);
    QCOMPARE(DXF_DEFINED_COLOR::IndexOf[index].alpha(), 255);
}

// The sign is ignored, so -1 finds colour 1. Beyond 255 in either direction the result falls back
// to index 0. The smallest int needs its own row, because its negation does not fit into an int.
void TstDxfReader::layerColorOutOfRange_data()
{
    QTest::addColumn<int>("colorNumber");
    QTest::addColumn<int>("index");

    QTest::newRow("in range") << 30 << 30;
    QTest::newRow("layer off keeps its colour") << -1 << 1;
    QTest::newRow("layer off, colour 255") << -255 << 255;
    QTest::newRow("256") << 256 << 0;
    QTest::newRow("-256") << -256 << 0;
    QTest::newRow("int min") << std::numeric_limits<int>::min() << 0;
    QTest::newRow("int max") << std::numeric_limits<int>::max() << 0;
}

void TstDxfReader::layerColorOutOfRange()
{
    QFETCH(int, colorNumber);
    QFETCH(int, index);
    // The expected colour is taken from the table by index, so this test covers the choice of
    // index and leaves the colours themselves to the palette test.
    QCOMPARE(DxfParser::layerColor(colorNumber), DXF_DEFINED_COLOR::IndexOf[index]);
}

void TstDxfReader::failedReadLeavesOutputAlone_data()
{
    QTest::addColumn<QString>("text");

    // The blank line shifts the pairing by one: it is read as a group code with the 0 after it as
    // value, and the conversion fails there.
    QTest::newRow("blank line before EOF") << "0\nSECTION\n2\nENTITIES\n\n0\nENDSEC\n0\nEOF\n";
    QTest::newRow("real value garbled") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1..5\n0\nENDSEC\n";
    QTest::newRow("garbage group code") << "0\nSECTION\n2\nENTITIES\n0\nLINE\nxx\n1\n";
}

// The text is written directly, without the builder, so that its broken lines reach the parser
// exactly as given.
void TstDxfReader::failedReadLeavesOutputAlone()
{
    QFETCH(QString, text);
    const QString path = m_dir.filePath("broken.dxf");
    QFile file(path);
    // The data rows share one file name, so the file is truncated to keep the tail of a longer
    // text from an earlier row out of the next.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    // A known value in the output shows whether a failing call wrote to it; an empty array could
    // not tell an untouched output from a cleared one.
    QByteArray svg("untouched");
    QVERIFY(!m_parser.dxfToSvg(path, svg));
    QCOMPARE(svg, QByteArray("untouched"));
    // A file that does not exist has to behave like an unreadable one. The output still holds the
    // marker from before, so the same comparison serves again.
    QVERIFY(!m_parser.dxfToSvg(m_dir.filePath("missing.dxf"), svg));
    QCOMPARE(svg, QByteArray("untouched"));
}

QTEST_GUILESS_MAIN(TstDxfReader)
#include "tst_dxfReader.moc"
