// Raster import, raster G-code and the processing-time estimate of long jobs.
#include "transfer/imgParser.h"
#include "transfer/paramData.h"
#include "transfer/processTime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A photograph-like picture: smooth shading with grain, so that the JPEG
// decoder and the dithering have real work.
QImage photograph(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The seed is fixed, so every run encodes, decodes and dithers the same picture and its
    // timings can be compared with earlier ones.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The two waves keep shade between 0.05 and 0.95, which is 12 to 242 after scaling.
            // Grain adds -20 to 19, so the sum can reach -8 or 261, and the clamp below keeps it a
            // valid channel value.
            const double shade = 0.5 + 0.25 * std::sin(x * 0.004) + 0.2 * std::cos(y * 0.006 + x * 0.001);
            const int grain = int(random.bounded(40)) - 20;
            const int v = qBound(0, int(shade * 255) + grain, 255);
            line[x] = qRgb(v, qBound(0, v + 10, 255), qBound(0, v - 10, 255));
        }
    }
    return image;
}

QTemporaryDir &folder()
{
    // Created on first use and shared by the cases that need a file. Being static, it lasts until
    // the program exits, when its destructor removes the directory.
    static QTemporaryDir dir;
    return dir;
}

void BM_LoadAndDitherPhotograph(benchmark::State &state)
{
    const QString path = folder().filePath("photograph.jpg");
    // The library may call this function several times while it settles on an iteration count. The
    // 12-megapixel JPEG is therefore encoded only once, outside the timed loop.
    if (!QFile::exists(path))
        photograph(4000, 3000).save(path, "JPEG", 90);
    for (auto _ : state) {
        ImgParser parser(0);
        if (!parser.loadFile(path))
            state.SkipWithError("photograph did not load");
        benchmark::DoNotOptimize(parser.outerSize());
    }
}
BENCHMARK(BM_LoadAndDitherPhotograph)->Unit(benchmark::kMillisecond);

void BM_RasterGcode(benchmark::State &state)
{
    const QString path = folder().filePath("picture.png");
    photograph(1023, 767).save(path, "PNG");
    ImgParser parser(0);
    if (!parser.loadFile(path)) {
        state.SkipWithError("picture did not load");
        return;
    }
    ParamData row(Qt::black, 3000, 50, PARAM_USE_ENGRAVE, 1);
    qint64 characters = 0;
    for (auto _ : state) {
        const QStringList gcode = parser.toGcode(1, 0, 0, 1, 10, 20, {&row});
        // Reset in each iteration, so that the counter reports the size of one job and not a sum
        // that grows with the iteration count.
        characters = 0;
        for (const QString &piece : gcode)
            characters += piece.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_RasterGcode)->Unit(benchmark::kMillisecond);

// About 20 MB: raster rows of a 1023-pixel picture, alternating with runs of
// vector moves, after the job's parameter lines.
QString longJob()
{
    QString text = QStringLiteral("\nM96X400Y255\n\nG0F3000\n~\nG30\nG90\nM80\nS0\nG1F3000\n"
                                  "G00X10.00Y20.00\nG08P0.2822\nG08X5.00Z0\nG08N0\nS127\n");
    QRandomGenerator random(11);
    QString data = QStringLiteral("G8 D");
    for (int i = 0; i < 59; ++i)
        data += random.bounded(2) ? QLatin1Char('1') : QLatin1Char('0');
    data += QLatin1Char('\n');
    // Keeps "G8 D" and 20 digits. With the 17 full lines of 59 digits, a row carries 17 * 59 + 20
    // = 1023 digits, one for each pixel.
    const QString shortData = data.left(24) + QLatin1Char('\n');
    int row = 0;
    // The size is checked only between blocks of 20 rows and 400 moves, so the text ends up to one
    // block, roughly 29,000 characters, above the limit.
    while (text.size() < 20 * 1000 * 1000) {
        for (int r = 0; r < 20; ++r, ++row) {
            text += row % 2 == 0 ? QStringLiteral("G8 R0\n") : QStringLiteral("G8 R1\n");
            for (int i = 0; i < 17; ++i)
                text += data;
            text += shortData + QStringLiteral("G8 N0\n");
        }
        text += QStringLiteral("G1F1200\nS255\n");
        for (int i = 0; i < 400; ++i) {
            const QString x = QString::number(10 + random.bounded(3000) / 10.0, 'f', 2);
            const QString y = QString::number(10 + random.bounded(3000) / 10.0, 'f', 2);
            text += (i % 40 == 0 ? QStringLiteral("G0X") : QStringLiteral("G1X")) + x + QStringLiteral("Y") + y
                + QLatin1Char('\n');
        }
        // row is never reset, so each block starts lower than the last: after the first 20 rows Y
        // is 20 + 20 * 0.2822, written as 25.64.
        text += QStringLiteral("\n~\nS0\nG1F3000\nG00X10.00Y") + QString::number(20 + row * 0.2822, 'f', 2)
            + QStringLiteral("\nG08P0.2822\nG08X5.00Z0\nG08N0\nS127\n");
    }
    return text + QStringLiteral("M81\nS0\nG0X0Y0\n");
}

void BM_EstimateLongJob(benchmark::State &state)
{
    const QString text = longJob();
    int seconds = 0;
    for (auto _ : state) {
        seconds = ProcessTime(text).calc();
        benchmark::DoNotOptimize(seconds);
    }
    state.counters["megabytes"] = text.toUtf8().size() / 1e6;
    state.counters["estimate_s"] = seconds;
}
BENCHMARK(BM_EstimateLongJob)->Unit(benchmark::kMillisecond);

// The same job through the calculator: handed to its thread and answered by
// signal, while this thread only waits in its event loop.
void BM_EstimateLongJobOnThread(benchmark::State &state)
{
    const QString text = longJob();
    ProcessTimeCalculator calculator;
    for (auto _ : state) {
        QEventLoop loop;
        // Connected before calculate, since a finish signalled earlier would be missed and exec
        // would not return. The connection ends with loop, so none pile up over the iterations.
        QObject::connect(&calculator, &ProcessTimeCalculator::calcurateFinished, &loop, &QEventLoop::quit);
        calculator.setCalculating(true);
        calculator.calculate(text);
        loop.exec();
    }
}
// Wall-clock time is needed here: this thread uses hardly any CPU time while it waits, and by
// default that would be the measure.
BENCHMARK(BM_EstimateLongJobOnThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
