#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "transfer/parserCore.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/customTableWidget.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"
#include "../app/src/ui/ui_mainDialog.h"

#include "support/peakMemory.h"
#include "support/simulatedPortList.h"
#include "support/svgFixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPaintEvent>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>

// Open -> ready, against the time rsvg-convert takes to render the same file
// in the same run: the ratio, not the absolute time, is what matters on a
// shared machine.
namespace {

const QString rsvgProgram()
{
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    return program;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Best of three renderings of the file by rsvg-convert into a PNG file, in
// seconds; 0 when it cannot run.
double bestRsvgSeconds(const QString &file)
{
    if (rsvgProgram().isEmpty())
        return 0.0;
    const QString output = folder().filePath(QStringLiteral("rendered.png"));
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess rsvg;
        rsvg.start(rsvgProgram(), {QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"),
                                   output, file});
        if (!rsvg.waitForFinished(600000) || rsvg.exitStatus() != QProcess::NormalExit
            || rsvg.exitCode() != 0)
            return 0.0;
        best = std::min(best, clock.nsecsElapsed() * 1e-9);
    }
    return best;
}

// ---- The real window: a file dropped on the canvas ----

// The main window as the program shows it, with its estimator running and
// a machine link that finds no port.
struct ShownWindow
{
    ShownWindow()
    {
        SysParam *param = SysParam::getInstance();
        param->setExecutableFolder(exeDir.path());
        param->setLaserType(1);
        param->setNotifyUpgrade(false);
        param->setCurrentProject(QString());
        MainDialog::setMachineLinkOptions(ports.options());
        MainDialog::resetFinalized();
        dialog = std::make_unique<MainDialog>(nullptr);
        dialog->show();
        dialog->resize(1200, 800);
        view = dialog->findChild<MainView *>();
        estimate = dialog->findChild<QLabel *>(QStringLiteral("NeedTime"));
        panelArea = dialog->findChild<QWidget *>(QStringLiteral("ParamDisplayArea"));
        settle();
    }

    ~ShownWindow()
    {
        DataManager::getInstance()->isSaved = true;
        dialog->close();
    }

    bool estimating() const { return estimate->text().startsWith(QStringLiteral("Calculating")); }

    // Lets the window finish what it has queued: paints, the estimate.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } while ((estimating() || clock.elapsed() < 50) && clock.elapsed() < 600000);
    }

    void newProject()
    {
        DataManager::getInstance()->isSaved = true;
        dialog->onClickNewProject();
        settle();
    }

    // The panel built for item, with one table row per parameter row.
    bool panelReady(const ItemInfo *item) const
    {
        for (ParamWidget *panel : panelArea->findChildren<ParamWidget *>()) {
            int rows = 0;
            for (const CustomTableWidget *table : panel->findChildren<CustomTableWidget *>())
                rows += table->rowCount();
            if (rows == item->params.size() && panel->isVisible())
                return true;
        }
        return false;
    }

    QTemporaryDir exeDir;
    SimulatedPortList ports;
    std::unique_ptr<MainDialog> dialog;
    MainView *view = nullptr;
    QLabel *estimate = nullptr;
    QWidget *panelArea = nullptr;
};

// Made at the first use and closed before the application ends, so that the
// machine link stops its worker thread.
std::unique_ptr<ShownWindow> theWindow;

ShownWindow &shownWindow()
{
    if (!theWindow)
        theWindow = std::make_unique<ShownWindow>();
    return *theWindow;
}

// Stamps the end of every paint of the canvas that covers the dropped item,
// by delivering the paint itself and noting the time when it returns.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *viewport, const QElapsedTimer &clock) : viewport(viewport), clock(clock)
    {
        viewport->installEventFilter(this);
    }
    ~PaintWatch() override { viewport->removeEventFilter(this); }

    std::function<QRect()> itemArea; // the item's place in the viewport, empty while none
    qint64 paintedAt = -1;           // nanoseconds on clock
    qint64 paintTook = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != viewport || event->type() != QEvent::Paint || paintedAt >= 0 || !itemArea)
            return false;
        const QRect area = itemArea();
        if (area.isEmpty() || !static_cast<QPaintEvent *>(event)->region().intersects(area))
            return false;
        const qint64 start = clock.nsecsElapsed();
        viewport->removeEventFilter(this);
        QCoreApplication::sendEvent(viewport, event);
        viewport->installEventFilter(this);
        paintedAt = clock.nsecsElapsed();
        paintTook = paintedAt - start;
        return true;
    }

private:
    QWidget *viewport;
    const QElapsedTimer &clock;
};

// Notes the moment a panel is shown: the panel column shows a new panel
// from the event loop, after the drop has been handled.
class ShowWatch : public QObject
{
public:
    explicit ShowWatch(std::function<void()> shown) : shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ParamWidget *>(watched))
            shown();
        return false;
    }

private:
    std::function<void()> shown;
};

struct DropFigures
{
    double ready = 0;      // drop -> item painted and its panel rows built
    double dropHandled = 0; // drop -> the drop event returned (load, item, panels)
    double firstPaint = 0;  // drop -> first paint covering the item ended
    double paint = 0;       // that paint alone
    double estimate = 0;    // drop -> estimate shown
    double longestStall = 0; // longest time the event loop did not run, from the drop to the estimate
    double longestBlock = 0; // the same after ready
    double gcode = 0;        // the item's G-code, which the estimate builds on the GUI thread
    int rows = 0;
    bool ok = false;
};

DropFigures dropOnCanvas(ShownWindow &window, const QString &file)
{
    DropFigures figures;
    QWidget *viewport = window.view->viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);

    const int itemsBefore = DataManager::getInstance()->ImageItem().size();
    const auto droppedItem = [itemsBefore]() -> ItemInfo * {
        const QList<ItemInfo *> items = DataManager::getInstance()->ImageItem();
        return items.size() > itemsBefore ? items.last() : nullptr;
    };

    QElapsedTimer clock;
    PaintWatch watch(viewport, clock);
    watch.itemArea = [&]() {
        ItemInfo *item = droppedItem();
        if (!item || !item->frame || !item->frame->scene())
            return QRect();
        return window.view->mapFromScene(item->frame->sceneBoundingRect()).boundingRect()
            & viewport->rect();
    };
    qint64 panelAt = -1;
    bool sawEstimating = false;

    clock.start();
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    const qint64 handledAt = clock.nsecsElapsed();

    ItemInfo *item = droppedItem();
    if (!item)
        return figures;
    // A tick every millisecond: the longest gap between two is the longest
    // time the window could not answer.
    qint64 lastTick = clock.nsecsElapsed();
    qint64 readyAt = -1;
    qint64 longestGap = 0;
    qint64 longestGapAfterReady = 0;
    const auto tick = [&]() {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        if (readyAt >= 0 && lastTick >= readyAt)
            longestGapAfterReady = std::max(longestGapAfterReady, now - lastTick);
        lastTick = now;
    };
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, tick);
    heartbeat.start();

    const auto check = [&]() {
        if (panelAt < 0 && window.panelReady(item))
            panelAt = clock.nsecsElapsed();
        sawEstimating = sawEstimating || window.estimating();
        if (readyAt < 0 && watch.paintedAt >= 0 && panelAt >= 0)
            readyAt = std::max(watch.paintedAt, panelAt);
    };
    ShowWatch panelShown(check);
    check();
    // The estimate follows; the window must stay responsive meanwhile.
    bool timedOut = false;
    while (readyAt < 0 || !sawEstimating || window.estimating()) {
        if (clock.elapsed() >= 600000) {
            timedOut = true;
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        check();
    }
    tick();
    const qint64 estimatedAt = clock.nsecsElapsed();
    heartbeat.stop();

    figures.ready = readyAt * 1e-9;
    figures.dropHandled = handledAt * 1e-9;
    figures.firstPaint = watch.paintedAt * 1e-9;
    figures.paint = watch.paintTook * 1e-9;
    figures.estimate = estimatedAt * 1e-9;
    figures.longestStall = longestGap * 1e-9;
    figures.longestBlock = longestGapAfterReady * 1e-9;
    figures.rows = item->params.size();
    // What the estimate asked for right after the import built on the GUI
    // thread: the item's G-code, here once more on its own.
    QElapsedTimer gcodeClock;
    gcodeClock.start();
    const GraphicsFlexibleFrame *frame = item->frame;
    item->parser->toGcode(frame->transformParam0(), frame->transformParam1(), frame->transformParam2(),
                          frame->transformParam3(), frame->transformParam4(), frame->transformParam5(),
                          QList<ParamData *>(item->params));
    figures.gcode = gcodeClock.nsecsElapsed() * 1e-9;
    // A wait that ran out is no figure, even when the window looks ready.
    figures.ok = !timedOut && readyAt >= 0 && !window.estimating();
    return figures;
}

// The largest drawings of the openclipart collection, by file size.
QStringList largestClipart(int count)
{
    QList<QPair<qint64, QString>> files;
    QDirIterator it(QStringLiteral("/usr/share/openclipart/svg"), {QStringLiteral("*.svg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QSet<QString> seen;
    while (it.hasNext()) {
        // The collection files some drawings under several topics, as links.
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        if (!path.isEmpty() && !seen.contains(path)) {
            seen.insert(path);
            files.append({QFileInfo(path).size(), path});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QStringList largest;
    for (int i = 0; i < std::min(count, int(files.size())); ++i)
        largest.append(files.at(i).second);
    return largest;
}

// One openclipart drawing dropped on the canvas of the shown window: from the
// drop to the item painted in the canvas with its parameter rows built.
void BM_DropToReady(benchmark::State &state, const QString &file)
{
    const double rsvg = bestRsvgSeconds(file);
    ShownWindow &window = shownWindow();
    DropFigures best;
    best.ready = std::numeric_limits<double>::max();
    DropFigures last;
    for (auto _ : state) {
        window.newProject();
        const DropFigures figures = dropOnCanvas(window, file);
        if (!figures.ok) {
            state.SkipWithError("the dropped file was not painted with its rows");
            break;
        }
        state.SetIterationTime(figures.ready);
        if (figures.ready < best.ready)
            best = figures;
        last = figures;
    }
    window.newProject();
    if (!best.ok)
        return;
    state.counters["bytes"] = QFileInfo(file).size();
    state.counters["rows"] = best.rows;
    state.counters["rsvg_ms"] = rsvg * 1e3;
    state.counters["ready_ms"] = best.ready * 1e3;
    state.counters["drop_ms"] = best.dropHandled * 1e3;
    state.counters["paint1_ms"] = best.firstPaint * 1e3;
    state.counters["paint_ms"] = best.paint * 1e3;
    state.counters["estimate_ms"] = best.estimate * 1e3;
    state.counters["stall_ms"] = best.longestStall * 1e3;
    state.counters["block_ms"] = best.longestBlock * 1e3;
    state.counters["gcode_ms"] = best.gcode * 1e3;
    if (rsvg > 0.0)
        state.counters["vs_rsvg"] = best.ready / rsvg;
}

// A filled polygon whose teeth every hatch row crosses (SvgFixture), dropped
// on the shown window with fill on: from the drop until the estimate of the
// job shows, which builds the hatched toolpath on the GUI thread; the peak
// memory of the whole drop.
void BM_DropTeethToEstimate(benchmark::State &state)
{
    const int teeth = int(state.range(0));
    const QString file = folder().filePath(QStringLiteral("teeth-%1.svg").arg(teeth));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("drawing not written");
        return;
    }
    out.write(SvgFixture::teethDrawing(teeth));
    out.close();
    SysParam *settings = SysParam::getInstance();
    const bool fill = settings->getEffectiveFill();
    const double pitch = settings->getFillPitch();
    settings->setEffectiveFill(true);
    settings->setFillPitch(0.4);
    ShownWindow &window = shownWindow();
    window.newProject();
    DropFigures last;
    double peak = 0.0;
    for (auto _ : state) {
        const PeakMemory memory;
        last = dropOnCanvas(window, file);
        peak = std::max(peak, memory.peakMb());
        if (!last.ok) {
            state.SkipWithError("the drop was not painted and estimated in time");
            break;
        }
        state.SetIterationTime(last.estimate);
        window.newProject();
    }
    settings->setEffectiveFill(fill);
    settings->setFillPitch(pitch);
    if (!last.ok)
        return;
    state.counters["estimate_ms"] = last.estimate * 1e3;
    state.counters["ready_ms"] = last.ready * 1e3;
    state.counters["block_ms"] = last.longestBlock * 1e3;
    state.counters["gcode_ms"] = last.gcode * 1e3;
    state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_DropTeethToEstimate)
    ->ArgName("teeth")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// ---- Synthetic: a tracer's drawing through the store and a panel ----

const int pathCount = 50000;
const int colourCount = 160;

QByteArray colour(int index)
{
    return QStringLiteral("#%1%2%3")
        .arg((index * 37) % 256, 2, 16, QLatin1Char('0'))
        .arg((index * 91) % 256, 2, 16, QLatin1Char('0'))
        .arg(index % 256, 2, 16, QLatin1Char('0'))
        .toLatin1();
}

// A drawing of the kind a tracer writes: many small outlined shapes in many
// colours, every kind of path command, grouped with transforms.
QByteArray generatedDrawing()
{
    QByteArray svg;
    svg.reserve(8 * 1024 * 1024);
    svg += "<?xml version=\"1.0\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" "
           "viewBox=\"0 0 1700 1134\">\n";
    for (int i = 0; i < pathCount; ++i) {
        const double x = (i % 250) * 6.8;
        const double y = (i / 250) * 5.6;
        if (i % 100 == 0)
            svg += QStringLiteral("<g transform=\"translate(%1,%2)\">\n").arg(x * 0.01).arg(y * 0.01).toUtf8();
        const QByteArray stroke = colour(i % colourCount);
        switch (i % 3) {
        case 0:
            svg += "<path fill=\"none\" stroke=\"" + stroke + "\" stroke-width=\"0.5\" d=\""
                   + QStringLiteral("M%1,%2c1.25,-2.5 3.75,-2.5 5,0s3.75,2.5 5,0q1.5,2 3,0t3,0l-1.5,3.25z")
                         .arg(x).arg(y).toUtf8()
                   + "\"/>\n";
            break;
        case 1:
            svg += "<path fill=\"none\" stroke=\"" + stroke + "\" d=\""
                   + QStringLiteral("M%1 %2 A2.5 2.5 0 1 1 %3 %2 H%4 V%5 h-2.25 v-1.5 Z")
                         .arg(x).arg(y).arg(x + 5).arg(x + 6).arg(y + 3).toUtf8()
                   + "\"/>\n";
            break;
        default:
            svg += "<path stroke=\"" + stroke + "\" fill=\"none\" d=\""
                   + QStringLiteral("M%1,%2C%3,%4 %5,%4 %6,%2L%6,%7 %1,%7 %1,%2")
                         .arg(x).arg(y).arg(x + 1.5).arg(y - 2).arg(x + 4.5).arg(x + 6).arg(y + 4)
                         .toUtf8()
                   + "\"/>\n";
            break;
        }
        if (i % 100 == 99)
            svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

const QString &drawingPath()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("tracing.svg"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(generatedDrawing());
        return file;
    }();
    return path;
}

// Seconds per rendering by rsvg-convert, 0 until measured.
double rsvgSeconds = 0.0;

void BM_RsvgConvert(benchmark::State &state)
{
    if (rsvgProgram().isEmpty()) {
        state.SkipWithError("rsvg-convert is not installed (package librsvg2-bin)");
        return;
    }
    const QString png = folder().filePath(QStringLiteral("tracing.png"));
    double total = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess rsvg;
        rsvg.start(rsvgProgram(), {QStringLiteral("-o"), png, drawingPath()});
        if (!rsvg.waitForFinished(600000) || rsvg.exitCode() != 0)
            state.SkipWithError("rsvg-convert failed");
        const double seconds = clock.nsecsElapsed() * 1e-9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    rsvgSeconds = total / double(state.iterations());
}
BENCHMARK(BM_RsvgConvert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The import as the window does it: the store loads the file into an item
// with its rows, the item goes onto the canvas, and its parameter panel is
// built and shown in the panel column, under the window's style sheet.
void BM_OpenToReady(benchmark::State &state)
{
    const QString path = drawingPath();
    state.counters["bytes"] = QFile(path).size();
    QMainWindow window;
    Ui_MainDialog form;
    form.setupUi(&window);
    const QString styleSheet = qApp->styleSheet();
    qApp->setStyleSheet(window.styleSheet());
    VerticalOrderedWidget column(nullptr);
    column.resize(460, 800);
    column.show();
    QGraphicsScene scene(0, 0, 600, 400);
    double total = 0.0;
    double panelTotal = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        DataManager store;
        EN_LOAD_STATE loadState = LOAD_STATE_NONE;
        ItemInfo *item = store.loadImage(path, &loadState);
        if (!item) {
            state.SkipWithError("load failed");
            break;
        }
        store.appendItems({item});
        item->setItemToScene(&scene);
        const qint64 panelStart = clock.nsecsElapsed();
        auto panel = std::make_unique<ParamWidget>(item, nullptr);
        column.addWidget(panel.get());
        QCoreApplication::sendPostedEvents();
        const double seconds = clock.nsecsElapsed() * 1e-9;
        panelTotal += seconds - panelStart * 1e-9;
        total += seconds;
        state.SetIterationTime(seconds);
        state.counters["rows"] = item->params.size();

        // Taking the item down again is not part of opening it.
        panel.reset();
        item->removeItemFromScene(&scene);
        store.dataClear();
        store.freeClearedItems();
    }
    qApp->setStyleSheet(styleSheet);
    // The share of the panel, which grows with the drawing's colours.
    state.counters["panel_share"] = total > 0.0 ? panelTotal / total : 0.0;
    if (rsvgSeconds > 0.0)
        state.counters["vs_rsvg"] = total / double(state.iterations()) / rsvgSeconds;
}
BENCHMARK(BM_OpenToReady)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // The window's log lines would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    SysParam::getInstance();
    for (const QString &file : largestClipart(5)) {
        const std::string name = "BM_DropToReady/" + QFileInfo(file).completeBaseName().toStdString();
        benchmark::RegisterBenchmark(name.c_str(), BM_DropToReady, file)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseManualTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    theWindow.reset();
    return 0;
}
