/*
 * Follows presets into a project: a library drawing becomes an item of a DataManager, and a
 * material changes the rows of items already there and the defaults for later ones. The helpers
 * draw small SVG files, parse them and pass the written-down data through the list models, so the
 * entries are made by the same reading code as real ones. The largest case goes on to create a
 * job, save the project, load it again and compare both rows and job.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "presets/libraryListModel.h"
#include "presets/libraryListedData.h"
#include "presets/materialListModel.h"
#include "presets/materialListedData.h"
#include "presets/presetLanguage.h"
#include "transfer/svgParser.h"

#include "support/itemFixture.h"

#include <QGraphicsScene>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Leaves out colour and use, which a material must not change in an item's rows; the tests check
// those two separately.
QList<int> values(const ParamData &row)
{
    return {row.speed, row.laserPower, row.processTimes};
}

} // namespace

// A library drawing becoming a project item, and a material applied to the
// project's rows.
class TstPresetItems : public QObject
{
    Q_OBJECT

private:
    // Receives the SVG files and the saved project; tests use different file names so that they
    // don't overwrite one another.
    QTemporaryDir dir;

    // A library entry drawn in the given colours, read as the model reads it.
    LibraryListModel *libraryWith(const QList<QColor> &colours, const QString &name = "Star")
    {
        SvgParser parser;
        // Null tells the caller that the drawing could not be made or read.
        if (!parser.loadFile(ItemFixture::drawing(dir, name + ".svg", 30, 20, colours, 4, 6)))
            return nullptr;
        QJsonObject data;
        parser.writeDown(data);
        // The test object is the parent and frees the model at the end, unless a test deletes it
        // sooner.
        auto *model = new LibraryListModel(this);
        model->setData(QJsonObject{
            {"Image", QJsonArray{QJsonObject{{"ImageName_en", name},
                                             {"AttributionTag_en", "Shapes"},
                                             {"ImageData", data}}}}});
        return model;
    }

    // A library entry of a red drawing whose colour map lists as many
    // different colours, red first.
    LibraryListModel *libraryOfColours(int count)
    {
        SvgParser parser;
        if (!parser.loadFile(ItemFixture::drawing(dir, "many.svg", 30, 20, {Qt::red}, 4, 6)))
            return nullptr;
        QJsonObject data;
        parser.writeDown(data);
        QJsonArray colours;
        for (int i = 0; i < count; ++i) {
            // Index 0 is red; the others are their own number in six hex digits, 1 as #000001 and
            // 65536 as #010000. At the counts used here none of them reaches #ff0000, so the
            // colours stay distinct.
            const QString name = i ? QStringLiteral("#%1").arg(i, 6, 16, QLatin1Char('0')) : QStringLiteral("#ff0000");
            colours.append(QJsonObject{{"Color", name}});
        }
        // Replaces the map the parser wrote. The shapes themselves remain red, so the file stays
        // small while the number of rows grows.
        data.insert("ColorMap", colours);
        auto *model = new LibraryListModel(this);
        model->setData(QJsonObject{{"Image", QJsonArray{QJsonObject{{"ImageName_en", "Many"}, {"ImageData", data}}}}});
        return model;
    }

    // Gives one text per row, such as "#ff0000 1", so that tens of thousands of rows can be
    // compared between two projects in a single step.
    static QStringList rowTexts(const ItemInfo *item)
    {
        QStringList texts;
        for (const ParamData *row : item->params)
            texts << row->color.name() + QLatin1Char(' ') + QString::number(row->processTimes);
        return texts;
    }

    // Expects at least one entry, and a model that holds materials.
    static MaterialListedData *material(ListModelCore *model)
    {
        return static_cast<MaterialListedData *>(model->dataList.first());
    }

    // A material with engrave (6000, 40, 1) and cut (300, 100, 3).
    MaterialListModel *birch()
    {
        auto *model = new MaterialListModel(this);
        model->setData(QJsonObject{
            {"ProcessParameter",
             QJsonArray{QJsonObject{
                 {"MaterialName_en", "Birch"},
                 {"Thick", 3},
                 {"Parameter",
                  QJsonObject{
                      {"Engrave", QJsonObject{{"Speed", 6000}, {"LaserPower", 40}, {"ProccessTimes", 1}}},
                      {"Cut", QJsonObject{{"Speed", 300}, {"LaserPower", 100}, {"ProccessTimes", 3}}}}}}}}});
        return model;
    }

private slots:
    // Once is enough, as no test here changes the locale. Without it the _en keys would be missed
    // on a system in another language.
    void initTestCase() { PresetLanguage::setLocale(QLocale(QLocale::English)); }

    void libraryDrawingBecomesItem()
    {
        LibraryListModel *model = libraryWith({Qt::red, Qt::blue});
        QVERIFY(model);
        auto *entry = static_cast<LibraryListedData *>(model->dataList.first());

        DataManager store;
        // Unusual numbers, so that rows carrying them can only have taken them from the store's
        // engrave defaults.
        store.engraveParam = ParamData(Qt::black, 1234, 55, PARAM_USE_ENGRAVE, 2);
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store.loadImage(entry, &state);
        QCOMPARE(state, LOAD_STATE_SUCCESS);
        QVERIFY(item);
        // This form of loadImage puts the item into the list itself; appendItems is not called for
        // library drawings.
        QCOMPARE(store.itemList, QList<ItemInfo *>{item});
        // The entry's name takes the place of a file name and Library that of its extension. There
        // is no source file, so filePath stays empty.
        QCOMPARE(item->formalName(), QStringLiteral("Star.Library"));
        QCOMPARE(item->copyIndex, -1);
        QVERIFY(item->filePath.isEmpty());
        QVERIFY(store.isSaved);

        // Its own copy of the drawing, placed at the drawing's start point.
        QVERIFY(item->parser != entry->parser);
        QCOMPARE(item->parser->parserType(), 2);
        QVERIFY(item->frame);
        // Item and frame point at each other, so the way back from the frame is checked too.
        QCOMPARE(item->frame->itemInfo, item);
        QCOMPARE(item->frame->curRect.topLeft(), entry->parser->getStartPoint());
        QVERIFY(!item->isRaster());

        QCOMPARE(item->params.size(), 2);
        // Rows come in the order of the drawing's colours.
        QCOMPARE(item->params.at(0)->color, QColor(Qt::red));
        QCOMPARE(item->params.at(1)->color, QColor(Qt::blue));
        for (const ParamData *row : item->params)
            QCOMPARE(values(*row), (QList<int>{1234, 55, 2}));

        // A second pick of the same drawing gets a free name.
        ItemInfo *second = store.loadImage(entry, &state);
        // The number goes before the extension, and the first item keeps its name.
        QCOMPARE(second->formalName(), QStringLiteral("Star_1.Library"));
        QCOMPARE(store.itemList.size(), 2);

        // The entries may go with their model; the items keep their drawing.
        delete model;
        // The pointer entry must not be used from here on. The count is read through the item's
        // own parser, which would fail if it shared data with the deleted entry.
        QCOMPARE(item->parser->colorMap().size(), 2);
    }

    // One row per colour of the drawing, at most as many as a project item
    // holds: the placed drawing is saved and opens again with the same rows
    // and the same job; a drawing of more colours places nothing.
    void libraryRowBound_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<bool>("placed");
        // The bound is inclusive: 65536 rows are accepted, and one more is refused.
        QTest::newRow("at the bound") << 65536 << true;
        QTest::newRow("one beyond") << 65537 << false;
    }

    void libraryRowBound()
    {
        QFETCH(int, colours);
        QFETCH(bool, placed);
        // Frees these large models at the end of the row. A QObject leaves its parent when
        // deleted, so the test object does not delete it a second time.
        std::unique_ptr<LibraryListModel> model(libraryOfColours(colours));
        QVERIFY(model);
        auto *entry = static_cast<LibraryListedData *>(model->dataList.first());
        // Reading the entry sets no such bound, so the refusal below comes from placing it.
        QCOMPARE(entry->parser->colorMap().size(), colours);

        // Declared before the store and therefore destroyed after it, so the scene outlives the
        // store that holds its item.
        QGraphicsScene canvas(0, 0, 400, 300);
        DataManager store;
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store.loadImage(entry, &state);
        if (!placed) {
            // A refusal leaves nothing behind: no item is returned and the list stays empty.
            QCOMPARE(state, LOAD_STATE_READ_FAILED);
            QVERIFY(!item);
            QVERIFY(store.itemList.isEmpty());
            return;
        }
        QCOMPARE(state, LOAD_STATE_SUCCESS);
        QVERIFY(item);
        QCOMPARE(item->params.size(), colours);
        item->setItemToScene(&canvas);
        store.createGcode();
        const QStringList job = store.getGcode();
        // Proves that there is a job at all; otherwise the last comparison could pass with two
        // empty lists.
        QVERIFY(job.join(QString()).contains("G1X"));
        const QString path = dir.filePath("many.vnp");
        QCOMPARE(store.saveProject(path), 0);

        // Has the same size as the first canvas, so that the two jobs are made under equal
        // conditions.
        QGraphicsScene reopened(0, 0, 400, 300);
        DataManager again;
        QCOMPARE(again.loadProject(path), 0);
        QCOMPARE(again.itemList.size(), 1);
        QCOMPARE(rowTexts(again.itemList.first()), rowTexts(item));
        // The reloaded item is put into a scene before the job is created, just as the first one
        // was.
        again.itemList.first()->setItemToScene(&reopened);
        again.createGcode();
        QCOMPARE(again.getGcode(), job);
    }

    void nullEntryAddsNothing()
    {
        DataManager store;
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        // The cast picks the overload for library entries over the one that takes a path.
        QVERIFY(!store.loadImage(static_cast<LibraryListedData *>(nullptr), &state));
        QVERIFY(state != LOAD_STATE_SUCCESS);
        QVERIFY(store.itemList.isEmpty());
    }

    void materialAppliedToEveryRow()
    {
        DataManager store;
        const QString path = ItemFixture::drawing(dir, "plate.svg", 20, 20,
                                                  {Qt::black, Qt::red, Qt::green});
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store.loadImage(path, &state);
        QVERIFY(item);
        // An item loaded from a path is handed to the store here, so that setMaterialData finds it
        // among the items.
        store.appendItems({item});
        QCOMPARE(item->params.size(), 3);
        // One row in the middle is set to cut, to show that the choice is made row by row and not
        // once for the item.
        item->params.at(1)->useType = PARAM_USE_CUT;

        MaterialListModel *model = birch();
        store.setMaterialData(material(model));

        // Each row takes the values for its own use: the two engrave rows get 6000, 40, 1 and the
        // cut row between them 300, 100, 3.
        QCOMPARE(values(*item->params.at(0)), (QList<int>{6000, 40, 1}));
        QCOMPARE(values(*item->params.at(1)), (QList<int>{300, 100, 3}));
        QCOMPARE(values(*item->params.at(2)), (QList<int>{6000, 40, 1}));
        // Colours and uses stay; the store's defaults take the material whole.
        QCOMPARE(item->params.at(1)->color, QColor(Qt::red));
        QCOMPARE(item->params.at(1)->useType, PARAM_USE_CUT);
        QCOMPARE(item->params.at(2)->useType, PARAM_USE_ENGRAVE);
        QCOMPARE(values(store.engraveParam), (QList<int>{6000, 40, 1}));
        QCOMPARE(values(store.cutParam), (QList<int>{300, 100, 3}));
        // Applying a material leaves the store marked as saved.
        QVERIFY(store.isSaved);

        // Items made afterwards start from the material's engrave values,
        // library drawings included.
        ItemInfo *later = store.loadImage(ItemFixture::drawing(dir, "later.svg", 5, 5), &state);
        QVERIFY(later);
        QCOMPARE(values(*later->params.first()), (QList<int>{6000, 40, 1}));
        // A name of its own gives this drawing its own SVG file.
        LibraryListModel *library = libraryWith({Qt::black}, "Heart");
        ItemInfo *drawing = store.loadImage(
            static_cast<LibraryListedData *>(library->dataList.first()), &state);
        QCOMPARE(values(*drawing->params.first()), (QList<int>{6000, 40, 1}));

        // A null material is ignored, and the defaults keep the values from the last one.
        store.setMaterialData(nullptr);
        QCOMPARE(values(store.engraveParam), (QList<int>{6000, 40, 1}));
    }

    void materialWithoutCut()
    {
        DataManager store;
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store.loadImage(ItemFixture::drawing(dir, "cut.svg", 20, 20), &state);
        store.appendItems({item});
        // The row must be set to cut before the material is applied, because its use decides which
        // values it receives.
        item->params.first()->useType = PARAM_USE_CUT;
        MaterialListModel model;
        model.setData(QJsonObject{{"ProcessParameter",
                                   QJsonArray{QJsonObject{{"Parameter",
                                                           QJsonObject{{"Engrave", QJsonObject{{"Speed", 5000}}}}}}}}});
        store.setMaterialData(material(&model));
        // The missing cut speed is the panel's lowest, as the panel shows it.
        QCOMPARE(values(*item->params.first()), (QList<int>{50, 0, 0}));
        // The speed of 5000 is given; the missing power and times read as 0 and do not fall back
        // to the constructor's defaults.
        QCOMPARE(values(store.engraveParam), (QList<int>{5000, 0, 0}));
    }
};

// Supplies main() with the application object, which has to exist before the scenes and frames
// used by these tests.
QTEST_MAIN(TstPresetItems)
#include "tst_presetItems.moc"
