// Runs are values from input to texts: the same runs on four threads at once give exactly what each
// gives alone. Built and run under ThreadSanitizer in CI, which also catches a shared write that
// happens to give the right texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/parallel.hpp"
#include "core/indexing.hpp"
#include "core/measure.hpp"
#include "core/run_values.hpp"
#include "core/sweep.hpp"
#include "postscript/page.hpp"
#include "report/report_text.hpp"
#include "report/run_files.hpp"
#include "results/run_results.hpp"

namespace {

struct Texts {
    std::string report;
    std::string page;
    std::string table;
    std::string csv;
};

// A run's texts from a fresh carry, as a script that wants runs independent of each other makes them.
Texts RunTexts(const core::RunInput& input) {
    core::RunCarry carry;
    const core::RunResult result = core::ComputeRun(input, carry);
    Texts texts;
    report::ReportText(result, texts.report);
    postscript::PageText(result, "(12:00/1.1.2000)", texts.page);
    report::ReferenceTableText(core::ReferenceZoneAxes(), texts.table);
    texts.csv = results::CsvRows("thread", result);
    return texts;
}

// Inputs of every phase, one to nine vectors, every Q.
std::vector<core::RunInput> Inputs() {
    std::vector<core::RunInput> inputs;
    for (int phase = 1; phase <= 8; ++phase)
        for (int count = 1; count <= 9; count += 4) {
            core::RunInput input{phase, core::DefaultAxialRatio[phase], {}};
            for (int i = 0; i < count; ++i)
                input.vectors.push_back({static_cast<std::uint8_t>(1 + (phase + i) % 4),
                                         static_cast<std::uint8_t>(1 + (3 * i + phase) % (4 * phase))});
            inputs.push_back(input);
        }
    return inputs;
}

TEST(ParallelRuns, FourThreadsGiveWhatEachRunGivesAlone) {
    const std::vector<core::RunInput> inputs = Inputs();
    std::vector<Texts> alone;
    for (const core::RunInput& input : inputs) alone.push_back(RunTexts(input));

    constexpr int Threads = 4;
    std::array<std::vector<Texts>, Threads> together;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // Each thread starts at another input, so different runs overlap.
            for (std::size_t k = 0; k < inputs.size(); ++k)
                together[t].push_back(
                    RunTexts(inputs[(k + static_cast<std::size_t>(t) * 5) % inputs.size()]));
        });
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < Threads; ++t)
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            const Texts& expected = alone[(k + static_cast<std::size_t>(t) * 5) % inputs.size()];
            const Texts& got = together[t][k];
            EXPECT_EQ(got.report, expected.report) << "thread " << t << " run " << k;
            EXPECT_EQ(got.page, expected.page) << "thread " << t << " run " << k;
            EXPECT_EQ(got.table, expected.table) << "thread " << t << " run " << k;
            EXPECT_EQ(got.csv, expected.csv) << "thread " << t << " run " << k;
        }
}

// The files of runs written on four threads at once, each under its own names, are whole and
// each holds its own run's text; the temporary files are all gone.
TEST(ParallelRuns, FilesWrittenOnFourThreadsAreEachWhole) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("pelorantis-threads-" + std::to_string(::getpid()));
    for (const char* folder : {"OUTPUT", "PS", "SYSTEM"}) fs::create_directories(root / folder);
    fs::current_path(root);

    const std::vector<core::RunInput> inputs = Inputs();
    constexpr int Threads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            std::array<std::string, 3> texts;
            for (std::size_t k = static_cast<std::size_t>(t); k < inputs.size(); k += Threads) {
                core::RunCarry carry;
                const core::RunResult result = core::ComputeRun(inputs[k], carry);
                const std::string name = "r" + std::to_string(k);
                report::WriteRunFiles(result, name + ".dat", name + ".ps", "(12:00/1.1.2000)", texts);
            }
        });
    for (std::thread& thread : threads) thread.join();

    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const Texts expected = RunTexts(inputs[k]);
        EXPECT_EQ(read(root / "OUTPUT" / ("r" + std::to_string(k) + ".dat")), expected.report) << k;
        EXPECT_EQ(read(root / "PS" / ("r" + std::to_string(k) + ".ps")), expected.page) << k;
    }
    EXPECT_EQ(read(root / "SYSTEM/table1.dat"), RunTexts(inputs[0]).table);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2 * inputs.size() + 1) << "no temporary file is left";

    fs::current_path(previous);
    fs::remove_all(root);
}

// The sweep's spreading of runs over threads (the batch tool's --sweep and Python's sweep) gives
// each set's texts as a run alone does, the measurement ranking included.
TEST(ParallelRuns, ASweepOverThreadsGivesWhatEachRunGivesAlone) {
    core::SweepRequest request;
    request.phases = {1, 4, 8};
    const std::vector<core::RunInput> inputs = core::SweepInputs(request);
    std::vector<Texts> spread(inputs.size());
    std::vector<double> weights(inputs.size());
    base::ParallelFor(inputs.size(), 4, [&](std::size_t i) {
        spread[i] = RunTexts(inputs[i]);
        core::MeasureInput measured;
        measured.phase = inputs[i].phase;
        measured.psi = 40;
        weights[i] = core::RankMeasurement(measured).ranking.front().weight;
    });
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Texts alone = RunTexts(inputs[i]);
        EXPECT_EQ(spread[i].report, alone.report) << i;
        EXPECT_EQ(spread[i].csv, alone.csv) << i;
        core::MeasureInput measured;
        measured.phase = inputs[i].phase;
        measured.psi = 40;
        EXPECT_EQ(weights[i], core::RankMeasurement(measured).ranking.front().weight) << i;
    }
}

// The Python sweep's way: runs worked out on threads while the calling thread takes each as soon as
// it is done, in order, and works on runs itself while it waits. A failing run ends it: its
// exception comes out, nothing after it is taken, and every thread has stopped.
TEST(ParallelRuns, RunsAreTakenInOrderOnTheCallingThreadWhileOthersWork) {
    core::SweepRequest request;
    request.phases = {2, 3};
    const std::vector<core::RunInput> inputs = core::SweepInputs(request);
    std::vector<Texts> spread(inputs.size());
    std::vector<std::size_t> taken;
    const std::thread::id caller = std::this_thread::get_id();
    int waits = 0;
    base::ParallelForInOrder(
        inputs.size(), 4, [&](std::size_t i) { spread[i] = RunTexts(inputs[i]); },
        [&](std::size_t i) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_FALSE(spread[i].report.empty()) << i;  // done before it is taken
            taken.push_back(i);
        },
        [&](const auto& work) {
            ++waits;
            work();
        });
    ASSERT_EQ(taken.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(taken[i], i);
        EXPECT_EQ(spread[i].report, RunTexts(inputs[i]).report) << i;
    }
    EXPECT_GT(waits, 0);

    // A failing item ends the loop.
    for (const std::size_t failing : {std::size_t{0}, std::size_t{5}, inputs.size() - 1}) {
        std::vector<std::size_t> before;
        EXPECT_THROW(base::ParallelForInOrder(
                         inputs.size(), 3,
                         [&](std::size_t i) {
                             if (i == failing) throw std::runtime_error("run failed");
                         },
                         [&](std::size_t i) { before.push_back(i); }, [](const auto& work) { work(); }),
                     std::runtime_error);
        EXPECT_LE(before.size(), failing) << failing;
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], i);
    }
}

// The batch sweep's way: each run is taken in order by whichever thread made it next, one take at
// a time, and no run is started more than `ahead` past those taken, even when the first run is
// the slowest by far. A failing run or take ends it, nothing after it is taken, and every thread has
// stopped.
TEST(ParallelRuns, RunsAreTakenInOrderOneAtATimeWithinTheBound) {
    core::SweepRequest request;
    request.phases = {2, 3};
    const std::vector<core::RunInput> inputs = core::SweepInputs(request);
    for (const std::size_t ahead : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
        std::vector<Texts> spread(inputs.size());
        std::vector<std::size_t> taken;
        std::atomic<std::size_t> takenCount{0};
        std::atomic<int> taking{0};
        base::ParallelForTakenInOrder(
            inputs.size(), 4, ahead,
            [&](std::size_t i) {
                EXPECT_LT(i, takenCount.load() + ahead) << "ahead " << ahead;
                if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                spread[i] = RunTexts(inputs[i]);
            },
            [&](std::size_t i) {
                EXPECT_EQ(taking.fetch_add(1), 0) << "two takes at once";
                EXPECT_FALSE(spread[i].report.empty()) << i;  // done before it is taken
                taken.push_back(i);
                takenCount = i + 1;
                taking.fetch_sub(1);
            });
        ASSERT_EQ(taken.size(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(taken[i], i);
            EXPECT_EQ(spread[i].report, RunTexts(inputs[i]).report) << i;
        }
    }

    for (const bool inTake : {false, true}) {
        for (const std::size_t failing : {std::size_t{0}, std::size_t{5}, inputs.size() - 1}) {
            std::vector<std::size_t> before;
            EXPECT_THROW(base::ParallelForTakenInOrder(
                             inputs.size(), 3, 4,
                             [&](std::size_t i) {
                                 if (!inTake && i == failing) throw std::runtime_error("run failed");
                             },
                             [&](std::size_t i) {
                                 if (inTake && i == failing) throw std::runtime_error("take failed");
                                 before.push_back(i);
                             }),
                         std::runtime_error);
            // A failing take comes after every one before it; a failing run may stop earlier takes.
            if (inTake)
                EXPECT_EQ(before.size(), failing) << failing;
            else
                EXPECT_LE(before.size(), failing) << failing;
            for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], i);
        }
    }
}

}  // namespace
