// Times the three recomputations of a display refresh on measured-like data
// of 10^4, 10^5 and 10^6 points. Each reports items (points) per second and
// the time per point ("per_point", in seconds), which stays flat when the
// cost grows linearly with the number of points.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>
#include <streambuf>

#include "bench/measured_forcs.h"
#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"

namespace {

// Swallows the progress lines the computations print on every call.
class NullBuf : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// One AGM object per size, loaded and corrected once and kept across runs.
AGM& Prepared(uint32_t points) {
    static std::map<uint32_t, std::unique_ptr<AGM>> cache;
    std::unique_ptr<AGM>& slot = cache[points];
    if (!slot) {
        slot.reset(new AGM());
        MeasuredForcs(points).Load(*slot);
        TheAGM = slot.get();
        TheAGM->DriftCor();
        TheAGM->CalcRev();
        TheAGM->CalcPlaquettes();  // sizes the vertex arrays once
    }
    TheAGM = slot.get();
    return *slot;
}

void Report(benchmark::State& state, const AGM& g) {
    const int64_t points = g.iStart[g.NForc];
    state.SetItemsProcessed(state.iterations() * points);
    state.counters["points"] = static_cast<double>(points);
    state.counters["per_point"] = benchmark::Counter(
        static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
}

void BM_DriftCor(benchmark::State& state) {
    AGM& g = Prepared(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        g.DriftCor();
        benchmark::DoNotOptimize(g.MCor);
    }
    Report(state, g);
}

void BM_CalcRev(benchmark::State& state) {
    AGM& g = Prepared(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        g.CalcRev();
        benchmark::DoNotOptimize(g.Mr);
    }
    Report(state, g);
}

void BM_CalcPlaquettes(benchmark::State& state) {
    AGM& g = Prepared(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        Disp->Stale = true;
        g.CalcPlaquettes();
        benchmark::DoNotOptimize(g.PreisNet_Dens);
    }
    Report(state, g);
}

}  // namespace

BENCHMARK(BM_DriftCor)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcRev)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcPlaquettes)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // A self-check that disagrees waits for a key: never on the terminal here.
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The report goes to the console; the computations' own lines to nowhere.
    std::streambuf* console = std::cout.rdbuf();
    std::ostream report(console);
    NullBuf sink;
    std::cout.rdbuf(&sink);
    Disp = new Display();
    Disp->MakeVariables();
    Disp->Stale = true;
    benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO)
                                            ? benchmark::ConsoleReporter::OO_ColorTabular
                                            : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.rdbuf(console);
    benchmark::Shutdown();
    return 0;
}
