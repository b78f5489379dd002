#include "common/dataManager.h"
#include "graphics/itemInfo.h"
#include "transfer/parserCore.h"

#include "support/blankPng.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so an address-space limit can only bind the plain build.
#if defined(__SANITIZE_ADDRESS__)
#define VANDRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANDRO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr rlim_t AddressSpaceLimit = rlim_t(3) * 1024 * 1024 * 1024;

bool limitAddressSpace(rlim_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes)
        bytes = limit.rlim_max;
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// The process's address space now, from /proc; 0 when it cannot be read.
qint64 addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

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

} // namespace

// Projects whose stored pictures would exceed memory, loaded by the plain
// build under an address-space limit (set in main, before anything else).
class TstProjectFileMemory : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }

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
        const QString path = write("eight.vnp", projectOfPictures(8, 8192));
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
        const QString path = write("one.vnp", projectOfPictures(2, 8192));
        QVERIFY(!path.isEmpty());
        const qint64 inUse = addressSpaceInUse();
        if (inUse <= 0)
            QSKIP("the address space in use cannot be read");
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_AS, &previous), 0);
        // Room for the file and a few small allocations, none for a picture
        // of 8192 x 8192 in 32-bit pixels (256 MB).
        QVERIFY(limitAddressSpace(rlim_t(inUse) + 96 * 1024 * 1024));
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
        const QString drawing = write("zigzag.svg",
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
        const QString path = write("rows.vnp", bytes);
        QVERIFY(!path.isEmpty());
        bytes.clear();

        // In a child of its own, so that the end of the program is seen and
        // not suffered; the child never returns into the test.
        enum Outcome { Refused = 10, LoadedAndBuilt, OtherResult, Ended };
        const pid_t child = ::fork();
        if (child == 0) {
            int outcome = OtherResult;
            try {
                limitAddressSpace(AddressSpaceLimit);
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
            ::_exit(outcome);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) != Ended,
                 "the load or the job built after it ended the program");
        QCOMPARE(WEXITSTATUS(status), int(Refused));
    }
};

int main(int argc, char **argv)
{
#ifndef VANDRO_ADDRESS_SANITIZER
    limitAddressSpace(AddressSpaceLimit);
#endif
    QApplication app(argc, argv);
    TstProjectFileMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectFileMemory.moc"
