// The canvas as a user meets it in the main window (drags, clicks and
// releases among 100 and 1,000 real items, timed from the mouse event until
// the GUI thread is free again), and beside it synthetic cases on a bare scene and view
// with a thousand made-up items: one mouse move of a drag, a full repaint, a
// zoom step and a pan step, each timed with the paint it causes.
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "transfer/parserCore.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"
#include "ui/widgets/itemShapeWidget.h"

#include "support/canvasFixture.h"
#include "support/itemFixture.h"
#include "support/messageRecorder.h"
#include "support/shownWindow.h"
#include "support/stallWatch.h"
#include "support/timeSeries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using TimeSeries::median;
using TimeSeries::slowest;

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
// platform delivers it. The cases that end "UntilFree" and the back-to-back
// drag time each event until the GUI thread is free again: the viewport has
// painted, the estimate's job text is built (after a release) and the event
// loop has run everything queued. The paced drag and the release until the
// paint are the earlier, narrower views, kept beside them.
namespace {

constexpr int MoveIntervalMsecs = 16;
constexpr int EstimateTimeoutMsecs = 10 * 60 * 1000;
constexpr int ReleaseTimeoutMsecs = 60 * 1000;

// One window at a time, kept for the benchmarks that use the same project.
std::unique_ptr<ShownWindow> sharedWindow;
QString sharedProject;

ShownWindow *openWindow(benchmark::State &state, const QString &project,
                        const std::function<QStringList(ShownWindow &)> &paths)
{
    if (sharedWindow && sharedProject == project)
        return sharedWindow.get();
    sharedWindow.reset();
    // What the last project freed goes back to the system before the next
    // one is built: two large projects at once may not fit.
    malloc_trim(0);
    auto window = std::make_unique<ShownWindow>();
    if (!window->open() || !window->addItems(paths(*window))) {
        state.SkipWithError("the window did not come up with its items");
        return nullptr;
    }
    sharedWindow = std::move(window);
    sharedProject = project;
    return sharedWindow.get();
}

// Plain and filled drawings and pictures of 1000 x 700 pixels in turn.
ShownWindow *shownWindow(benchmark::State &state, int itemCount)
{
    return openWindow(state, QStringLiteral("mixed %1").arg(itemCount),
                      [itemCount](ShownWindow &window) { return window.mixedItems(itemCount); });
}

// Drawings only: plain ones, every fourth a filled one.
ShownWindow *drawingsWindow(benchmark::State &state, int itemCount)
{
    return openWindow(state, QStringLiteral("drawings %1").arg(itemCount),
                      [itemCount](ShownWindow &) { return ShownWindow::drawings(itemCount); });
}

// 100 photographs of 2 megapixels.
ShownWindow *photoWindow(benchmark::State &state)
{
    return openWindow(state, QStringLiteral("photos"),
                      [](ShownWindow &window) { return window.photos(100); });
}

// 100 items: 50 photographs of 2 megapixels, the five slowest filled drawings
// and 45 other drawings, in turn.
ShownWindow *releaseWindow(benchmark::State &state)
{
    return openWindow(state, QStringLiteral("release"), [](ShownWindow &window) {
        const QStringList shots = window.photos(50);
        QStringList drawings = ShownWindow::slowestFilledDrawings();
        const QStringList plain = ShownWindow::plainDrawings();
        const QStringList filled = ShownWindow::filledDrawings();
        for (int i = 0; drawings.size() < 50; ++i)
            drawings << (i % 4 == 3 ? filled.at(i / 4 % filled.size()) : plain.at(i % plain.size()));
        QStringList paths;
        for (int i = 0; i < 50; ++i)
            paths << drawings.at(i) << shots.value(i, shots.value(0));
        return paths;
    });
}

// Estimates started (each one builds the parameter lines once).
class EstimateCounter
{
public:
    int count() const { return recorder.count(QStringLiteral("Set driver power")); }

private:
    MessageRecorder recorder;
};

// The frame a press at scenePos takes: the topmost one there.
GraphicsFlexibleFrame *frameAt(ShownWindow *window, QPointF scenePos)
{
    for (QGraphicsItem *each : window->scene->items(scenePos)) {
        for (QGraphicsItem *item = each; item; item = item->parentItem()) {
            if (item->type() == GraphicsFlexibleFrame::Type)
                return static_cast<GraphicsFlexibleFrame *>(item);
        }
    }
    return nullptr;
}

ItemInfo *firstItem(ShownWindow *window, bool raster, bool filled)
{
    const QStringList filledPaths = ShownWindow::filledDrawings();
    // From the middle of the project, where later items lie over it, the
    // first whose grip no later item covers.
    for (int i = window->items.size() / 2; i < window->items.size(); ++i) {
        ItemInfo *item = window->items.at(i);
        const bool isFilled = filledPaths.contains(item->filePath);
        if (item->isRaster() == raster
            && (raster || (filled ? item->filePath == filledPaths.first() : !isFilled))
            && frameAt(window, ShownWindow::grip(item)) == item->frame)
            return item;
    }
    return nullptr;
}

ItemInfo *itemOf(ShownWindow *window, const QString &path)
{
    for (ItemInfo *item : window->items) {
        if (item->filePath == path)
            return item;
    }
    return nullptr;
}

qint64 jobCharacters(const ShownWindow *window)
{
    qint64 characters = 0;
    for (const ItemInfo *each : window->items) {
        for (const QString &line : each->gcode)
            characters += line.size() + 1;
    }
    return characters;
}

// A wait that timed out fails the case: what it measured would be the
// time-out.
bool waited(benchmark::State &state, bool done, const char *what)
{
    if (!done && !state.error_occurred())
        state.SkipWithError(what);
    return done;
}

bool untilIdle(ShownWindow *window, int timeoutMsecs = ReleaseTimeoutMsecs)
{
    return window->untilFree([] { return true; }, timeoutMsecs);
}

// Pressed at from and moved to to in four steps, each painted; the button
// stays held. A press on a frame already selected changes nothing that is
// drawn, so it is waited for until the GUI thread is free.
bool pressAndMove(ShownWindow *window, QPointF from, QPointF to)
{
    window->press(from);
    if (!untilIdle(window))
        return false;
    for (int step = 1; step <= 4; ++step) {
        const int before = window->paints();
        window->move(from + (to - from) * step / 4.0);
        if (!window->untilFree([&] { return window->paints() > before; }, ReleaseTimeoutMsecs))
            return false;
    }
    return true;
}

// Not an edit: the frame is set as the layout sets it, with nothing left
// selected, so that the handles drawn for the old geometry are gone.
void placeAndEstimate(ShownWindow *window, ItemInfo *item, const QRectF &rect)
{
    window->scene->unselect();
    CanvasFixture::place(item->frame, rect);
    window->window->wrapperEstimationTime();
}

void placeBack(benchmark::State &state, ShownWindow *window, ItemInfo *item, const QRectF &placed)
{
    placeAndEstimate(window, item, placed);
    waited(state, window->waitForEstimate(EstimateTimeoutMsecs), "the estimate did not end");
}

// The releases of one case, each with the longest stall and CPU burst of the
// GUI thread that came with it.
struct Releases
{
    void add(benchmark::State &state, double seconds, double stallMsecs, double busyMsecs)
    {
        state.SetIterationTime(seconds);
        msecs.push_back(seconds * 1e3);
        longestStall = std::max(longestStall, stallMsecs);
        longestBusy = std::max(longestBusy, busyMsecs);
    }
    void report(benchmark::State &state) const
    {
        state.counters["release_median_ms"] = median(msecs);
        state.counters["release_slowest_ms"] = slowest(msecs);
    }

    std::vector<double> msecs;
    double longestStall = 0;
    double longestBusy = 0;
};

// A drawing is pressed and dragged to and fro; each iteration is one mouse
// move with its paint, one move per 16 ms with the event loop running in
// between, as a hand moves the mouse at the display's rate. What a move
// queues may run in the pause, outside the timed part: the back-to-back drag
// below shows it. The estimates asked while the button is held and after the
// release are counted.
void BM_WindowDragMovePaced(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window)
        return;
    ItemInfo *item = firstItem(window, false, false);
    if (!item) {
        state.SkipWithError("no drawing to take in the project");
        return;
    }
    const QPointF grip = ShownWindow::grip(item);
    EstimateCounter estimates;
    window->press(grip);
    if (!waited(state, untilIdle(window), "the press did not settle"))
        return;
    std::vector<double> moves;
    QElapsedTimer clock;
    QElapsedTimer pace;
    pace.start();
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double dx = 2.0 * ((step % 20) < 10 ? step % 10 : 10 - step % 10);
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
    window->release(drop);
    waited(state, untilIdle(window) && window->waitForEstimate(EstimateTimeoutMsecs),
           "no estimate after the release");
    state.counters["median_ms"] = median(moves);
    state.counters["slowest_ms"] = slowest(moves);
    state.counters["estimates_while_held"] = duringDrag;
    state.counters["job_MB"] = jobCharacters(window) / 1e6;
    state.counters["estimates_after_release"] = estimates.count() - duringDrag;
}

// An item is pressed and dragged to and fro with the moves back to back, as
// the platform delivers them when the hand is faster than the window: each
// iteration is one mouse move, timed from the event until the GUI thread is
// free again (the paint done, everything the move queued run). The next move
// follows at once. Dragged (range 1): a plain drawing (0) or a filled one (1)
// among 100 or 1,000 drawings spread over the work area, or a photograph of
// 2 megapixels among 100 of them (2). Targets: median 8 ms among 100 items,
// 16 ms among 1,000, slowest 50 ms.
void BM_WindowDragMoveBackToBack(benchmark::State &state)
{
    const int itemCount = int(state.range(0));
    const int dragged = int(state.range(1));
    ShownWindow *window = dragged == 2 ? photoWindow(state) : drawingsWindow(state, itemCount);
    if (!window || !waited(state, window->waitForEstimate(EstimateTimeoutMsecs), "the estimate did not end"))
        return;
    ItemInfo *item = firstItem(window, dragged == 2, dragged == 1);
    if (!item) {
        state.SkipWithError("no such item in the project");
        return;
    }
    const QPointF grip = ShownWindow::grip(item);
    const auto painted = [window](int before) { return [window, before] { return window->paints() > before; }; };
    window->press(grip);
    if (!waited(state, window->untilFree(painted(window->paints()), 10000), "the press did not paint"))
        return;
    std::vector<double> moves;
    StallWatch gui;
    gui.start();
    const int paintsBefore = window->paints();
    QElapsedTimer clock;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double dx = 2.0 * ((step % 20) < 10 ? step % 10 : 10 - step % 10);
        const int before = window->paints();
        clock.start();
        window->move(grip + QPointF(dx, dx / 2));
        if (!window->untilFree(painted(before), 10000)) {
            state.SkipWithError("the view did not paint");
            break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        moves.push_back(seconds * 1e3);
    }
    gui.stop();
    const int paints = window->paints() - paintsBefore;
    const QPointF drop = grip + QPointF(state.iterations() % 2 == 0 ? 2.0 : -2.0, 0);
    window->move(drop);
    window->release(drop);
    waited(state, untilIdle(window) && window->waitForEstimate(EstimateTimeoutMsecs),
           "no estimate after the release");
    if (ShownWindow::grip(item) == grip && !state.error_occurred())
        state.SkipWithError("the drag did not take the item");
    state.counters["median_ms"] = median(moves);
    state.counters["slowest_ms"] = slowest(moves);
    state.counters["paints_per_move"] = moves.empty() ? 0 : double(paints) / double(moves.size());
    state.counters["target_median_ms"] = itemCount <= 100 ? 8 : 16;
    state.counters["target_slowest_ms"] = 50;
    state.counters["gui_longest_stall_ms"] = gui.longestPingMsecs();
    state.counters["gui_longest_busy_ms"] = gui.longestBusyMsecs();
}

// A click on a drawing that selects it and moves nothing, from the press
// until the new selection is painted and the GUI thread is free again after
// the release (no paint follows the release itself); the clicks select two
// items in turn. The job stays what it was, so its estimate stays on show.
void BM_WindowClickUnchanged(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window || !waited(state, window->waitForEstimate(EstimateTimeoutMsecs), "the estimate did not end"))
        return;
    const QList<ItemInfo *> targets {firstItem(window, false, false), firstItem(window, true, false)};
    if (targets.contains(nullptr)) {
        state.SkipWithError("no drawing or picture to take in the project");
        return;
    }
    const QString shown = window->estimateText();
    EstimateCounter estimates;
    std::vector<double> clicks;
    int labelChanges = 0;
    QElapsedTimer clock;
    int round = 0;
    for (auto _ : state) {
        const QPointF at = ShownWindow::grip(targets.at(round++ % 2));
        const int before = window->paints();
        clock.start();
        window->press(at);
        QCoreApplication::processEvents();
        window->release(at);
        if (!waited(state, window->untilFree([&] { return window->paints() > before; }, ReleaseTimeoutMsecs),
                    "the click was not painted"))
            break;
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        clicks.push_back(seconds * 1e3);
        if (window->estimateText() != shown)
            ++labelChanges;
    }
    waited(state, window->waitForEstimate(EstimateTimeoutMsecs), "the estimate did not end");
    state.counters["median_ms"] = median(clicks);
    state.counters["slowest_ms"] = slowest(clicks);
    state.counters["estimates"] = estimates.count();
    state.counters["clicks_not_showing_it"] = labelChanges;
}

// A drawing of the 100-item project, plain (0) or filled (1), is pressed,
// dragged by 3 mm in four moves and released, once per iteration, the
// estimate of the previous drag over. Timed: the release, from the event to
// the paint with what the event loop runs right after it, in wall time; and
// over the whole gesture until its estimate is shown, the longest the GUI
// thread went without serving a 1 ms timer and the longest CPU time it spent
// in one go. Work queued to run after the paint falls outside the timed part:
// the release cases "UntilFree" show it.
void BM_WindowReleaseUntilPainted(benchmark::State &state)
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
        placeAndEstimate(window, item, QRectF(placed.topLeft(), QSizeF(250, 190)));
    }
    Releases releases;
    QElapsedTimer clock;
    int round = 0;
    for (auto _ : state) {
        if (!waited(state, window->waitForEstimate(EstimateTimeoutMsecs), "the estimate did not end"))
            break;
        const QPointF from = ShownWindow::grip(item);
        const QPointF to = from + QPointF(round++ % 2 == 0 ? 3.0 : -3.0, 0);
        StallWatch gui;
        gui.start();
        if (!waited(state, pressAndMove(window, from, to), "the drag did not paint"))
            break;
        clock.start();
        window->release(to);
        const bool painted = window->untilPainted();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const bool estimated = window->waitForEstimate(EstimateTimeoutMsecs);
        gui.stop();
        if (!waited(state, painted && estimated, "no paint or no estimate after the release"))
            break;
        releases.add(state, seconds, gui.longestGapMsecs(), gui.longestBusyMsecs());
        if (ShownWindow::grip(item) == from) {
            state.SkipWithError("the drag did not take the drawing");
            break;
        }
    }
    if (state.range(0) == 1)
        placeBack(state, window, item, placed);
    releases.report(state);
    state.counters["gesture_longest_stall_ms"] = releases.longestStall;
    state.counters["gesture_longest_busy_ms"] = releases.longestBusy;
}

// The item of the release project, its longer side sideMm long (0: as laid
// out), is pressed, dragged by 3 mm in four moves and released, once per
// iteration, the estimate of the previous drag over. Timed: the release,
// from the event until the GUI thread is free again with the estimate's job
// text built. From the release until that estimate is shown, the longest a
// ping from a second thread waited for the GUI thread, and the most CPU time
// the GUI thread spent in one go (on a loaded machine a long wait may be the
// scheduler's). Target: free again within 150 ms.
void releaseUntilFree(benchmark::State &state, ShownWindow *window, ItemInfo *item, double sideMm)
{
    const QRectF placed = item->frame->curRect;
    window->scene->unselect();
    if (sideMm > 0) {
        const QSizeF native = item->parser->outerSize();
        const double k = sideMm / std::max(native.width(), native.height());
        placeAndEstimate(window, item, QRectF(placed.topLeft(), native * k));
    }
    Releases releases;
    QElapsedTimer clock;
    int round = 0;
    for (auto _ : state) {
        if (!window->waitForEstimate(EstimateTimeoutMsecs)) {
            state.SkipWithError("the estimate did not end");
            break;
        }
        const QPointF from = ShownWindow::grip(item);
        const QPointF to = from + QPointF(round++ % 2 == 0 ? 3.0 : -3.0, 0);
        if (!waited(state, pressAndMove(window, from, to), "the drag did not paint"))
            break;
        const QList<QStringList> jobBefore = window->window->estimatedJob();
        const int paintsBefore = window->paints();
        const auto freeAgain = [&] {
            return window->paints() > paintsBefore && !window->window->estimatedJob().isSharedWith(jobBefore);
        };
        StallWatch gui;
        gui.start();
        clock.start();
        window->release(to);
        const bool free = window->untilFree(freeAgain, ReleaseTimeoutMsecs);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const bool estimated = window->waitForEstimate(EstimateTimeoutMsecs);
        gui.stop();
        if (!free || !estimated) {
            state.SkipWithError("no paint or no estimate after the release");
            break;
        }
        if (ShownWindow::grip(item) == from) {
            state.SkipWithError("the drag did not take the item");
            break;
        }
        releases.add(state, seconds, gui.longestPingMsecs(), gui.longestBusyMsecs());
    }
    qint64 characters = 0;
    for (const QString &line : item->gcode)
        characters += line.size() + 1;
    state.counters["item_G_code_MB"] = characters / 1e6;
    if (sideMm > 0)
        placeBack(state, window, item, placed);
    releases.report(state);
    state.counters["gui_longest_stall_ms"] = releases.longestStall;
    state.counters["gui_longest_busy_ms"] = releases.longestBusy;
    state.counters["target_ms"] = 150;
}

// Each of the five slowest filled drawings (range 0, slowest first) at 30 or
// 100 mm (range 1).
void BM_WindowReleaseFilledUntilFree(benchmark::State &state)
{
    ShownWindow *window = releaseWindow(state);
    if (!window)
        return;
    const QStringList drawings = ShownWindow::slowestFilledDrawings();
    ItemInfo *item = itemOf(window, drawings.value(int(state.range(0))));
    if (!item) {
        state.SkipWithError("the drawing is not installed");
        return;
    }
    state.SetLabel(QFileInfo(item->filePath).baseName().toStdString());
    releaseUntilFree(state, window, item, double(state.range(1)));
}

// A photograph of 2 megapixels, as laid out (80 x 60 mm), among the 100 items
// of the release project (0) or among 100 photographs (1).
void BM_WindowReleasePhotoUntilFree(benchmark::State &state)
{
    ShownWindow *window = state.range(0) == 0 ? releaseWindow(state) : photoWindow(state);
    if (!window)
        return;
    ItemInfo *item = firstItem(window, true, false);
    if (!item) {
        state.SkipWithError("no photograph in the project");
        return;
    }
    releaseUntilFree(state, window, item, 0);
}

// Grouped by project, so that each window is built once and the largest
// one last.
void windowCase(benchmark::internal::Benchmark *bench)
{
    bench->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WindowDragMovePaced)->ArgName("items")->Arg(100)->Iterations(60)->Apply(windowCase);
BENCHMARK(BM_WindowClickUnchanged)->ArgName("items")->Arg(100)->Iterations(20)->Apply(windowCase);
BENCHMARK(BM_WindowReleaseUntilPainted)->ArgName("filled")->Arg(0)->Arg(1)->Iterations(8)->Apply(windowCase);
BENCHMARK(BM_WindowDragMoveBackToBack)
    ->ArgNames({"items", "dragged"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(80)
    ->Apply(windowCase);
BENCHMARK(BM_WindowReleaseFilledUntilFree)
    ->ArgNames({"drawing", "mm"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {30, 100}})
    ->Iterations(6)
    ->Apply(windowCase);
BENCHMARK(BM_WindowReleasePhotoUntilFree)->ArgName("among_photos")->Arg(0)->Arg(1)->Iterations(8)->Apply(windowCase);
BENCHMARK(BM_WindowDragMoveBackToBack)->ArgNames({"items", "dragged"})->Args({100, 2})->Iterations(80)->Apply(windowCase);
BENCHMARK(BM_WindowDragMoveBackToBack)
    ->ArgNames({"items", "dragged"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(80)
    ->Apply(windowCase);
BENCHMARK(BM_WindowDragMovePaced)->ArgName("items")->Arg(1000)->Iterations(60)->Apply(windowCase);
BENCHMARK(BM_WindowClickUnchanged)->ArgName("items")->Arg(1000)->Iterations(20)->Apply(windowCase);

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
