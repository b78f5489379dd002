// The editing view of the real main window, shown, holding 100 or 1,000
// items (openclipart drawings and photographs of 2 megapixels in turn, laid
// over the work area): a zoom button pressed, a wheel notch over the canvas
// and a notch over the scroll bar of the zoomed view, each timed from the
// event until the GUI thread is free again (the viewport painted and nothing
// queued left). Nothing selected (0) or every item selected with Ctrl+A (1),
// as a drop or a select-all leaves them. After a zoom the pictures are
// shown scaled at once and rendered sharp on other threads; the repaint when
// those renders land is GUI work too: the time until the last of them has
// been handed over and repainted is the second figure (sharp_median_ms), and
// the next step starts only after it.
#include "graphics/itemInfo.h"
#include "graphics/pictureCache.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/shownWindow.h"
#include "support/stallWatch.h"
#include "support/timeSeries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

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
constexpr int StepTimeoutMsecs = 10 * 1000;
constexpr int WheelNotch = 120;

std::unique_ptr<ShownWindow> sharedWindow;
int sharedItemCount = 0;

// Half openclipart drawings, half photographs, in turn; the 1,000-item
// project repeats the 50 photographs.
ShownWindow *shownWindow(benchmark::State &state, int itemCount)
{
    if (sharedWindow && sharedItemCount == itemCount)
        return sharedWindow.get();
    sharedWindow.reset();
    malloc_trim(0);
    auto window = std::make_unique<ShownWindow>();
    if (!window->open()) {
        state.SkipWithError("the window did not come up");
        return nullptr;
    }
    const QStringList shots = window->photos(50);
    const QStringList drawn = ShownWindow::drawings(itemCount / 2);
    QStringList paths;
    for (int i = 0; i < itemCount / 2 && !shots.isEmpty() && i < drawn.size(); ++i)
        paths << drawn.at(i) << shots.at(i % shots.size());
    if (paths.size() != itemCount || !window->addItems(paths, EstimateTimeoutMsecs)) {
        state.SkipWithError("the window did not come up with its items");
        return nullptr;
    }
    sharedWindow = std::move(window);
    sharedItemCount = itemCount;
    return sharedWindow.get();
}

QAbstractButton *button(ShownWindow *window, const char *name)
{
    return window->window->findChild<QAbstractButton *>(QLatin1String(name));
}

// Until every render for a new scale has landed and repainted its picture
// and the GUI thread is free again.
bool untilSharp(ShownWindow *window)
{
    return window->untilFree([] { return PictureCache::sharpeningsUnderWay() == 0; }, StepTimeoutMsecs);
}

// Full size, with the selection the case asks for, the estimate on show and
// nothing left to paint.
bool prepare(benchmark::State &state, ShownWindow *window, bool allSelected)
{
    QAbstractButton *actual = button(window, "ActualSizeButton");
    if (!actual) {
        state.SkipWithError("no actual-size button");
        return false;
    }
    QTest::mouseClick(actual, Qt::LeftButton);
    window->scene->unselect();
    if (allSelected)
        QTest::keyClick(window->view, Qt::Key_A, Qt::ControlModifier);
    const int wanted = allSelected ? window->items.size() : 0;
    if (window->scene->selectedFlexFrame().size() != wanted) {
        state.SkipWithError("the selection is not what the case asks for");
        return false;
    }
    if (!untilSharp(window) || !window->waitForEstimate(EstimateTimeoutMsecs)) {
        state.SkipWithError("the window did not settle");
        return false;
    }
    return true;
}

// Runs step(i) once per iteration, each timed until the viewport has
// painted and the GUI thread is free again, and until its pictures are
// sharp; a step that brings no paint within the time-out fails the case.
void timeSteps(benchmark::State &state, ShownWindow *window, const std::function<void(int)> &step,
               const std::function<void(int)> &untimed = {})
{
    std::vector<double> msecs;
    std::vector<double> sharpMsecs;
    StallWatch gui;
    gui.start();
    QElapsedTimer clock;
    int i = 0;
    for (auto _ : state) {
        if (untimed) {
            untimed(i);
            if (!untilSharp(window)) {
                state.SkipWithError("the window did not settle between steps");
                break;
            }
        }
        const int before = window->paints();
        clock.start();
        step(i++);
        if (!window->untilFree([&] { return window->paints() > before; }, StepTimeoutMsecs)) {
            state.SkipWithError("the view did not paint");
            break;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        msecs.push_back(seconds * 1e3);
        if (!untilSharp(window)) {
            state.SkipWithError("the pictures did not become sharp");
            break;
        }
        sharpMsecs.push_back(clock.nsecsElapsed() / 1e6);
    }
    gui.stop();
    state.counters["median_ms"] = median(msecs);
    state.counters["slowest_ms"] = slowest(msecs);
    state.counters["sharp_median_ms"] = median(sharpMsecs);
    state.counters["sharp_slowest_ms"] = slowest(sharpMsecs);
    state.counters["gui_longest_stall_ms"] = gui.longestPingMsecs();
    state.counters["gui_longest_busy_ms"] = gui.longestBusyMsecs();
}

void sendWheel(QWidget *target, int delta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Zoom in, in, out, out, back to full size between rounds (untimed): each
// iteration one click of a zoom button.
void BM_WindowZoomButtonUntilFree(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window || !prepare(state, window, state.range(1) == 1))
        return;
    QAbstractButton *in = button(window, "ZoomInButton");
    QAbstractButton *out = button(window, "ZoomOutButton");
    QAbstractButton *actual = button(window, "ActualSizeButton");
    if (!in || !out) {
        state.SkipWithError("no zoom buttons");
        return;
    }
    timeSteps(
        state, window, [&](int i) { QTest::mouseClick(i % 4 < 2 ? in : out, Qt::LeftButton); },
        [&](int i) {
            if (i % 4 == 0)
                QTest::mouseClick(actual, Qt::LeftButton);
        });
    state.counters["target_median_ms"] = 50;
}

// One wheel notch over the middle of the canvas, toward and away from the
// user in turn.
void BM_WindowWheelZoomUntilFree(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window || !prepare(state, window, state.range(1) == 1))
        return;
    QWidget *viewport = window->view->viewport();
    const double fullWidth = window->view->viewRect.width();
    timeSteps(state, window, [&](int i) { sendWheel(viewport, i % 2 == 0 ? WheelNotch : -WheelNotch); });
    if (!state.error_occurred() && window->view->viewRect.width() >= fullWidth)
        state.SkipWithError("the wheel did not zoom");
    state.counters["target_median_ms"] = 50;
}

// Zoomed in by three button steps, one wheel notch over the vertical scroll
// bar, four down and four up.
void BM_WindowScrollStepUntilFree(benchmark::State &state)
{
    ShownWindow *window = shownWindow(state, int(state.range(0)));
    if (!window || !prepare(state, window, state.range(1) == 1))
        return;
    QAbstractButton *in = button(window, "ZoomInButton");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(in, Qt::LeftButton);
    QScrollBar *bar = window->view->verticalScrollBar();
    if (!untilSharp(window) || !bar->isVisible()
        || bar->maximum() < 4 * bar->singleStep() * QApplication::wheelScrollLines()) {
        state.SkipWithError("the zoomed view does not scroll");
        return;
    }
    bar->setValue(0);
    const int top = bar->value();
    int lowest = top;
    timeSteps(state, window, [&](int i) {
        sendWheel(bar, i % 8 < 4 ? -WheelNotch : WheelNotch);
        lowest = std::max(lowest, bar->value());
    });
    if (!state.error_occurred() && lowest == top)
        state.SkipWithError("the view did not scroll");
}

void viewCase(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"items", "selected"})->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Grouped by project, so that each window is built once.
BENCHMARK(BM_WindowScrollStepUntilFree)->Args({100, 0})->Args({100, 1})->Apply(viewCase);
BENCHMARK(BM_WindowZoomButtonUntilFree)->Args({100, 0})->Args({100, 1})->Apply(viewCase);
BENCHMARK(BM_WindowWheelZoomUntilFree)->Args({100, 0})->Args({100, 1})->Apply(viewCase);
BENCHMARK(BM_WindowScrollStepUntilFree)->Args({1000, 0})->Args({1000, 1})->Apply(viewCase);
BENCHMARK(BM_WindowZoomButtonUntilFree)->Args({1000, 0})->Args({1000, 1})->Apply(viewCase);
BENCHMARK(BM_WindowWheelZoomUntilFree)->Args({1000, 0})->Args({1000, 1})->Apply(viewCase);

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
