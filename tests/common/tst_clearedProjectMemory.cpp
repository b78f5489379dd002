#include "common/dataManager.h"
#include "graphics/itemInfo.h"

#include "support/itemFixture.h"
#include "support/limitedChild.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <csignal>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double MB = 1024.0 * 1024.0;

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / MB;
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

// A project of count copies of one item object, written as text.
QByteArray projectOfCopies(const QJsonObject &item, int count)
{
    const QByteArray itemText = QJsonDocument(item).toJson(QJsonDocument::Compact);
    QByteArray text = "{\"FormatVersion\": \"0.1\", \"ProjectName\": \"many\", \"Image\": [";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += itemText;
    }
    return text + "]}";
}

// What the child reports through its exit status.
enum Outcome {
    Passed = 0,
    LoadFailed = 10,
    ProjectTooSmall,
    ResidentKept,
    CyclesGrow,
    HeapKept,
};

constexpr int Cycles = 3;

// In a child of its own, whose heap holds nothing of other tests: a store
// loads the project, builds its job and is cleared, Cycles times over.
int loadAndClearCycles(const QString &big, const QString &small)
{
    QThreadPool::globalInstance()->waitForDone();
    const pid_t child = ::fork();
    if (child < 0)
        return -2;
    if (child == 0) {
        for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE})
            std::signal(signal, SIG_DFL);
        DataManager store;
        const auto cycle = [&store](const QString &path) {
            const bool loaded = store.loadProject(path) == 0 && !store.itemList.isEmpty();
            store.createJobText();
            const double resident = residentMegabytes();
            store.dataClear();
            store.freeClearedItems();
            return loaded ? resident : -1.0;
        };
        // What the first load of all sets up for good (image formats, fonts,
        // the renderer's tables) is no project's memory.
        if (cycle(small) < 0)
            ::_exit(LoadFailed);
        const double residentBefore = residentMegabytes();
        const double heapBefore = heapMegabytes();
        double firstCleared = 0;
        for (int i = 0; i < Cycles; ++i) {
            const double open = cycle(big);
            if (open < 0)
                ::_exit(LoadFailed);
            const double rise = open - residentBefore;
            if (rise < 50)
                ::_exit(ProjectTooSmall);
            const double cleared = residentMegabytes();
            if (cleared - residentBefore > rise / 5)
                ::_exit(ResidentKept);
            if (i == 0)
                firstCleared = cleared;
            else if (cleared > firstCleared + 8)
                ::_exit(CyclesGrow);
            if (heapMegabytes() > heapBefore + 4)
                ::_exit(HeapKept);
        }
        ::_exit(Passed);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// A big project cleared for the next one gives its memory back to the
// system, and load and clear cycles keep nothing.
class TstClearedProjectMemory : public QObject
{
    Q_OBJECT

private slots:
    void clearedProjectGivesItsMemoryBack()
    {
        // AddressSanitizer brings an allocator of its own, which keeps freed
        // memory in quarantine: only the plain build's allocator is measured
        // here.
#ifdef VANDRO_ADDRESS_SANITIZER
        QSKIP("the sanitizer's allocator keeps freed memory by design");
#endif
        QTemporaryDir dir;
        const QJsonObject item = storedItemOf(ItemFixture::picture(dir, "small.png", 64, 48));
        QVERIFY(!item.isEmpty());
        const QString big = ItemFixture::text(dir, "pictures.vnp", projectOfCopies(item, 4000));
        const QString small = ItemFixture::text(dir, "few.vnp", projectOfCopies(item, 3));
        QVERIFY(!big.isEmpty());
        QVERIFY(!small.isEmpty());
        QCOMPARE(loadAndClearCycles(big, small), int(Passed));
    }
};

QTEST_MAIN(TstClearedProjectMemory)
#include "tst_clearedProjectMemory.moc"
