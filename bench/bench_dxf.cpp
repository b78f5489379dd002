// Converting a large DXF drawing (200,000 LINE and ARC entities, about 10 MB)
// into SVG text.
#include "support/dxfBuilder.h"
#include "transfer/dxfParser.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int EntityCount = 200000;

DxfBuilder largeDrawing()
{
    DxfBuilder dxf;
    dxf.layerTables({{"0", 7}, {"Cut", 1}, {"Engrave", 5}});
    dxf.beginSection("ENTITIES");
    for (int i = 0; i < EntityCount; ++i) {
        // Entities fill a grid of 500 columns by 400 rows, row by row: i = 501 lands in column 1,
        // row 1, at (1.25, 0.75).
        const double x = (i % 500) * 1.25;
        const double y = (i / 500) * 0.75;
        // Layer goes by i % 3 and entity type by i % 2, so both layers receive lines and arcs.
        const QString layer = i % 3 == 0 ? QStringLiteral("Cut") : QStringLiteral("Engrave");
        if (i % 2 == 0) {
            dxf.entity("LINE", layer).add(10, x).add(20, y).add(30, 0).add(11, x + 1.125).add(21, y + 0.5)
                .add(31, 0);
        } else {
            // Some arcs wrap through 0 degrees: i = 53 starts at 53 and ends at 371 % 360 = 11.
            // Start and end never coincide, since that needs i divisible by 60 and i is odd here.
            dxf.entity("ARC", layer).add(10, x).add(20, y).add(30, 0).add(40, 0.375).add(50, double(i % 360))
                .add(51, double((i * 7) % 360));
        }
    }
    dxf.endSection().endOfFile();
    return dxf;
}

void BM_DxfToSvg(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.dxf");
    // Building and saving happen before the state loop, so they stay out of the measured time.
    if (!largeDrawing().save(path)) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    const DxfParser parser;
    // Declared outside the loop so the last result is still there for the size counter.
    QByteArray svg;
    for (auto _ : state) {
        if (!parser.dxfToSvg(path, svg)) {
            state.SkipWithError("conversion failed");
            return;
        }
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["dxf_MB"] = QFileInfo(path).size() / 1e6;
    state.counters["svg_MB"] = svg.size() / 1e6;
}

} // namespace

// The fixed count replaces the library's own search for an iteration count.
BENCHMARK(BM_DxfToSvg)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
