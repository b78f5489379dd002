/*
 * Times two operations of the SVG parser on a large generated drawing: loading it from disk and
 * writing the loaded drawing out as bytes. Both cases read the same file, which is generated on
 * the first request for its path and reused afterwards. The load case builds a new parser in every
 * iteration, while the output case loads once before its loop and then repeats the conversion on
 * that parser.
 */
#include "common/sysParam.h"
#include "transfer/svgParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Must stay a multiple of 100, because a group opens at every hundredth shape and closes 99 shapes
// later; otherwise the last group would be left open. With 250 shapes to a row this gives 200
// rows, whose origins reach 1693.2 by 1114.4 before the group transforms, inside the view box.
const int pathCount = 50000;

// A drawing as editors write them: groups with transforms, classes and a
// style sheet, and every kind of path command, about 5 MB in all.
QByteArray generatedDrawing()
{
    QByteArray svg;
    svg.reserve(6 * 1024 * 1024);
    svg += "<?xml version=\"1.0\"?>\n<!-- Generator: Adobe Illustrator 24.0.0 -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" "
           "viewBox=\"0 0 1700 1134\">\n<style>.a{fill:none;stroke:#FF0000;stroke-width:0.5;}"
           ".b{fill:#00FF00;stroke:#0000FF;}</style>\n";
    for (int i = 0; i < pathCount; ++i) {
        const double x = (i % 250) * 6.8;
        const double y = (i / 250) * 5.6;
        if (i % 100 == 0)
            svg += QStringLiteral("<g transform=\"translate(%1,%2) rotate(%3)\">\n")
                       .arg(x * 0.01)
                       .arg(y * 0.01)
                       .arg(i % 7)
                       .toUtf8();
        switch (i % 4) {
        case 0:
            svg += QStringLiteral("<path class=\"a\" d=\"M%1,%2c1.25,-2.5 3.75,-2.5 5,0s3.75,2.5 5,0"
                                  "q1.5,2 3,0t3,0l-1.5,3.25z\"/>\n")
                       .arg(x).arg(y).toUtf8();
            break;
        case 1:
            // Each arg call fills every occurrence of the lowest remaining number, so y serves
            // both as the start and as the arc's end. The arc spans 5 units at radius 2.5, exactly
            // a half circle.
            svg += QStringLiteral("<path class=\"b\" transform=\"matrix(1,0,0.2,1,0,0)\" "
                                  "d=\"M%1 %2 A2.5 2.5 0 1 1 %3 %2 H%4 V%5 h-2.25 v-1.5 Z\"/>\n")
                       .arg(x).arg(y).arg(x + 5).arg(x + 6).arg(y + 3).toUtf8();
            break;
        case 2:
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"5.5\" height=\"3.25\" rx=\"0.5\" "
                                  "ry=\"0.5\" style=\"fill:none;stroke:#FF00FF;stroke-width:0.3\"/>\n")
                       .arg(x).arg(y).toUtf8();
            break;
        default:
            svg += QStringLiteral("<path stroke=\"#000000\" fill=\"none\" d=\"M%1,%2C%3,%4 %5,%4 %6,%2"
                                  "L%6,%7 %1,%7 %1,%2\"/>\n")
                       .arg(x).arg(y).arg(x + 1.5).arg(y - 2).arg(x + 4.5).arg(x + 6).arg(y + 4)
                       .toUtf8();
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
    static QTemporaryDir dir;
    // The initialiser runs once, so the drawing is generated and written a single time. The file
    // object is destroyed when the lambda returns, which flushes and closes the file before anyone
    // reads it.
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("bench.svg"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(generatedDrawing());
        return file;
    }();
    return path;
}

void BM_SvgLoad(benchmark::State &state)
{
    const QString path = drawingPath();
    state.counters["bytes"] = QFile(path).size();
    for (auto _ : state) {
        // Allocated on the heap so that its destruction can be placed inside the paused stretch; a
        // local object would be destroyed with the clock running.
        auto *parser = new SvgParser;
        if (!parser->loadFile(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(parser->getPaths().size());
        // Releasing the drawing is not part of loading it.
        state.PauseTiming();
        delete parser;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SvgLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SvgToByte(benchmark::State &state)
{
    SvgParser parser;
    if (!parser.loadFile(drawingPath()))
        state.SkipWithError("load failed");
    for (auto _ : state) {
        const QByteArray text = parser.toByte();
        benchmark::DoNotOptimize(text.size());
        state.counters["bytes"] = text.size();
    }
}
BENCHMARK(BM_SvgToByte)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SysParam::getInstance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
