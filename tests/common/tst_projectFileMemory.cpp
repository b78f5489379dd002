#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "transfer/parserCore.h"

#include "support/blankPng.h"
#include "support/itemFixture.h"
#include "support/limitedChild.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr rlim_t AddressSpaceLimit = rlim_t(3) * 1024 * 1024 * 1024;

// A project of the given number of raster items, each a black picture of
// side x side pixels stored as a one-bit PNG.
QByteArray projectOfPictures(int count, int side)
{
    const QString picture = QString::fromLatin1(blankPng(side, side).toBase64());
    QJsonArray images;
    for (int i = 0; i < count; ++i) {
        images.append(QJsonObject{{"ImageName", QStringLiteral("picture%1").arg(i)},
                                  {"ImageType", 1},
                                  {"ImageExtention", "png"},
                                  {"ImageData", QJsonObject{{"ImageData", picture}}},
                                  {"PosX", 10.0 * i},
                                  {"PosY", 10},
                                  {"Width", 40},
                                  {"Height", 40},
                                  {"Rotation", 0},
                                  {"DetailPAth", QJsonArray{}}});
    }
    return QJsonDocument(QJsonObject{{"ProjectName", "pictures"}, {"FormatVersion", "0.1"}, {"Image", images}})
        .toJson();
}

// A project of count copies of one item object, written as text: a project
// of a hundred thousand items is made in a moment and without holding its
// JSON tree.
QByteArray projectOfCopies(const QJsonObject &item, int count)
{
    const QByteArray itemText = QJsonDocument(item).toJson(QJsonDocument::Compact);
    QByteArray text;
    text.reserve(int(qMin<qint64>(qint64(itemText.size() + 1) * count + 100, 1 << 30)));
    text += "{\"FormatVersion\": \"0.1\", \"ProjectName\": \"many\", \"Image\": [";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += itemText;
    }
    text += "]}";
    return text;
}

// The item object of a small file as the program writes it.
QJsonObject storedItemOf(const QString &path)
{
    DataManager store;
    EN_LOAD_STATE state = LOAD_STATE_NONE;
    QJsonObject object;
    if (ItemInfo *item = store.loadImage(path, &state))
        item->writeDown(object);
    return object;
}

// What a failed load may keep of the heap: caches of the libraries, never
// the items of the file (tens of megabytes and more).
constexpr size_t HeapSlack = 16 * 1024 * 1024;

// What the child reports through its exit status.
enum ChildOutcome {
    ChildPassed = 0,
    ChildLoadNotFailed = 11, // 10: the child's limit could not be set
    ChildItemsLeft,
    ChildMemoryKept,
    ChildUnusableAfterwards,
};

// A browser-edition project of count copies of one picture of side x side
// pixels, written as text, every object named logo.png.
QByteArray browserProjectOfCopies(int count, int side)
{
    const QByteArray picture = blankPng(side, side).toBase64();
    const QByteArray param = R"json({"fileName": "logo.png", "colors": ["rgb(0,0,0)"], "passes": [)json"
                             R"json({"feedrate": 1500, "intensity": 80, "processTimes": 1,)json"
                             R"json( "colors": [{"enabled": true, "hex": "#000000"}]}]})json";
    const QByteArray object = R"json({"dpi": 254, "width": 16, "height": 12, "originScaleX": 1,)json"
                              R"json( "originScaleY": 1, "originLeft": 20, "originTop": 20, "angle": 0,)json"
                              R"json( "paths": [{"src": "data:image/png;base64,)json"
                              + picture + R"json("}]})json";
    QByteArray params;
    QByteArray objects;
    for (int i = 0; i < count; ++i) {
        params += (i > 0 ? "," : "") + param;
        objects += (i > 0 ? "," : "") + object;
    }
    return R"json({"params": [)json" + params + R"json(], "vndCanvas": {"objects": [)json" + objects + "]}}";
}

using Loader = int (DataManager::*)(QString);

// In a child limited to 1 GB of address space: loading big runs out of memory
// and fails with 603, leaving no item in the project or kept by the store,
// the store's previous path kept and the heap given back; the same store then
// loads small (three items) and saves it at saved.
int runOutThenRecover(Loader load, const QString &big, const QString &small, const QString &saved)
{
    return LimitedChild::runLimited(rlim_t(1) << 30, [&] {
        DataManager store;
        store.projPath = QStringLiteral("before.vnp");
        const size_t heapBefore = LimitedChild::heapInUse();
        if ((store.*load)(big) != 603)
            return int(ChildLoadNotFailed);
        if (!store.itemList.isEmpty() || !store.keptItems().isEmpty() || store.projPath != "before.vnp")
            return int(ChildItemsLeft);
        if (LimitedChild::heapInUse() > heapBefore + HeapSlack)
            return int(ChildMemoryKept);
        if ((store.*load)(small) != 0 || store.itemList.size() != 3 || store.saveProject(saved) != 0)
            return int(ChildUnusableAfterwards);
        return int(ChildPassed);
    });
}

} // namespace

// Projects whose stored pictures would exceed memory, loaded by the plain
// build under an address-space limit (set in main, before anything else).
class TstProjectFileMemory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
#ifdef VANDRO_ADDRESS_SANITIZER
        QSKIP("an address-space limit does not hold under AddressSanitizer");
#endif
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_AS, &limit), 0);
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > AddressSpaceLimit)
            QSKIP("the address-space limit could not be set");
    }

    // Eight pictures of 8192 x 8192 pixels: each is brought to the largest
    // size the program itself stores, 1023 pixels wide, so the project loads
    // in a fraction of the memory and saves as small as it came.
    void eightHugePicturesLoadScaled()
    {
        const QString path = ItemFixture::text(dir, "eight.vnp", projectOfPictures(8, 8192));
        QVERIFY(!path.isEmpty());
        DataManager store;
        QCOMPARE(store.loadProject(path), 0);
        QCOMPARE(store.itemList.size(), 8);
        for (ItemInfo *item : store.itemList) {
            QCOMPARE(item->parser->outerSize(), QSizeF(1023, 1023));
            QVERIFY(item->frame);
        }
        QCOMPARE(store.saveProject(dir.filePath("again.vnp")), 0);
        QVERIFY(QFileInfo(dir.filePath("again.vnp")).size() < 2 * 1024 * 1024);
        DataManager again;
        QCOMPARE(again.loadProject(dir.filePath("again.vnp")), 0);
        QCOMPARE(again.itemList.size(), 8);
    }

    // When memory runs out while a picture is decoded or converted, the load
    // fails like one of unreadable data: 603, never an abort.
    void memoryRunningOutIsAFailedLoad()
    {
        const QString path = ItemFixture::text(dir, "one.vnp", projectOfPictures(2, 8192));
        QVERIFY(!path.isEmpty());
        const qint64 inUse = LimitedChild::addressSpaceInUse();
        if (inUse <= 0)
            QSKIP("the address space in use cannot be read");
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_AS, &previous), 0);
        // Room for the file and a few small allocations, not for the
        // headroom a load keeps beside each step (a picture of 8192 x 8192
        // one-bit pixels itself is decoded in 8 MB and scaled in bands).
        QVERIFY(LimitedChild::limitAddressSpace(rlim_t(inUse) + 48 * 1024 * 1024));
        int result = -1;
        int items = -1;
        {
            DataManager store;
            result = store.loadProject(path);
            items = store.itemList.size();
        }
        QCOMPARE(setrlimit(RLIMIT_AS, &previous), 0);
        QCOMPARE(result, 603);
        QCOMPARE(items, 0);
    }

    // One drawing of 40 points with a great many rows of 30 passes each, as a
    // file of about 80 bytes a row: loaded, its job text would outgrow memory
    // (and, past a million rows, every list the job is built in), which ended
    // the program. Such an item is refused on load instead.
    void manyParameterRowsAreAFailedLoad_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("100,000 rows") << 100000;
        QTest::newRow("1,000,000 rows") << 1000000;
    }

    void manyParameterRowsAreAFailedLoad()
    {
        QFETCH(int, rows);
        QString points;
        for (int i = 0; i < 40; ++i)
            points += QStringLiteral("%1,%2 ").arg(2.5 * i).arg(i % 2 ? 10 : 0);
        const QString drawing = ItemFixture::text(dir, "zigzag.svg",
                                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"10mm\" "
                                      "viewBox=\"0 0 100 10\"><polyline points=\"" + points.toLatin1()
                                          + "\" fill=\"none\" stroke=\"#000000\"/></svg>");
        QVERIFY(!drawing.isEmpty());
        QJsonObject project;
        {
            DataManager source;
            QMap<QString, EN_LOAD_STATE> states;
            const QList<ItemInfo *> items = source.loadImage({drawing}, &states);
            QCOMPARE(items.size(), 1);
            source.appendItems(items);
            source.writeDown(project);
        }
        // The rows are spliced into the text: a JSON array of a million
        // objects would take the test longer than the load.
        QJsonArray images = project.value("Image").toArray();
        QJsonObject item = images.at(0).toObject();
        item.insert("DetailPAth", "ROWS");
        images.replace(0, item);
        project.insert("Image", images);
        const QByteArray row = QJsonDocument(QJsonObject{{"Color", "#000000"}, {"LaserPower", 100}, {"ProccessTimes", 30},
                                                          {"Speed", 3000}, {"UseType", 0}})
                                   .toJson(QJsonDocument::Compact);
        QByteArray list = "[";
        list.reserve(rows * (row.size() + 1) + 2);
        for (int i = 0; i < rows; ++i) {
            list += row;
            list += i + 1 < rows ? "," : "]";
        }
        QByteArray bytes = QJsonDocument(project).toJson(QJsonDocument::Compact);
        bytes.replace("\"ROWS\"", list);
        list.clear();
        const QString path = ItemFixture::text(dir, "rows.vnp", bytes);
        QVERIFY(!path.isEmpty());
        bytes.clear();

        // In a child of its own, so that the end of the program is seen and
        // not suffered.
        enum Outcome { Refused = 20, LoadedAndBuilt, OtherResult, Ended };
        const int outcome = LimitedChild::runLimited(AddressSpaceLimit, [&path] {
            int outcome = OtherResult;
            try {
                DataManager store;
                const int result = store.loadProject(path);
                if (result == 0) {
                    store.createJobText();
                    outcome = LoadedAndBuilt;
                } else if (result == 603 && store.itemList.isEmpty()) {
                    outcome = Refused;
                }
            } catch (...) {
                // The program catches nothing here: it would end.
                outcome = Ended;
            }
            return outcome;
        });
        QVERIFY2(outcome != LimitedChild::Crashed && outcome != Ended,
                 "the load or the job built after it ended the program");
        QCOMPARE(outcome, int(Refused));
    }

    // Projects of many small items, each small enough, that all together do
    // not fit in 1 GB of address space. Running out while any part of the
    // file is read (the JSON text and tree, an item's parser, picture, frame
    // and handles, the project's lists) is a failed load that leaves nothing
    // of the file behind, and the program goes on (runOutThenRecover).
    void manySmallItemsRunningOutOfMemory_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("100,000 pictures") << "picture" << 100000;
        QTest::newRow("50,000 drawings") << "drawing" << 50000;
    }

    void manySmallItemsRunningOutOfMemory()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        const QString source = kind == QLatin1String("picture")
                                   ? ItemFixture::picture(dir, "small.png", 16, 12)
                                   : ItemFixture::drawing(dir, "small.svg", 6, 4, {Qt::black, Qt::red});
        const QJsonObject item = storedItemOf(source);
        QVERIFY(!item.isEmpty());
        const QString big = ItemFixture::text(dir, kind + "s.vnp", projectOfCopies(item, count));
        const QString small = ItemFixture::text(dir, kind + "s-few.vnp", projectOfCopies(item, 3));
        QVERIFY(!big.isEmpty());
        QVERIFY(!small.isEmpty());
        const QString saved = dir.filePath(kind + "s-saved.vnp");

        const int outcome = runOutThenRecover(&DataManager::loadProject, big, small, saved);
        QCOMPARE(outcome, int(ChildPassed));
        DataManager reread;
        QCOMPARE(reread.loadProject(saved), 0);
        QCOMPARE(reread.itemList.size(), 3);
    }

    // The same for a browser-edition project of 10,000 pictures of 256 x 256
    // pixels, all named alike: the import fails with 603 and leaves nothing
    // behind.
    void manyBrowserPicturesRunningOutOfMemory()
    {
        const QString big = ItemFixture::text(dir, "logos.vnw", browserProjectOfCopies(10000, 256));
        const QString small = ItemFixture::text(dir, "logos-few.vnw", browserProjectOfCopies(3, 256));
        QVERIFY(!big.isEmpty());
        QVERIFY(!small.isEmpty());
        const QString saved = dir.filePath("logos-saved.vnp");
        QCOMPARE(runOutThenRecover(&DataManager::loadBrowserProject, big, small, saved), int(ChildPassed));
        DataManager reread;
        QCOMPARE(reread.loadProject(saved), 0);
        QCOMPARE(reread.imageNameList(), QStringList({"logo.png", "logo_1.png", "logo_2.png"}));
    }
};

int main(int argc, char **argv)
{
#ifndef VANDRO_ADDRESS_SANITIZER
    LimitedChild::limitAddressSpace(AddressSpaceLimit);
#endif
    QApplication app(argc, argv);
    TstProjectFileMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectFileMemory.moc"
