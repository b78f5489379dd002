#include "common/dataManager.h"
#include "common/sysParam.h"
#include "graphics/itemInfo.h"
#include "ui/widgets/paramWidget.h"
#include "ui/widgets/verticalOrderedWidget.h"
#include "../app/src/ui/ui_mainDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// Open -> ready for a big drawing, against the time rsvg-convert takes to
// render the same file in the same run: the ratio, not the absolute time, is
// what matters on a shared machine.
namespace {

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

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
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
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (program.isEmpty()) {
        state.SkipWithError("rsvg-convert is not installed (package librsvg2-bin)");
        return;
    }
    const QString png = folder().filePath(QStringLiteral("tracing.png"));
    double total = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess rsvg;
        rsvg.start(program, {QStringLiteral("-o"), png, drawingPath()});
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
    // The share of the panel, which grows with the drawing's colours.
    state.counters["panel_share"] = total > 0.0 ? panelTotal / total : 0.0;
    if (rsvgSeconds > 0.0)
        state.counters["vs_rsvg"] = total / double(state.iterations()) / rsvgSeconds;
}
BENCHMARK(BM_OpenToReady)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SysParam::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
