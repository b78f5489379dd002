// Start through the real window, timed from the answer Yes to the first byte
// at a simulated firmware, for a project of drawings and pictures and for one
// of 100 photographs (with the memory that project takes); and synthetic cases of the GUI-thread part of a
// time estimate on made-up drawings: the main window's request builds the
// whole job text (the store's job G-code with every item's G-code, and the
// window's parameter lines) before the estimator's thread takes over. Timed as
// the CPU time of the GUI thread alone, for projects of 10, 100 and 1,000
// drawings; the cost per megabyte of job text shows whether it grows linearly.
// Each case runs several requests: the first one after loading also pays for
// the first touch of the memory the job text takes, which on a virtual machine
// costs as much as the work itself.
//
// Two cases: every drawing is moved before each request, so that every item
// writes its G-code anew (a project just opened or a setting changed); and
// one drawing is moved between requests, as the mouse release of a drag does,
// so that only that item writes its G-code anew.
#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/graphicsFlexibleFrame.h"
#include "graphics/itemInfo.h"
#include "ui/graphicArea/mainScene.h"
#include "ui/graphicArea/mainView.h"
#include "ui/mainDialog.h"

#include "support/firmwareSimulator.h"
#include "support/itemFixture.h"
#include "support/modalDriver.h"
#include "support/shownWindow.h"
#include "support/simulatedPortList.h"
#include "support/stallWatch.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace {

qint64 threadCpuNanoseconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A 60 x 40 mm drawing as a user brings it: outlines of lines, curves and arcs
// in three colours and two small filled shapes.
QByteArray drawing()
{
    QRandomGenerator rng(5);
    QString body;
    const QStringList colours {"#000000", "#ff0000", "#0000ff"};
    for (int i = 0; i < 60; ++i) {
        const double x = 2 + rng.bounded(48.0);
        const double y = 2 + rng.bounded(30.0);
        const QString colour = colours.at(i % 3);
        switch (i % 3) {
        case 0:
            body += QString("<path d=\"M%1,%2 L%3,%4 L%5,%6 L%7,%8\" stroke=\"%9\" fill=\"none\"/>")
                        .arg(x).arg(y).arg(x + 4).arg(y + 1).arg(x + 6).arg(y + 5).arg(x + 1).arg(y + 6).arg(colour);
            break;
        case 1:
            body += QString("<path d=\"M%1,%2 C%3,%4 %5,%6 %7,%8\" stroke=\"%9\" fill=\"none\"/>")
                        .arg(x).arg(y).arg(x + 2).arg(y + 6).arg(x + 6).arg(y - 2).arg(x + 8).arg(y + 3).arg(colour);
            break;
        default:
            body += QString("<path d=\"M%1,%2 A3,3 0 0 1 %3,%4\" stroke=\"%5\" fill=\"none\"/>")
                        .arg(x).arg(y).arg(x + 5).arg(y).arg(colour);
            break;
        }
    }
    body += "<circle cx=\"10\" cy=\"30\" r=\"4\" fill=\"#000000\" stroke=\"none\"/>";
    body += "<rect x=\"40\" y=\"28\" width=\"12\" height=\"6\" fill=\"#ff0000\" stroke=\"#ff0000\"/>";
    return QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" "
                   "viewBox=\"0 0 60 40\">%1</svg>")
        .arg(body)
        .toUtf8();
}

QString label(const MainDialog &window)
{
    return window.findChild<QLabel *>(QStringLiteral("NeedTime"))->text();
}

bool waitForEstimate(const MainDialog &window, int msecs)
{
    QElapsedTimer clock;
    clock.start();
    while (!label(window).startsWith(QStringLiteral("Required Times :  ")) && clock.elapsed() < msecs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return label(window).startsWith(QStringLiteral("Required Times :  "));
}

// As the arrow keys nudge a frame: the frame's transform changes with it.
void nudge(ItemInfo *item, double dx)
{
    GraphicsFlexibleFrame *frame = item->frame;
    frame->curRect.translate(dx, 0);
    frame->setAnchorCenter();
    frame->updateMatrix();
    frame->passCurAngle();
    frame->passCurRect();
}

enum class Moved { Every, One };

void estimateRequest(benchmark::State &state, Moved moved)
{
    const int drawings = int(state.range(0));
    QTemporaryDir dir;
    SimulatedPortList ports; // no machine: the link keeps searching
    SysParam *param = SysParam::getInstance();
    param->setExecutableFolder(dir.path());
    param->setNotifyUpgrade(false);
    param->setCurrentProject(QString());
    param->setLaserType(1);
    param->setEffectiveFill(true);
    param->setFillPitch(0.1);
    MainDialog::setMachineLinkOptions(ports.options());
    MainDialog::resetFinalized();
    auto window = std::make_unique<MainDialog>(nullptr);
    if (!waitForEstimate(*window, 60000)) {
        state.SkipWithError("the start-up estimate did not end");
        return;
    }

    const QString path = ItemFixture::text(dir, QStringLiteral("drawing.svg"), drawing());
    DataManager *data = DataManager::getInstance();
    MainScene *scene = qobject_cast<MainScene *>(window->findChild<MainView *>()->scene());
    QMap<QString, EN_LOAD_STATE> states;
    const QList<ItemInfo *> items = data->loadImage(QStringList(QVector<QString>(drawings, path).toList()), &states);
    if (items.size() != drawings) {
        state.SkipWithError("drawings did not load");
        return;
    }
    data->appendItems(items);
    for (ItemInfo *item : items)
        item->setItemToScene(scene);

    double guiSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        // Back and forth, so that the drawings stay where they were placed.
        const double dx = (round++ % 2 == 0) ? 0.5 : -0.5;
        if (moved == Moved::Every) {
            for (ItemInfo *item : items)
                nudge(item, dx);
        } else {
            nudge(items.at(drawings / 2), dx);
        }
        const qint64 before = threadCpuNanoseconds();
        window->wrapperEstimationTime();
        const double seconds = (threadCpuNanoseconds() - before) / 1e9;
        state.SetIterationTime(seconds);
        guiSeconds += seconds;
        if (!waitForEstimate(*window, 10 * 60 * 1000)) {
            state.SkipWithError("the estimate did not end");
            break;
        }
    }
    qint64 characters = 0;
    for (const QStringList &group : window->estimatedJob()) {
        for (const QString &piece : group)
            characters += piece.size() + 1;
    }
    state.counters["job_text_MB"] = characters / 1e6;
    state.counters["drawings"] = drawings;
    if (state.iterations() > 0 && characters > 0)
        state.counters["gui_ms_per_MB"] = guiSeconds / double(state.iterations()) * 1e3 / (characters / 1e6);

    for (ItemInfo *item : items)
        item->removeItemFromScene(scene);
    data->dataClear();
    data->freeClearedItems();
    data->isSaved = true;
    window->close();
    window.reset();
}

void BM_SyntheticEstimateRequestEveryMoved(benchmark::State &state)
{
    estimateRequest(state, Moved::Every);
}

void BM_SyntheticEstimateRequestOneMoved(benchmark::State &state)
{
    estimateRequest(state, Moved::One);
}

} // namespace

// Both requests on 10, 100 and 1,000 drawings, timed the same way.
void projectSizes(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("drawings")
        ->Arg(10)
        ->Arg(100)
        ->Arg(1000)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SyntheticEstimateRequestEveryMoved)->Apply(projectSizes);
BENCHMARK(BM_SyntheticEstimateRequestOneMoved)->Apply(projectSizes);

// Start through the real window: a project of real drawings and pictures whose
// job text is about 20 MB, its estimate on show, a simulated firmware at the
// line rate. Times the answer Yes to the start question until the first byte
// reaches the firmware, which includes the window building the job text and
// handing it to the machine link, and the longest the GUI thread went without
// serving a 1 ms timer meanwhile.
namespace {

qint64 jobCharacters(const QStringList &pieces)
{
    qint64 characters = 0;
    for (const QString &piece : pieces)
        characters += piece.size() + 1;
    return characters;
}

bool connected(const ShownWindow &window)
{
    for (const QLabel *label : window.window->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Connected.") && label->isVisible())
            return true;
    }
    return false;
}

// Peak memory since the last reset, and the memory now, from the kernel's
// view of the process.
double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// The peak so far is forgotten: what follows sets it.
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// The window with its project loaded, found the simulated machine; each
// iteration answers Yes to the start question and waits for the first byte at
// the firmware, then resets the job.
void timeStarts(benchmark::State &state, ShownWindow &window, FirmwareSimulator &firmware)
{
    QElapsedTimer wait;
    wait.start();
    while (!connected(window) && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!connected(window)) {
        state.SkipWithError("the simulated machine was not found");
        return;
    }
    DataManager *data = DataManager::getInstance();
    auto *start = window.window->findChild<QAbstractButton *>(QStringLiteral("StartProcessing"));
    auto *reset = window.window->findChild<QAbstractButton *>(QStringLiteral("ResetProcessing"));
    // The longest of all starts: the first one also builds every item's G-code.
    double longestGap = 0;
    double longestBusy = 0;
    double longestStall = 0;
    for (auto _ : state) {
        firmware.clearReceived();
        QElapsedTimer clock;
        StallWatch gui;
        whenModalShown([&](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->button(QMessageBox::Yes))
                return false;
            gui.start();
            clock.start();
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        start->click();
        while (firmware.received().isEmpty() && (!clock.isValid() || clock.elapsed() < 120000)) {
            QCoreApplication::processEvents();
            QThread::usleep(100);
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        gui.stop();
        if (firmware.received().isEmpty()) {
            state.SkipWithError("no byte reached the firmware");
            break;
        }
        state.SetIterationTime(seconds);
        data->createGcode();
        state.counters["job_MB"] = jobCharacters(data->getGcode()) / 1e6;
        longestGap = std::max(longestGap, gui.longestGapMsecs());
        longestBusy = std::max(longestBusy, gui.longestBusyMsecs());
        longestStall = std::max(longestStall, gui.longestPingMsecs());
        // The stop line, then the head home; the next start finds the link idle.
        reset->click();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    state.counters["gui_longest_gap_ms"] = longestGap;
    state.counters["gui_longest_busy_ms"] = longestBusy;
    state.counters["gui_longest_stall_ms"] = longestStall;
}

// The shown window whose machine is a simulated firmware at the line rate.
struct WindowWithMachine
{
    WindowWithMachine()
    {
        firmware.setByteTimeMicroseconds(87);
        window.ports.set({firmware.portEntry()});
    }

    FirmwareSimulator firmware {FirmwareSimulator::GrantMode::Unasked};
    ShownWindow window;
};

void BM_WindowStartToFirstByte(benchmark::State &state)
{
    const qint64 targetCharacters = 20 * 1000 * 1000;
    WindowWithMachine shown;
    ShownWindow &window = shown.window;
    if (!window.open()) {
        state.SkipWithError("the window did not come up");
        return;
    }
    DataManager *data = DataManager::getInstance();
    const auto jobSize = [data] {
        data->createGcode();
        return jobCharacters(data->getGcode());
    };
    for (int batch = 0; jobSize() < targetCharacters && batch < 20; ++batch) {
        if (!window.addItems(window.mixedItems(10))) {
            state.SkipWithError("the items did not load");
            return;
        }
    }
    timeStarts(state, window, shown.firmware);
}
BENCHMARK(BM_WindowStartToFirstByte)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same start with a project of 100 photographs of 2 megapixels laid out
// over the work area (a job of about 86 MB). Also the memory the project
// takes: the rise of the resident set from before the window to the loaded
// project with its estimate shown, and the peak of the whole case, starts
// included. Target: the GUI thread blocked 200 ms at most.
void BM_WindowStartPhotoJobToFirstByte(benchmark::State &state)
{
    resetPeakMemory();
    const double residentBefore = statusMegabytes("VmRSS:");
    {
        WindowWithMachine shown;
        ShownWindow &window = shown.window;
        if (!window.open()) {
            state.SkipWithError("the window did not come up");
            return;
        }
        if (!window.addItems(window.photos(100))) {
            state.SkipWithError("the photographs did not load");
            return;
        }
        state.counters["project_rss_rise_MB"] = statusMegabytes("VmRSS:") - residentBefore;
        timeStarts(state, window, shown.firmware);
        state.counters["peak_rss_MB"] = statusMegabytes("VmHWM:");
        state.counters["target_stall_ms"] = 200;
    }
}
BENCHMARK(BM_WindowStartPhotoJobToFirstByte)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
