#include "common/dataManager.h"
#include "common/jobGroups.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "transfer/paramData.h"
#include "transfer/parserCore.h"
#include "transfer/processTimeCalculateBehavior.h"

#include "support/itemFixture.h"
#include "support/limitedChild.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <new>

#include <unistd.h>

namespace {

constexpr rlim_t GB = rlim_t(1) << 30;

// A drawing of one zigzag outline of 40 points, 100 x 10 mm.
QByteArray zigzagDrawing()
{
    QString points;
    for (int i = 0; i < 40; ++i)
        points += QStringLiteral("%1,%2 ").arg(2.5 * i).arg(i % 2 ? 10 : 0);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"10mm\" viewBox=\"0 0 100 10\">"
           "<polyline points=\"" + points.toLatin1() + "\" fill=\"none\" stroke=\"#000000\"/></svg>";
}

// One filled polygon of the given number of teeth, each the full height of the
// drawing, 200 x 100 mm: every hatch row crosses every tooth twice.
QByteArray teethDrawing(int teeth)
{
    const double width = 200.0 / teeth;
    QByteArray path = "M0,100";
    for (int i = 0; i < teeth; ++i)
        path += " L" + QByteArray::number(i * width + width / 2, 'g', 10) + ",0 L"
                + QByteArray::number((i + 1) * width, 'g', 10) + ",100";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\">"
           "<path d=\"" + path + " Z\" fill=\"#000000\" stroke=\"none\"/></svg>";
}

// A filled and outlined rectangle of the given size in millimetres: its
// hatch gives a line of G-code for every 0.4 mm of its height.
QByteArray filledDrawing(int width, int height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                          "viewBox=\"0 0 %1 %2\"><rect x=\"1\" y=\"1\" width=\"%3\" height=\"%4\" "
                          "fill=\"#000000\" stroke=\"#ff0000\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(width - 2)
        .arg(height - 2)
        .toLatin1();
}

// The item object of a drawing as the program stores it.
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
    text.reserve(int(qint64(itemText.size() + 1) * count + 100));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += itemText;
    }
    return text + "]}";
}

// A project of one item with the given number of rows of one colour, each of
// the given passes, spliced into the text: a JSON array of so many objects
// would take longer to make than the load.
QByteArray projectOfRows(const QJsonObject &item, int rows, int passes)
{
    QJsonObject spliced = item;
    spliced.insert("DetailPAth", "ROWS");
    const QByteArray row = QJsonDocument(QJsonObject {{"Color", "#000000"}, {"LaserPower", 100},
                                                      {"ProccessTimes", passes}, {"Speed", 3000}, {"UseType", 0}})
                               .toJson(QJsonDocument::Compact);
    QByteArray list = "[";
    list.reserve(rows * (row.size() + 1) + 2);
    for (int i = 0; i < rows; ++i)
        list += row + (i + 1 < rows ? "," : "]");
    QByteArray text = projectOfCopies(spliced, 1);
    text.replace("\"ROWS\"", list);
    return text;
}

// Everything of the project that the job is built from and that a file
// stores, hashed: it fits in a few bytes when memory has run out.
QByteArray fingerprint(const DataManager &store)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const QString &text) { hash.addData(text.toUtf8() + '\0'); };
    add(store.projName + store.projPath + (store.isSaved ? "saved" : "unsaved"));
    add(QString::number(store.changeCount));
    for (const ItemInfo *item : store.itemList) {
        add(item->formalName());
        add(QString::number(item->parser->contentStamp()));
        const QRectF rect = item->frame->curRect;
        add(QStringLiteral("%1 %2 %3 %4 %5").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                .arg(item->frame->angle));
        for (const ParamData *row : item->params) {
            add(QStringLiteral("%1 %2 %3 %4 %5").arg(row->color.name()).arg(row->speed).arg(row->laserPower)
                    .arg(int(row->useType)).arg(row->processTimes));
        }
    }
    return hash.result();
}

// How the child's load and job build ended.
enum Outcome {
    LoadRefused = 1, // 603, nothing of the file left
    NotBuilt,        // no job; project unchanged, memory given back
    TooLong,         // built, but longer than one text: no estimate, no start
    NotEstimated,    // built; the estimator ran out of memory
    Estimated,
    LoadBroken = 100,
    ProjectChanged,
    MemoryKept,
    EstimateOfTooLong,
    EstimatorSilent,
    Uncaught, // memory ran out and nothing caught it: the program would end
};

// What a failed build may keep of the heap: caches of the libraries, never
// the lines of the items (tens of megabytes and more).
constexpr size_t HeapSlack = 16 * 1024 * 1024;

// Loads the project and builds its job as the window does for its estimate
// and for a start, then estimates it as the estimator's thread does.
int loadBuildAndEstimate(const QString &project)
{
    try {
        DataManager store;
        const int loaded = store.loadProject(project);
        if (loaded == 603 && store.itemList.isEmpty() && store.keptItems().isEmpty())
            return LoadRefused;
        if (loaded != 0)
            return LoadBroken;
        const QByteArray before = fingerprint(store);
        const size_t heapBefore = LimitedChild::heapInUse();
        std::optional<QList<QStringList>> job =
            store.createJobText({QStringLiteral("\nM96X400Y800\n"), QStringLiteral("\nG0F3000\n")});
        if (fingerprint(store) != before)
            return ProjectChanged;
        if (!job)
            return LimitedChild::heapInUse() > heapBefore + HeapSlack ? MemoryKept : NotBuilt;
        const bool fits = JobGroups::fitsOneText(*job);
        int result = EstimatorSilent;
        ProcessTimeCalculateBehavior estimator;
        QObject::connect(&estimator, &ProcessTimeCalculateBehavior::processFinished,
                         [&result, fits](int) { result = fits ? Estimated : EstimateOfTooLong; });
        QObject::connect(&estimator, &ProcessTimeCalculateBehavior::processFailed,
                         [&result, fits] { result = fits ? NotEstimated : TooLong; });
        estimator.processStart(*job);
        return result;
    } catch (const std::bad_alloc &) {
        return Uncaught;
    }
}

} // namespace

// Jobs too big for memory, built by the plain build in children limited in
// address space: the build ends, the program and the project stay.
class TstJobMemory : public QObject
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
        QVERIFY(dir.isValid());
    }

    void jobTooBigEndsTheBuildOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("limitGB");
        QTest::addColumn<QList<int>>("outcomes");
        const QList<int> anyEnd {LoadRefused, NotBuilt, NotEstimated, Estimated};
        QTest::newRow("65,536 rows, 3 GB") << "rows" << 65536 << 1 << 3 << anyEnd;
        // 80 million lines: longer than one text holds, whatever the memory.
        QTest::newRow("65,536 rows of 30 passes, 3 GB") << "rows" << 65536 << 30 << 3
                                                        << QList<int> {NotBuilt, TooLong};
        QTest::newRow("20,000 drawings, 1 GB") << "drawings" << 20000 << 1 << 1 << anyEnd;
        QTest::newRow("20,000 drawings, 3 GB") << "drawings" << 20000 << 1 << 3 << anyEnd;
        QTest::newRow("filled drawing of 100,000 teeth, 2 GB") << "teeth" << 100000 << 1 << 2 << anyEnd;
    }

    void jobTooBigEndsTheBuildOnly()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(int, passes);
        QFETCH(int, limitGB);
        QFETCH(QList<int>, outcomes);
        QString project;
        if (kind == QLatin1String("rows")) {
            const QJsonObject item = storedItemOf(ItemFixture::text(dir, "zigzag.svg", zigzagDrawing()));
            project = ItemFixture::text(dir, "rows.vnp", projectOfRows(item, count, passes));
        } else if (kind == QLatin1String("drawings")) {
            const QJsonObject item = storedItemOf(ItemFixture::text(dir, "filled.svg", filledDrawing(300, 200)));
            project = ItemFixture::text(dir, "drawings.vnp", projectOfCopies(item, count));
        } else {
            const QJsonObject item = storedItemOf(ItemFixture::text(dir, "teeth.svg", teethDrawing(count)));
            project = ItemFixture::text(dir, "teeth.vnp", projectOfCopies(item, 1));
        }
        QVERIFY(!project.isEmpty());

        QElapsedTimer elapsed;
        elapsed.start();
        const int outcome = LimitedChild::runLimited(limitGB * GB, [&project] { return loadBuildAndEstimate(project); });
        qInfo().noquote() << QTest::currentDataTag() << "ended with" << outcome << "after" << elapsed.elapsed()
                          << "ms";
        QVERIFY2(outcome != LimitedChild::Crashed, "the load or the job built after it ended the program");
        QVERIFY2(outcomes.contains(outcome), qPrintable(QStringLiteral("outcome %1").arg(outcome)));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstJobMemory test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jobMemory.moc"
