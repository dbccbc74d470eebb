// Work items spread over threads, for the batch tool's and the Python module's sweeps.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

// Calls work(i) for every i < count on up to `threads` threads (0: as many as the machine has cores),
// and take(i) for every i, in order, on the calling thread, as soon as work(i) is done: the results
// are used while later ones are still being worked out. The calling thread works on items too
// whenever the next one to take is not done; it does so inside waiting(f), which must call f (the
// Python module lets go of its interpreter lock there). The first exception of a work(i) or a
// take(i) comes out once every thread has stopped; nothing is taken after it.
template <typename Work, typename Take, typename Waiting>
void ParallelForInOrder(std::size_t count, unsigned threads, Work work, Take take, Waiting waiting) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (std::size_t i = 0; i < count; ++i) done[i] = false;
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto fail = [&](std::exception_ptr e) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = e;
        next = count;
    };
    // One item worked out; false when none is left.
    const auto workOne = [&] {
        const std::size_t i = next.fetch_add(1);
        if (i >= count) return false;
        try {
            work(i);
        } catch (...) {
            fail(std::current_exception());
        }
        done[i] = true;
        done[i].notify_all();
        return true;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back([&] {
            while (workOne()) {
            }
        });
    const auto stop = [&] {
        next = count;
        waiting([&] {
            for (std::thread& thread : pool) thread.join();
        });
    };
    try {
        for (std::size_t i = 0; i < count; ++i) {
            if (!done[i]) {
                waiting([&] {
                    while (!done[i] && workOne()) {
                    }
                    done[i].wait(false);
                });
            }
            {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (failure) break;
            }
            take(i);
        }
    } catch (...) {
        fail(std::current_exception());
    }
    // Items still waiting to be worked out are not: a failure ends the loop early.
    stop();
    if (failure) std::rethrow_exception(failure);
}

// Calls work(i) for every i < count, on up to `threads` threads (0: as many as the machine has
// cores); each i once. The first exception a call throws comes out of ParallelFor once all stopped.
template <typename Work>
void ParallelFor(std::size_t count, unsigned threads, Work work) {
    ParallelForInOrder(
        count, threads, work, [](std::size_t) {}, [](const auto& wait) { wait(); });
}

}  // namespace base
