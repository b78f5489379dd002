/*
 * Drives ItemInfo through its life: loading from a generated file, being fitted onto a scene,
 * copied, and turned into G-code. A typical test writes its input into a temporary directory,
 * calls setup() with DefaultRow, changes the frame or the parameter rows directly, and then checks
 * the fields or the G-code. The G-code tests compare the text kept in the item with what its
 * parser writes for the same matrix and rows. The SysParam singleton is shared by the whole
 * process, so the three settings that tests alter are saved before a test and put back after it.
 */
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "support/dxfBuilder.h"
#include "support/canvasFixture.h"
#include "support/itemFixture.h"
#include "transfer/imgParser.h"
#include "transfer/parserCore.h"
#include "transfer/svgParser.h"

#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The item frees its rows only; its frame and parser are the store's to free.
struct Item
{
    ItemInfo info;
    // The body runs before info is destroyed, so both pointers can still be read. Deleting null
    // does nothing, which failed loads rely on because their frame stays null.
    ~Item()
    {
        delete info.frame;
        delete info.parser;
    }
};

// Template for the rows that setup() creates: speed 3000, laser power 100, engraving, one pass. A
// row may get another colour from the file, but setupFromFiles expects the other values unchanged.
const ParamData DefaultRow(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);

// The tolerance is absolute and applies to x, y, width and height separately. Unlike a relative
// comparison it also works for coordinates that should be 0.
bool near(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance
        && std::abs(a.height() - b.height()) <= tolerance;
}

// A red outline and a blue filled square: the fill's hatch follows the
// fill settings.
QByteArray filledDrawing(double size)
{
    // The view box maps one unit to one millimetre. With size 30 the outline runs from 5 to 35 and
    // the square is 15 wide, from 10 to 25. arg() replaces every occurrence of a marker, so one
    // value serves several coordinates.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"60mm\" "
                          "viewBox=\"0 0 60 60\"><path d=\"M5 5 H%1 V%1 H5 Z\" fill=\"none\" "
                          "stroke=\"#ff0000\"/><rect x=\"10\" y=\"10\" width=\"%2\" height=\"%2\" "
                          "fill=\"#0000ff\" stroke=\"none\"/></svg>")
        .arg(5 + size)
        .arg(size / 2)
        .toUtf8();
}

// Tests write curRect and angle straight into the frame, so the values derived from them have to
// be renewed by hand: first the anchor, then the scale, and the matrix last.
void placeFrame(GraphicsFlexibleFrame *frame)
{
    frame->setAnchorCenter();
    frame->updateScale();
    frame->updateMatrix();
}

// What the item's parser writes for the item as it stands, past any reuse.
QStringList freshGcode(const ItemInfo &info)
{
    const GraphicsFlexibleFrame *frame = info.frame;
    // The frame counts only through its six transform values, and the rows are passed as they are
    // now. The kept info.gcode is neither read nor written, so comparing the two reveals outdated
    // text.
    return info.parser->toGcode(frame->transformParam0(), frame->transformParam1(),
                                frame->transformParam2(), frame->transformParam3(),
                                frame->transformParam4(), frame->transformParam5(), info.params);
}

QString text(const QRectF &r)
{
    // Used for failure messages: QRectF(45, -45, 10, 100) becomes "45,-45 10x100". arg() prints
    // six significant digits, so two rectangles that near() tells apart may look the same here.
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills the table for the test it
// is named after, and init() and cleanup() surround every table row. The temporary directory is
// shared by all tests and removed with this object.
class TstItemInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The initial values of these three fields are mere placeholders; init() overwrites them with
    // the current settings before a test reads them.
    double fillPitch = 0;
    bool effectiveFill = true;
    double strokeWidth = 0;

    // The kind decides the contents and the name decides the suffix, independently of each other.
    // That is how plain text ends up in "broken.svg". Returns an empty path if the DXF file can't
    // be saved.
    QString fixture(const QString &kind, const QString &name)
    {
        if (kind == "png")
            return ItemFixture::picture(dir, name, 6, 4, "PNG");
        if (kind == "jpeg")
            return ItemFixture::picture(dir, name, 6, 4, "JPEG");
        if (kind == "three colours")
            return ItemFixture::drawing(dir, name, 20, 10, {Qt::red, Qt::green, Qt::blue});
        if (kind == "svg")
            return ItemFixture::drawing(dir, name, 20, 10);
        if (kind == "dxf") {
            // The two lines name just their layer, so their colour has to come from the layer
            // table. Colour number 1 is red in DXF, hence the single red row expected in
            // setupFromFiles.
            DxfBuilder dxf;
            dxf.layerTables({{"CUT", 1}}).beginSection("ENTITIES")
                .line(0, 0, 30, 0, "CUT").line(30, 0, 30, 20, "CUT")
                .endSection().endOfFile();
            const QString path = dir.filePath(name);
            return dxf.save(path) ? path : QString();
        }
        // Any kind not handled above ends here, so a mistyped kind yields a text file rather than
        // an error.
        return ItemFixture::text(dir, name, "not a picture");
    }

private slots:
    void init()
    {
        const SysParam *settings = SysParam::getInstance();
        fillPitch = settings->getFillPitch();
        effectiveFill = settings->getEffectiveFill();
        strokeWidth = settings->getStrokeWidth();
    }

    // Qt Test calls this even when a check has failed and left the test early, so a doubled fill
    // pitch or a disabled fill can't leak into the next row.
    void cleanup()
    {
        SysParam *settings = SysParam::getInstance();
        settings->setFillPitch(fillPitch);
        settings->setEffectiveFill(effectiveFill);
        settings->setStrokeWidth(strokeWidth);
    }

    // The states are those of loadStateTexts: 0 is success, 1 a failed load, 3 an unsupported
    // file. Parser type 1 belongs to pictures and 2 to drawings, while -1 stands for an item
    // without a parser.
    void setupFromFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("parserType");
        QTest::addColumn<QList<QColor>>("rowColours");
        const QList<QColor> black = {Qt::black};
        QTest::newRow("png") << "png" << "logo.png" << 0 << "logo" << "png" << 1 << black;
        // The suffix keeps the case it has in the file name, although RasterSuffixList holds
        // lower-case entries alone.
        QTest::newRow("upper-case jpeg") << "jpeg" << "Photo.JPG" << 0 << "Photo" << "JPG" << 1 << black;
        QTest::newRow("three colours") << "three colours" << "flags.svg" << 0 << "flags" << "svg" << 2
                                       << QList<QColor>{Qt::red, Qt::green, Qt::blue};
        QTest::newRow("dxf") << "dxf" << "plate.dxf" << 0 << "plate" << "dxf" << 2
                             << QList<QColor>{QColor(255, 0, 0)};
        // The inner dots are dropped from the name, so formalName() gives "abc.svg" and differs
        // from the name on disk.
        QTest::newRow("dots in the name") << "svg" << "a.b.c.svg" << 0 << "abc" << "svg" << 2 << black;
        // Without a dot the suffix becomes "copied", which is in neither suffix list, so the file
        // is refused although its contents are a valid drawing.
        QTest::newRow("no dot") << "svg" << "drawing" << 3 << "" << "copied" << -1 << QList<QColor>{};
        QTest::newRow("unknown suffix") << "text" << "notes.txt" << 3 << "" << "txt" << -1 << QList<QColor>{};
        // The suffix alone picks the parser, so a file that can't be read still leaves a parser in
        // the item, but no name, rows or frame.
        QTest::newRow("broken drawing") << "text" << "broken.svg" << 1 << "" << "svg" << 2 << QList<QColor>{};
        QTest::newRow("broken picture") << "text" << "broken.png" << 1 << "" << "png" << 1 << QList<QColor>{};
    }

    void setupFromFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(int, state);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(int, parserType);
        QFETCH(QList<QColor>, rowColours);
        const QString path = fixture(kind, fileName);
        QVERIFY(!path.isEmpty());
        // Expected messages must be registered before setup() runs. Qt Test also fails the test if
        // a registered message never arrives, so this checks the logging too.
        if (state == 3)
            QTest::ignoreMessage(QtInfoMsg, "\"Unsupported image type.\"");
        if (state == 1)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("\"Fail to load image %1.\"").arg(path)));

        Item item;
        QCOMPARE(int(item.info.setup(path, DefaultRow)), state);
        QCOMPARE(item.info.name, name);
        QCOMPARE(item.info.suffix, suffix);
        QCOMPARE(item.info.filePath, path);
        QCOMPARE(item.info.copyIndex, -1);
        QCOMPARE(item.info.parser ? item.info.parser->parserType() : -1, parserType);
        QList<QColor> colours;
        for (const ParamData *row : item.info.params) {
            colours.append(row->color);
            // QCOMPARE needs both sides to have the same type, hence the casts to short.
            QCOMPARE(row->speed, short(3000));
            QCOMPARE(row->laserPower, short(100));
            QCOMPARE(row->processTimes, short(1));
            QCOMPARE(row->useType, PARAM_USE_ENGRAVE);
        }
        QCOMPARE(colours, rowColours);
        // A failed setup creates no frame, and the checks below would dereference it.
        if (state != 0) {
            QVERIFY(!item.info.frame);
            return;
        }
        QCOMPARE(item.info.formalName(), name + "." + suffix);
        QCOMPARE(item.info.frame->itemInfo, &item.info);
        QCOMPARE(item.info.isRaster(), parserType == 1);
        // A picture's frame has one handle fewer than a drawing's.
        QCOMPARE(CanvasFixture::handleCount(item.info.frame), parserType == 1 ? 8 : 9);
    }

    void placementShrinksAndClamps_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QRectF>("placed");
        // The smaller ratio wins: 400/500 = 0.8 against 300/200 = 1.5. Both sides shrink by 0.8,
        // giving 400 x 160 with the proportions kept.
        QTest::newRow("too large") << QSizeF(500, 200) << QPointF(0, 0) << QRectF(0, 0, 400, 160);
        // 390 + 30 = 420 is 20 beyond the right edge, so the item moves left to 370 and keeps its
        // size. The next row does the same downwards: 290 becomes 270.
        QTest::newRow("past the right edge") << QSizeF(30, 30) << QPointF(390, 10) << QRectF(370, 10, 30, 30);
        QTest::newRow("past the bottom edge") << QSizeF(30, 30) << QPointF(10, 290) << QRectF(10, 270, 30, 30);
        QTest::newRow("inside") << QSizeF(20, 10) << QPointF(50, 60) << QRectF(50, 60, 20, 10);
        // Where a saved item may stand, but a new one is fitted in.
        QTest::newRow("3 mm beyond the left edge") << QSizeF(20, 10) << QPointF(-3, 60) << QRectF(0, 60, 20, 10);
        QTest::newRow("3 mm beyond the top edge") << QSizeF(20, 10) << QPointF(50, -3) << QRectF(50, 0, 20, 10);
        QTest::newRow("exactly the work area") << QSizeF(400, 300) << QPointF(0, 0) << QRectF(0, 0, 400, 300);
    }

    void placementShrinksAndClamps()
    {
        QFETCH(QSizeF, size);
        QFETCH(QPointF, start);
        QFETCH(QRectF, placed);
        const QString path = ItemFixture::drawing(dir, "placed.svg", size.width(), size.height(),
                                                  {Qt::black}, start.x(), start.y());
        // The scene is declared before the item and so destroyed after it. In the opposite order a
        // test that stops early would let the scene delete the frame it still holds, and Item
        // would then delete it again.
        QGraphicsScene scene(0, 0, 400, 300);
        Item item;
        QCOMPARE(int(item.info.setup(path, DefaultRow)), 0);
        // setup() leaves the rectangle as the file has it, even outside the work area. The fitting
        // happens in setItemToScene().
        QVERIFY2(near(item.info.frame->curRect, QRectF(start, size)), qPrintable(text(item.info.frame->curRect)));
        item.info.setItemToScene(&scene);
        QVERIFY2(near(item.info.frame->curRect, placed), qPrintable(text(item.info.frame->curRect)));
        QCOMPARE(item.info.frame->scene(), &scene);
        QVERIFY(item.info.frame->isSelected());
        // The item the program placed itself passes the work-area check,
        // although the outline's pen reaches beyond the work area.
        QVERIFY(item.info.inWorkArea(scene.sceneRect()));
        QVERIFY(near(item.info.frame->placedShape(), placed));
        // The scene's bounding rectangle includes the pen, so it leaves the work area exactly when
        // the placed rectangle touches an edge. "Past the right edge" ends at 370 + 30 = 400 and
        // counts as touching.
        const bool onEdge = placed.left() == 0 || placed.top() == 0 || placed.right() == 400
            || placed.bottom() == 300;
        QCOMPARE(scene.sceneRect().contains(item.info.frame->sceneBoundingRect()), !onEdge);

        // Taken off the canvas the frame survives and can come back.
        item.info.removeItemFromScene(&scene);
        QVERIFY(!item.info.frame->scene());
        item.info.setItemToScene(&scene);
        QVERIFY(near(item.info.frame->curRect, placed));
        // removeItem() hands ownership back to the caller, so Item can delete the frame.
        scene.removeItem(item.info.frame);
    }

    void rotatedItemCrossingTheEdgeIsOutside()
    {
        const QString path = ItemFixture::drawing(dir, "bar.svg", 100, 10, {Qt::black}, 0, 0);
        QGraphicsScene scene(0, 0, 400, 300);
        Item item;
        QCOMPARE(int(item.info.setup(path, DefaultRow)), 0);
        item.info.setItemToScene(&scene);
        QVERIFY(item.info.inWorkArea(scene.sceneRect()));
        // Turned upright about its centre (50, 5), the bar reaches 45 mm
        // above the work area; its unrotated rectangle still lies inside.
        item.info.frame->angle = 90;
        item.info.frame->updateMatrix();
        QVERIFY(!item.info.inWorkArea(scene.sceneRect()));
        QVERIFY(scene.sceneRect().contains(item.info.frame->curRect));
        QRectF range;
        item.info.applyProcessRange(&range);
        // The range starts as a null rectangle, so it ends up as the bounds of this item alone.
        // Around the centre (50, 5) the upright bar covers x from 45 to 55 and y from 5 - 50 = -45
        // to 55.
        QVERIFY2(near(range, QRectF(45, -45, 10, 100)), qPrintable(text(range)));
        scene.removeItem(item.info.frame);
    }

    void copiesAreIndependentAndOffsetByTheirIndex()
    {
        const QString path = ItemFixture::drawing(dir, "copied.svg", 20, 10, {Qt::red, Qt::blue});
        Item source;
        QCOMPARE(int(source.info.setup(path, DefaultRow)), 0);
        // The rectangle is twice the drawing's 20 x 10, and the source's anchor and scale are not
        // renewed. The anchor (70, 70) and scale 2 checked below must therefore be worked out for
        // the copy from its rectangle.
        source.info.frame->curRect = QRectF(50, 60, 40, 20);
        source.info.frame->angle = -30;
        source.info.params.at(1)->speed = 1200;

        Item copy;
        QCOMPARE(int(copy.info.setup(source.info)), 0);
        QCOMPARE(copy.info.copyIndex, 1);
        QCOMPARE(copy.info.formalName(), source.info.formalName());
        QCOMPARE(copy.info.filePath, source.info.filePath);
        QCOMPARE(copy.info.frame->curRect, QRectF(50, 60, 40, 20));
        QCOMPARE(copy.info.frame->angle, -30.0);
        QCOMPARE(copy.info.frame->anchor, QPointF(70, 70));
        QCOMPARE(copy.info.frame->scaleX, 2.0);
        QVERIFY(copy.info.parser != source.info.parser);
        QCOMPARE(copy.info.parser->colorMap(), source.info.parser->colorMap());
        QCOMPARE(copy.info.params.size(), 2);
        QCOMPARE(copy.info.params.at(1)->speed, short(1200));
        // Changing the source after copying shows that the copy has rows of its own and doesn't
        // share the pointers.
        source.info.params.at(1)->speed = 10;
        QCOMPARE(copy.info.params.at(1)->speed, short(1200));

        copy.info.setCheckedCopied("copied_2", 2);
        QCOMPARE(copy.info.name, QString("copied_2"));
        QCOMPARE(copy.info.copyIndex, 2);
        // The offset is 10 mm per index in both directions, taken from where the copy stands: 50 +
        // 2 * 10 = 70 and 60 + 2 * 10 = 80. The index 1 it had before is not subtracted.
        QCOMPARE(copy.info.frame->curRect, QRectF(70, 80, 40, 20));

        // Items loaded from a file only take the name.
        source.info.setCheckedCopied("renamed", 3);
        QCOMPARE(source.info.frame->curRect, QRectF(50, 60, 40, 20));
        QCOMPARE(source.info.copyIndex, -1);
        // Called directly, setCopiedPos() moves even an item whose copyIndex is -1. The
        // restriction to copies lies in setCheckedCopied().
        source.info.setCopiedPos(1);
        QCOMPARE(source.info.frame->curRect, QRectF(60, 70, 40, 20));
    }

    void gcodeIsTheParsersUnderTheFrame()
    {
        const QString path = ItemFixture::drawing(dir, "gcode.svg", 20, 10, {Qt::red, Qt::blue});
        QGraphicsScene scene(0, 0, 400, 300);
        Item item;
        QCOMPARE(int(item.info.setup(path, DefaultRow)), 0);
        item.info.frame->curRect = QRectF(100, 50, 40, 10);
        item.info.frame->angle = 30;
        // placeFrame() isn't called here, so putting the item on the scene has to bring the matrix
        // up to date with the new rectangle and angle.
        item.info.setItemToScene(&scene);
        // Brings the blue row to the front before the G-code is written, because the order of the
        // rows affects the text.
        item.info.switchParam(1, 0);
        QCOMPARE(item.info.params.first()->color, QColor(Qt::blue));
        item.info.transformToGcode();
        const GraphicsFlexibleFrame *frame = item.info.frame;
        const QStringList expected = item.info.parser->toGcode(
            frame->transformParam0(), frame->transformParam1(), frame->transformParam2(),
            frame->transformParam3(), frame->transformParam4(), frame->transformParam5(),
            item.info.params);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(item.info.gcode, expected);
        // Width 40 over the drawing's 20 gives a scale of 2, and the turn by 30 degrees multiplies
        // it by cos(30°), about 1.732 in total.
        QCOMPARE(frame->transformParam0(), 2 * std::cos(M_PI / 6));
        scene.removeItem(item.info.frame);
    }

    // The item keeps its G-code between requests; any change of what the
    // parser reads must give the text the parser writes afresh.
    void gcodeFollowsEveryInput_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("change");
        // Whether the change alters the text at all (else only equality holds).
        QTest::addColumn<bool>("differs");
        const QStringList both {"nothing", "moved", "moved by a hair", "scaled", "power", "speed",
                                "passes", "no passes", "load file", "read data", "assigned"};
        for (const bool picture : {false, true}) {
            for (const QString &change : both)
                QTest::newRow(qPrintable((picture ? "picture, " : "drawing, ") + change))
                    << picture << change << (change != "nothing");
        }
        // For a picture, neither an added second row nor another use type alters the text.
        QTest::newRow("picture, second row") << true << "second row" << false;
        QTest::newRow("picture, use") << true << "use" << false;
        QTest::newRow("drawing, rotated") << false << "rotated" << true;
        QTest::newRow("drawing, colour") << false << "colour" << true;
        // A row's colour matters by its red, green and blue. Transparency and the way the colour
        // is stored leave the text alone, whereas another colour changes it.
        QTest::newRow("drawing, alpha") << false << "alpha" << false;
        QTest::newRow("drawing, colour spec") << false << "colour spec" << false;
        QTest::newRow("drawing, use") << false << "use" << false;
        QTest::newRow("drawing, row order") << false << "row order" << true;
        QTest::newRow("drawing, row removed") << false << "row removed" << true;
        QTest::newRow("drawing, fill pitch") << false << "fill pitch" << true;
        QTest::newRow("drawing, fill off") << false << "fill off" << true;
        QTest::newRow("drawing, stroke width") << false << "stroke width" << false;
    }

    void gcodeFollowsEveryInput()
    {
        QFETCH(bool, picture);
        QFETCH(QString, change);
        QFETCH(bool, differs);
        const QString path = picture ? ItemFixture::picture(dir, "cached.png", 8, 6)
                                     : ItemFixture::text(dir, "cached.svg", filledDrawing(30));
        // The second file differs in size, so replacing the parser's contents with it must show in
        // the text.
        const QString other = picture ? ItemFixture::picture(dir, "other.png", 5, 9)
                                      : ItemFixture::text(dir, "other.svg", filledDrawing(20));
        Item item;
        QCOMPARE(int(item.info.setup(path, DefaultRow)), 0);
        GraphicsFlexibleFrame *frame = item.info.frame;
        // Moves the rectangle without resizing it, so the frame starts away from the edges of the
        // work area.
        frame->curRect.moveTopLeft(QPointF(40, 30));
        placeFrame(frame);
        item.info.transformToGcode();
        const QStringList before = item.info.gcode;
        QVERIFY(!before.isEmpty());
        QCOMPARE(before, freshGcode(item.info));

        SysParam *settings = SysParam::getInstance();
        ParamData *row = item.info.params.first();
        std::unique_ptr<ParserCore> source;
        // These changes bring in the contents of the other file. The parser's class must match the
        // item's, because the assignment further down casts both to the same type.
        if (change.contains("file") || change.contains("data") || change == "assigned") {
            source.reset(picture ? static_cast<ParserCore *>(new ImgParser(0)) : new SvgParser());
            QVERIFY(source->loadFile(other));
        }
        if (change == "moved") {
            frame->curRect.translate(7, 3);
            placeFrame(frame);
        } else if (change == "moved by a hair") {
            // Even 6 thousandths of a millimetre changes the text, so kept G-code may not be
            // reused on a match of the matrix that is as loose as this.
            frame->curRect.translate(0.006, 0);
            placeFrame(frame);
        } else if (change == "scaled") {
            frame->curRect.setWidth(frame->curRect.width() * 1.5);
            placeFrame(frame);
        } else if (change == "rotated") {
            frame->angle = 30;
            placeFrame(frame);
        } else if (change == "power") {
            row->laserPower = 40;
        } else if (change == "speed") {
            row->speed = 1200;
        } else if (change == "passes") {
            row->processTimes = 3;
        } else if (change == "no passes") {
            for (ParamData *each : item.info.params)
                each->processTimes = 0;
        } else if (change == "use") {
            row->useType = PARAM_USE_CUT;
        } else if (change == "colour") {
            // Green occurs nowhere in the drawing, so this row no longer matches the red outline.
            row->color = Qt::green;
        } else if (change == "alpha") {
            row->color.setAlpha(10);
        } else if (change == "colour spec") {
            // The visible colour stays the same, but QColor treats colours with different specs as
            // unequal. Reuse may miss here, yet the text must come out the same.
            row->color = row->color.toHsl();
        } else if (change == "row order") {
            item.info.switchParam(1, 0);
        } else if (change == "row removed") {
            // takeFirst() hands the row to the caller, so it is deleted here. The pointer row
            // dangles from then on and must not be used below.
            delete item.info.params.takeFirst();
        } else if (change == "second row") {
            // The item frees its rows, so the new one needs no cleanup here.
            item.info.params.append(new ParamData(Qt::white, 100, 5, PARAM_USE_CUT, 2));
        } else if (change == "fill pitch") {
            settings->setFillPitch(settings->getFillPitch() * 2);
        } else if (change == "fill off") {
            settings->setEffectiveFill(false);
        } else if (change == "stroke width") {
            settings->setStrokeWidth(settings->getStrokeWidth() + 2);
        } else if (change == "load file") {
            // The parser object stays the same and just its contents change, so its address alone
            // can't tell whether the kept text still applies.
            QVERIFY(item.info.parser->loadFile(other));
        } else if (change == "read data") {
            QJsonObject data;
            // Passes the other file's contents through JSON, the second way to refill a parser in
            // place; readData() returns 0 on success.
            source->writeDown(data);
            QCOMPARE(item.info.parser->readData(data), 0);
        } else if (change == "assigned") {
            // The casts select the assignment of the concrete class; through ParserCore pointers
            // only the base part would be assigned.
            if (picture)
                *static_cast<ImgParser *>(item.info.parser) = *static_cast<ImgParser *>(source.get());
            else
                *static_cast<SvgParser *>(item.info.parser) = *static_cast<SvgParser *>(source.get());
        } else {
            // A change name in the table that no branch handles fails here instead of passing as a
            // test that changed nothing.
            QCOMPARE(change, QString("nothing"));
        }

        item.info.transformToGcode();
        const QStringList expected = freshGcode(item.info);
        QCOMPARE(item.info.gcode, expected);
        QCOMPARE(item.info.gcode != before, differs);
        // Asked again without a change, the text stays: the very list, which
        // the job shares without reading it.
        const QStringList written = item.info.gcode;
        item.info.transformToGcode();
        QCOMPARE(item.info.gcode, expected);
        // Equal text would satisfy QCOMPARE even if it had been written twice. isSharedWith()
        // compares the storage, so it holds only if the second request built no new list.
        QVERIFY(item.info.gcode.isSharedWith(written));
    }

    void skippedItems()
    {
        Item item;
        // An item is skipped while no row has a pass to run: with no rows at all, and also with
        // one row of 0 passes. A single row with passes is enough to include it.
        QVERIFY(item.info.isSkipData());
        item.info.params.append(new ParamData(Qt::red, 3000, 100, PARAM_USE_ENGRAVE, 0));
        QVERIFY(item.info.isSkipData());
        item.info.params.append(new ParamData(Qt::blue, 3000, 100, PARAM_USE_CUT, 2));
        QVERIFY(!item.info.isSkipData());
        // Index 5 is out of range for two rows, and the call must leave the order untouched.
        item.info.switchParam(0, 5);
        QCOMPARE(item.info.params.first()->color, QColor(Qt::red));
    }

    void loadStateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("success") << 0 << "";
        QTest::newRow("load failed") << 1 << "load failed";
        // States 1 and 2 share one text, and 0 and 4 give an empty one, so the text can't be
        // turned back into a state.
        QTest::newRow("read failed") << 2 << "load failed";
        QTest::newRow("unsupported") << 3 << "unsupported file";
        QTest::newRow("none") << 4 << "";
        QTest::newRow("too small") << 5 << "too small";
    }

    void loadStateTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QCOMPARE(ItemInfo::getLoadStateStr(EN_LOAD_STATE(state)), text);
    }

    void suffixLists()
    {
        // QCOMPARE on lists also checks the order, so moving an entry fails this test just as
        // adding or removing one does.
        QCOMPARE(RasterSuffixList, (QStringList{"jpeg", "jpg", "bmp", "png", "gif", "tiff", "tif"}));
        QCOMPARE(VectorSuffixList, (QStringList{"svg", "dxf"}));
    }
};

// Creates the application object before the tests run, which the graphics items need. The moc file
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TstItemInfo)
#include "tst_itemInfo.moc"
