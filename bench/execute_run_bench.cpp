// Time of one whole run (report, reference table, page, drawing) for one and for nine vectors.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench_runs.hpp"
#include "mainscreen/execute_run.hpp"
#include "mainscreen/screen_state.hpp"
#include "support/work_dir.hpp"

namespace {

void BM_ExecuteRun(benchmark::State& bench) {
    testsupport::WorkDir work;
    core::RunSession session = benchruns::PrepareRun(static_cast<int>(bench.range(0)));
    mainscreen::ScreenState screen;
    for (auto _ : bench) {
        // Every run starts from the same carry, so each iteration does the same work.
        session.carry = {};
        mainscreen::ExecuteRun(session, screen);
    }
}
BENCHMARK(BM_ExecuteRun)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

// The same at a user's pace: 20 ms between runs, so the disk settles and the files a run replaces
// were written out before, as after a click; back-to-back runs instead make and drop thousands of
// files a second, which costs the file system more with every one.
void BM_ExecuteRunPaced(benchmark::State& bench) {
    testsupport::WorkDir work;
    core::RunSession session = benchruns::PrepareRun(static_cast<int>(bench.range(0)));
    mainscreen::ScreenState screen;
    for (auto _ : bench) {
        bench.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.carry = {};
        bench.ResumeTiming();
        mainscreen::ExecuteRun(session, screen);
    }
}
BENCHMARK(BM_ExecuteRunPaced)->Arg(1)->Arg(9)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
