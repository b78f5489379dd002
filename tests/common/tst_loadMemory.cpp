#include "common/dataManager.h"
#include "graphics/itemInfo.h"

#include "support/blankPng.h"
#include "support/itemFixture.h"
#include "support/limitedChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

constexpr rlim_t MB = 1024 * 1024;

// What a child reports: a load that failed cleanly or one that loaded, each
// followed by a job built from what the store holds and a small project
// loaded and built afterwards.
enum Outcome {
    FailedCleanly = 0,
    Loaded = 1,
    ItemsLeft = 11,
    JobNotBuilt,
    UnusableAfterwards,
    OtherResult,
};

QString outcomeText(int outcome)
{
    switch (outcome) {
    case FailedCleanly: return QStringLiteral("failed load, nothing kept");
    case Loaded: return QStringLiteral("loaded");
    case ItemsLeft: return QStringLiteral("failed load that kept items");
    case JobNotBuilt: return QStringLiteral("job not built");
    case UnusableAfterwards: return QStringLiteral("small project not loaded afterwards");
    case OtherResult: return QStringLiteral("another result");
    case LimitedChild::Crashed: return QStringLiteral("crash or abort");
    case LimitedChild::TimedOut: return QStringLiteral("still running at the time bound");
    default: return QStringLiteral("outcome %1").arg(outcome);
    }
}

// The job of the store, built as Start builds it; false when it is not the
// job's frame around the items' pieces.
bool jobBuilt(DataManager &store)
{
    store.createGcode();
    const QStringList job = store.getGcode();
    return job.size() >= 3 && job.first() == QLatin1String("~\nG30\n")
           && job.last() == QLatin1String("M81\nS0\nG0X0Y0\n");
}

// After a load that returned result: the store holds nothing of the file when
// it failed, the job builds, and a small project of three items loads and
// builds too.
int afterLoad(DataManager &store, int result, const QString &small)
{
    if (result != 0 && result != 603)
        return OtherResult;
    if (result == 603 && (!store.itemList.isEmpty() || !store.keptItems().isEmpty()))
        return ItemsLeft;
    if (!jobBuilt(store))
        return JobNotBuilt;
    store.dataClear();
    if (store.loadProject(small) != 0 || store.itemList.size() != 3 || !jobBuilt(store))
        return UnusableAfterwards;
    return result == 0 ? Loaded : FailedCleanly;
}

QJsonObject storedItemOf(const QString &path)
{
    DataManager store;
    EN_LOAD_STATE state = LOAD_STATE_NONE;
    QJsonObject object;
    if (ItemInfo *item = store.loadImage(path, &state))
        item->writeDown(object);
    return object;
}

QByteArray projectOf(const QList<QByteArray> &items)
{
    QByteArray text = "{\"FormatVersion\": \"0.1\", \"ProjectName\": \"memory\", \"Image\": [";
    for (int i = 0; i < items.size(); ++i)
        text += (i > 0 ? "," : "") + items.at(i);
    return text + "]}";
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The stored item of a picture given as PNG bytes.
QByteArray storedPicture(const QByteArray &png, int index)
{
    return compact(QJsonObject{{"ImageName", QStringLiteral("picture%1").arg(index)},
                               {"ImageType", 1},
                               {"ImageExtention", "png"},
                               {"ImageData", QJsonObject{{"ImageData", QString::fromLatin1(png.toBase64())}}},
                               {"PosX", 10.0 * index},
                               {"PosY", 10},
                               {"Width", 40},
                               {"Height", 40},
                               {"Rotation", 0},
                               {"DetailPAth", QJsonArray{QJsonObject{{"Color", "#000000"},
                                                                      {"LaserPower", 100},
                                                                      {"ProccessTimes", 1},
                                                                      {"Speed", 3000},
                                                                      {"UseType", 0}}}}});
}

// The stored item of drawing with its path elements repeated until there are
// at least count of them, spliced into the text: a JSON tree of millions of
// elements would take the test longer than the load.
QByteArray storedDrawingOfElements(const QJsonObject &drawing, int count)
{
    const QByteArray text = compact(drawing);
    const QByteArray key = "\"PathElementList\":[";
    const int start = text.indexOf(key) + key.size();
    int depth = 1;
    int end = start;
    for (; end < text.size() && depth > 0; ++end) {
        if (text.at(end) == '[')
            ++depth;
        else if (text.at(end) == ']')
            --depth;
    }
    const QByteArray elements = text.mid(start, end - 1 - start);
    const int perCopy = int(drawing.value("ImageData").toObject().value("PathList").toArray().at(0)
                                .toObject().value("PathElementList").toArray().size());
    QByteArray list;
    const int copies = (count + perCopy - 1) / perCopy;
    list.reserve(copies * (elements.size() + 1));
    for (int i = 0; i < copies; ++i)
        list += (i > 0 ? "," : "") + elements;
    return text.left(start) + list + text.mid(end - 1);
}

} // namespace

// Loads and imports that outgrow memory, in the plain build under
// address-space limits: each ends as a failed load (603) or a failed import,
// or loads when it fits, and the program goes on to build the job and to load
// again; none aborts or hangs.
class TstLoadMemory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString small;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }

    // Runs body in a child limited to limitMB and reports how it ended and
    // how long it took.
    int timed(const char *what, rlim_t limitMB, const std::function<int()> &body, int seconds = 0)
    {
        QElapsedTimer clock;
        clock.start();
        const int outcome = LimitedChild::runLimited(limitMB * MB, body, seconds);
        qInfo().noquote() << QStringLiteral("%1 at %2 MB (%3 MB in use before): %4 in %5 ms")
                                 .arg(QLatin1String(what))
                                 .arg(limitMB)
                                 .arg(LimitedChild::addressSpaceInUse() / qint64(MB))
                                 .arg(outcomeText(outcome))
                                 .arg(clock.elapsed());
        return outcome;
    }

private slots:
    void initTestCase()
    {
#ifdef VANDRO_ADDRESS_SANITIZER
        QSKIP("an address-space limit does not hold under AddressSanitizer");
#endif
        QVERIFY(dir.isValid());
        const QString picture = ItemFixture::picture(dir, "small.png", 16, 12);
        const QJsonObject item = storedItemOf(picture);
        QVERIFY(!item.isEmpty());
        small = write("small.vnp", projectOf({compact(item), compact(item), compact(item)}));
        QVERIFY(!small.isEmpty());
    }

    // A project of one drawing of two million path elements, about 165 MB of
    // text: Qt's JSON parser ran out of memory and threw again while
    // unwinding. Its tree is now asked for before it is built.
    void drawingOfMillionsOfElements_data()
    {
        QTest::addColumn<int>("limitMB");
        for (int limit : {1024, 768, 640, 512})
            QTest::addRow("%d MB", limit) << limit;
    }

    void drawingOfMillionsOfElements()
    {
        QFETCH(int, limitMB);
        QString points;
        for (int i = 0; i < 1000; ++i)
            points += QStringLiteral("%1,%2 ").arg(0.1 * i).arg(i % 2 ? 10 : 0);
        const QString source = ItemFixture::text(dir, "zigzag.svg",
                                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                                                 "height=\"10mm\" viewBox=\"0 0 100 10\"><polyline points=\""
                                                     + points.toLatin1()
                                                     + "\" fill=\"none\" stroke=\"#000000\"/></svg>");
        const QJsonObject drawing = storedItemOf(source);
        QVERIFY(!drawing.isEmpty());
        const QString big = write("elements.vnp", projectOf({storedDrawingOfElements(drawing, 2000000)}));
        QVERIFY(!big.isEmpty());
        QVERIFY(QFileInfo(big).size() > 100 * 1000 * 1000);

        const int outcome = timed("one drawing of 2,000,000 elements", rlim_t(limitMB), [&] {
            DataManager store;
            const int result = store.loadProject(big);
            return afterLoad(store, result, small);
        });
        QCOMPARE(outcomeText(outcome), outcomeText(FailedCleanly));
    }

    // A DXF file of a million lines, about 64 MB: its SVG document became far
    // more than memory holds, and Qt's SVG handler aborted while drawing it.
    void dxfOfAMillionLines_data()
    {
        QTest::addColumn<int>("limitMB");
        for (int limit : {2048, 1536, 1024})
            QTest::addRow("%d MB", limit) << limit;
    }

    void dxfOfAMillionLines()
    {
        QFETCH(int, limitMB);
        QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
        dxf.reserve(72 * 1000 * 1000);
        for (int i = 0; i < 1000000; ++i) {
            const QByteArray x = QByteArray::number((i % 1000) * 0.25);
            const QByteArray y = QByteArray::number((i / 1000) * 0.25);
            dxf += "0\nLINE\n8\n0\n10\n" + x + "\n20\n" + y + "\n11\n" + x + ".1\n21\n" + y + ".1\n";
        }
        dxf += "0\nENDSEC\n0\nEOF\n";
        const QString path = write("lines.dxf", dxf);
        QVERIFY(!path.isEmpty());
        dxf.clear();

        const int outcome = timed("DXF of 1,000,000 lines", rlim_t(limitMB), [&] {
            DataManager store;
            QMap<QString, EN_LOAD_STATE> states;
            const QList<ItemInfo *> items = store.loadImage({path}, &states);
            if (!items.isEmpty())
                return int(Loaded);
            if (states.value(path) != LOAD_STATE_LOAD_FAILED)
                return int(OtherResult);
            return afterLoad(store, 603, small);
        });
        QCOMPARE(outcomeText(outcome), outcomeText(FailedCleanly));
    }

    // A stored picture of 8192 x 8192 pixels, loaded alone and after three
    // small items; the second in a child whose pooled threads cannot start.
    // Qt scaled and converted such a picture on pooled threads: one of them
    // ran out of memory where nothing catches it, or, when a thread could not
    // be made, the load waited for it for ever.
    void hugeStoredPicture_data()
    {
        QTest::addColumn<int>("smallBefore");
        QTest::addColumn<int>("limitMB");
        QTest::addColumn<bool>("noThreads");
        QTest::newRow("alone at 660 MB") << 0 << 660 << false;
        QTest::newRow("after three small items at 650 MB") << 3 << 650 << false;
        QTest::newRow("after three small items at 650 MB, no threads") << 3 << 650 << true;
        QTest::newRow("alone at 1 GB, no threads") << 0 << 1024 << true;
    }

    void hugeStoredPicture()
    {
        QFETCH(int, smallBefore);
        QFETCH(int, limitMB);
        QFETCH(bool, noThreads);
        QList<QByteArray> items;
        for (int i = 0; i < smallBefore; ++i)
            items.append(storedPicture(blankPng(16, 12), i));
        items.append(storedPicture(blankPng(8192, 8192), smallBefore));
        const QString big = write("picture.vnp", projectOf(items));
        QVERIFY(!big.isEmpty());

        const int outcome = timed(QTest::currentDataTag(), rlim_t(limitMB), [&] {
            // A pooled thread's stack beyond the limit: no pooled thread
            // starts, as when memory or threads have run out.
            if (noThreads)
                QThreadPool::globalInstance()->setStackSize(uint(2047) * 1024 * 1024);
            DataManager store;
            const int result = store.loadProject(big);
            if (result == 0 && store.itemList.size() != smallBefore + 1)
                return int(OtherResult);
            return afterLoad(store, result, small);
        }, 120);
        QVERIFY2(outcome == FailedCleanly || outcome == Loaded, qPrintable(outcomeText(outcome)));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstLoadMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loadMemory.moc"
