/*
 * Builds browser-edition projects as JSON in memory and checks what DataManager makes of them:
 * frames in millimetres, item names, parameter rows, error codes and logged messages. The free
 * functions compose the input from the inside out, from canvas object to drawing or picture to
 * parameter entry to whole project. Tests of the conversion alone hand that object to
 * readBrowserProjectData, while tests of codes and project state write it to a temporary file and
 * call loadBrowserProject. Most checks are data driven: a slot ending in _data fills the table,
 * and the slot of the same name runs once for each row. The temporary directory is shared by the
 * slots, so a test that depends on a file writes it itself.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "transfer/parserCore.h"

#include "support/blankPng.h"
#include "support/messageRecorder.h"

#include <QBuffer>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A 3 x 2 picture as the browser edition stores it.
QString pictureSource()
{
    // The picture is white except for one black pixel at the top left, and is encoded in memory so
    // that no image file has to accompany the test.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The import takes the picture from the text after the comma; itemFailures covers a source
    // that has none.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A canvas object at the given resolution, size, scale, position and angle.
QJsonObject canvasObject(double dpi, double width, double height, double scaleX = 1,
                         double scaleY = 1, double left = 0, double top = 0, double angle = 0)
{
    // Width, height, left and top are pixels at the stated dpi. At 96 dpi a left of 96 becomes
    // 25.4 mm, and at 25.4 dpi one pixel is exactly one millimetre, which keeps expected values
    // easy to read.
    return QJsonObject{{"dpi", dpi},          {"width", width},         {"height", height},
                       {"originScaleX", scaleX}, {"originScaleY", scaleY}, {"originLeft", left},
                       {"originTop", top},    {"angle", angle}};
}

// Adds the embedded picture to a canvas object. The argument is a copy, so the caller's object
// stays without paths and can be used again.
QJsonObject rasterObject(QJsonObject object)
{
    object.insert("paths", QJsonArray{QJsonObject{{"src", pictureSource()}}});
    return object;
}

// A red outline of a rectangle of width x height pixels.
QJsonObject vectorObject(QJsonObject object)
{
    // The outline takes its corners from the object's own unscaled size, so the drawn shape and
    // the stated width and height cannot disagree. Scale and dpi are left for the import to apply.
    const double w = object.value("width").toDouble();
    const double h = object.value("height").toDouble();
    const QJsonArray path{QJsonArray{"M", 0, 0}, QJsonArray{"L", w, 0}, QJsonArray{"L", w, h},
                          QJsonArray{"L", 0, h}, QJsonArray{"z"}};
    object.insert("visible", true);
    object.insert("fill", "");
    object.insert("stroke", "#ff0000");
    object.insert("strokeWidth", 1);
    // Visibility, fill and stroke are given on the path as well as on the object around it.
    // importedProject relies on the red stroke arriving as the drawing's only colour.
    object.insert("paths", QJsonArray{QJsonObject{{"path", path}, {"visible", true}, {"fill", ""},
                                                  {"stroke", "#ff0000"}, {"strokeWidth", 1}}});
    return object;
}

// One entry of the project's params list. The file name selects drawing or picture, colors lists
// the item's colours as rgb() text, and passes holds objects made by pass().
QJsonObject params(const QString &fileName, const QJsonArray &colors = {},
                   const QJsonArray &passes = {})
{
    return QJsonObject{{"fileName", fileName}, {"colors", colors}, {"passes", passes}};
}

// The entries of the two arrays belong together by position: the first parameter entry describes
// the first canvas object. moreParamsThanObjects covers a list that runs out of partners.
QJsonObject project(const QJsonArray &params, const QJsonArray &objects)
{
    return QJsonObject{{"params", params}, {"vndCanvas", QJsonObject{{"objects", objects}}}};
}

// Speed, power and count are plain JSON values so that a test can pass a number, a numeric text or
// nonsense such as "fast". Enabled colours are written before disabled ones, whatever order a test
// names them in.
QJsonObject pass(const QJsonValue &feedrate, const QJsonValue &intensity,
                 const QJsonValue &processTimes, const QStringList &enabled,
                 const QStringList &disabled = {})
{
    QJsonArray colors;
    for (const QString &hex : enabled)
        colors.append(QJsonObject{{"enabled", true}, {"hex", hex}});
    for (const QString &hex : disabled)
        colors.append(QJsonObject{{"enabled", false}, {"hex", hex}});
    return QJsonObject{{"feedrate", feedrate}, {"intensity", intensity},
                       {"processTimes", processTimes}, {"colors", colors}};
}

// Flattens an item's rows into text in the order colour, speed, power, use type, count. The row
// "#ff0000 1500 80 0 2" is red at speed 1500 and power 80, use type 0, run twice. Comparing the
// lists checks values, number of rows and order at once.
QStringList rowTexts(const ItemInfo *item)
{
    QStringList texts;
    for (const ParamData *row : item->params)
        texts << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(row->color.name())
                     .arg(row->speed)
                     .arg(row->laserPower)
                     .arg(row->useType)
                     .arg(row->processTimes);
    return texts;
}

// Colour lists use this rgb() form while passes name the same colour as "#ff0000", so a pass only
// finds its colour if the import treats both spellings as equal.
const QString Red = QStringLiteral("rgb(255,0,0)");
const QString Blue = QStringLiteral("rgb(0,0,255)");

// As many different colours, none of them red.
QJsonArray distinctColours(int count)
{
    QJsonArray colours;
    // The index is split into three bytes, which keeps the colours distinct: 258 gives rgb(0,1,2)
    // and 65536 gives rgb(1,0,0).
    for (int i = 0; i < count; ++i)
        colours.append(QStringLiteral("rgb(%1,%2,%3)").arg(i >> 16).arg((i >> 8) & 0xff).arg(i & 0xff));
    return colours;
}

// The same colours as distinctColours in the same order, spelt as passes spell them: index 258
// gives #000102. Zero padding to six digits is needed for small indexes to be full colour names.
QStringList distinctHexes(int count)
{
    QStringList hexes;
    for (int i = 0; i < count; ++i)
        hexes.append(QStringLiteral("#%1").arg(i, 6, 16, QLatin1Char('0')));
    return hexes;
}

// Each copy is a separate pass with its own count, unlike a single pass with a higher
// processTimes, which the import expands by different rules.
QJsonArray repeated(const QJsonObject &pass, int count)
{
    QJsonArray passes;
    for (int i = 0; i < count; ++i)
        passes.append(pass);
    return passes;
}

// The job of the store's items, placed on a work area as the window places
// them after a load.
QStringList placedJob(DataManager *store, QGraphicsScene *scene)
{
    // The items go onto the scene before the job is made, because the job is meant to reflect
    // their placement there.
    for (ItemInfo *item : store->ImageItem())
        item->setItemToScene(scene);
    store->createGcode();
    return store->getGcode();
}

} // namespace

// Importing projects of the browser edition: items, placement, parameter rows
// and the failures that leave an empty project.
class TstBrowserProject : public QObject
{
    Q_OBJECT

private:
    // Removed together with its contents when the test object is destroyed. Saved projects land
    // here too, since the import derives the .vnp path from the path of the file it read.
    QTemporaryDir dir;

    // Returns the full path, or a null string if the file cannot be opened. The file object closes
    // on return, which flushes the bytes before a test hands the path to the store. Truncating
    // matters because data rows of one test reuse the same name.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(bytes);
        return path;
    }

    QString write(const QString &name, const QJsonObject &obj)
    {
        return write(name, QJsonDocument(obj).toJson());
    }

    // Compares each axis against a fixed tolerance of 1e-9 mm, which also works for coordinates at
    // zero, where a relative comparison would demand an exact match.
    static bool fuzzyEqual(const QPointF &a, const QPointF &b)
    {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
    }

private slots:
    void sizeAndPosition_data()
    {
        QTest::addColumn<bool>("vector");
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QRectF>("rect");
        // At 96 dpi, 96 pixels are 25.4 mm. Width 96 at scale 2 gives 50.8, height 48 gives 12.7,
        // and the position (96, 48) gives (25.4, 12.7). The scale must not touch the position.
        QTest::newRow("picture scaled") << false << canvasObject(96, 96, 48, 2, 1, 96, 48)
                                        << QRectF(25.4, 12.7, 50.8, 12.7);
        QTest::newRow("drawing scaled") << true << canvasObject(96, 96, 48, 2, 1, 96, 48)
                                        << QRectF(25.4, 12.7, 50.8, 12.7);
        // The file gives the rotated corner, but curRect is the unrotated rectangle about the same
        // centre. The half size (10, 5) turned by 90 degrees is (-5, 10), so the centre is (95,
        // 60), and taking off (10, 5) gives (85, 55).
        QTest::newRow("rotated 90")
            << true << canvasObject(25.4, 20, 10, 1, 1, 100, 50, 90) << QRectF(85, 55, 20, 10);
        // Turned by 270 degrees the half size becomes (5, -10), which puts the centre at (105, 40)
        // and the rectangle at (95, 35). The angle has to stay 270 and not turn into -90.
        QTest::newRow("angle kept outside the range")
            << true << canvasObject(25.4, 20, 10, 1, 1, 100, 50, 270) << QRectF(95, 35, 20, 10);
    }

    void sizeAndPosition()
    {
        QFETCH(bool, vector);
        QFETCH(QJsonObject, object);
        QFETCH(QRectF, rect);
        DataManager store;
        const QJsonObject file = project(
            {params(vector ? "logo.svg" : "photo.png")},
            {vector ? vectorObject(object) : rasterObject(object)});
        QVERIFY(store.readBrowserProjectData(file));
        QCOMPARE(store.itemList.size(), 1);
        const GraphicsFlexibleFrame *frame = store.itemList.first()->frame;
        QVERIFY2(fuzzyEqual(frame->curRect.topLeft(), rect.topLeft()),
                 qPrintable(QStringLiteral("%1 %2").arg(frame->curRect.x()).arg(frame->curRect.y())));
        // The size is the scaled one before rotation; a quarter turn does not swap width and
        // height.
        QCOMPARE(frame->curRect.size(), rect.size());
        QCOMPARE(frame->angle, object.value("angle").toDouble());
    }

    // Once placed, the rotated top-left corner stands where the file says.
    void rotatedCornerLandsOnTheGivenPoint_data()
    {
        QTest::addColumn<double>("angle");
        for (double angle : {0.0, 30.0, 90.0, -45.0, 135.0, 200.0})
            QTest::newRow(qPrintable(QString::number(angle))) << angle;
    }

    void rotatedCornerLandsOnTheGivenPoint()
    {
        QFETCH(double, angle);
        DataManager store;
        // At 72 dpi the corner (720, 576) lies at (254, 203.2) mm. The size is 144 x 1.5 = 216
        // pixels or 76.2 mm by 72 x 0.5 = 36 pixels or 12.7 mm. The unequal scales would expose a
        // mix-up of the axes.
        const QJsonObject object = vectorObject(canvasObject(72, 144, 72, 1.5, 0.5, 720, 576, angle));
        QVERIFY(store.readBrowserProjectData(project({params("tag.svg")}, {object})));
        ItemInfo *item = store.itemList.first();
        QGraphicsScene scene(0, 0, 600, 400);
        item->setItemToScene(&scene);
        // The frame's local origin is its top-left corner, so mapping it through the transform
        // shows where that corner stands after rotation.
        const QPointF corner = item->frame->transform().map(QPointF(0, 0));
        QVERIFY2(fuzzyEqual(corner, QPointF(254, 203.2)),
                 qPrintable(QStringLiteral("%1 %2").arg(corner.x()).arg(corner.y())));
        QCOMPARE(item->frame->curRect.size(), QSizeF(76.2, 12.7));
        // A scene deletes the items it still holds when it is destroyed, and this one is destroyed
        // before the store. Taking the frame out keeps the store's item from pointing at a deleted
        // frame.
        scene.removeItem(item->frame);
    }

    void kindAndNameFromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("parserType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        // Parser type 2 is the drawing parser and 1 the picture parser. The choice ignores case,
        // while the suffix keeps the case of the file name.
        QTest::newRow("upper-case svg") << "flower.SVG" << 2 << "flower" << "SVG";
        QTest::newRow("dxf") << "plan.dxf" << 2 << "plan" << "dxf";
        QTest::newRow("png") << "scan.png" << 1 << "scan" << "png";
        // Without a dot the whole text is the name, the item counts as a picture, and "copied"
        // stands in as the suffix.
        QTest::newRow("no dot") << "scan" << 1 << "scan" << "copied";
        // Only the part after the last dot is the suffix. The parts before it are joined without
        // their dots, so "my.logo.svg" becomes "mylogo".
        QTest::newRow("dots joined") << "my.logo.svg" << 2 << "mylogo" << "svg";
        QTest::newRow("empty parts kept") << "a..b.png" << 1 << "ab" << "png";
        // Containing "svg" is enough to select the drawing parser; the suffix need not equal it.
        QTest::newRow("suffix containing svg") << "x.svgz" << 2 << "x" << "svgz";
    }

    void kindAndNameFromFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(int, parserType);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        DataManager store;
        const QJsonObject base = canvasObject(96, 96, 48);
        // The object must carry the content its file name promises, as a drawing without a path or
        // a picture without a source refuses the item before the names can be compared.
        const QJsonObject object = parserType == 2 ? vectorObject(base) : rasterObject(base);
        QVERIFY(store.readBrowserProjectData(project({params(fileName)}, {object})));
        const ItemInfo *item = store.itemList.first();
        QCOMPARE(item->parser->parserType(), parserType);
        QCOMPARE(item->name, name);
        QCOMPARE(item->suffix, suffix);
        QCOMPARE(item->copyIndex, -1);
        // The content came from inside the project, so the item has no file of its own to point
        // to.
        QVERIFY(item->filePath.isEmpty());
        QCOMPARE(item->isRaster(), parserType == 1);
    }

    void rowsFromPasses_data()
    {
        QTest::addColumn<QJsonArray>("colors");
        QTest::addColumn<QJsonArray>("passes");
        QTest::addColumn<QStringList>("rows");
        const QJsonArray redBlue{Red, Blue};
        const QStringList both{"#ff0000", "#0000ff"};
        // A pass with one enabled colour keeps its count in the row, here 2. Blue is disabled and
        // so not covered by the pass; it gets the default row of speed 3000, power 100 and count
        // 0.
        QTest::newRow("one colour enabled")
            << redBlue << QJsonArray{pass("1500", 80, 2, {"#ff0000"}, {"#0000ff"})}
            << QStringList{"#ff0000 1500 80 0 2", "#0000ff 3000 100 0 0"};
        QTest::newRow("count as text") << redBlue << QJsonArray{pass(1500, "80", "2", {"#ff0000"})}
                                       << QStringList{"#ff0000 1500 80 0 2", "#0000ff 3000 100 0 0"};
        // With several enabled colours the count becomes repeated groups of rows, each with count
        // 1. This preserves the order red, blue, red, blue; one row per colour with count 3 would
        // burn red three times before blue.
        QTest::newRow("two colours three times")
            << redBlue << QJsonArray{pass(1200, 60, 3, both)}
            << QStringList{"#ff0000 1200 60 0 1", "#0000ff 1200 60 0 1", "#ff0000 1200 60 0 1",
                           "#0000ff 1200 60 0 1", "#ff0000 1200 60 0 1", "#0000ff 1200 60 0 1"};
        // Zero still yields one group, with count 0, so the pass keeps its speed and power.
        QTest::newRow("two colours zero times")
            << redBlue << QJsonArray{pass(1200, 60, 0, both)}
            << QStringList{"#ff0000 1200 60 0 0", "#0000ff 1200 60 0 0"};
        // A negative count yields no group, so neither colour is taken by the pass and both fall
        // back to the default row. A pass with one colour differs: its negative count is clamped
        // to 0 and the row stays.
        QTest::newRow("two colours negative times")
            << redBlue << QJsonArray{pass(1200, 60, -1, both)}
            << QStringList{"#ff0000 3000 100 0 0", "#0000ff 3000 100 0 0"};
        // A count that is not a whole number reads 0, whether given as number or text; it is not
        // rounded to 2.
        QTest::newRow("count not whole")
            << redBlue << QJsonArray{pass(1200, 60, 2.5, {"#ff0000"}), pass(900, 30, "2.5", {"#0000ff"})}
            << QStringList{"#ff0000 1200 60 0 0", "#0000ff 900 30 0 0"};
        // An unreadable speed reads 0, which the panel shows as its lowest.
        QTest::newRow("speed fraction dropped, odd texts read 0")
            << redBlue << QJsonArray{pass(1500.9, "80.5", "x", {"#ff0000"}), pass("fast", 10, 1, {"#0000ff"})}
            << QStringList{"#ff0000 1500 0 0 0", "#0000ff 50 10 0 1"};
        // Speed is held to 50 through 8000, power to 0 through 100 and the count to 0 through 30.
        // The first pass hits the upper ends and the second the lower ends.
        QTest::newRow("beyond the panel's ranges")
            << redBlue << QJsonArray{pass(20000, 150, 99, {"#ff0000"}), pass("-100", "-5", -2, {"#0000ff"})}
            << QStringList{"#ff0000 8000 100 0 30", "#0000ff 50 0 0 0"};
        // A pass takes one matching entry out of the colour list, not each equal one, so the
        // second red remains and gets a default row.
        QTest::newRow("duplicate colours stay")
            << QJsonArray{Red, Red} << QJsonArray{pass(800, 90, 1, {"#ff0000"})}
            << QStringList{"#ff0000 800 90 0 1", "#ff0000 3000 100 0 0"};
        QTest::newRow("no colour enabled")
            << redBlue << QJsonArray{pass(800, 90, 1, {}, both)}
            << QStringList{"#ff0000 3000 100 0 0", "#0000ff 3000 100 0 0"};
        // A pass may use a colour the list lacks. Its row comes first, followed by default rows
        // for the listed colours that were not taken.
        QTest::newRow("colour outside the list")
            << redBlue << QJsonArray{pass(800, 90, 1, {"#00ff00"})}
            << QStringList{"#00ff00 800 90 0 1", "#ff0000 3000 100 0 0", "#0000ff 3000 100 0 0"};
        // 300 is clamped to 255, -5 to 0, and text that is no number reads 0, which gives #ff0000.
        // Too few components is an error instead, as itemFailures shows.
        QTest::newRow("components out of range clamped")
            << QJsonArray{"rgb(300,-5,abc)"} << QJsonArray{}
            << QStringList{"#ff0000 3000 100 0 0"};
        QTest::newRow("nothing") << QJsonArray{} << QJsonArray{} << QStringList{};
    }

    void rowsFromPasses()
    {
        QFETCH(QJsonArray, colors);
        QFETCH(QJsonArray, passes);
        QFETCH(QStringList, rows);
        DataManager store;
        QVERIFY(store.readBrowserProjectData(
            project({params("photo.png", colors, passes)}, {rasterObject(canvasObject(96, 3, 2))})));
        QCOMPARE(rowTexts(store.itemList.first()), rows);
    }

    // An item holds the rows the import makes of it, counted once each, up
    // to as many as a project item may hold; the saved project then opens
    // again with the same rows and the same job. One row more refuses the
    // item, however the rows come about.
    void rowBoundHoldsThroughTheSavedProject_data()
    {
        QTest::addColumn<QJsonArray>("colors");
        QTest::addColumn<QJsonArray>("passes");
        QTest::addColumn<int>("rows"); // 0: the import is refused
        const int bound = 65536;
        const QJsonObject redPass = pass(1500, 80, 1, {"#ff0000"});
        const QJsonObject redBluePass = pass(1200, 60, 1, {"#ff0000", "#0000ff"});
        QTest::newRow("colours alone at the bound") << distinctColours(bound) << QJsonArray{} << bound;
        QTest::newRow("colours alone beyond") << distinctColours(bound + 1) << QJsonArray{} << 0;
        // Passes with the same colour are not merged: each copy gives a row of its own, so 65536
        // passes reach the bound with a single listed colour.
        QTest::newRow("one colour, passes at the bound") << QJsonArray{Red} << repeated(redPass, bound) << bound;
        QTest::newRow("one colour, passes beyond") << QJsonArray{Red} << repeated(redPass, bound + 1) << 0;
        QTest::newRow("two colours, passes at the bound")
            << QJsonArray{Red, Blue} << repeated(redBluePass, bound / 2) << bound;
        // 32768 passes of two rows make 65536, and the single red row added next makes 65537.
        QJsonArray oneMore = repeated(redBluePass, bound / 2);
        oneMore.append(redPass);
        QTest::newRow("two colours, passes beyond") << QJsonArray{Red, Blue} << oneMore << 0;
        // 2 x 32,767 repeated rows and 3 more.
        QJsonArray afterRepeated = repeated(redPass, 3);
        // The large pass stands first, so the bound has to count repeated rows and not passes:
        // 65534 + 3 = 65537 is refused, and with the last pass removed 65536 is accepted.
        afterRepeated.prepend(pass(1200, 60, 32767, {"#ff0000", "#0000ff"}));
        QTest::newRow("two colours repeated, then beyond") << QJsonArray{Red, Blue} << afterRepeated << 0;
        afterRepeated.removeLast();
        QTest::newRow("two colours repeated, then at the bound")
            << QJsonArray{Red, Blue} << afterRepeated << bound;
        // The pass takes each listed colour, so no default rows are added. Counting listed colours
        // and pass rows separately would give 80000 and wrongly refuse the item.
        QTest::newRow("colours taken by one pass")
            << distinctColours(40000) << QJsonArray{pass(1200, 60, 1, distinctHexes(40000))} << 40000;
        // Red is not in the list, so its pass row comes on top of 65536 default rows, one too
        // many.
        QTest::newRow("colours after the pass rows beyond")
            << distinctColours(bound) << QJsonArray{redPass} << 0;
        // Black is the first listed colour, so the pass takes it: 1 pass row and 65535 default
        // rows meet the bound exactly.
        QTest::newRow("colours after the pass rows at the bound")
            << distinctColours(bound) << QJsonArray{pass(1500, 80, 1, {"#000000"})} << bound;
    }

    void rowBoundHoldsThroughTheSavedProject()
    {
        QFETCH(QJsonArray, colors);
        QFETCH(QJsonArray, passes);
        QFETCH(int, rows);
        const QString path = write("rows.vnw", project({params("logo.svg", colors, passes)},
                                                       {vectorObject(canvasObject(96, 96, 48))}));
        // Declared before the store and therefore destroyed after it. A scene that went first
        // would delete frames the store's items still refer to.
        QGraphicsScene imported(0, 0, 600, 400);
        DataManager store;
        MessageRecorder recorder;
        if (!rows) {
            QCOMPARE(store.loadBrowserProject(path), 603);
            QVERIFY(store.itemList.isEmpty());
            QCOMPARE(recorder.count("There are too many parameter rows."), 1);
            return;
        }
        QCOMPARE(store.loadBrowserProject(path), 0);
        QCOMPARE(store.itemList.size(), 1);
        const QStringList importedRows = rowTexts(store.itemList.first());
        QCOMPARE(importedRows.size(), rows);
        const QStringList job = placedJob(&store, &imported);
        // Called without a path, the save uses the path the import derived, which is the one
        // reopened below.
        QCOMPARE(store.saveProject(), 0);

        QGraphicsScene reopened(0, 0, 600, 400);
        DataManager again;
        QCOMPARE(again.loadProject(store.projPath), 0);
        QCOMPARE(again.itemList.size(), 1);
        QCOMPARE(rowTexts(again.itemList.first()), importedRows);
        QCOMPARE(placedJob(&again, &reopened), job);
        // The recorder has been listening since before the import, so this covers importing,
        // saving and reopening together.
        QCOMPARE(recorder.count("There are too many parameter rows."), 0);
    }

    void duplicateNamesMadeUnique()
    {
        DataManager store;
        const QJsonObject object = rasterObject(canvasObject(96, 3, 2));
        QVERIFY(store.readBrowserProjectData(project(
            {params("logo.png"), params("logo.png"), params("logo.png")}, {object, object, object})));
        // The first item keeps its name; later ones get a number before the suffix, counting from
        // 1.
        QCOMPARE(store.imageNameList(), (QStringList{"logo.png", "logo_1.png", "logo_2.png"}));
    }

    void itemFailures_data()
    {
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QString>("line");
        const QJsonObject picture = rasterObject(canvasObject(96, 3, 2));
        QTest::newRow("dpi 0") << params("a.png") << rasterObject(canvasObject(0, 3, 2))
                               << "There is wrang DPI parameter.";
        QTest::newRow("dpi negative") << params("a.png") << rasterObject(canvasObject(-96, 3, 2))
                                      << "There is wrang DPI parameter.";
        // 1e10 pixels at 1e-300 dpi exceed the range of a double and become infinite. The next
        // rows reach infinity through the size and through width times scale.
        QTest::newRow("position overflows")
            << params("a.png") << rasterObject(canvasObject(1e-300, 3, 2, 1, 1, 1e10, 0))
            << "Pos is not finite ";
        QTest::newRow("size overflows")
            << params("a.png") << rasterObject(canvasObject(1e-300, 1e10, 2)) << "Size is not finite ";
        QTest::newRow("scaled size overflows")
            << params("a.png") << rasterObject(canvasObject(96, 1e300, 2, 1e300, 1))
            << "Size is not finite ";
        QTest::newRow("angle 1e300")
            << params("a.png") << rasterObject(canvasObject(96, 3, 2, 1, 1, 0, 0, 1e300))
            << "Angle is out of range ";
        // About 2.6e11 mm is still a finite number, but it is refused under the same message as an
        // infinite position.
        QTest::newRow("position beyond reach")
            << params("a.png") << rasterObject(canvasObject(96, 3, 2, 1, 1, 1e12, 0)) << "Pos is not finite ";
        // A zero or negative scale and a zero width count as size errors too, so an accepted frame
        // has a positive extent.
        QTest::newRow("scale 0") << params("a.png") << rasterObject(canvasObject(96, 3, 2, 0, 1))
                                 << "Size is not finite ";
        QTest::newRow("negative scale") << params("a.png") << rasterObject(canvasObject(96, 3, 2, 1, -2))
                                        << "Size is not finite ";
        QTest::newRow("width 0") << params("a.png") << rasterObject(canvasObject(96, 0, 2))
                                 << "Size is not finite ";
        // The drawing reports its own message here, unlike the picture at dpi 0 above.
        QTest::newRow("drawing at dpi 0") << params("a.svg") << vectorObject(canvasObject(0, 3, 2))
                                          << "The drawing holds a number out of range.";
        QJsonObject noComma = canvasObject(96, 3, 2);
        noComma.insert("paths", QJsonArray{QJsonObject{{"src", "data:image/png;base64"}}});
        QTest::newRow("source without comma") << params("a.png") << noComma << "Failed to create frame.";
        QJsonObject lastWins = canvasObject(96, 3, 2);
        // The second path has nothing after the comma. The item must fail although the first path
        // holds a good picture, which shows that the later source replaces the earlier one.
        lastWins.insert("paths", QJsonArray{QJsonObject{{"src", pictureSource()}},
                                            QJsonObject{{"src", "data:,"}}});
        QTest::newRow("last picture wins") << params("a.png") << lastWins << "Failed to create frame.";
        QTest::newRow("no picture") << params("a.png") << canvasObject(96, 3, 2)
                                    << "Failed to create frame.";
        QTest::newRow("drawing without paths") << params("a.svg") << canvasObject(96, 3, 2)
                                               << "Failed to create frame.";
        QTest::newRow("colour of two parts")
            << params("a.png", {Red, "rgb(255,0)"}) << picture << "There is invalid color.";
        // 30000 repetitions of three colours would make 90000 rows, beyond the 65536 an item may
        // hold.
        QTest::newRow("rows without bound")
            << params("a.png", {}, {pass(100, 10, 30000, {"#ff0000", "#00ff00", "#0000ff"})})
            << picture << "There are too many parameter rows.";
    }

    void itemFailures()
    {
        QFETCH(QJsonObject, params);
        QFETCH(QJsonObject, object);
        QFETCH(QString, line);
        DataManager store;
        // These three values are set beforehand so that the checks after the load can tell whether
        // a failed import touched them.
        store.projPath = "/somewhere/else.vnp";
        store.isSaved = true;
        store.gcodeList = QStringList{"G0\n"};
        // The fetched variable hides the helper of the same name, hence the leading colons. A good
        // item comes first, so the empty list below proves that one bad item discards those
        // already read.
        const QString path = write("broken.vnw", project({::params("first.png"), params},
                                                         {rasterObject(canvasObject(96, 3, 2)), object}));
        MessageRecorder recorder;
        QCOMPARE(store.loadBrowserProject(path), 603);
        QVERIFY(store.itemList.isEmpty());
        // The name already follows the file that was tried, while path, saved flag and job remain
        // those of the previous project.
        QCOMPARE(store.projName, QStringLiteral("broken"));
        QCOMPARE(store.projPath, QStringLiteral("/somewhere/else.vnp"));
        QVERIFY(store.isSaved);
        QCOMPARE(store.gcodeList, QStringList{"G0\n"});

        const QStringList lines = recorder.containing("");
        int at = 0;
        // Finds the first line with the expected cause. The index is checked before it is used,
        // and a failure prints the recorded log.
        while (at < lines.size() && !lines.at(at).contains(line))
            ++at;
        QVERIFY2(at < lines.size(), qPrintable(lines.join('|')));
        // The general messages must come after the specific cause: first the one for the item,
        // then the one for the project on a later line.
        QVERIFY(lines.mid(at).join('|').contains(
            QRegularExpression("There is invalid data\\..*\\|.*Existing invalid data\\.")));
    }

    void rejectedDrawingLogsInOrder()
    {
        DataManager store;
        const QString path = write("nopaths.vnw", project({params("a.svg")}, {canvasObject(96, 3, 2)}));
        MessageRecorder recorder;
        QCOMPARE(store.loadBrowserProject(path), 603);
        QStringList lines;
        for (const QString &line : recorder.containing("")) {
            for (const char *text : {"There is not path.", "Failed to read data.", "Failed to create frame.",
                                     "There is invalid data.", "Existing invalid data."}) {
                if (line.contains(QLatin1String(text)))
                    lines << text;
            }
        }
        // Comparing whole lists fails on a missing, repeated or misplaced message, which separate
        // searches for each text would not notice.
        QCOMPARE(lines, (QStringList{"There is not path.", "Failed to read data.", "Failed to create frame.",
                                     "There is invalid data.", "Existing invalid data."}));
    }

    // A picture of a few kilobytes may state 144 million pixels, a GIF of 35
    // bytes a screen of 67 million: it is refused from its header, before
    // anything is decoded.
    void oversizedPictureRefused_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("message");
        QTest::newRow("PNG") << blankPng(12000, 12000) << "Picture of 12000 x 12000 pixels is too large to load.";
        // The GIF travels under the image/png label that the test writes for both rows, so the
        // expected message depends on the content being recognised whatever the label says.
        QTest::newRow("GIF screen") << pixelGif(8193, 8192) << "Picture of 8193 x 8192 pixels is too large to load.";
    }

    void oversizedPictureRefused()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, message);
        DataManager store;
        QJsonObject object = canvasObject(96, 12000, 12000);
        object.insert("paths", QJsonArray{QJsonObject{
            {"src", "data:image/png;base64," + QString::fromLatin1(picture.toBase64())}}});
        const QString path = write("huge.vnw", project({params("huge.png")}, {object}));
        // Guards the test itself: the file has to stay small for its size in pixels to be the only
        // thing that is large.
        QVERIFY(QFileInfo(path).size() < 100 * 1024);
        MessageRecorder recorder;
        QCOMPARE(store.loadBrowserProject(path), 603);
        QCOMPARE(recorder.count(message), 1);
        QCOMPARE(recorder.count("Failed to load Img"), 1);
        QVERIFY(store.itemList.isEmpty());
    }

    // The browser edition stores a picture as it was given to it: one beyond
    // the program's own limits is scaled down and reduced as an imported
    // picture is, and keeps the place and size the file gives it.
    void pictureBeyondTheImportLimitsScaled_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSizeF>("stored");
        // Width is limited to 1023 and height to 16383, and one factor serves both sides: 2046 x
        // 10 is halved to 1023 x 5.
        QTest::newRow("wide") << 2046 << 10 << QSizeF(1023, 5);
        // The factor is 16383 / 16384, so the width becomes 99.99 and is cut to 99, not rounded to
        // 100.
        QTest::newRow("tall") << 100 << 16384 << QSizeF(99, 16383);
        QTest::newRow("within the limits") << 1023 << 40 << QSizeF(1023, 40);
    }

    void pictureBeyondTheImportLimitsScaled()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSizeF, stored);
        QJsonObject object = canvasObject(90, width, height);
        object.insert("paths", QJsonArray{QJsonObject{
            {"src", "data:image/png;base64," + QString::fromLatin1(blankPng(width, height).toBase64())}}});
        const QString path = write("wide.vnw", project({params("wide.png")}, {object}));
        DataManager store;
        QCOMPARE(store.loadBrowserProject(path), 0);
        QCOMPARE(store.itemList.size(), 1);
        ItemInfo *item = store.itemList.first();
        QCOMPARE(item->parser->outerSize(), stored);
        // The size on the work area follows from the pixels the file states, not from the reduced
        // ones: 2046 pixels at 90 dpi stay about 577.4 mm wide.
        QCOMPARE(item->frame->curRect.size(), QSizeF(width * 25.4 / 90, height * 25.4 / 90));

        // Saved, the project holds the picture at its new size.
        QCOMPARE(store.saveProject(dir.filePath("wide.vnp")), 0);
        DataManager again;
        QCOMPARE(again.loadProject(dir.filePath("wide.vnp")), 0);
        QCOMPARE(again.itemList.first()->parser->outerSize(), stored);
        // An all-black picture stays all burn: every row is a burn row.
        ParamData row(Qt::black, 3000, 100, PARAM_USE_ENGRAVE, 1);
        const QStringList gcode = again.itemList.first()->parser->toGcode(1, 0, 0, 1, 0, 0, {&row});
        // Counts one burn marker for each stored pixel row, so a row that turned white while
        // scaling or saving would lower the number.
        QCOMPARE(gcode.count("G8 N0\n"), int(stored.height()));
    }

    void moreParamsThanObjects()
    {
        DataManager store;
        const QJsonObject object = rasterObject(canvasObject(96, 3, 2));
        const QString path = write("short.vnw", project({params("a.png"), params("b.png")}, {object}));
        // The second entry has no object to go with it. That refuses the whole project, including
        // the first item, which is complete.
        QCOMPARE(store.loadBrowserProject(path), 603);
        QVERIFY(store.itemList.isEmpty());
        QVERIFY(store.imageNameList().isEmpty());
    }

    void emptyProject()
    {
        DataManager store;
        store.gcodeList = QStringList{"G0\n"};
        const QString path = write("blank.vnw", project({}, {}));
        // No items is a valid project, not a failure. The import still replaces the state: the old
        // job is cleared, the project counts as unsaved, and its path is the source path with the
        // ending .vnp.
        QCOMPARE(store.loadBrowserProject(path), 0);
        QVERIFY(store.itemList.isEmpty());
        QVERIFY(!store.isSaved);
        QCOMPARE(store.projName, QStringLiteral("blank"));
        QCOMPARE(store.projPath, dir.filePath("blank.vnp"));
        QVERIFY(store.gcodeList.isEmpty());

        DataManager other;
        // An object with neither params nor canvas is accepted as an empty project as well.
        QCOMPARE(other.loadBrowserProject(write("plain.vnw", QJsonObject{{"x", 1}})), 0);
        QCOMPARE(other.projPath, dir.filePath("plain.vnp"));
    }

    void importedProject()
    {
        DataManager store;
        const QString path = write(
            "sign.vnw",
            project({params("logo.svg", {Red}), params("photo.png")},
                    {vectorObject(canvasObject(96, 96, 48)), rasterObject(canvasObject(96, 3, 2))}));
        const QString native = dir.filePath("sign.vnp");
        // Puts a file where the imported project would later be saved, to show that importing
        // alone does not overwrite it. Comparing the returned path also confirms that the file
        // could be created.
        QCOMPARE(write("sign.vnp", QByteArray("older native project")), native);
        const QByteArray browserBytes = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();

        QCOMPARE(store.loadBrowserProject(path), 0);
        QCOMPARE(store.imageNameList(), (QStringList{"logo.svg", "photo.png"}));
        QCOMPARE(store.projName, QStringLiteral("sign"));
        QCOMPARE(store.projPath, native);
        // The project has a path but has not been written to it, so it must count as unsaved.
        QVERIFY(!store.isSaved);
        // The import writes neither file.
        QFile nativeFile(native);
        QVERIFY(nativeFile.open(QIODevice::ReadOnly));
        QCOMPARE(nativeFile.readAll(), QByteArray("older native project"));
        QFile browserFile(path);
        QVERIFY(browserFile.open(QIODevice::ReadOnly));
        QCOMPARE(browserFile.readAll(), browserBytes);

        // The drawing's colour came through its path.
        const ItemInfo *logo = store.itemList.first();
        QCOMPARE(logo->parser->colorMap(), QList<QColor>{QColor(Qt::red)});
        // The item lists red but has no passes, so red receives the default row.
        QCOMPARE(rowTexts(logo), QStringList{"#ff0000 3000 100 0 0"});
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("this is no project");
        // Twenty characters end in the middle of the object, so parsing fails. The array row below
        // is valid JSON and fails only because the top level is not an object.
        QTest::newRow("truncated") << QJsonDocument(project({params("a.png")}, {})).toJson().left(20);
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("empty file") << QByteArray();
    }

    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        DataManager store;
        // Both values must survive the failed load, so the project open before stays tied to its
        // file.
        store.projPath = "/kept.vnp";
        store.isSaved = true;
        const QString path = write("damaged.vnw", bytes);
        MessageRecorder recorder;
        QCOMPARE(store.loadBrowserProject(path), 603);
        QCOMPARE(recorder.count("Existing invalid data."), 1);
        QCOMPARE(store.projPath, QStringLiteral("/kept.vnp"));
        QVERIFY(store.isSaved);
    }

    void missingFile()
    {
        DataManager store;
        store.projName = "current";
        store.projPath = "/kept.vnp";
        MessageRecorder recorder;
        // A file that cannot be opened gives 602, while one that opens with unusable content gives
        // 603. In this case the project name stays too, whereas itemFailures sees it change.
        QCOMPARE(store.loadBrowserProject(dir.filePath("absent.vnw")), 602);
        QCOMPARE(recorder.count("Failed to open project."), 1);
        QCOMPARE(store.projName, QStringLiteral("current"));
        QCOMPARE(store.projPath, QStringLiteral("/kept.vnp"));
    }
};

// Supplies main() with a GUI application, which the graphics scenes need. The moc file is included
// after it because the test class is declared in this source file and not in a header.
QTEST_MAIN(TstBrowserProject)
#include "tst_browserProject.moc"
