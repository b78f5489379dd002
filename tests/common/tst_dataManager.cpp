/*
 * Checks the project store end to end: how items get their names, how they are kept and freed, and
 * how the job text is built from them. Most tests write small files into one shared temporary
 * folder, load them through a store of their own and compare what the store reports. Loading a
 * path makes an item that the store keeps but does not yet list in the project; appending puts it
 * there. Removing an item or clearing the project only takes items out of the list, and a separate
 * call frees them, so several tests depend on the order of these steps. The job is built from the
 * listed items in their order, between a fixed beginning and a fixed end.
 */
#include "common/dataManager.h"
#include "common/jobGroups.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/vectorImageItem.h"
#include "presets/libraryListedData.h"
#include "presets/materialListedData.h"
#include "support/itemFixture.h"
#include "support/messageRecorder.h"
#include "transfer/parserCore.h"
#include "transfer/svgParser.h"

#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// The pieces that stand around every job here: two before the items and one after them. A job
// without items is exactly these three, so a longer list means that some item gave lines.
const QStringList EmptyJob = {"~\nG30\n", "G90\nM80\n", "M81\nS0\nG0X0Y0\n"};

// formalName() gives the name with its suffix, such as logo_1.png, while the name field holds only
// the part before the suffix. The list must hold no null pointer.
QStringList formalNames(const QList<ItemInfo *> &items)
{
    QStringList names;
    for (const ItemInfo *item : items)
        names.append(item->formalName());
    return names;
}

} // namespace

class TstDataManager : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A small file named name in its own sub-folder, so that equal names
    // from different folders can be made.
    QString file(const QString &name, const QString &folder = QString())
    {
        // The sub-folder has to be there before the fixture writes into it; mkpath() also succeeds
        // when it already exists, so a folder can be used again.
        QDir(dir.path()).mkpath(folder.isEmpty() ? "." : folder);
        const QString path = folder.isEmpty() ? name : folder + "/" + name;
        if (name.endsWith(".png"))
            return ItemFixture::picture(dir, path, 6, 4, "PNG");
        if (name.endsWith(".svg"))
            return ItemFixture::drawing(dir, path, 20, 10);
        // Any other suffix gives a plain text file, which the loader reports as unsupported.
        return ItemFixture::text(dir, path, "not a picture");
    }

    // Loads the file and lists it in the project, as two steps, because loadImage() with a path
    // leaves itemList alone. Returns null, with nothing appended, when the load fails.
    ItemInfo *imported(DataManager &store, const QString &name, const QString &folder = QString())
    {
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store.loadImage(file(name, folder), &state);
        if (item)
            store.appendItems({item});
        return item;
    }

private slots:
    // A store without items still builds a job, made of the frame pieces alone, and its range is a
    // null rectangle.
    void emptyProject()
    {
        DataManager store;
        store.createGcode();
        QCOMPARE(store.getGcode(), EmptyJob);
        QVERIFY(store.processRange().isNull());
        QVERIFY(store.dataCheck(QRectF(0, 0, 400, 300)).isEmpty());
        QVERIFY(store.imageNameList().isEmpty());
        QVERIFY(store.isSaved);
        // QCOMPARE wants the same type on both sides, so the numbers are cast to the short of the
        // fields.
        QCOMPARE(store.engraveParam.speed, short(3000));
        QCOMPARE(store.engraveParam.laserPower, short(100));
        QCOMPARE(store.engraveParam.processTimes, short(1));
        QCOMPARE(store.engraveParam.color, QColor(Qt::black));
        QCOMPARE(store.cutParam.useType, PARAM_USE_ENGRAVE);
        QVERIFY(DataManager::getInstance() == DataManager::getInstance());
    }

    // Names in inProject are loaded and appended first; the batch is then loaded in one call. A
    // batch name may carry a folder before a slash, which is how two files of equal name get into
    // one batch.
    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("inProject");
        QTest::addColumn<QStringList>("batch");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("free") << QStringList{} << QStringList{"logo.png"} << QStringList{"logo.png"};
        QTest::newRow("taken twice") << QStringList{"logo.png", "logo_1.png"} << QStringList{"logo.png"}
                                     << QStringList{"logo_2.png"};
        // The counter is added to the whole name and an old one is not counted on: logo_1 becomes
        // logo_1_1, not logo_2.
        QTest::newRow("counter on a counted name") << QStringList{"logo_1.png"} << QStringList{"logo_1.png"}
                                                   << QStringList{"logo_1_1.png"};
        // Names are compared with their suffix, so logo.svg does not take logo.png.
        QTest::newRow("other suffix") << QStringList{"logo.svg"} << QStringList{"logo.png"}
                                      << QStringList{"logo.png"};
        // Files of one batch count against each other too.
        QTest::newRow("same name in one batch") << QStringList{} << QStringList{"a/logo.svg", "b/logo.svg"}
                                                << QStringList{"logo.svg", "logo_1.svg"};
        QTest::newRow("batch after project") << QStringList{"logo.svg"}
                                             << QStringList{"a/logo.svg", "b/logo.svg", "c/logo.svg"}
                                             << QStringList{"logo_1.svg", "logo_2.svg", "logo_3.svg"};
    }

    void uniqueNames()
    {
        QFETCH(QStringList, inProject);
        QFETCH(QStringList, batch);
        QFETCH(QStringList, expected);
        DataManager store;
        for (const QString &name : inProject)
            QVERIFY(imported(store, name, "project"));
        QStringList paths;
        for (const QString &name : batch) {
            // For a/logo.svg the slash is at 1, so the folder is a and the file logo.svg. Without
            // a slash the index is -1, mid(0) gives the whole name and the folder is batch.
            const int slash = name.indexOf('/');
            paths.append(file(name.mid(slash + 1), slash < 0 ? "batch" : name.left(slash)));
        }
        QMap<QString, EN_LOAD_STATE> states;
        const QList<ItemInfo *> items = store.loadImage(paths, &states);
        QCOMPARE(formalNames(items), expected);
        // Loading the batch names its items but lists none of them, so the project still shows
        // only what was there before.
        QCOMPARE(store.imageNameList(), inProject);
        // An item loaded from a file is no copy, even when its name got a counter, and keeps the
        // index -1.
        for (const ItemInfo *item : items)
            QCOMPARE(item->copyIndex, -1);
    }

    // A copy takes the lowest free counter as its copyIndex and is moved by 10 in x and y for each
    // count, so that it does not hide its source.
    void copiesTakeAFreeNameAndMoveByIt()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        ItemInfo *first = imported(store, "logo.png", "one");
        ItemInfo *second = imported(store, "logo.png", "two");
        QVERIFY(first && second);
        QCOMPARE(second->formalName(), QString("logo_1.png"));
        first->frame->curRect = QRectF(30, 40, 10, 10);

        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *copy = store.loadImage(first, &state);
        QCOMPARE(int(state), 0);
        QVERIFY(copy);
        QCOMPARE(copy->formalName(), QString("logo_2.png"));
        QCOMPARE(copy->copyIndex, 2);
        // The counter is 2, as logo.png and logo_1.png are taken: 30 + 2 * 10 = 50 and 40 + 2 * 10
        // = 60.
        QCOMPARE(copy->frame->curRect, QRectF(50, 60, 10, 10));
        QVERIFY(!store.itemList.contains(copy));

        // A source taken out of the project is still kept (for undo), so its
        // name stays taken, as does the copy's, appended or not.
        store.removeItems({first});
        // The source still lies at (30, 40), and the counters 1 and 2 are taken, so the third
        // gives (60, 70).
        ItemInfo *lone = store.loadImage(first, &state);
        QVERIFY(lone);
        QCOMPARE(lone->formalName(), QString("logo_3.png"));
        QCOMPARE(lone->frame->curRect, QRectF(60, 70, 10, 10));
        QCOMPARE(lone->copyIndex, 3);
    }

    // Names are checked against every item the store keeps, in the project or
    // not, and become free again only when those items are freed.
    void keptItemsKeepTheirNames()
    {
        DataManager store;
        QList<ItemInfo *> items;
        // Each file has the same name in a folder of its own; only the counter tells the items
        // apart.
        for (const QString folder : {"one", "two", "three", "four"})
            items.append(imported(store, "logo.png", folder));
        QCOMPARE(formalNames(items), (QStringList{"logo.png", "logo_1.png", "logo_2.png", "logo_3.png"}));

        store.removeItems({items.at(1)});
        // logo_1.png is out of the project but not yet freed, so its counter is passed over and
        // the next one is 4.
        QCOMPARE(imported(store, "logo.png", "five")->formalName(), QString("logo_4.png"));

        // The item out of the project is freed: the lowest free counter again.
        store.freeClearedItems();
        // Only counter 1 is free below 5, so the first new item fills the gap and the one after it
        // gets 5. The pointer items.at(1) is dangling from here on.
        QCOMPARE(imported(store, "logo.png", "six")->formalName(), QString("logo_1.png"));
        QCOMPARE(imported(store, "logo.png", "seven")->formalName(), QString("logo_5.png"));

        // Cleared and freed, every name is free.
        store.dataClear();
        // Both calls are needed, in this order: dataClear() takes the items out of the project,
        // and only freeing them releases their names.
        store.freeClearedItems();
        QCOMPARE(imported(store, "logo.png", "eight")->formalName(), QString("logo.png"));
    }

    // A project file keeps its names, equal ones included; what comes after
    // is named against them.
    void loadedNamesAreKeptAndCounted()
    {
        DataManager source;
        ItemInfo *first = imported(source, "logo.svg", "one");
        ItemInfo *second = imported(source, "logo.svg", "two");
        QVERIFY(first && second);
        // Written straight into the field, past the naming of the store, since loading would never
        // give two items the same name.
        second->name = first->name;
        const QString path = dir.filePath("twice.vnp");
        QCOMPARE(source.saveProject(path), 0);

        DataManager store;
        QCOMPARE(store.loadProject(path), 0);
        QCOMPARE(store.imageNameList(), (QStringList{"logo.svg", "logo.svg"}));
        // Two items called logo.svg take up just that one name, so the lowest counter is 1 and not
        // 2.
        QCOMPARE(imported(store, "logo.svg", "three")->formalName(), QString("logo_1.svg"));
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *copy = store.loadImage(store.itemList.first(), &state);
        QVERIFY(copy);
        QCOMPARE(copy->formalName(), QString("logo_2.svg"));
        // The copy logo_2.svg is missing here because copying does not append.
        QCOMPARE(store.imageNameList(), (QStringList{"logo.svg", "logo.svg", "logo_1.svg"}));
    }

    // The states are kept by path and the items by position: the path given twice makes two items
    // but one entry, so five paths leave four states. Failed paths add no null to the items.
    void batchResultsPerPath()
    {
        DataManager store;
        const QString good = file("good.png");
        // The suffix is supported and the content is not a picture, which is a failed load; an
        // unknown suffix is reported as unsupported instead.
        const QString broken = ItemFixture::text(dir, "broken.png", "not a picture");
        const QString text = file("notes.txt");
        const QString missing = dir.filePath("missing.svg");
        QMap<QString, EN_LOAD_STATE> states;
        const QList<ItemInfo *> items = store.loadImage({good, broken, text, missing, good}, &states);
        QCOMPARE(formalNames(items), (QStringList{"good.png", "good_1.png"}));
        QCOMPARE(states.size(), 4);
        QCOMPARE(states.value(good), LOAD_STATE_SUCCESS);
        QCOMPARE(states.value(broken), LOAD_STATE_LOAD_FAILED);
        QCOMPARE(states.value(text), LOAD_STATE_UNSUPPORTED);
        QCOMPARE(states.value(missing), LOAD_STATE_LOAD_FAILED);
        QVERIFY(store.itemList.isEmpty());
    }

    // One row per colour, at most as many as a project item holds: a
    // drawing of more colours does not load, so no project is saved that
    // would not open again. (Collecting 65,537 colours takes the parser some
    // seconds.)
    void drawingOfMoreColoursThanAnItemHoldsIsRefused()
    {
        QByteArray lines;
        // The index is the colour, as six hex digits padded with zeros: 255 gives #0000ff and
        // 65536 gives #010000. All 65,537 strokes differ, one more than 65,536.
        for (int i = 0; i < 65537; ++i)
            lines += QStringLiteral("<line x2=\"10\" y2=\"10\" stroke=\"#%1\"/>")
                         .arg(i, 6, 16, QLatin1Char('0'))
                         .toLatin1();
        const QString many = ItemFixture::text(
            dir, "many.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"20mm\" "
                             "viewBox=\"0 0 20 20\">" + lines + "</svg>");
        const QString good = file("good.svg");
        DataManager store;
        QMap<QString, EN_LOAD_STATE> states;
        // Has to exist before the load, or the message would go by unrecorded.
        MessageRecorder recorder;
        const QList<ItemInfo *> items = store.loadImage({many, good}, &states);
        QCOMPARE(states.value(many), LOAD_STATE_LOAD_FAILED);
        QCOMPARE(recorder.count("There are too many parameter rows."), 1);
        // The refused drawing does not end the batch: the path after it is still loaded and keeps
        // its plain name.
        QCOMPARE(formalNames(items), QStringList{"good.svg"});
        QCOMPARE(states.value(good), LOAD_STATE_SUCCESS);
        store.appendItems(items);
    }

    // The item is taken out and put in again at the index to, it is not swapped: 0 to 2 gives
    // second, third, first, where a swap would give third, second, first. With three items the
    // valid indices are 0 to 2, and an index outside them on either side changes nothing.
    void changeOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first to last") << 0 << 2 << QStringList{"second", "third", "first"};
        QTest::newRow("last to first") << 2 << 0 << QStringList{"third", "first", "second"};
        QTest::newRow("middle to last") << 1 << 2 << QStringList{"first", "third", "second"};
        QTest::newRow("same place") << 1 << 1 << QStringList{"first", "second", "third"};
        QTest::newRow("from below range") << -1 << 0 << QStringList{"first", "second", "third"};
        QTest::newRow("to past the end") << 0 << 3 << QStringList{"first", "second", "third"};
        QTest::newRow("from past the end") << 3 << 0 << QStringList{"first", "second", "third"};
    }

    void changeOrder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        DataManager store;
        for (const char *name : {"first", "second", "third"})
            QVERIFY(imported(store, QString(name) + ".svg"));
        store.changeOrder(from, to);
        QStringList names;
        // The name field has no suffix, so the expected lists have none either.
        for (const ItemInfo *item : store.ImageItem())
            names.append(item->name);
        QCOMPARE(names, expected);
    }

    // The range and the work area check go by the outline as it is turned, not by the unturned
    // rectangle of the frame.
    void workAreaCheckAndProcessRange()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        ItemInfo *inside = imported(store, "inside.svg");
        ItemInfo *turned = imported(store, "turned.svg");
        ItemInfo *idle = imported(store, "idle.svg");
        QVERIFY(inside && turned && idle);
        for (ItemInfo *item : store.itemList)
            item->setItemToScene(&scene);
        // Ends exactly at 400 and 300, the far corner of the scene: touching the edge still counts
        // as inside.
        inside->frame->curRect = QRectF(380, 280, 20, 20);
        turned->frame->curRect = QRectF(0, 0, 40, 10);
        turned->frame->angle = 90;
        idle->frame->curRect = QRectF(200, 200, 10, 10);
        // No passes means nothing to engrave, which takes the item out of the process range.
        idle->params.first()->processTimes = 0;
        // The rectangle and the angle were written straight into the fields, so the anchor, the
        // scale and the matrix are brought up to date by hand before anything is computed from
        // them.
        for (ItemInfo *item : store.itemList) {
            item->frame->setAnchorCenter();
            item->frame->updateScale();
            item->frame->updateMatrix();
        }
        // The unturned rectangle lies inside the scene, so only the turn can make the check report
        // this item.
        QVERIFY(scene.sceneRect().contains(turned->frame->curRect));

        // Must be announced before the check runs, and the test fails if the message does not
        // come. The inner quotes are those QDebug puts around a QString.
        QTest::ignoreMessage(QtDebugMsg, "\"turned.svg is out of range\"");
        const QMap<QString, QString> outside = store.dataCheck(scene.sceneRect());
        QCOMPARE(outside, (QMap<QString, QString>{{"turned.svg", "out of work area"}}));

        // Turned upright about (20, 5) the second item covers 15..25 x -15..25;
        // the item without passes is left out.
        QCOMPARE(store.processRange(), QRectF(15, -15, 385, 315));

        store.createGcode();
        // An item outside the work area does not keep the job from being built.
        QVERIFY(store.getGcode().size() > EmptyJob.size());
    }

    // Builds the expected job by hand, from each parser and the transform of its frame in project
    // order, and compares it with the one from the store piece by piece and byte by byte.
    void jobIsTheItemsGcodeInsideTheJobFrame()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        ItemInfo *vector = imported(store, "vector.svg");
        ItemInfo *raster = imported(store, "raster.png");
        QVERIFY(vector && raster);
        vector->frame->curRect = QRectF(100, 80, 60, 20);
        vector->frame->angle = -35;
        raster->frame->curRect = QRectF(20, 30, 15, 10);
        for (ItemInfo *item : store.itemList)
            item->setItemToScene(&scene);

        QStringList expected = {"~\nG30\n", "G90\nM80\n"};
        for (ItemInfo *item : store.itemList) {
            const GraphicsFlexibleFrame *f = item->frame;
            expected += item->parser->toGcode(f->transformParam0(), f->transformParam1(),
                                              f->transformParam2(), f->transformParam3(),
                                              f->transformParam4(), f->transformParam5(),
                                              item->params);
        }
        expected.append("M81\nS0\nG0X0Y0\n");
        // The frame has three pieces, so more than five means that the items gave at least three
        // and the comparison is not an empty one.
        QVERIFY(expected.size() > 5);
        // The drawing is 20 wide and its frame 60, a scale of 3 in x; 3 * sin(-35 degrees) is
        // about -1.72. This makes sure that scale and turn have reached the frame before the job
        // is built.
        QVERIFY(std::abs(vector->frame->transformParam1() - 3 * std::sin(-35 * M_PI / 180)) < 1e-12);

        store.createGcode();
        QCOMPARE(store.getGcode(), expected);
        QCOMPARE(store.getGcode().join(QString()).toUtf8(), expected.join(QString()).toUtf8());

        // Set first so that the change made by modified() can be seen. That call also drops the
        // job text, which would no longer match the project.
        store.isSaved = true;
        store.modified();
        QVERIFY(store.getGcode().isEmpty());
        QVERIFY(!store.isSaved);
    }

    // The job in groups is the job of createGcode(), and an item that stays
    // as it was hands out the very list it holds, whatever its size.
    void jobGroupsShareTheItemsLines()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        // A drawing, the picture that moves, and a drawing without passes.
        const QList<QRectF> places {QRectF(100, 80, 60, 20), QRectF(20, 30, 15, 10), QRectF(200, 200, 10, 10)};
        for (const char *name : {"kept.svg", "moved.png", "idle.svg"}) {
            ItemInfo *item = imported(store, name);
            QVERIFY(item);
            // The item has just been appended, so its index is the size less one.
            item->frame->curRect = places.at(store.itemList.size() - 1);
            item->setItemToScene(&scene);
        }
        ItemInfo *raster = store.itemList.at(1);
        store.itemList.at(2)->params.first()->processTimes = 0;

        const std::optional<QList<QStringList>> built = store.createJobText();
        QVERIFY(built);
        const QList<QStringList> groups = *built;
        // One group for the beginning, one for each of the three items and one for the end; the
        // item at index i is therefore in group i + 1, and an item without passes keeps its group.
        QCOMPARE(groups.size(), 5);
        store.createGcode();
        QCOMPARE(JobGroups::pieces(groups), store.getGcode());
        QCOMPARE(JobGroups::joined(groups).toUtf8(), store.getGcode().join(QLatin1Char('\n')).toUtf8());
        // isSharedWith() is true only when both lists use the same memory, so equal but copied
        // lines would fail here.
        for (int i = 0; i < store.itemList.size(); ++i)
            QVERIFY(groups.at(i + 1).isSharedWith(store.itemList.at(i)->gcode));

        // A shift of a quarter is enough to make the lines of this item out of date. The groups of
        // the first build still hold the old list, so old and new can be compared below.
        raster->frame->curRect.translate(0.25, 0);
        raster->frame->setAnchorCenter();
        raster->frame->updateMatrix();
        // Should the build give nothing, the empty list fails the size check instead of an empty
        // optional being read.
        const QList<QStringList> again = store.createJobText().value_or(QList<QStringList>());
        QCOMPARE(again.size(), 5);
        QVERIFY(again.at(1).isSharedWith(groups.at(1)));
        QVERIFY(again.at(3).isSharedWith(groups.at(3)));
        QVERIFY(!again.at(2).isSharedWith(groups.at(2)));
        QVERIFY(again.at(2) != groups.at(2));
        store.createGcode();
        QCOMPARE(JobGroups::joined(again).toUtf8(), store.getGcode().join(QLatin1Char('\n')).toUtf8());

        for (ItemInfo *item : store.itemList)
            item->removeItemFromScene(&scene);
    }

    // The line feeds between the pieces count, none after the last; a text
    // of exactly the limit is joined, one more character is refused.
    void jobTextUpToTheLimitIsJoined_data()
    {
        QTest::addColumn<QList<QStringList>>("groups");
        QTest::addColumn<qint64>("size");
        QTest::newRow("no groups") << QList<QStringList> {} << qint64(0);
        QTest::newRow("one empty piece") << QList<QStringList> {{""}} << qint64(0);
        // 3 + 1 + 3 + 1 + 4 = 12: the line feed inside the last piece counts as its own character,
        // and the empty group adds neither text nor a line feed.
        QTest::newRow("pieces in groups") << QList<QStringList> {{"G90", "M80"}, {}, {"M81\n"}} << qint64(12);
    }

    void jobTextUpToTheLimitIsJoined()
    {
        QFETCH(QList<QStringList>, groups);
        QFETCH(qint64, size);
        QCOMPARE(JobGroups::textSize(groups), size);
        // Also shows that the row before this one has put the limit back.
        QCOMPARE(JobGroups::textLimit(), JobGroups::MaxTextSize);
        JobGroups::setTextLimit(size);
        // The limit is shared by the whole program. The guard restores it even when a failing
        // check returns early.
        const auto restore = qScopeGuard([] { JobGroups::setTextLimit(JobGroups::MaxTextSize); });
        QVERIFY(JobGroups::fitsOneText(groups));
        QCOMPARE(qint64(JobGroups::joined(groups).size()), size);
        // There is no text shorter than an empty one, so the refusal cannot be tried.
        if (size == 0)
            return;
        JobGroups::setTextLimit(size - 1);
        QVERIFY(!JobGroups::fitsOneText(groups));
        QVERIFY_EXCEPTION_THROWN(JobGroups::joined(groups), std::length_error);
    }

    // Clearing empties the items and the project name, but leaves the path and the saved flag to
    // the caller.
    void clearingKeepsPathAndFlag()
    {
        DataManager store;
        QVERIFY(imported(store, "kept.svg"));
        store.projName = "plate";
        store.projPath = "/somewhere/plate.vnp";
        store.isSaved = true;
        store.dataClear();
        QVERIFY(store.itemList.isEmpty());
        QCOMPARE(store.projectName(), QString());
        QCOMPARE(store.projPath, QString("/somewhere/plate.vnp"));
        QVERIFY(store.isSaved);
    }

    // Items taken out of the project stay alive for the undo history and the
    // copy list until the project is cleared and the history emptied.
    void itemsLiveUntilTheClearedProjectIsFreed()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        ItemInfo *kept = imported(store, "kept.svg");
        ItemInfo *removed = imported(store, "removed.svg");
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        // Never appended, yet kept by the store like the others until the next freeing.
        ItemInfo *neverAppended = store.loadImage(file("loose.svg"), &state);
        QVERIFY(kept && removed && neverAppended);
        kept->setItemToScene(&scene);
        removed->setItemToScene(&scene);
        // A QPointer turns null when its object is destroyed, so watching the picture shows when
        // the item is freed without touching freed memory.
        const QPointer<VectorImageItem> keptPicture =
            static_cast<VectorImageItem *>(kept->frame->centredItem);
        const QPointer<VectorImageItem> removedPicture =
            static_cast<VectorImageItem *>(removed->frame->centredItem);
        const QPointer<VectorImageItem> loosePicture =
            static_cast<VectorImageItem *>(neverAppended->frame->centredItem);

        removed->removeItemFromScene(&scene);
        store.removeItems({removed});
        QGraphicsSvgItem *clone = store.cloneCenterGraphics(removed->frame);
        QVERIFY(clone);
        QVERIFY(removedPicture);
        // The group that held the clone goes with the undo history.
        delete clone;
        // Frees what is kept but not listed in the project: the removed item and the loose one.
        // The clone draws with the renderer of the removed item, so it is deleted before this
        // call.
        store.freeClearedItems();
        QVERIFY(keptPicture && !removedPicture && !loosePicture);

        // Clearing alone frees nothing: a command may still hold the items.
        store.dataClear();
        QVERIFY(keptPicture);
        // Reads through the item itself, which is still whole after clearing.
        QCOMPARE(kept->frame->curRect.size(), QSizeF(20, 10));
        store.freeClearedItems();
        QVERIFY(!keptPicture);
        QVERIFY(scene.items().isEmpty());
    }

    // The clone shares the renderer and has no parent, so its own transform must carry all that
    // the frame gave the picture: the place, the scale of 2 by 3 (20 x 10 to 40 x 30) and the turn
    // of 20 degrees.
    void groupPictureCloneCoversTheMember()
    {
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        ItemInfo *item = imported(store, "member.svg");
        QVERIFY(item);
        item->frame->curRect = QRectF(50, 60, 40, 30);
        item->frame->angle = 20;
        item->setItemToScene(&scene);
        std::unique_ptr<QGraphicsSvgItem> clone(store.cloneCenterGraphics(item->frame));
        QVERIFY(clone);
        QCOMPARE(clone->renderer(), static_cast<VectorImageItem *>(item->frame->centredItem)->renderer);
        QVERIFY(!clone->parentItem());
        const QRectF picture = item->frame->centredItem->sceneBoundingRect();
        scene.addItem(clone.get());
        const QRectF covered = clone->sceneBoundingRect();
        // The two outlines come from different chains of transforms, so they are compared with a
        // small tolerance.
        QVERIFY(std::abs(picture.left() - covered.left()) < 1e-9);
        QVERIFY(std::abs(picture.top() - covered.top()) < 1e-9);
        QVERIFY(std::abs(picture.right() - covered.right()) < 1e-9);
        QVERIFY(std::abs(picture.bottom() - covered.bottom()) < 1e-9);
        QVERIFY(!store.cloneCenterGraphics(nullptr));
        // addItem() made the scene the owner; taking the clone out again leaves the unique_ptr as
        // the only one to delete it.
        scene.removeItem(clone.get());
    }

    // Unlike loading a path, loading a library entry lists the item in the project at once: both
    // names are there without a call to appendItems().
    void libraryDrawingBecomesANamedItem()
    {
        SvgParser drawing;
        QVERIFY(drawing.loadFile(ItemFixture::drawing(dir, "star.svg", 30, 20, {Qt::red, Qt::blue}, 5, 5)));
        QJsonObject data;
        drawing.writeDown(data);
        LibraryListedData entry("Star", "Shapes");
        entry.setData(QJsonObject{{"ImageData", data}});

        DataManager store;
        // Has to be set before the load, as new rows copy speed, power and passes from it. The
        // colour comes from the drawing, one row for each.
        store.engraveParam = ParamData(Qt::black, 1200, 30, PARAM_USE_ENGRAVE, 2);
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *first = store.loadImage(&entry, &state);
        ItemInfo *second = store.loadImage(&entry, &state);
        QCOMPARE(int(state), 0);
        QVERIFY(first && second);
        QCOMPARE(store.imageNameList(), (QStringList{"Star.Library", "Star_1.Library"}));
        QCOMPARE(second->copyIndex, -1);
        // The item has a parser of its own, so one entry can be loaded again and again.
        QVERIFY(first->parser != entry.parser);
        QCOMPARE(first->params.size(), 2);
        QCOMPARE(first->params.at(1)->color, QColor(Qt::blue));
        QCOMPARE(first->params.at(1)->speed, short(1200));
        QCOMPARE(first->params.at(1)->processTimes, short(2));
        QCOMPARE(first->frame->curRect.topLeft(), drawing.getStartPoint());
        QCOMPARE(first->filePath, QString());
    }

    // A material has one set of values for engraving and one for cutting; the useType of a row
    // decides which it gets. Colour and use type stay as they are.
    void materialSetsEveryRowFromItsSide()
    {
        DataManager store;
        ItemInfo *item = imported(store, "rows.svg");
        QVERIFY(item);
        // Rows with 0 and 7 passes, so that the values from the material can be told from the old
        // ones. With the row made by the load, the uses are engrave, cut, engrave.
        item->params.append(new ParamData(Qt::red, 10, 10, PARAM_USE_CUT, 0));
        item->params.append(new ParamData(Qt::blue, 10, 10, PARAM_USE_ENGRAVE, 7));
        MaterialListedData material("Plywood", "Wood", 3);
        material.setData(QJsonObject{{"Parameter", QJsonObject{
            {"Engrave", QJsonObject{{"Speed", 2500}, {"LaserPower", 40}, {"ProccessTimes", 1}}},
            {"Cut", QJsonObject{{"Speed", 300}, {"LaserPower", 95}, {"ProccessTimes", 3}}}}}});
        store.isSaved = true;
        store.setMaterialData(&material);
        const QList<QList<int>> expected = {{2500, 40, 1}, {300, 95, 3}, {2500, 40, 1}};
        for (int i = 0; i < 3; ++i) {
            const ParamData *row = item->params.at(i);
            QCOMPARE((QList<int>{row->speed, row->laserPower, row->processTimes}), expected.at(i));
        }
        QCOMPARE(item->params.at(1)->color, QColor(Qt::red));
        QCOMPARE(item->params.at(1)->useType, PARAM_USE_CUT);
        QCOMPARE(store.engraveParam.speed, short(2500));
        QCOMPARE(store.cutParam.laserPower, short(95));
        // Setting a material does not mark the project as changed by itself.
        QVERIFY(store.isSaved);
        // Items made afterwards start from the material's engrave values.
        ItemInfo *later = imported(store, "later.svg");
        QCOMPARE(later->params.first()->speed, short(2500));
    }

    void projectDataIsTheCompactProjectObject()
    {
        DataManager store;
        QVERIFY(imported(store, "data.svg"));
        store.projName = "plate";
        const QByteArray data = store.getProjectData();
        // Compact JSON has no line feeds between its parts, so the whole project is one line.
        QVERIFY(!data.contains('\n'));
        const QJsonObject obj = QJsonDocument::fromJson(data).object();
        QCOMPARE(obj.value("ProjectName").toString(), QString("plate"));
        QCOMPARE(obj.value("Image").toArray().size(), 1);
    }
};

// The tests use graphics scenes and items, so they need a main function with a GUI application
// rather than a guiless one.
QTEST_MAIN(TstDataManager)
#include "tst_dataManager.moc"
