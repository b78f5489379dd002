#include "common/sysParam.h"
#include "support/peakMemory.h"
#include "support/shownWindow.h"
#include "support/svgFixture.h"
#include "transfer/paramData.h"
#include "transfer/seekTimeSorter.h"
#include "transfer/svgParser.h"

#include <QApplication>
#include <QFile>
#include <QList>
#include <QPointF>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

// Rows of hatch segments as a fill makes them: sorted by y, left to right.
QList<QList<QPointF>> hatchSegments(int endPoints)
{
    QRandomGenerator rng(7);
    QList<QList<QPointF>> lines;
    const int segments = endPoints / 2;
    lines.reserve(segments);
    double y = 0;
    while (lines.size() < segments) {
        double x = rng.bounded(2.0);
        while (x < 300.0 && lines.size() < segments) {
            const double x2 = x + 0.2 + rng.bounded(6.0);
            lines.append({QPointF(x, y), QPointF(x2, y)});
            x = x2 + 0.2 + rng.bounded(3.0);
        }
        y += 0.1;
    }
    return lines;
}

void BM_SortBySeekTime(benchmark::State &state)
{
    const QList<QList<QPointF>> source = hatchSegments(int(state.range(0)));
    for (auto _ : state) {
        QList<QList<QPointF>> lines = source;
        kt::sortBySeekTime(lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A 96 dpi drawing (the CorelDraw marker) of the given size in millimetres.
bool loadDrawing(SvgParser *parser, const QString &body, double widthMm, double heightMm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.svg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QString("<?xml version=\"1.0\"?>\n<!-- CorelDraw -->\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" "
                       "viewBox=\"0 0 %1 %2\">")
                   .arg(widthMm)
                   .arg(heightMm)
                   .toUtf8()
               + body.toUtf8() + "</svg>");
    file.close();
    return parser->loadFile(path);
}

// 1,000 filled shapes (circles and stars) over 300 x 230 mm, in three colours.
QString filledShapes()
{
    QString body;
    const QStringList colors{"#000000", "#ff0000", "#0000ff"};
    for (int i = 0; i < 1000; ++i) {
        const double cx = 3.75 + (i % 40) * 7.5;
        const double cy = 4.6 + (i / 40) * 9.2;
        const QString color = colors.at(i % 3);
        if (i % 2 == 0) {
            body += QString("<circle cx=\"%1\" cy=\"%2\" r=\"3.5\" fill=\"%3\" stroke=\"%3\"/>")
                        .arg(cx).arg(cy).arg(color);
        } else {
            QString points;
            for (int k = 0; k < 10; ++k) {
                const double r = k % 2 ? 1.5 : 3.6;
                const double angle = k * M_PI / 5;
                points += QString("%1,%2 ").arg(cx + r * std::sin(angle)).arg(cy - r * std::cos(angle));
            }
            body += QString("<polygon points=\"%1\" fill=\"%2\" stroke=\"none\"/>").arg(points, color);
        }
    }
    return body;
}

// 50,000 stroked paths: lines, cubic curves and small arcs.
QString outlinePaths()
{
    QRandomGenerator rng(11);
    QString body;
    for (int i = 0; i < 50000; ++i) {
        const double x = rng.bounded(290.0);
        const double y = rng.bounded(220.0);
        switch (i % 3) {
        case 0:
            body += QString("<path d=\"M%1,%2 L%3,%4 L%5,%6\" stroke=\"black\" fill=\"none\"/>")
                        .arg(x).arg(y).arg(x + 4).arg(y + 1).arg(x + 6).arg(y + 5);
            break;
        case 1:
            body += QString("<path d=\"M%1,%2 C%3,%4 %5,%6 %7,%8\" stroke=\"red\" fill=\"none\"/>")
                        .arg(x).arg(y).arg(x + 2).arg(y + 6).arg(x + 6).arg(y - 2).arg(x + 8).arg(y + 3);
            break;
        default:
            body += QString("<path d=\"M%1,%2 A3,3 0 0 1 %3,%4\" stroke=\"blue\" fill=\"none\"/>")
                        .arg(x).arg(y).arg(x + 5).arg(y);
            break;
        }
    }
    return body;
}

QList<ParamData> rowsForThreeColours()
{
    return {ParamData(QColor("#000000"), 3000, 50, PARAM_USE_ENGRAVE, 1),
            ParamData(QColor("#ff0000"), 3000, 50, PARAM_USE_ENGRAVE, 1),
            ParamData(QColor("#0000ff"), 3000, 50, PARAM_USE_ENGRAVE, 1)};
}

void runToGcode(benchmark::State &state, const QString &body)
{
    SvgParser parser;
    if (!loadDrawing(&parser, body, 300, 230)) {
        state.SkipWithError("drawing did not load");
        return;
    }
    QList<ParamData> rows = rowsForThreeColours();
    QList<ParamData *> pointers;
    for (ParamData &row : rows)
        pointers.append(&row);
    QStringList gcode;
    for (auto _ : state) {
        gcode = parser.toGcode(1, 0, 0, 1, 0, 0, pointers);
        benchmark::DoNotOptimize(gcode.size());
    }
    // The extent of the moves, to show the drawing has the intended size.
    double maxX = 0;
    double maxY = 0;
    for (const QString &line : qAsConst(gcode)) {
        const int y = line.indexOf('Y');
        if (!line.startsWith("G0X") && !line.startsWith("G1X"))
            continue;
        maxX = std::max(maxX, line.mid(3, y - 3).toDouble());
        maxY = std::max(maxY, line.mid(y + 1).trimmed().toDouble());
    }
    state.counters["gcode_elements"] = gcode.size();
    state.counters["max_x_mm"] = maxX;
    state.counters["max_y_mm"] = maxY;
}

void BM_ToGcodeFilled(benchmark::State &state)
{
    SysParam::getInstance()->setEffectiveFill(true);
    SysParam::getInstance()->setFillPitch(0.1);
    runToGcode(state, filledShapes());
}

void BM_ToGcodeOutlines(benchmark::State &state)
{
    runToGcode(state, outlinePaths());
}

// The drawing of the first argument among drawings, loaded with fill on at
// pitch 0.4 and one engrave row per colour; false, the case failed, when it
// is missing.
bool loadFilledDrawing(benchmark::State &state, const QStringList &drawings, SvgParser *parser,
                       QList<ParamData> *rows, QList<ParamData *> *pointers)
{
    if (state.range(0) >= drawings.size()) {
        state.SkipWithError("drawing not found (openclipart-svg installed?)");
        return false;
    }
    const QString path = drawings.at(int(state.range(0)));
    state.SetLabel(path.section(QLatin1Char('/'), -1).toStdString());
    SysParam::getInstance()->setEffectiveFill(true);
    SysParam::getInstance()->setFillPitch(0.4);
    if (!parser->loadFile(path)) {
        state.SkipWithError("drawing did not load (openclipart-svg installed?)");
        return false;
    }
    for (const QColor &color : parser->colorMap())
        rows->append(ParamData(color, 3000, 50, PARAM_USE_ENGRAVE, 1));
    for (ParamData &row : *rows)
        pointers->append(&row);
    return true;
}

// The filled openclipart drawings whose toolpath takes longest, as the
// window builds it after a release: placed at 30 or 100 mm on the longer
// side, fill on, one row per colour.
void BM_ToGcodeSlowFilledDrawing(benchmark::State &state)
{
    SvgParser parser;
    QList<ParamData> rows;
    QList<ParamData *> pointers;
    if (!loadFilledDrawing(state, ShownWindow::slowestFilledDrawings(), &parser, &rows, &pointers))
        return;
    const QSizeF pixels = parser.outerSize();
    const double longer = std::max(pixels.width(), pixels.height()) * 25.4 / parser.dpi();
    const double scale = double(state.range(1)) / longer;
    QStringList gcode;
    for (auto _ : state) {
        gcode = parser.toGcode(scale, 0, 0, scale, 10.3, 20.7, pointers);
        benchmark::DoNotOptimize(gcode.size());
    }
    state.counters["gcode_elements"] = gcode.size();
}

// The filled drawings of the whole-selection benchmarks (bench_selection) as
// the window rebuilds them after a release: each in a frame of 80 x 60 mm
// at the default pitch, fill on, one row per colour.
void BM_ToGcodeSelectionFilledDrawing(benchmark::State &state)
{
    SvgParser parser;
    QList<ParamData> rows;
    QList<ParamData *> pointers;
    if (!loadFilledDrawing(state, ShownWindow::filledDrawings(), &parser, &rows, &pointers))
        return;
    const QSizeF millimetres = parser.outerSize() * 25.4 / parser.dpi();
    const double scaleX = 80.0 / millimetres.width();
    const double scaleY = 60.0 / millimetres.height();
    QStringList gcode;
    double x = 27.0;
    for (auto _ : state) {
        // A new place each time, as after a move.
        x = x == 27.0 ? 30.0 : 27.0;
        gcode = parser.toGcode(scaleX, 0, 0, scaleY, x, 52.0, pointers);
        benchmark::DoNotOptimize(gcode.size());
    }
    state.counters["gcode_elements"] = gcode.size();
}

// The toolpath of the teeth drawing (every hatch row crosses every tooth) as
// the window builds it for the estimate after the drop: time, and the peak
// memory above what the process held before. BM_DropTeethToEstimate
// (bench_import) times the same drawing dropped on the shown window.
void BM_ToGcodeFilledTeeth(benchmark::State &state)
{
    const int teeth = int(state.range(0));
    SysParam::getInstance()->setEffectiveFill(true);
    SysParam::getInstance()->setFillPitch(0.4);
    SvgParser parser;
    QTemporaryDir dir;
    const QByteArray drawing = SvgFixture::teethDrawing(teeth);
    if (!SvgFixture::load(&parser, dir, drawing)) {
        state.SkipWithError("drawing did not load");
        return;
    }
    ParamData row(QColor("#000000"), 3000, 50, PARAM_USE_ENGRAVE, 1);
    const PeakMemory memory;
    qint64 characters = 0;
    for (auto _ : state) {
        const QStringList gcode = parser.toGcode(1, 0, 0, 1, 0, 0, {&row});
        characters = 0;
        for (const QString &piece : gcode)
            characters += piece.size();
    }
    if (memory.isKnown())
        state.counters["peak_mb"] = memory.peakMb();
    state.counters["svg_kb"] = drawing.size() / 1024.0;
    state.counters["gcode_chars"] = double(characters);
}

// The program's log lines are not the benchmark's output.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

BENCHMARK(BM_SortBySeekTime)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToGcodeFilled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToGcodeOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToGcodeFilledTeeth)
    ->ArgName("teeth")
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToGcodeSelectionFilledDrawing)
    ->ArgName("drawing")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToGcodeSlowFilledDrawing)
    ->ArgNames({"drawing", "mm"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {30, 100}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
