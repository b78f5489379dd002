// Streams a 1 MB job through the whole machine link to a simulated firmware
// that takes 87 µs for every byte (115200 baud, 8N1) and grants as soon as it
// has room. Reports the throughput as a share of the line rate and the CPU
// time the host side (everything in the process but the simulator's thread)
// spent meanwhile, as a share of one core.
#include "machine/vandroMachine.h"
#include "support/firmwareSimulator.h"
#include "support/simulatedPortList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <sys/resource.h>

namespace {
const double lineRateBytesPerSecond = 115200.0 / 10.0;
const int byteTimeMicroseconds = 87;
const int jobBytes = 1 << 20;

qint64 processCpuNanoseconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto nanoseconds = [](const timeval &t) { return qint64(t.tv_sec) * 1000000000 + qint64(t.tv_usec) * 1000; };
    return nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
}

QStringList makeJob()
{
    QStringList pieces { "~\nG30\n", "G90\nM80\n" };
    int size = 0;
    for (int i = 0; size < jobBytes; ++i) {
        const QString piece = QStringLiteral("G1X%1.%2Y%3F1200S%4\n").arg(i % 300).arg(i % 10).arg(i % 230).arg(i % 256);
        pieces.append(piece);
        size += piece.size();
    }
    pieces.append("M81\nS0\nG0X0Y0\n");
    return pieces;
}

bool waitFor(const std::function<bool()> &done, int msecs)
{
    QElapsedTimer clock;
    clock.start();
    // The link publishes a state every cycle, so waiting for events never
    // sleeps long, and the wait itself costs no CPU time.
    while (!done() && clock.elapsed() < msecs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

void BM_StreamJobAtLineRate(benchmark::State &state)
{
    const auto mode = state.range(0) == 0 ? FirmwareSimulator::GrantMode::OnRequest
                                          : FirmwareSimulator::GrantMode::Unasked;
    const QStringList job = makeJob();
    qint64 wireBytes = 0;
    for (const QString &piece : job)
        wireBytes += piece.size();

    for (auto _ : state) {
        FirmwareSimulator firmware(mode);
        firmware.setByteTimeMicroseconds(byteTimeMicroseconds);
        SimulatedPortList ports;
        ports.set({ firmware.portEntry() });
        VandroMachine machine(nullptr, ports.options());
        if (!waitFor([&] { return machine.getState().isConnect(); }, 60000)) {
            state.SkipWithError("simulated machine not found");
            break;
        }
        int finished = 0;
        QObject::connect(&machine, &VandroMachine::sendGCodeDidFinished, [&] { ++finished; });
        machine.setGCode(job);

        const qint64 cpuBefore = processCpuNanoseconds();
        const qint64 simulatorBefore = firmware.threadCpuNanoseconds();
        QElapsedTimer clock;
        clock.start();
        machine.start();
        if (!waitFor([&] { return finished > 0; }, 30 * 60 * 1000)) {
            state.SkipWithError("job did not finish");
            break;
        }
        // The last bytes still have to pass the firmware's line.
        waitFor([&] { return firmware.received().size() >= wireBytes; }, 10000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double hostCpu = (processCpuNanoseconds() - cpuBefore
                                - (firmware.threadCpuNanoseconds() - simulatorBefore)) / 1e9;

        state.SetIterationTime(seconds);
        state.counters["bytes"] = double(wireBytes);
        state.counters["line_rate_share_pct"] = 100.0 * wireBytes / seconds / lineRateBytesPerSecond;
        state.counters["host_cpu_pct_of_core"] = 100.0 * hostCpu / seconds;
        state.counters["violations"] = firmware.violationCount();
    }
}
}

BENCHMARK(BM_StreamJobAtLineRate)
    ->ArgName("unasked")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
