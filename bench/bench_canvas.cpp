// The canvas as a user meets it in the main window (drags, clicks and
// releases among 100 and 1,000 real items, timed from the mouse event to the
// painted result), and beside it synthetic cases on a bare scene and view
// with a thousand made-up items: one mouse move of a drag, a full repaint, a
// zoom step and a pan step, each timed with the paint it causes.
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/itemShapeWidget.h"

#include "support/canvasFixture.h"
#include "support/dragRelease.h"
#include "support/itemFixture.h"
#include "support/messageRecorder.h"
#include "support/shownWindow.h"
#include "support/stallWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A thousand items of 30 by 24 mm on a 15 mm pitch: each overlaps its
// neighbours, as parts nested for one sheet do; every fifth drawing is
// turned (pictures cannot be).
constexpr int ItemCount = 1000;
constexpr int Columns = 40;
constexpr double Pitch = 15.0;
constexpr double ItemSide = 30.0;
constexpr double TurnedAngle = 30.0;

// A drawing as a user imports one: a few hundred segments in two colours.
QByteArray rosette(int seed)
{
    QString paths;
    const QStringList colours = {QStringLiteral("#000000"), QStringLiteral("#ff0000")};
    for (int c = 0; c < colours.size(); ++c) {
        QString d;
        const int petals = 3 + (seed + c) % 5;
        for (int i = 0; i <= 240; ++i) {
            const double t = i * 2 * M_PI / 240;
            const double r = 40 + 35 * std::cos(petals * t) - 8 * c;
            d += QStringLiteral("%1%2 %3 ")
                     .arg(i == 0 ? QStringLiteral("M") : QStringLiteral("L"))
                     .arg(50 + r * std::cos(t), 0, 'f', 2)
                     .arg(50 + r * std::sin(t), 0, 'f', 2);
        }
        paths += QStringLiteral("<path d=\"%1Z\" fill=\"none\" stroke=\"%2\" stroke-width=\"0.5\"/>")
                     .arg(d, colours.at(c));
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
                          "height=\"100mm\" viewBox=\"0 0 100 100\">%1</svg>")
        .arg(paths)
        .toUtf8();
}

// A picture with shading, so that it is drawn through the picture path.
QImage shading(int seed)
{
    QImage image(240, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 180);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor::fromHsv(seed * 37 % 360, 120, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(QRect(30, 20, 180, 140));
    return image;
}

// The canvas the window shows: the real scene and editing view, the shape
// editor wired to the scene as the window wires it, a thousand imported
// items laid out over the work area, drawn once so that every cache is warm.
class BusyCanvas
{
public:
    BusyCanvas()
    {
        QStringList paths;
        for (int i = 0; i < ItemCount; ++i) {
            const QString name = QStringLiteral("item%1").arg(i);
            if (i % 2 == 0)
                paths << ItemFixture::text(dir, name + ".svg", rosette(i));
            else if (shading(i).save(dir.filePath(name + ".png")))
                paths << dir.filePath(name + ".png");
        }
        canvas.view->resize(1600, 1000);
        QObject::connect(canvas.scene, SIGNAL(selectionChanged(QGraphicsItem *)), &editor,
                         SLOT(selectChange(QGraphicsItem *)));
        QObject::connect(canvas.scene, SIGNAL(changed(QList<QRectF>)), &editor, SLOT(updateEdit()));

        items = canvas.import(paths);
        QRandomGenerator random(11);
        for (int i = 0; i < items.size(); ++i) {
            const QPointF at(5 + (i % Columns) * Pitch + random.bounded(3.0),
                             5 + (i / Columns) * Pitch + random.bounded(3.0));
            CanvasFixture::place(items.at(i)->frame, QRectF(at, QSizeF(ItemSide, ItemSide * 0.8)),
                                 i % 10 == 4 ? TurnedAngle : 0.0);
        }
        canvas.scene->unselect();
        canvas.view->actualSize();
        settle();
    }

    // Lets the scene hand its changes to the view and the view paint them.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Viewport paints since the last call.
    int takePaints()
    {
        const int painted = paints.count;
        paints.count = 0;
        return painted;
    }

    QTemporaryDir dir;
    Canvas canvas;
    ItemShapeWidget editor;
    QList<ItemInfo *> items;

    struct PaintCounter : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
        int count = 0;
    } paints;
};

// Built by the first benchmark that needs it, destroyed before the
// application.
std::unique_ptr<BusyCanvas> sharedCanvas;

BusyCanvas &busyCanvas()
{
    if (!sharedCanvas) {
        sharedCanvas = std::make_unique<BusyCanvas>();
        sharedCanvas->canvas.view->viewport()->installEventFilter(&sharedCanvas->paints);
    }
    return *sharedCanvas;
}

void reportPaints(benchmark::State &state, BusyCanvas &canvas)
{
    state.counters["paints"] = benchmark::Counter(canvas.takePaints(), benchmark::Counter::kAvgIterations);
    if (!state.error_occurred() && state.counters["paints"] < 1.0)
        state.SkipWithError("the view did not paint");
}

// One drawing in the middle of the canvas, upright (0) or turned (1), is
// pressed and dragged to and fro; each iteration is one mouse move and the
// paint it brings.
void BM_SyntheticCanvasDragMove(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    MainView *view = canvas.canvas.view;
    view->actualSize();
    const int index = ItemCount / 2 + Columns / 2 + (state.range(0) ? 4 : 0);
    GraphicsFlexibleFrame *frame = canvas.items.at(index)->frame;
    canvas.canvas.select({frame});
    canvas.settle();
    // Near its top-left corner, where no later item lies over it.
    const QPointF grip = frame->mapToScene(QPointF(frame->baseRect.width() * 0.2,
                                                   frame->baseRect.height() * 0.25));
    ViewMouse::press(view, grip);
    canvas.settle();
    if (canvas.canvas.scene->selectedFlexFrame() != QList<GraphicsFlexibleFrame *>{frame}) {
        state.SkipWithError("the press did not take the drawing");
        ViewMouse::release(view, grip);
        return;
    }
    canvas.takePaints();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double dx = 4.0 * ((step % 20) < 10 ? step % 10 : 10 - step % 10);
        ViewMouse::move(view, grip + QPointF(dx, dx / 2));
        canvas.settle();
    }
    reportPaints(state, canvas);
    // Back where it was, for the next run of this benchmark.
    ViewMouse::move(view, grip);
    ViewMouse::release(view, grip);
    canvas.canvas.scene->unselect();
    canvas.settle();
}
BENCHMARK(BM_SyntheticCanvasDragMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole view painted again with nothing changed (an expose).
void BM_SyntheticCanvasRepaint(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    canvas.canvas.view->actualSize();
    canvas.settle();
    canvas.takePaints();
    for (auto _ : state)
        canvas.canvas.view->viewport()->repaint();
    reportPaints(state, canvas);
}
BENCHMARK(BM_SyntheticCanvasRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One zoom button step, in and out in turn, with the paint at the new scale.
void BM_SyntheticCanvasZoomStep(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    MainView *view = canvas.canvas.view;
    view->actualSize();
    canvas.settle();
    canvas.takePaints();
    bool in = true;
    for (auto _ : state) {
        if (in)
            view->zoomIn();
        else
            view->zoomOut();
        in = !in;
        canvas.settle();
    }
    reportPaints(state, canvas);
    view->actualSize();
    canvas.settle();
}
BENCHMARK(BM_SyntheticCanvasZoomStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Zoomed in two steps, the view scrolled to and fro by a tenth of its width.
void BM_SyntheticCanvasPanStep(benchmark::State &state)
{
    BusyCanvas &canvas = busyCanvas();
    MainView *view = canvas.canvas.view;
    view->actualSize();
    view->zoomIn();
    view->zoomIn();
    canvas.settle();
    QScrollBar *bar = view->horizontalScrollBar();
    const int stride = qMax(1, view->viewport()->width() / 10);
    if (bar->maximum() < 4 * stride) {
        state.SkipWithError("the zoomed view does not scroll");
        return;
    }
    canvas.takePaints();
    int step = 0;
    for (auto _ : state) {
        ++step;
        bar->setValue(stride * ((step % 8) < 4 ? step % 4 : 4 - step % 4));
        canvas.settle();
    }
    reportPaints(state, canvas);
    view->actualSize();
    canvas.settle();
}
BENCHMARK(BM_SyntheticCanvasPanStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// The real main window, shown with its estimator, holding 100 or 1,000 real
// drawings and pictures: what a user meets when dragging, clicking and
// releasing. Each mouse event goes to the editing view's viewport as the
// platform delivers it and is timed until the viewport has painted its
// result and the event loop has run what the event queued.
namespace {

constexpr int MoveIntervalMsecs = 16;

// One window at a time, kept for the benchmarks that use the same project.
std::unique_ptr<ShownWindow> sharedWindow;
int sharedWindowItems = 0;

ShownWindow *shownWindow(benchmark::State &state, int itemCount)
{
    if (sharedWindow && sharedWindowItems == itemCount)
        return sharedWindow.get();
    sharedWindow.reset();
    auto window = std::make_unique<ShownWindow>();
    if (!window->open() || !window->addItems(window->mixedItems(itemCount))) {
        state.SkipWithError("the window did not come up with its items");
        return nullptr;
    }
    sharedWindow = std::move(window);
    sharedWindowItems = itemCount;
    return sharedWindow.get();
}

// Estimates started (each one builds the parameter lines once).
class EstimateCounter
{
public:
    int count() const { return recorder.count(QStringLiteral("Set driver power")); }

private:
    MessageRecorder recorder;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

ItemInfo *firstItem(ShownWindow *window, bool raster, bool filled)
{
    const QStringList filledPaths = ShownWindow::filledDrawings();
    // From the middle of the project, where later items lie over it.
    for (int i = window->items.size() / 2; i < window->items.size(); ++i) {
        ItemInfo *item = window->items.at(i);
        const bool isFilled = filledPaths.contains(item->filePath);
        if (item->isRaster() == raster
            && (raster || (filled ? item->filePath == filledPaths.first() : !isFilled)))
            return item;
    }
    return nullptr;
}

// A drawing is pressed and dragged to and fro; each iteration is one mouse
// move with its paint. The estimates asked while the button is held and after
// the release are counted.
void BM_WindowDragMove(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window)
        return;
    ItemInfo *item = firstItem(window, false, false);
    const QPointF grip = ShownWindow::grip(item);
    EstimateCounter estimates;
    window->press(grip);
    window->untilPainted(200);
    std::vector<double> moves;
    QElapsedTimer clock;
    QElapsedTimer pace;
    pace.start();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double dx = 2.0 * ((step % 20) < 10 ? step % 10 : 10 - step % 10);
        // A hand moves the mouse at the display's rate: one move per 16 ms,
        // the event loop running in between.
        while (pace.elapsed() < MoveIntervalMsecs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        pace.start();
        clock.start();
        window->move(grip + QPointF(dx, dx / 2));
        if (!window->untilPainted()) {
            state.SkipWithError("the view did not paint");
            break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        moves.push_back(seconds * 1e3);
    }
    const int duringDrag = estimates.count();
    // Dropped 2 mm right of where it was picked up, so that the job changed.
    const QPointF drop = grip + QPointF(state.iterations() % 2 == 0 ? 2.0 : -2.0, 0);
    window->move(drop);
    window->untilPainted(200);
    window->release(drop);
    window->untilPainted(200);
    window->waitForEstimate(10 * 60 * 1000);
    state.counters["median_ms"] = median(moves);
    state.counters["slowest_ms"] = moves.empty() ? 0 : *std::max_element(moves.begin(), moves.end());
    state.counters["estimates_while_held"] = duringDrag;
    qint64 characters = 0;
    for (const ItemInfo *each : window->items) {
        for (const QString &line : each->gcode)
            characters += line.size() + 1;
    }
    state.counters["job_MB"] = characters / 1e6;
    state.counters["estimates_after_release"] = estimates.count() - duringDrag;
}
BENCHMARK(BM_WindowDragMove)
    ->ArgName("items")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A click on a drawing that selects it and moves nothing, from the press to
// the paint after the release, with everything the release queued; the
// clicks select two drawings in turn. The job stays what it was, so its
// estimate stays on show.
void BM_WindowClickUnchanged(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window)
        return;
    window->waitForEstimate(10 * 60 * 1000);
    const QList<ItemInfo *> targets {firstItem(window, false, false), firstItem(window, true, false)};
    const QString shown = window->estimateText();
    EstimateCounter estimates;
    std::vector<double> clicks;
    int labelChanges = 0;
    QElapsedTimer clock;
    int round = 0;
    for (auto _ : state) {
        const QPointF at = ShownWindow::grip(targets.at(round++ % 2));
        clock.start();
        window->press(at);
        QCoreApplication::processEvents();
        window->release(at);
        window->untilPainted();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        clicks.push_back(seconds * 1e3);
        if (window->estimateText() != shown)
            ++labelChanges;
    }
    window->waitForEstimate(10 * 60 * 1000);
    state.counters["median_ms"] = median(clicks);
    state.counters["slowest_ms"] = clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end());
    state.counters["estimates"] = estimates.count();
    state.counters["clicks_not_showing_it"] = labelChanges;
}
BENCHMARK(BM_WindowClickUnchanged)
    ->ArgName("items")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A drawing of the 100-item project, plain (0) or filled (1), is pressed,
// dragged by 3 mm in four moves and released, once per iteration, the
// estimate of the previous drag over. Timed: the release, from the event to
// the paint with everything it queued (the shape-change record, the item's
// new G-code, the estimate request), in wall time; and over the whole
// gesture until its estimate is shown, the longest the GUI thread went
// without serving a 1 ms timer and the longest CPU time it spent in one go.
void BM_WindowReleaseAfterMove(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, 100);
    if (!window)
        return;
    ItemInfo *item = firstItem(window, false, state.range(0) == 1);
    if (!item) {
        state.SkipWithError("no such drawing in the project");
        return;
    }
    const QRectF placed = item->frame->curRect;
    if (state.range(0) == 1) {
        // The filled drawing as large as a user engraves one alone.
        CanvasFixture::place(item->frame, QRectF(placed.topLeft(), QSizeF(250, 190)));
        window->window->wrapperEstimationTime();
    }
    std::vector<double> releases;
    double longestStall = 0;
    double longestBusy = 0;
    int round = 0;
    for (auto _ : state) {
        const DragRelease gesture = dragAndRelease(window, item, round++ % 2 == 0 ? 3.0 : -3.0);
        longestStall = std::max(longestStall, gesture.longestStallMsecs);
        longestBusy = std::max(longestBusy, gesture.longestBusyMsecs);
        state.SetIterationTime(gesture.releaseSeconds);
        releases.push_back(gesture.releaseSeconds * 1e3);
        if (!gesture.moved) {
            state.SkipWithError("the drag did not take the drawing");
            break;
        }
    }
    if (state.range(0) == 1) {
        CanvasFixture::place(item->frame, placed);
        window->window->wrapperEstimationTime();
        window->waitForEstimate(10 * 60 * 1000);
    }
    state.counters["release_median_ms"] = median(releases);
    state.counters["release_slowest_ms"] = releases.empty() ? 0 : *std::max_element(releases.begin(), releases.end());
    state.counters["gesture_longest_stall_ms"] = longestStall;
    state.counters["gesture_longest_busy_ms"] = longestBusy;
}
BENCHMARK(BM_WindowReleaseAfterMove)
    ->ArgName("filled")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The program's log lines are not the benchmark's output.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    sharedCanvas.reset();
    sharedWindow.reset();
    return 0;
}
