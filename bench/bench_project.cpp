// Opening big projects in the shown main window, with its estimator running:
// a native project (.vnp) of 1,000 and 3,000 items, half small pictures and
// half drawings, opened as a user drops it on the canvas; and a project of the
// browser edition (.vnw) of 1,000 and 2,000 pictures that all bear the same
// file name, so that every item needs a name of its own. Each iteration is
// timed from the drop until every item is on the canvas and every parameter
// panel is shown. Time per item shows whether the load grows linearly.
//
// Big projects of 10,000 and 20,000 small items, all pictures or all
// drawings: opened the same way, and the job text that the estimate (and
// Start) builds from them once every item must write its G-code anew, with
// the time the window takes to clear such a project for a new one; and the
// project store alone loading them and building their job at 10,000, 20,000
// and 50,000 items.
//
// Memory: what a photograph of 2 megapixels holds on the canvas, and load and
// clear cycles of 10,000 small pictures in the window (some gigabytes).
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/paramWidget.h"

#include "support/itemFixture.h"
#include "support/shownWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <malloc.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A small drawing from the clip-art collection; a drawing of our own when the
// collection is not installed.
const char *const ClipArt = "/usr/share/openclipart/svg/shapes/arki_arrow_down_jean_vic_.svg";

constexpr int Columns = 50;
constexpr double Pitch = 8.0;

QImage smallPicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(QRect(8, 6, 48, 36));
    return image;
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Bytes the heap has handed out and not taken back, mapped blocks included.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

QList<ParamWidget *> panels(const ShownWindow &shown)
{
    return shown.window->findChild<QWidget *>(QStringLiteral("ParamDisplayArea"))->findChildren<ParamWidget *>();
}

bool itemsShown(const ShownWindow &shown, int items)
{
    if (DataManager::getInstance()->ImageItem().size() != items)
        return false;
    for (ItemInfo *item : DataManager::getInstance()->ImageItem()) {
        if (!item->frame || item->frame->scene() != shown.scene)
            return false;
    }
    const QList<ParamWidget *> all = panels(shown);
    if (all.size() != items)
        return false;
    for (ParamWidget *panel : all) {
        if (!panel->isVisible())
            return false;
    }
    return true;
}

// Drops the file on the canvas and waits until the project's items and their
// panels are shown.
bool openOnCanvas(const ShownWindow &shown, const QString &path, int items)
{
    DataManager::getInstance()->isSaved = true; // no question about the project before
    emit shown.scene->dropFiles({path});
    QElapsedTimer clock;
    clock.start();
    while (!itemsShown(shown, items)) {
        if (clock.elapsed() > 30 * 60 * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    return true;
}

// Lets the estimator finish what the load asked, so that one load's estimate
// does not run into the next load; false when it did not finish in time.
bool newProject(ShownWindow &shown)
{
    DataManager::getInstance()->isSaved = true;
    shown.window->onClickNewProject();
    QCoreApplication::processEvents();
    return shown.waitForEstimate(120000);
}

enum class Kinds { Both, Pictures, Drawings };

// Items as the program writes them: one picture and one drawing are loaded
// and written, then laid out on a grid under names of their own; of both
// kinds in turn, or all of one kind.
QString writeNativeProjectOf(const QTemporaryDir &dir, int items, Kinds kinds)
{
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    smallPicture().save(picture);
    const QString drawing = QFile::exists(QLatin1String(ClipArt))
                                ? QString::fromLatin1(ClipArt)
                                : ItemFixture::drawing(dir, QStringLiteral("drawing.svg"), 6, 6);
    DataManager *store = DataManager::getInstance();
    QJsonObject templates[2];
    const QString sources[2] = {picture, drawing};
    for (int kind = 0; kind < 2; ++kind) {
        EN_LOAD_STATE state = LOAD_STATE_NONE;
        ItemInfo *item = store->loadImage(sources[kind], &state);
        if (!item)
            return QString();
        item->writeDown(templates[kind]);
    }
    store->freeClearedItems();

    QJsonArray images;
    for (int i = 0; i < items; ++i) {
        const int kind = kinds == Kinds::Both ? i % 2 : kinds == Kinds::Drawings ? 1 : 0;
        QJsonObject image = templates[kind];
        image.insert(QStringLiteral("ImageName"), QStringLiteral("%1%2").arg(kind ? "drawing" : "picture").arg(i));
        image.insert(QStringLiteral("PosX"), 2 + (i % Columns) * Pitch);
        image.insert(QStringLiteral("PosY"), 2 + (i / Columns % Columns) * Pitch);
        image.insert(QStringLiteral("Width"), 6.0);
        image.insert(QStringLiteral("Height"), 6.0);
        images.append(image);
    }
    const QJsonObject project{{QStringLiteral("ProjectName"), QStringLiteral("big")},
                              {QStringLiteral("FormatVersion"), QStringLiteral("0.1")},
                              {QStringLiteral("Image"), images}};
    return ItemFixture::text(dir, QStringLiteral("big%1_%2.vnp").arg(items).arg(int(kinds)),
                             QJsonDocument(project).toJson(QJsonDocument::Indented));
}

QString writeNativeProject(const QTemporaryDir &dir, int items)
{
    return writeNativeProjectOf(dir, items, Kinds::Both);
}

QString writePicturesProject(const QTemporaryDir &dir, int items)
{
    return writeNativeProjectOf(dir, items, Kinds::Pictures);
}

QString writeDrawingsProject(const QTemporaryDir &dir, int items)
{
    return writeNativeProjectOf(dir, items, Kinds::Drawings);
}

// Every object a picture named logo.png, as the browser edition writes a
// logo placed many times.
QString writeBrowserProject(const QTemporaryDir &dir, int items)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    smallPicture().save(&buffer, "PNG");
    const QString source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());

    QJsonArray params;
    QJsonArray objects;
    const QJsonArray pass{QJsonObject{{"feedrate", 1500},
                                      {"intensity", 80},
                                      {"processTimes", 1},
                                      {"colors", QJsonArray{QJsonObject{{"enabled", true}, {"hex", "#000000"}}}}}};
    for (int i = 0; i < items; ++i) {
        params.append(QJsonObject{{"fileName", "logo.png"}, {"colors", QJsonArray{"rgb(0,0,0)"}}, {"passes", pass}});
        objects.append(QJsonObject{{"dpi", 254},
                                   {"width", 64},
                                   {"height", 48},
                                   {"originScaleX", 1},
                                   {"originScaleY", 1},
                                   {"originLeft", 20 + (i % Columns) * Pitch * 10},
                                   {"originTop", 20 + (i / Columns % Columns) * Pitch * 10},
                                   {"angle", 0},
                                   {"paths", QJsonArray{QJsonObject{{"src", source}}}}});
    }
    const QJsonObject project{{"params", params}, {"vndCanvas", QJsonObject{{"objects", objects}}}};
    return ItemFixture::text(dir, QStringLiteral("logos%1.vnw").arg(items), QJsonDocument(project).toJson());
}

// Time per item shows whether the cost grows linearly.
void countPerItem(benchmark::State &state, int items, double seconds)
{
    state.counters["items"] = items;
    if (state.iterations() > 0)
        state.counters["us_per_item"] = seconds / double(state.iterations()) / items * 1e6;
}

// Shows the window and writes the project into its folder; an empty path
// when either failed.
QString openAndWrite(benchmark::State &state, ShownWindow &shown, QString (*write)(const QTemporaryDir &, int),
                     int items)
{
    if (!shown.open()) {
        state.SkipWithError("the window did not come up");
        return QString();
    }
    return write(shown.dir, items);
}

void openProject(benchmark::State &state, QString (*write)(const QTemporaryDir &, int))
{
    const int items = int(state.range(0));
    ShownWindow shown; // no machine: the link keeps searching
    const QString path = openAndWrite(state, shown, write, items);
    if (path.isEmpty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool opened = openOnCanvas(shown, path, items);
        const double took = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(took);
        seconds += took;
        if (!opened) {
            state.SkipWithError("the project was not shown");
            break;
        }
        state.PauseTiming();
        state.counters["rss_MB"] = residentKilobytes() / 1024.0;
        const bool cleared = newProject(shown);
        state.ResumeTiming();
        if (!cleared) {
            state.SkipWithError("the estimate after New Project did not end");
            break;
        }
    }
    countPerItem(state, items, seconds);
}

void BM_OpenNativeProject(benchmark::State &state)
{
    openProject(state, writeNativeProject);
}

void BM_ImportBrowserProject(benchmark::State &state)
{
    openProject(state, writeBrowserProject);
}

} // namespace

BENCHMARK(BM_OpenNativeProject)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBrowserProject)
    ->ArgName("items")
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

namespace {

// The job text of a big project as the estimate builds it through the
// window, every item writing its G-code anew (as after opening the project or
// changing a setting): from the request until the GUI thread is free again.
// Start builds the same job text. Also reported: how long clearing the
// project for a new one takes.
void buildJob(benchmark::State &state, QString (*write)(const QTemporaryDir &, int))
{
    const int items = int(state.range(0));
    ShownWindow shown; // no machine: the link keeps searching
    const QString path = openAndWrite(state, shown, write, items);
    if (path.isEmpty() || !openOnCanvas(shown, path, items) || !shown.waitForEstimate(30 * 60 * 1000)) {
        state.SkipWithError("the project was not shown");
        return;
    }
    SysParam *param = SysParam::getInstance();
    double seconds = 0;
    for (auto _ : state) {
        // A setting every item's G-code depends on, set to what it was.
        param->setFillPitch(param->getFillPitch());
        QElapsedTimer clock;
        clock.start();
        shown.window->wrapperEstimationTime();
        const double took = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(took);
        seconds += took;
        state.PauseTiming();
        if (!shown.waitForEstimate(30 * 60 * 1000)) {
            state.SkipWithError("the estimate did not end");
            break;
        }
        state.ResumeTiming();
    }
    QElapsedTimer clearing;
    clearing.start();
    DataManager::getInstance()->isSaved = true;
    shown.window->onClickNewProject();
    state.counters["clear_ms"] = clearing.nsecsElapsed() / 1e6;
    countPerItem(state, items, seconds);
}

// The same projects read by the project store alone, without the window,
// and the job text built from them: the store's own part, at a size the
// window's panels and pictures would not fit in this machine's memory.
void storeLoadAndJob(benchmark::State &state, QString (*write)(const QTemporaryDir &, int))
{
    const int items = int(state.range(0));
    QTemporaryDir dir;
    const QString path = write(dir, items);
    double loadSeconds = 0;
    double jobSeconds = 0;
    for (auto _ : state) {
        DataManager store;
        QElapsedTimer clock;
        clock.start();
        const int result = store.loadProject(path);
        const double loaded = clock.nsecsElapsed() / 1e9;
        clock.restart();
        const std::optional<QList<QStringList>> job = store.createJobText();
        const double built = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(loaded + built);
        loadSeconds += loaded;
        jobSeconds += built;
        if (result != 0 || store.itemList.size() != items || !job || job->size() != items + 2) {
            state.SkipWithError("the project did not load whole");
            break;
        }
    }
    const double iterations = std::max<double>(1, double(state.iterations()));
    state.counters["load_ms"] = loadSeconds / iterations * 1e3;
    state.counters["job_ms"] = jobSeconds / iterations * 1e3;
    countPerItem(state, items, loadSeconds + jobSeconds);
}

void largeProjects(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("items")->Arg(10000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

void largeProjectsInTheStore(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("items")->Arg(10000)->Arg(20000)->Arg(50000)->Iterations(1)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(openProject, Pictures, writePicturesProject)->Apply(largeProjects);
BENCHMARK_CAPTURE(openProject, Drawings, writeDrawingsProject)->Apply(largeProjects);
BENCHMARK_CAPTURE(buildJob, Pictures, writePicturesProject)->Apply(largeProjects);
BENCHMARK_CAPTURE(buildJob, Drawings, writeDrawingsProject)->Apply(largeProjects);
BENCHMARK_CAPTURE(storeLoadAndJob, Pictures, writePicturesProject)->Apply(largeProjectsInTheStore);
BENCHMARK_CAPTURE(storeLoadAndJob, Drawings, writeDrawingsProject)->Apply(largeProjectsInTheStore);

namespace {

// What a photograph of 2 megapixels holds on the canvas: 50 of them dropped
// on the shown window, laid out over the work area and painted, with the
// estimate of their job shown. Reported per photograph: the rise of the heap
// in use and of the resident set. Target: 6 MB at most.
void BM_WindowPhotoMemory(benchmark::State &state)
{
    constexpr int Photos = 50;
    for (auto _ : state) {
        ShownWindow shown; // no machine: the link keeps searching
        if (!shown.open()) {
            state.SkipWithError("the window did not come up");
            return;
        }
        const QStringList shots = shown.photos(Photos);
        const double heapBefore = heapMegabytes();
        const double residentBefore = residentKilobytes() / 1024.0;
        QElapsedTimer clock;
        clock.start();
        if (shots.size() != Photos || !shown.addItems(shots)) {
            state.SkipWithError("the photographs were not shown");
            return;
        }
        // Painted once laid out, whether or not a paint came before.
        shown.view->viewport()->update();
        if (!shown.untilPainted()) {
            state.SkipWithError("the canvas did not paint");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        state.counters["heap_MB_per_photo"] = (heapMegabytes() - heapBefore) / Photos;
        state.counters["rss_MB_per_photo"] = (residentKilobytes() / 1024.0 - residentBefore) / Photos;
        state.counters["target_MB_per_photo"] = 6;
    }
}

// Cycles of opening a project of small pictures in the shown window and
// starting a new project, as a user goes from one big project to the next:
// the resident set and the heap in use before the first open, with the
// project open, and after each New Project (first and last cycle). What is
// freed must go back to the system, and no cycle may keep anything.
void BM_WindowLoadClearCycles(benchmark::State &state)
{
    const int items = int(state.range(0));
    ShownWindow shown; // no machine: the link keeps searching
    const QString path = openAndWrite(state, shown, writePicturesProject, items);
    if (path.isEmpty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    if (!newProject(shown)) {
        state.SkipWithError("the estimate after New Project did not end");
        return;
    }
    state.counters["rss_before_MB"] = residentKilobytes() / 1024.0;
    state.counters["heap_before_MB"] = heapMegabytes();
    int cycle = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool opened = openOnCanvas(shown, path, items);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!opened) {
            state.SkipWithError("the project was not shown");
            break;
        }
        state.PauseTiming();
        state.counters["rss_open_MB"] = residentKilobytes() / 1024.0;
        if (!newProject(shown)) {
            state.ResumeTiming();
            state.SkipWithError("the estimate after New Project did not end");
            break;
        }
        const double cleared = residentKilobytes() / 1024.0;
        if (cycle++ == 0) {
            state.counters["rss_cleared_first_MB"] = cleared;
            state.counters["heap_cleared_first_MB"] = heapMegabytes();
        }
        state.counters["rss_cleared_last_MB"] = cleared;
        state.counters["heap_cleared_last_MB"] = heapMegabytes();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_WindowPhotoMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowLoadClearCycles)
    ->ArgName("pictures")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
