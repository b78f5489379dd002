#include "transfer/seekTimeSorter.h"

#include <QList>
#include <QPointF>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_SortBySeekTime)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
