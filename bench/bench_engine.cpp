// Times the three recomputations of a display refresh on measured-like data
// of 10^4, 10^5 and 10^6 points, and the smoothed density on their plaquette
// cells. Each reports items (points) per second and the time per point
// ("per_point", in seconds), which stays flat when the cost grows linearly
// with the number of points.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <memory>
#include <streambuf>
#include <vector>

#include "bench/measured_forcs.h"
#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/smoothing.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing_choice.h"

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

// The centres of the plaquette cells of one prepared data set, made once.
struct Centres {
    std::vector<float> H0, HR0;
};

const Centres& CellCentres(uint32_t points) {
    static std::map<uint32_t, Centres> cache;
    Centres& c = cache[points];
    if (c.H0.empty()) {
        const AGM& g = Prepared(points);
        for (uint32_t k = 0; k + 5 < g.PreisNet_Info->NV; k += 6) {
            c.H0.push_back(0.5f * (g.PreisNet_HI[k] + g.PreisNet_HI[k + 4]));
            c.HR0.push_back(0.5f * (g.PreisNet_HR[k] + g.PreisNet_HR[k + 1]));
        }
    }
    return c;
}

// Points, the smoothing in script form, threads (0: every core).
void Smooth(benchmark::State& state, uint32_t points, const char* smoothing, unsigned threads) {
    const Centres& c = CellCentres(points);
    AGM& g = Prepared(points);
    SmoothingSettings s;
    const std::string bad = ParseSmoothing(smoothing, s);
    if (!bad.empty()) {
        state.SkipWithError(bad.c_str());
        return;
    }
    const ForcPoints pts{g.HCor, g.MCor, g.iStart, g.NForc, g.DropFirst, g.DropRight, g.HNcr};
    const size_t n = c.H0.size();
    std::vector<float> value(n), error(n);
    SmoothingReport r;
    for (auto _ : state) {
        r = SmoothDensity(pts, s, c.H0.data(), c.HR0.data(), n, value.data(), error.data(),
                          threads);
        benchmark::DoNotOptimize(value.data());
    }
    if (!r.Error.empty()) {
        state.SkipWithError(r.Error.c_str());
        return;
    }
    Report(state, g);
    state.counters["threads"] = r.Threads;
    state.counters["cells"] = static_cast<double>(n);
    state.counters["defined"] = static_cast<double>(r.Defined) / static_cast<double>(n);
    state.counters["work_B/pt"] = static_cast<double>(r.WorkBytes) / g.iStart[g.NForc];
}

void BM_SmoothSF(benchmark::State& state) {
    const std::string sf = std::to_string(state.range(1));
    Smooth(state, static_cast<uint32_t>(state.range(0)), sf.c_str(),
           static_cast<unsigned>(state.range(2)));
}

void BM_SmoothVariable(benchmark::State& state) {
    Smooth(state, static_cast<uint32_t>(state.range(0)), "8 Vary 2 2 0.1 0.1",
           static_cast<unsigned>(state.range(1)));
}

// The automatic choice (SF 2 up, until the scores only rose), on every
// core; compare with BM_SmoothSF at the chosen SF (best_SF) on every core.
void BM_AutoSmoothingFactor(benchmark::State& state) {
    AGM& g = Prepared(static_cast<uint32_t>(state.range(0)));
    const ForcPoints pts = SmoothingPoints(g);
    SmoothingChoice c;
    for (auto _ : state) {
        c = AutoSmoothingFactor(pts);
        benchmark::DoNotOptimize(c.Map.Score.data());
    }
    state.counters["factors_tried"] = static_cast<double>(c.SF.size());
    state.counters["stride"] = c.Stride;
    if (!c.Error.empty()) {
        state.SkipWithError(c.Error.c_str());
        return;
    }
    Report(state, g);
    state.counters["best_SF"] = c.Chosen;
}

}  // namespace

BENCHMARK(BM_DriftCor)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcRev)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcPlaquettes)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMicrosecond);

// Points, SF, threads (0: every core). SF 10 against SF 2 shows the cost
// does not grow with the window; 10^5 points is the live key's data size.
BENCHMARK(BM_SmoothSF)
    ->ArgsProduct({{100000, 1000000}, {2, 5, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothVariable)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoSmoothingFactor)->Arg(1000000)->Unit(benchmark::kMillisecond);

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
