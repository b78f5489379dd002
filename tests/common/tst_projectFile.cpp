/*
 * Drives DataManager through saving, loading and reloading project files and checks return codes,
 * logged messages and the state left in the store. Many tests take the JSON that savedProject
 * writes, change a value or an item in it, write it back and load it into a fresh store. A result
 * of 0 means success, 602 a file that could not be opened, 603 content that was refused and 502 a
 * save that failed. Failing saves are set up with file protection, file-size limits and, for one
 * test, a forked child. Expected messages rely on the handler that init installs before each test
 * function and cleanup takes out again.
 */
#include "common/dataManager.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "support/blankPng.h"
#include "support/canvasFixture.h"
#include "support/itemFixture.h"
#include "transfer/parserCore.h"

#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every message of the store while a test runs, as "type text".
QStringList messages;

// Stores messages without passing them on, so they do not show in the test's output while it is
// installed.
void record(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Indexed by the QtMsgType value, in which info is 4 and follows fatal, so the order must stay
    // that of the enum and not of severity.
    static const char *const names[] = {"debug", "warning", "critical", "fatal", "info"};
    messages.append(QString("%1 %2").arg(names[type]).arg(text));
}

// Gives an empty object when the file cannot be opened or holds no JSON object. A failed
// savedProject, which returns an empty path, therefore shows up later as missing keys and not as
// an error here.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A file that cannot be opened and an empty file both give an empty array, so a comparison proves
// the file is still there when the expected bytes are not empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Comparing the count turns a short write into false. The file closes when the function returns,
// so a caller can load the path straight away.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Takes the right to write away from a file or folder while it lives: its
// permission bits and, where the system lets the test set it, the immutable
// attribute, which binds root as well.
class WriteProtection
{
public:
    // Reads the permissions before changing them, because the destructor puts back exactly this
    // value.
    explicit WriteProtection(const QString &path)
        : path(path)
        , permissions(QFile::permissions(path))
    {
        // Clears the four write bits and keeps the read and execute bits, so a protected folder
        // can still be entered and listed.
        QFile::setPermissions(path, permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                    | QFile::WriteOther));
        // Must come after the permission change, since the system refuses to change the mode of an
        // immutable file. Where the attribute cannot be set, immutable stays false and the
        // permission bits are the whole protection.
        immutable = setImmutable(true);
    }

    ~WriteProtection()
    {
        // The reverse order of the constructor: while the attribute is set, restoring the
        // permissions would fail.
        if (immutable)
            setImmutable(false);
        QFile::setPermissions(path, permissions);
    }

    // With two copies, the first one destroyed would lift the protection while the other still
    // counted on it.
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;

private:
    // Reads the attribute flags, changes the one bit and writes them back, so the other attributes
    // stay as they were. Returns false when the file cannot be opened or either ioctl fails, for
    // example for lack of privilege.
    bool setImmutable(bool on) const
    {
        // Read-only access works for folders as well as files, and still works once the write bits
        // are gone.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString path;
    QFile::Permissions permissions;
    // True when this object set the attribute, so the destructor clears it in that case alone.
    bool immutable = false;
};

} // namespace

// Qt Test runs each private slot, and pairs a slot with the _data slot of the same name to run it
// once per row. The temporary folder is shared by all of them, so tests and rows that reuse a file
// name write over the earlier file.
class TstProjectFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The handler found by init, kept for cleanup to put back.
    QtMessageHandler previousHandler = nullptr;

    // A saved project of a rotated three-row drawing and a raster picture.
    QString savedProject(const QString &name)
    {
        // Matches the 400 x 300 mm work area that the placing test expects at its right and bottom
        // edges.
        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        QMap<QString, EN_LOAD_STATE> states;
        const QList<ItemInfo *> items = store.loadImage(
            {ItemFixture::drawing(dir, "flags.svg", 30, 10, {Qt::red, Qt::green, Qt::blue}),
             ItemFixture::picture(dir, "photo.png", 8, 6, "PNG")},
            &states);
        if (items.size() != 2)
            return QString();
        store.appendItems(items);
        for (ItemInfo *item : items)
            item->setItemToScene(&scene);
        // Geometry is set after the items are on the scene, because placing a frame may move it.
        // The rectangle is stored unturned, 60 x 20 mm, with the angle beside it.
        items.at(0)->frame->curRect = QRectF(100, 50, 60, 20);
        items.at(0)->frame->angle = -90;
        items.at(0)->params.at(1)->useType = PARAM_USE_CUT;
        items.at(0)->params.at(1)->speed = 500;
        // Zero has to survive saving as a value of its own: roundTrip expects 0 back here, while
        // row 1, left alone, is stored as 1.
        items.at(0)->params.at(2)->processTimes = 0;
        items.at(1)->frame->curRect = QRectF(10, 20, 30, 25);
        items.at(1)->params.first()->laserPower = 45;
        const QString path = dir.filePath(name);
        // An empty string tells the caller that the save failed, as it does above when the two
        // items were not both imported.
        return store.saveProject(path) == 0 ? path : QString();
    }

private slots:
    void init()
    {
        // Drops what an earlier test or data row logged, so that checks on the first or the whole
        // list of messages see this run alone.
        messages.clear();
        previousHandler = qInstallMessageHandler(record);
    }

    // Qt Test calls this after a failed or skipped test too, so the recording handler does not
    // stay installed.
    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
    }

    // Checks one project in three stages: the text on disk, the store after a load, and the file
    // that this store writes in turn.
    void roundTrip()
    {
        const QString path = savedProject("plate.vnp");
        QVERIFY(!path.isEmpty());
        const QByteArray bytes = bytesOf(path);
        // The line break and four spaces pin down the indented form of the text, which parsing the
        // file would not show.
        QVERIFY(bytes.contains("\n    \"FormatVersion\": \"0.1\""));
        const QJsonObject obj = readJson(path);
        QCOMPARE(obj.value("ProjectName").toString(), QString("plate"));
        const QJsonObject first = obj.value("Image").toArray().at(0).toObject();
        // QJsonObject returns its keys sorted, so the list is in alphabetical order. Comparing all
        // of them also catches an added key. The odd spellings are the stored ones, and changing
        // them would make existing projects unreadable.
        QCOMPARE(QStringList(first.keys()),
                 (QStringList{"DetailPAth", "Height", "ImageData", "ImageExtention", "ImageName",
                              "ImageType", "PosX", "PosY", "Rotation", "Width"}));
        QCOMPARE(first.value("ImageType").toInt(), 2);
        QCOMPARE(first.value("Rotation").toDouble(), -90.0);
        QCOMPARE(first.value("DetailPAth").toArray().at(1).toObject().value("ProccessTimes").toInt(), 1);

        DataManager store;
        // Both members start with values that a fresh load must replace, so the checks below prove
        // that loadProject resets them.
        store.isSaved = false;
        store.gcodeList = QStringList{"stale"};
        QCOMPARE(store.loadProject(path), 0);
        QVERIFY(store.isSaved);
        QVERIFY(store.gcodeList.isEmpty());
        QCOMPARE(store.projPath, path);
        QCOMPARE(store.projectName(), QString("plate"));
        QCOMPARE(store.imageNameList(), (QStringList{"flags.svg", "photo.png"}));

        const ItemInfo *vector = store.itemList.at(0);
        QCOMPARE(vector->frame->curRect, QRectF(100, 50, 60, 20));
        QCOMPARE(vector->frame->angle, -90.0);
        QCOMPARE(vector->parser->parserType(), 2);
        // An item read from a project has no source file behind it, so its path is empty and its
        // copy index is -1, whatever the import had set.
        QCOMPARE(vector->filePath, QString());
        QCOMPARE(vector->copyIndex, -1);
        // A drawing's frame carries one handle more than the picture's, which is checked below to
        // have 8.
        QCOMPARE(CanvasFixture::handleCount(vector->frame), 9);
        QCOMPARE(vector->params.size(), 3);
        const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(vector->params.at(i)->color, colours.at(i));
        QCOMPARE(vector->params.at(1)->useType, PARAM_USE_CUT);
        // The casts give QCOMPARE two values of the same type, as these fields are short.
        QCOMPARE(vector->params.at(1)->speed, short(500));
        QCOMPARE(vector->params.at(2)->processTimes, short(0));
        QCOMPARE(vector->params.at(0)->laserPower, short(100));

        const ItemInfo *raster = store.itemList.at(1);
        QCOMPARE(raster->frame->curRect, QRectF(10, 20, 30, 25));
        QVERIFY(raster->isRaster());
        QCOMPARE(CanvasFixture::handleCount(raster->frame), 8);
        QCOMPARE(raster->params.size(), 1);
        QCOMPARE(raster->params.first()->laserPower, short(45));

        // Saved again, the file holds the same object.
        const QString again = dir.filePath("again.vnp");
        // The save without a path writes to projPath and keeps projName. Naming the project plate
        // by hand keeps ProjectName equal although the file is called again.vnp, so the two whole
        // objects can be compared.
        store.projName = "plate";
        store.projPath = again;
        QCOMPARE(store.saveProject(), 0);
        QCOMPARE(readJson(again), obj);
    }

    // Placed after a load, a frame keeps the geometry it was saved with
    // wherever the work-area check before a save accepts it (5 mm beyond the
    // left and top edges); one beyond that is fitted in as a new import is.
    // The 60 x 20 mm drawing turned by 90 degrees covers 20 x 60 mm about
    // the same centre.
    void storedPlaceOnTheWorkArea_data()
    {
        // stored is the unturned rectangle written to the file, and placed is the top left corner
        // expected for that same unturned rectangle after placing.
        QTest::addColumn<QRectF>("stored");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPointF>("placed");
        QTest::newRow("3 mm beyond the left") << QRectF(-3, 50, 60, 20) << 0.0 << QPointF(-3, 50);
        QTest::newRow("3 mm beyond the top") << QRectF(100, -3, 60, 20) << 0.0 << QPointF(100, -3);
        // Exactly 5 mm beyond both edges is still accepted, so the bound is inclusive.
        QTest::newRow("in the corner of the slack") << QRectF(-5, -5, 60, 20) << 0.0 << QPointF(-5, -5);
        // The centre is at x = -23 + 30 = 7, and the turned drawing is 20 mm wide, so its left
        // edge lies at 7 - 10 = -3, within the slack.
        QTest::newRow("turned, 3 mm beyond the left") << QRectF(-23, 100, 60, 20) << 90.0 << QPointF(-23, 100);
        // The centre is at y = 17 + 10 = 27, and the turned drawing is 60 mm high, so its top edge
        // lies at 27 - 30 = -3.
        QTest::newRow("turned, 3 mm beyond the top") << QRectF(100, 17, 60, 20) << -90.0 << QPointF(100, 17);
        QTest::newRow("beyond the slack on the left") << QRectF(-6, 50, 60, 20) << 0.0 << QPointF(0, 50);
        QTest::newRow("beyond the slack on the top") << QRectF(100, -5.5, 60, 20) << 0.0 << QPointF(100, 0);
        // The centre is at x = 4, so the turned left edge is at -6, past the slack. Fitting in
        // then puts the unturned rectangle, not the turned outline, at x = 0.
        QTest::newRow("turned, beyond the slack on the left") << QRectF(-26, 100, 60, 20) << 90.0 << QPointF(0, 100);
        // There is no slack on this side: 341 + 60 = 401 is 1 mm past the edge, and the frame
        // moves back to 400 - 60 = 340. The bottom edge works alike, with 300 - 20 = 280.
        QTest::newRow("beyond the right edge") << QRectF(341, 50, 60, 20) << 0.0 << QPointF(340, 50);
        QTest::newRow("beyond the bottom edge") << QRectF(100, 281, 60, 20) << 0.0 << QPointF(100, 280);
    }

    void storedPlaceOnTheWorkArea()
    {
        QFETCH(QRectF, stored);
        QFETCH(double, angle);
        QFETCH(QPointF, placed);
        QJsonObject obj = readJson(savedProject("placed.vnp"));
        QJsonArray images = obj.value("Image").toArray();
        QJsonObject item = images.at(0).toObject();
        item.insert("PosX", stored.x());
        item.insert("PosY", stored.y());
        item.insert("Rotation", angle);
        // Qt's JSON values are copies, so a changed item has to be put back into its array and the
        // array into the object, or the file would be written unchanged.
        images.replace(0, item);
        obj.insert("Image", images);
        const QString path = dir.filePath("placed.vnp");
        QVERIFY(writeBytes(path, QJsonDocument(obj).toJson()));

        QGraphicsScene scene(0, 0, 400, 300);
        DataManager store;
        QCOMPARE(store.loadProject(path), 0);
        // loadProject alone does not put frames on a scene; the fitting under test happens in this
        // step.
        for (ItemInfo *loaded : store.itemList)
            loaded->setItemToScene(&scene);
        const GraphicsFlexibleFrame *frame = store.itemList.first()->frame;
        // Fitting in may change the position but not the size or, as the next check shows, the
        // angle.
        QCOMPARE(frame->curRect, QRectF(placed, stored.size()));
        QCOMPARE(frame->angle, angle);
        // The picture lies well inside the area and must not move along with the first item.
        QCOMPARE(store.itemList.at(1)->frame->curRect, QRectF(10, 20, 30, 25));
        QCOMPARE(frame->scene(), &scene);
        QVERIFY(frame->isSelected());
    }

    void emptyProject()
    {
        DataManager store;
        const QString path = dir.filePath("empty.vnp");
        QCOMPARE(store.saveProject(path), 0);
        const QJsonObject obj = readJson(path);
        QCOMPARE(obj.value("Image").toArray().size(), 0);
        // toArray also gives an empty array for a missing key, so the size check alone would pass
        // if Image were not written at all.
        QVERIFY(obj.value("Image").isArray());
        QCOMPARE(obj.value("FormatVersion").toString(), QString("0.1"));

        DataManager loaded;
        loaded.isSaved = false;
        QCOMPARE(loaded.loadProject(path), 0);
        QCOMPARE(loaded.projectName(), QString("empty"));
        QVERIFY(loaded.itemList.isEmpty());
        QVERIFY(loaded.isSaved);
    }

    // The name is the file name without its last four characters, whatever they are.
    void projectNameFromThePath_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("extension") << "plate.vnp" << "plate";
        // Ten characters less four leave "plate." with its dot, since the extension itself is not
        // looked at.
        QTest::newRow("other extension") << "plate.json" << "plate.";
        QTest::newRow("dots") << "my.project.vnp" << "my.project";
        // Exactly four characters leave an empty name, whereas the three of the next row are too
        // few to cut and stay whole.
        QTest::newRow("four characters") << "abcd" << "";
        QTest::newRow("shorter") << "abc" << "abc";
    }

    void projectNameFromThePath()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        DataManager store;
        QCOMPARE(store.saveProject(dir.filePath(fileName)), 0);
        QCOMPARE(store.projectName(), name);
        QCOMPARE(readJson(dir.filePath(fileName)).value("ProjectName").toString(), name);
    }

    void failingItemStopsTheLoad_data()
    {
        // The expected lines run from the innermost failure to the outermost. Text streamed to the
        // log as a QString is printed in quotes, hence the escaped ones here; the picture message
        // in a later test comes without them.
        QTest::addColumn<QJsonObject>("broken");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("unreadable drawing")
            << QJsonObject{{"ImageName", "bad"}, {"ImageType", 2}, {"ImageExtention", "svg"},
                           {"ImageData", QJsonObject()}}
            << QStringList{"critical \"There is not path.\"", "critical \"Failed to read data.\"",
                           "critical \"Failed to create frame\"", "critical \"Failed to parse Json\"",
                           "warning \"Existing invalid data.\""};
        QTest::newRow("unknown kind")
            << QJsonObject{{"ImageName", "bad"}, {"ImageType", 7}, {"ImageData", QJsonObject()}}
            << QStringList{"critical \"Failed to read data.\"", "critical \"Failed to create frame\"",
                           "critical \"Failed to parse Json\"", "warning \"Existing invalid data.\""};
        // An item that states no kind fails in the same way as one of an unknown kind, and both
        // lack the extra first line of the unreadable drawing.
        QTest::newRow("no kind")
            << QJsonObject{{"ImageName", "bad"}}
            << QStringList{"critical \"Failed to read data.\"", "critical \"Failed to create frame\"",
                           "critical \"Failed to parse Json\"", "warning \"Existing invalid data.\""};
    }

    void failingItemStopsTheLoad()
    {
        QFETCH(QJsonObject, broken);
        QFETCH(QStringList, log);
        const QJsonObject saved = readJson(savedProject("three.vnp"));
        QJsonArray images = saved.value("Image").toArray();
        QCOMPARE(images.size(), 2);
        // Placed between two good items: the one before it stays in the store, and the one after
        // it must not be loaded.
        images.insert(1, broken);
        QJsonObject obj = saved;
        obj.insert("ProjectName", "three");
        obj.insert("Image", images);
        const QString path = dir.filePath("broken.vnp");
        QVERIFY(writeBytes(path, QJsonDocument(obj).toJson()));

        DataManager store;
        // Values that a successful load would replace, set here to show that a failed one leaves
        // them alone.
        store.projPath = "/earlier/project.vnp";
        store.isSaved = false;
        store.gcodeList = QStringList{"kept"};
        // Discards anything logged while the project was being saved, so the log below belongs to
        // the load.
        messages.clear();
        QCOMPARE(store.loadProject(path), 603);
        QStringList logged;
        for (const QString &line : qAsConst(messages)) {
            if (!line.startsWith("debug") && !line.startsWith("info"))
                logged.append(line);
        }
        QCOMPARE(logged, log);
        QCOMPARE(store.imageNameList(), QStringList{"flags.svg"});
        // The name is read from the file even though the load fails. It differs from the file
        // name, broken.vnp, so it cannot have been taken from the path.
        QCOMPARE(store.projectName(), QString("three"));
        // Save must not rewrite the broken file without its unread items.
        QCOMPARE(store.projPath, QString("/earlier/project.vnp"));
        QVERIFY(!store.isSaved);
        QCOMPARE(store.gcodeList, QStringList{"kept"});
    }

    // A file of a few hundred kilobytes may state a picture of 900 million
    // pixels, a GIF of 35 bytes a screen of 268 million: it is refused from
    // the picture's header, before any decoding.
    void oversizedStoredPictureRefused_data()
    {
        // blankPng and pixelGif supply files whose headers state the given size, and the message
        // has to repeat both sides.
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("message");
        QTest::newRow("PNG") << blankPng(30000, 30000) << "Picture of 30000 x 30000 pixels is too large to load.";
        QTest::newRow("GIF screen") << pixelGif(16383, 16383)
                                    << "Picture of 16383 x 16383 pixels is too large to load.";
    }

    void oversizedStoredPictureRefused()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, message);
        QJsonObject obj = readJson(savedProject("huge.vnp"));
        QJsonArray images = obj.value("Image").toArray();
        QJsonObject item = images.at(1).toObject();
        // Makes sure that the item about to be changed is the raster picture, since a drawing
        // would be refused for another reason.
        QCOMPARE(item.value("ImageType").toInt(), 1);
        item.insert("ImageData", QJsonObject{{"ImageData", QString::fromLatin1(picture.toBase64())}});
        images.replace(1, item);
        obj.insert("Image", images);
        const QString path = dir.filePath("huge.vnp");
        QVERIFY(writeBytes(path, QJsonDocument(obj).toJson()));
        // Shows that the project itself is small, so the refusal cannot come from the size of the
        // file.
        QVERIFY(QFileInfo(path).size() < 400 * 1024);

        DataManager store;
        messages.clear();
        QCOMPARE(store.loadProject(path), 603);
        QVERIFY(messages.contains("warning " + message));
        QVERIFY(messages.contains("critical Failed to load Img"));
    }

    // Numbers an item, its frame or its drawing cannot use refuse the item
    // with 603, as unreadable data does; numbers the program itself writes
    // (negative positions, angles beyond half a turn) are read as stored.
    void numbersOfTheItem_data()
    {
        // image is the index of the changed item and also, when the load is refused, the number of
        // items expected to stay. A key starting with ImageData/ leads into the item's data; other
        // keys belong to the item itself.
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("result");
        // Stands for an absent key: the test removes the key instead of storing a value.
        const QJsonValue missing = QJsonValue(QJsonValue::Undefined);
        QTest::newRow("rotation 1e300") << 0 << "Rotation" << QJsonValue(1e300) << 603;
        QTest::newRow("rotation -1e300") << 0 << "Rotation" << QJsonValue(-1e300) << 603;
        // Far smaller than 1e300 and still refused, whereas 540 and -725.5 below are accepted, so
        // the limit on angles lies well beyond a few turns.
        QTest::newRow("rotation 1e7") << 0 << "Rotation" << QJsonValue(1e7) << 603;
        QTest::newRow("position 1e300") << 0 << "PosX" << QJsonValue(1e300) << 603;
        QTest::newRow("position -1e12") << 1 << "PosY" << QJsonValue(-1e12) << 603;
        QTest::newRow("width 0") << 0 << "Width" << QJsonValue(0) << 603;
        QTest::newRow("height negative") << 0 << "Height" << QJsonValue(-3) << 603;
        QTest::newRow("width missing") << 0 << "Width" << missing << 603;
        QTest::newRow("raster height 0") << 1 << "Height" << QJsonValue(0) << 603;
        QTest::newRow("width 1e300") << 1 << "Width" << QJsonValue(1e300) << 603;
        QTest::newRow("drawing resolution 0") << 0 << "ImageData/Dpi" << QJsonValue(0) << 603;
        QTest::newRow("drawing resolution negative") << 0 << "ImageData/Dpi" << QJsonValue(-96) << 603;
        QTest::newRow("drawing resolution missing") << 0 << "ImageData/Dpi" << missing << 603;
        // Positive, so a check for values above zero would let it through, yet it has to be
        // refused.
        QTest::newRow("drawing resolution tiny") << 0 << "ImageData/Dpi" << QJsonValue(1e-300) << 603;
        QTest::newRow("drawing width 1e300") << 0 << "ImageData/Width" << QJsonValue(1e300) << 603;
        QTest::newRow("point 1e300") << 0 << "ImageData/point" << QJsonValue(1e300) << 603;
        QTest::newRow("transform 1e300") << 0 << "ImageData/transform" << QJsonValue(1e300) << 603;
        QTest::newRow("view box 1e300") << 0 << "ImageData/ViewBox/ViewBox_W" << QJsonValue(1e300) << 603;
        QTest::newRow("negative position") << 0 << "PosX" << QJsonValue(-40.5) << 0;
        QTest::newRow("rotation beyond a half turn") << 0 << "Rotation" << QJsonValue(540) << 0;
        QTest::newRow("rotation below minus two turns") << 0 << "Rotation" << QJsonValue(-725.5) << 0;
        QTest::newRow("rotation missing") << 0 << "Rotation" << missing << 0;
        QTest::newRow("small frame") << 1 << "Width" << QJsonValue(0.01) << 0;
        QTest::newRow("drawing resolution 72") << 0 << "ImageData/Dpi" << QJsonValue(72) << 0;
        QTest::newRow("drawing at -5000") << 0 << "ImageData/point" << QJsonValue(-5000) << 0;
    }

    void numbersOfTheItem()
    {
        QFETCH(int, image);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, result);
        const QJsonObject saved = readJson(savedProject("numbers.vnp"));
        QJsonArray images = saved.value("Image").toArray();
        QJsonObject item = images.at(image).toObject();
        // Writes the row's value under name or, for an undefined value, removes the key. The row
        // for a missing width thus tests an absent key and not a null.
        const auto put = [&value](QJsonObject *object, const QString &name) {
            if (value.isUndefined())
                object->remove(name);
            else
                object->insert(name, value);
        };
        if (!key.startsWith("ImageData/")) {
            put(&item, key);
        } else {
            QJsonObject data = item.value("ImageData").toObject();
            const QString inner = key.mid(int(strlen("ImageData/")));
            // Short names for places deep in the first path: point is the X of its first element,
            // and transform is the first number of its matrix.
            if (inner == "point" || inner == "transform") {
                QJsonArray paths = data.value("PathList").toArray();
                QJsonObject path = paths.at(0).toObject();
                if (inner == "point") {
                    QJsonArray elements = path.value("PathElementList").toArray();
                    QJsonObject element = elements.at(0).toObject();
                    QJsonObject point = element.value("PathElement_Point").toObject();
                    // If the key had another name, the new value would go unread, and the row that
                    // expects -5000 to load would pass without testing anything.
                    QVERIFY(point.contains("Point_X"));
                    put(&point, "Point_X");
                    element.insert("PathElement_Point", point);
                    elements.replace(0, element);
                    path.insert("PathElementList", elements);
                } else {
                    QJsonObject common = path.value("Common").toObject();
                    QJsonObject transform = common.value("Common_Transform").toObject();
                    put(&transform, "Transform_0");
                    common.insert("Common_Transform", transform);
                    path.insert("Common", common);
                }
                // The copies are put back from the inside out: path into list, list into data,
                // then data into the item.
                paths.replace(0, path);
                data.insert("PathList", paths);
            } else if (inner.startsWith("ViewBox/")) {
                QJsonObject box = data.value("ViewBox").toObject();
                // Drops the eight characters of "ViewBox/", so "ViewBox/ViewBox_W" becomes
                // "ViewBox_W".
                put(&box, inner.mid(8));
                data.insert("ViewBox", box);
            } else {
                put(&data, inner);
            }
            item.insert("ImageData", data);
        }
        images.replace(image, item);
        QJsonObject obj = saved;
        obj.insert("Image", images);
        const QString path = dir.filePath("numbers.vnp");
        QVERIFY(writeBytes(path, QJsonDocument(obj).toJson()));

        DataManager store;
        messages.clear();
        QCOMPARE(store.loadProject(path), result);
        if (result != 0) {
            QVERIFY(messages.contains("critical \"Failed to parse Json\""));
            // Loading stops at the changed item: with index 0 nothing is kept, with index 1 the
            // drawing before it is.
            QCOMPARE(store.itemList.size(), image);
            return;
        }
        QCOMPARE(store.itemList.size(), 2);
        const GraphicsFlexibleFrame *frame = store.itemList.at(image)->frame;
        // No frame is put on a scene here, so -40.5 comes back as stored; placing would move it,
        // as it lies beyond the 5 mm slack.
        if (key == "PosX")
            QCOMPARE(frame->curRect.x(), value.toDouble());
        if (key == "Rotation")
            QCOMPARE(frame->angle, value.toDouble(0));
        if (key == "Width")
            QCOMPARE(frame->curRect.width(), value.toDouble());
    }

    // An item holds at most as many parameter rows as a browser-edition item
    // may derive; one more refuses the item: the job text of many more rows
    // outgrows memory.
    void parameterRowsOfAnItem_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("result");
        QTest::newRow("at the bound") << 65536 << 0;
        QTest::newRow("one beyond") << 65537 << 603;
    }

    void parameterRowsOfAnItem()
    {
        QFETCH(int, rows);
        QFETCH(int, result);
        QJsonObject obj = readJson(savedProject("rows.vnp"));
        QJsonArray images = obj.value("Image").toArray();
        QJsonObject item = images.at(0).toObject();
        // The same valid row is repeated, so the number of rows is the one thing that can make the
        // load fail.
        const QJsonValue row = item.value("DetailPAth").toArray().at(0);
        QJsonArray many;
        for (int i = 0; i < rows; ++i)
            many.append(row);
        item.insert("DetailPAth", many);
        images.replace(0, item);
        obj.insert("Image", images);
        const QString path = dir.filePath("rows.vnp");
        // Compact text spares the indentation of some 65,000 rows, which would only make the file
        // larger and slower to read.
        QVERIFY(writeBytes(path, QJsonDocument(obj).toJson(QJsonDocument::Compact)));

        DataManager store;
        store.projPath = "/earlier/project.vnp";
        store.isSaved = false;
        messages.clear();
        QCOMPARE(store.loadProject(path), result);
        if (result == 0) {
            QCOMPARE(store.itemList.size(), 2);
            QCOMPARE(store.itemList.first()->params.size(), rows);
            QCOMPARE(store.projPath, path);
            return;
        }
        QVERIFY(messages.contains("critical \"There are too many parameter rows.\""));
        QVERIFY(messages.contains("critical \"Failed to parse Json\""));
        // The oversized item comes first, so nothing was loaded before it, and the picture after
        // it is not read.
        QVERIFY(store.itemList.isEmpty());
        // As after any failed load: Save must not write over the file.
        QCOMPARE(store.projPath, QString("/earlier/project.vnp"));
        QVERIFY(!store.isSaved);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("this is no project");
        QTest::newRow("empty") << QByteArray();
        // Valid JSON whose root is not an object, so this row gets past the parser and must be
        // refused after it.
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("truncated") << QByteArray("{\n    \"FormatVersion\": \"0.1\",\n    \"Image\": [\n");
    }

    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        const QString path = dir.filePath("damaged.vnp");
        QVERIFY(writeBytes(path, content));
        DataManager store;
        store.projPath = "/earlier/project.vnp";
        // With no object to read a name from, the earlier name has to stay, unlike after a load
        // that fails at a single item.
        store.projName = "earlier";
        store.isSaved = false;
        messages.clear();
        QCOMPARE(store.loadProject(path), 603);
        // Compares the whole list, so one more message of any type, even a debug line, fails the
        // test.
        QCOMPARE(messages, QStringList{"warning \"Existing invalid data.\""});
        QCOMPARE(store.projPath, QString("/earlier/project.vnp"));
        QCOMPARE(store.projectName(), QString("earlier"));
        QVERIFY(!store.isSaved);
        // A refused load must leave the file as it was, byte for byte.
        QCOMPARE(bytesOf(path), content);
    }

    void lenientReading()
    {
        const QJsonObject saved = readJson(savedProject("lenient.vnp"));
        QJsonObject vector = saved.value("Image").toArray().at(0).toObject();
        QJsonArray rows = vector.value("DetailPAth").toArray();
        QJsonObject row = rows.at(0).toObject();
        // A row without its count is read as 0 and not as 1, the value its untouched neighbour
        // shows below.
        row.remove("ProccessTimes");
        rows.replace(0, row);
        vector.insert("DetailPAth", rows);
        // Copied after the row was changed, then stripped of its rows and rotation: such an item
        // still loads, with no parameters and an angle of 0.
        QJsonObject bare = vector;
        bare.remove("DetailPAth");
        bare.remove("Rotation");
        // The version "7" does not stop the load, and without ProjectName the name is empty and
        // not derived from the path.
        const QJsonObject obj{{"FormatVersion", "7"}, {"Image", QJsonArray{vector, bare}}};
        const QString path = dir.filePath("lenient.vnp");
        QVERIFY(writeBytes(path, QJsonDocument(obj).toJson()));

        DataManager store;
        QCOMPARE(store.loadProject(path), 0);
        QCOMPARE(store.projectName(), QString());
        // Same name and suffix twice: both keep the stored name.
        QCOMPARE(store.imageNameList(), (QStringList{"flags.svg", "flags.svg"}));
        QCOMPARE(store.itemList.at(0)->params.at(0)->processTimes, short(0));
        QCOMPARE(store.itemList.at(0)->params.at(1)->processTimes, short(1));
        QVERIFY(store.itemList.at(1)->params.isEmpty());
        QCOMPARE(store.itemList.at(1)->frame->angle, 0.0);

        // An object without items is an empty project.
        QVERIFY(writeBytes(path, "{\"ProjectName\": \"blank\"}"));
        DataManager blank;
        QCOMPARE(blank.loadProject(path), 0);
        QCOMPARE(blank.projectName(), QString("blank"));
        QVERIFY(blank.itemList.isEmpty());
    }

    void missingFileIsNotOpened()
    {
        DataManager store;
        store.projPath = "/earlier/project.vnp";
        messages.clear();
        // A file that cannot be opened has its own code, apart from the 603 for content that
        // cannot be used.
        QCOMPARE(store.loadProject(dir.filePath("missing.vnp")), 602);
        QCOMPARE(messages, QStringList{"warning \"Failed to open project.\""});
        QCOMPARE(store.projPath, QString("/earlier/project.vnp"));
    }

    // Where no temporary file can stand beside the project (a read-only
    // folder holding a writable project), the project is written in place.
    void savedWhereOnlyTheFileIsWritable()
    {
        // A folder of its own, because the protection would keep other tests from writing to the
        // shared one.
        QTemporaryDir place;
        const QString path = place.filePath("plate.vnp");
        QVERIFY(writeBytes(path, "{\"ProjectName\": \"old\"}"));
        // Declared after place and so destroyed before it, also when the test is skipped or fails:
        // the folder is writable again by the time QTemporaryDir removes it. The project inside
        // keeps its own write permission.
        const WriteProtection folder(place.path());
        // The premise: the folder takes no temporary file beside the project.
        if (QSaveFile probe(path); probe.open(QIODevice::WriteOnly)) {
            // Opening succeeded, so a temporary file was made; cancelling discards it and leaves
            // the project as it was.
            probe.cancelWriting();
            QSKIP("neither permissions nor the immutable attribute bind this user");
        }

        DataManager store;
        QMap<QString, EN_LOAD_STATE> states;
        store.appendItems(store.loadImage({ItemFixture::drawing(dir, "saved.svg", 20, 10)}, &states));
        messages.clear();
        QCOMPARE(store.saveProject(path), 0);
        QCOMPARE(messages.filter("warning"), QStringList());
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // found.
        QCOMPARE(QDir(place.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plate.vnp"});
        QJsonObject expected;
        // Written down after the save, because saving to a path also sets the project name, which
        // is part of the expected object.
        store.writeDown(expected);
        QCOMPARE(readJson(path), expected);
        QCOMPARE(expected.value("ProjectName").toString(), QString("plate"));
    }

    // A read-only folder holding a writable project, saved by a user whom
    // the permissions bind, under a file-size limit the new text exceeds:
    // the write in place fails part-way, and the old project stays whole.
    void failedWriteInPlaceKeepsTheOldFile()
    {
        QTemporaryDir place;
        const QString path = place.filePath("plate.vnp");
        // These are 79 bytes. The limit set below is 32 more, 111, and the new text is checked to
        // exceed 143, so it cannot fit while the old one still does.
        const QByteArray old = "{\n    \"FormatVersion\": \"0.1\",\n    \"Image\": [\n    ],\n"
                               "    \"ProjectName\": \"old\"\n}\n";
        QVERIFY(writeBytes(path, old));

        // The store is filled before the fork, so the child inherits it in memory and needs no
        // access to the picture folder.
        DataManager store;
        QMap<QString, EN_LOAD_STATE> states;
        store.appendItems(store.loadImage({ItemFixture::drawing(dir, "saved.svg", 20, 10)}, &states));
        QJsonObject object;
        store.writeDown(object);
        QVERIFY(QJsonDocument(object).toJson().size() > old.size() + 64);

        const passwd *nobody = ::getpwnam("nobody");
        // Permission bits do not bind root, so the child has to become another user for the folder
        // to be read-only to it.
        const bool root = ::geteuid() == 0;
        if (root) {
            if (!nobody)
                QSKIP("no unprivileged user to save as");
            // Gives the project to that user, who could otherwise not write to it, and the
            // in-place write would not be reached.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        // Everyone may enter and list the folder, which QTemporaryDir creates for its owner alone,
        // but nobody may add a file to it.
        QVERIFY(QFile::setPermissions(place.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));

        // Exit codes of the child, kept apart from the usual 0 and 1. Saved stands for any result
        // of the save other than 502.
        enum Outcome { Refused = 10, Saved, NoPremise, NoDrop };
        // The change of user and the file-size limit apply to the whole process, so they are
        // confined to a child and end with it.
        const pid_t child = ::fork();
        if (child == 0) {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. The child ends through _exit on every path, so no destructor removes the
            // temporary folders the parent still uses.
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0
                         || ::setuid(nobody->pw_uid) != 0))
                ::_exit(NoDrop);
            // The premise: no temporary file beside the project, the project itself writable.
            QSaveFile probe(path);
            if (probe.open(QIODevice::WriteOnly)) {
                probe.cancelWriting();
                ::_exit(NoPremise);
            }
            // access checks the real user, which setuid called by root has changed as well.
            if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
                ::_exit(NoPremise);
            // By default this signal ends the process when a write passes the limit; ignored, the
            // write fails with an error that the save can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Lowers the soft limit and passes the hard limit back as it was read.
            limit.rlim_cur = rlim_t(old.size() + 32);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(NoPremise);
            ::_exit(store.saveProject(path) == 502 ? Refused : Saved);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Restored before the checks, which may return early: without the write permission the
        // folder could not be emptied and removed.
        QFile::setPermissions(place.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == NoDrop)
            QSKIP("cannot save as an unprivileged user here");
        if (WEXITSTATUS(status) == NoPremise)
            QSKIP("the folder takes a temporary file, or the project is not writable, for this user");
        // The child has to have seen 502 itself; the parent then checks the file from outside,
        // unaffected by the limit.
        QCOMPARE(WEXITSTATUS(status), int(Refused));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(QDir(place.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plate.vnp"});
    }

    void failedSaveKeepsTheOldFile_data()
    {
        // The text selects the setup and the checks in the test; "folder" is the one handled by
        // the final else of the setup.
        QTest::addColumn<QString>("situation");
        QTest::newRow("read-only folder and file") << "read-only folder";
        QTest::newRow("missing folder") << "missing folder";
        QTest::newRow("a folder in the way") << "folder";
        // Writing stops part-way: a plain rewrite would leave a cut-off file.
        QTest::newRow("file size limit") << "size limit";
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, situation);
        QTemporaryDir place;
        QString path = place.filePath("plate.vnp");
        const QByteArray old("{\"ProjectName\": \"old\"}");
        // Optional, so that protection is set in one situation alone. Both are destroyed before
        // place, which can then be removed.
        std::optional<WriteProtection> file;
        std::optional<WriteProtection> folder;
        if (situation == "read-only folder") {
            QVERIFY(writeBytes(path, old));
            // The file needs protection as well as the folder, since a writable project in a
            // read-only folder is saved in place.
            file.emplace(path);
            folder.emplace(place.path());
            if (QFile probe(place.filePath("probe")); probe.open(QIODevice::WriteOnly)) {
                // The probe did create a file, which is removed before the test is skipped.
                probe.remove();
                QSKIP("neither permissions nor the immutable attribute bind this user");
            }
            // Tests the file apart from the folder, because the two protections can take hold
            // independently.
            if (QFile probe(path); probe.open(QIODevice::ReadWrite))
                QSKIP("neither permissions nor the immutable attribute bind this user");
        } else if (situation == "size limit") {
            QVERIFY(writeBytes(path, old));
        } else if (situation == "missing folder") {
            path = place.filePath("missing/plate.vnp");
        } else {
            // A folder stands at the project's own path and is not empty, so a save that replaced
            // it would lose what is inside.
            QVERIFY(QDir(place.path()).mkpath("plate.vnp/inside"));
        }

        DataManager store;
        QMap<QString, EN_LOAD_STATE> states;
        store.appendItems(store.loadImage({ItemFixture::drawing(dir, "saved.svg", 20, 10)}, &states));
        store.isSaved = false;
        rlimit previousLimit{};
        if (situation == "size limit") {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &previousLimit);
            rlimit small = previousLimit;
            // Above the 22 bytes of the old project and below the new text, so writing starts and
            // then breaks off.
            small.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // The result is kept so that the limit can be lifted before any check: a failing one
        // returns at once and would leave it on for the rest of the run.
        const int result = store.saveProject(path);
        if (situation == "size limit")
            setrlimit(RLIMIT_FSIZE, &previousLimit);
        QCOMPARE(result, 502);
        // Unlike a failed load, a failed save keeps the new path and the name taken from it, while
        // isSaved stays false.
        QCOMPARE(store.projPath, path);
        QCOMPARE(store.projectName(), QString("plate"));
        QVERIFY(!store.isSaved);
        QCOMPARE(store.itemList.size(), 1);
        // Nothing has cleared the messages since init, so the import before the save must log
        // nothing for this to be the first.
        QVERIFY(messages.first().startsWith("warning \"Failed to"));
        if (situation == "read-only folder" || situation == "size limit") {
            QCOMPARE(bytesOf(path), old);
            QCOMPARE(QDir(place.path()).entryList(QDir::Files), QStringList{"plate.vnp"});
        } else if (situation == "folder") {
            // The folder in the way is still there with its content, and no file was left beside
            // it.
            QVERIFY(QFileInfo(path).isDir());
            QVERIFY(QFileInfo(path + "/inside").isDir());
            QCOMPARE(QDir(place.path()).entryList(QDir::Files), QStringList{});
        }
    }
};

// Supplies a main that creates the application object, which the scenes and frames need, before it
// runs the slots. The generated moc code is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_MAIN(TstProjectFile)
#include "tst_projectFile.moc"
