// Moving everything at once in the real main window: after a drop every
// imported item stays selected, and Ctrl+A selects all, so the first drag a
// user makes often takes the whole project. The window is shown with its
// estimator, holding 100 or 1,000 items: openclipart drawings (in outlines,
// or every fourth one filled) and photographs of 1024 x 768 pixels in turn,
// laid in a grid over the work area, all of them selected by Ctrl+A. Each mouse event goes to the editing
// view's viewport as the platform delivers it and is timed until the GUI
// thread is free again: the viewport has painted, after a release the
// estimate's job text is built, and the event loop has run everything
// queued. A wait that times out fails the case.
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "graphics/sizeGrip.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/shownWindow.h"
#include "support/stallWatch.h"
#include "support/timeSeries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using TimeSeries::median;
using TimeSeries::slowest;

constexpr int EstimateTimeoutMsecs = 10 * 60 * 1000;
constexpr int FreeTimeoutMsecs = 60 * 1000;
constexpr int DistinctPhotos = 50;

// Photographs as a camera's small size gives them: the window's photographs
// of 2 megapixels brought down to 1024 x 768, count paths cycling through at
// most DistinctPhotos files.
QStringList smallPhotos(ShownWindow &window, int count)
{
    QStringList distinct;
    const QStringList large = window.photos(std::min(count, DistinctPhotos));
    for (int i = 0; i < large.size(); ++i) {
        const QString path = window.dir.filePath(QStringLiteral("small%1.jpg").arg(i));
        const QImage image = QImage(large.at(i)).scaled(1024, 768, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
        if (QFile::exists(path) || image.save(path, "JPEG", 90))
            distinct << path;
    }
    QStringList paths;
    for (int i = 0; i < count && !distinct.isEmpty(); ++i)
        paths << distinct.at(i % distinct.size());
    return paths;
}

// Drawings and photographs in turn: drawings in outlines, every fourth one a
// filled one when withFilled is set (its hatch is written anew at every
// place).
QStringList selectionItems(ShownWindow &window, int count, bool withFilled)
{
    const QStringList drawn = ShownWindow::drawings(count / 2, withFilled);
    const QStringList shots = smallPhotos(window, count - count / 2);
    QStringList paths;
    for (int i = 0; i < count / 2 && i < drawn.size() && i < shots.size(); ++i)
        paths << drawn.at(i) << shots.at(i);
    return paths;
}

// The window of one size, with whether a release has run in it yet (its
// first one meets memory never touched before).
struct SelectionWindow
{
    std::unique_ptr<ShownWindow> shown;
    int itemCount = 0;
    bool withFilled = false;
    bool released = false;
};

std::unique_ptr<SelectionWindow> sharedWindow;

// The window of itemCount items (range 0), with filled drawings when range 1
// is set, everything selected; a fresh one when fresh is set and the current
// one has seen a release.
SelectionWindow *selectionWindow(benchmark::State &state, bool fresh)
{
    const int itemCount = int(state.range(0));
    const bool withFilled = state.range(1) != 0;
    if (sharedWindow && sharedWindow->itemCount == itemCount && sharedWindow->withFilled == withFilled
        && !(fresh && sharedWindow->released))
        return sharedWindow.get();
    sharedWindow.reset();
    // What the last window freed goes back to the system before the next
    // one is built: two large projects at once may not fit.
    malloc_trim(0);
    auto window = std::make_unique<SelectionWindow>();
    window->shown = std::make_unique<ShownWindow>();
    window->itemCount = itemCount;
    window->withFilled = withFilled;
    ShownWindow &shown = *window->shown;
    if (!shown.open() || !shown.addItems(selectionItems(shown, itemCount, withFilled), EstimateTimeoutMsecs)) {
        state.SkipWithError("the window did not come up with its items");
        return nullptr;
    }
    QTest::keyClick(shown.view, Qt::Key_A, Qt::ControlModifier);
    const auto painted = [&shown, before = shown.paints()] { return shown.paints() > before; };
    if (!shown.untilFree(painted, FreeTimeoutMsecs)
        || shown.scene->selectedFlexFrame().size() != shown.items.size()) {
        state.SkipWithError("Ctrl+A did not select every item");
        return nullptr;
    }
    sharedWindow = std::move(window);
    return sharedWindow.get();
}

// Where a press takes the whole selection: a point on one of its
// photographs, from the middle of the project, where the topmost thing
// under the mouse is that photograph's frame or picture. With everything
// selected, every frame shows its handles, and a press on any of them
// would reshape its frame instead. Kept as an offset from the
// frame's corner, which the whole selection's moves carry along.
struct Grip
{
    ItemInfo *item = nullptr;
    QPointF offset;

    QPointF at() const { return item->frame->curRect.topLeft() + offset; }
};

bool takesFrame(ShownWindow &window, GraphicsFlexibleFrame *frame, QPointF scenePos)
{
    const QList<QGraphicsItem *> under = window.scene->items(
        scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, window.view->viewportTransform());
    // The handles of a selected frame take a press before any frame does.
    for (QGraphicsItem *each : under) {
        if (each->type() == SizeGrip::Type && each->isVisible())
            return false;
    }
    return !under.isEmpty() && (under.first() == frame || under.first()->parentItem() == frame);
}

Grip pressedGrip(ShownWindow &window)
{
    for (int i = window.items.size() / 2; i < window.items.size(); ++i) {
        ItemInfo *item = window.items.at(i);
        if (!item->isRaster())
            continue;
        const QRectF rect = item->frame->curRect;
        for (double y = 0.1; y < 0.95; y += 0.1) {
            for (double x = 0.1; x < 0.95; x += 0.1) {
                const QPointF offset(rect.width() * x, rect.height() * y);
                if (takesFrame(window, item->frame, rect.topLeft() + offset))
                    return Grip {item, offset};
            }
        }
    }
    return Grip {};
}

std::function<bool()> paintedSince(ShownWindow &window)
{
    return [&window, before = window.paints()] { return window.paints() > before; };
}

bool allStillSelected(ShownWindow &window)
{
    return window.scene->selectedFlexFrame().size() == window.items.size();
}

// The whole selection is pressed on one of its photographs and dragged to
// and fro with the moves back to back, as the platform delivers them when
// the hand is faster than the window: each iteration is one move, timed from
// the event until the GUI thread is free again (the paint done, everything
// the move queued run). Target for the median move: 8 ms among 100 items,
// 16 ms among 1,000.
void BM_WindowDragWholeSelection(benchmark::State &state)
{
    SelectionWindow *selection = selectionWindow(state, false);
    if (!selection)
        return;
    ShownWindow &window = *selection->shown;
    const Grip taken = pressedGrip(window);
    if (!taken.item) {
        state.SkipWithError("no photograph to take in the project");
        return;
    }
    const QPointF grip = taken.at();
    window.press(grip);
    window.untilFree([] { return true; }, FreeTimeoutMsecs);
    std::vector<double> moves;
    StallWatch gui;
    gui.start();
    QElapsedTimer clock;
    int step = 0;
    for (auto _ : state) {
        ++step;
        const double dx = 2.0 * ((step % 20) < 10 ? step % 10 : 10 - step % 10);
        const auto painted = paintedSince(window);
        clock.start();
        window.move(grip + QPointF(dx, dx / 2));
        if (!window.untilFree(painted, FreeTimeoutMsecs)) {
            state.SkipWithError("the view did not paint after a move");
            break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        moves.push_back(seconds * 1e3);
    }
    gui.stop();
    // Left 2 mm right of where it was taken, so that the job changed.
    const QPointF drop = grip + QPointF(2.0, 0);
    window.move(drop);
    window.release(drop);
    selection->released = true;
    window.untilFree(paintedSince(window), FreeTimeoutMsecs);
    if (!window.waitForEstimate(EstimateTimeoutMsecs) && !state.error_occurred())
        state.SkipWithError("the estimate did not end after the release");
    if (taken.at() == grip && !state.error_occurred())
        state.SkipWithError("the drag did not take the selection");
    if (!allStillSelected(window) && !state.error_occurred())
        state.SkipWithError("the drag did not keep the whole selection");
    if (state.error_occurred())
        return;
    state.counters["median_ms"] = median(moves);
    state.counters["slowest_ms"] = slowest(moves);
    state.counters["gui_longest_stall_ms"] = gui.longestPingMsecs();
    state.counters["gui_longest_busy_ms"] = gui.longestBusyMsecs();
    state.counters["target_ms"] = selection->itemCount <= 100 ? 8 : 16;
}

// Pressed at from and moved to to in four steps, each until the GUI thread
// is free; the button stays held. False when a move did not paint.
bool pressAndMove(ShownWindow &window, QPointF from, QPointF to)
{
    // A press on what is selected already changes nothing on show.
    window.press(from);
    if (!window.untilFree([] { return true; }, FreeTimeoutMsecs))
        return false;
    for (int step = 1; step <= 4; ++step) {
        window.move(from + (to - from) * step / 4.0);
        if (!window.untilFree(paintedSince(window), FreeTimeoutMsecs))
            return false;
    }
    return true;
}

// The whole selection is pressed on one of its photographs, dragged by 3 mm
// in four moves and released, once per iteration, the estimate of the
// previous drag over. Timed: the release, from the event until the GUI
// thread is free again with the estimate's job text built. The window's
// first release is reported apart from the later ones: it meets memory
// never touched before. From the release until the estimate is shown, the
// longest a ping from a second thread waited for the GUI thread and the most
// CPU time the GUI thread spent in one go. Target: 100 ms, the first time
// and every later time, among 100 items.
void BM_WindowReleaseWholeSelectionUntilFree(benchmark::State &state)
{
    SelectionWindow *selection = selectionWindow(state, true);
    if (!selection)
        return;
    ShownWindow &window = *selection->shown;
    const Grip taken = pressedGrip(window);
    if (!taken.item) {
        state.SkipWithError("no photograph to take in the project");
        return;
    }
    const bool firstInWindow = !selection->released;
    std::vector<double> releases;
    double longestStall = 0;
    double longestBusy = 0;
    QElapsedTimer clock;
    int round = 0;
    for (auto _ : state) {
        if (!window.waitForEstimate(EstimateTimeoutMsecs)) {
            state.SkipWithError("the estimate did not end");
            break;
        }
        const QPointF from = taken.at();
        const QPointF to = from + QPointF(round++ % 2 == 0 ? 3.0 : -3.0, 0);
        if (!pressAndMove(window, from, to)) {
            window.release(to);
            state.SkipWithError("the view did not paint during the drag");
            break;
        }
        const QList<QStringList> jobBefore = window.window->estimatedJob();
        const int paintsBefore = window.paints();
        const auto freeAgain = [&] {
            return window.paints() > paintsBefore && !window.window->estimatedJob().isSharedWith(jobBefore);
        };
        StallWatch gui;
        gui.start();
        clock.start();
        window.release(to);
        selection->released = true;
        const bool free = window.untilFree(freeAgain, FreeTimeoutMsecs);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const bool estimated = window.waitForEstimate(EstimateTimeoutMsecs);
        gui.stop();
        if (!free || !estimated) {
            state.SkipWithError("no paint or no estimate after the release");
            break;
        }
        if (taken.at() == from || !allStillSelected(window)) {
            state.SkipWithError("the drag did not take the whole selection");
            break;
        }
        state.SetIterationTime(seconds);
        releases.push_back(seconds * 1e3);
        longestStall = std::max(longestStall, gui.longestPingMsecs());
        longestBusy = std::max(longestBusy, gui.longestBusyMsecs());
    }
    if (state.error_occurred() || releases.empty())
        return;
    const std::vector<double> later(releases.begin() + 1, releases.end());
    if (firstInWindow)
        state.counters["first_release_ms"] = releases.front();
    state.counters["later_median_ms"] = median(firstInWindow ? later : releases);
    state.counters["later_slowest_ms"] = slowest(firstInWindow ? later : releases);
    state.counters["gui_longest_stall_ms"] = longestStall;
    state.counters["gui_longest_busy_ms"] = longestBusy;
    // Among 1,000 items the release stands beside it, with no target.
    if (selection->itemCount <= 100)
        state.counters["target_ms"] = 100;
}

void windowCase(benchmark::internal::Benchmark *bench)
{
    bench->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Grouped by window, so that each one is built once for its drag and once
// fresh for its release, the largest last.
const bool registered = [] {
    struct Window
    {
        int items;
        int releases;
        int moves;
    };
    for (const Window window : {Window{100, 8, 60}, Window{1000, 6, 30}}) {
        for (const int filled : {0, 1}) {
            benchmark::RegisterBenchmark("BM_WindowReleaseWholeSelectionUntilFree",
                                         BM_WindowReleaseWholeSelectionUntilFree)
                ->ArgNames({"items", "filled"})
                ->Args({window.items, filled})
                ->Iterations(window.releases)
                ->Apply(windowCase);
            benchmark::RegisterBenchmark("BM_WindowDragWholeSelection", BM_WindowDragWholeSelection)
                ->ArgNames({"items", "filled"})
                ->Args({window.items, filled})
                ->Iterations(window.moves)
                ->Apply(windowCase);
        }
    }
    return true;
}();

// The program's log lines are not the benchmark's output.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    sharedWindow.reset();
    return 0;
}
