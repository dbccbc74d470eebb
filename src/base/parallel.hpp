// Work items spread over threads, for the batch tool's and the Python module's sweeps.
#pragma once

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

// The cores this process may run on: its affinity, which taskset or a container may have narrowed,
// not the machine's count. At least one.
inline unsigned UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls work(i) for every i < count on up to `threads` threads (0: one per usable core),
// and take(i) for every i, in order, on the calling thread, as soon as work(i) is done: the results
// are used while later ones are still being worked out. The calling thread works on items too
// whenever the next one to take is not done; it does so inside waiting(f), which must call f (the
// Python module lets go of its interpreter lock there). The first exception of a work(i) or a
// take(i) comes out once every thread has stopped; nothing is taken after it. With `ahead` above 0
// the items are worked out on `threads` other threads, none more than `ahead` past the last one
// taken, so that what the items hold stays bounded however slowly they are taken; the calling
// thread only takes them.
template <typename Work, typename Take, typename Waiting>
void ParallelForInOrder(std::size_t count, unsigned threads, Work work, Take take, Waiting waiting,
                        std::size_t ahead = 0) {
    if (threads == 0) threads = UsableCores();
    threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[count]);
    for (std::size_t i = 0; i < count; ++i) done[i] = false;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> taken{0};  // items taken so far; count once the loop has ended
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto fail = [&](std::exception_ptr e) {
        const std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = e;
        next = count;
    };
    // One item worked out; false when none is left. `bounded`: wait first until it is near enough
    // the items taken.
    const auto workOne = [&](bool bounded) {
        const std::size_t i = next.fetch_add(1);
        if (i >= count) return false;
        for (std::size_t t = taken.load(); bounded && ahead > 0 && i >= t + ahead; t = taken.load())
            taken.wait(t);
        try {
            work(i);
        } catch (...) {
            fail(std::current_exception());
        }
        done[i] = true;
        done[i].notify_all();
        return true;
    };
    // Bounded, the calling thread only takes: were it to work out an item far ahead as well, the
    // others would wait for it to take the next one. It then has `threads` others to wait for.
    const unsigned others = ahead > 0 ? threads : threads - 1;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < others; ++t)
        pool.emplace_back([&] {
            while (workOne(true)) {
            }
        });
    const auto stop = [&] {
        next = count;
        taken = count;
        taken.notify_all();
        waiting([&] {
            for (std::thread& thread : pool) thread.join();
        });
    };
    try {
        for (std::size_t i = 0; i < count; ++i) {
            if (!done[i]) {
                waiting([&] {
                    while (!done[i] && (others == 0 || ahead == 0) && workOne(false)) {
                    }
                    done[i].wait(false);
                });
            }
            {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (failure) break;
            }
            take(i);
            taken = i + 1;
            // The waiting threads are woken a quarter of the way at a time, not at every item: on
            // fewer cores than threads each wake-up is a switch.
            if (ahead > 0 && (i + 1) % std::max<std::size_t>(1, ahead / 4) == 0) taken.notify_all();
        }
    } catch (...) {
        fail(std::current_exception());
    }
    // Items still waiting to be worked out are not: a failure ends the loop early.
    stop();
    if (failure) std::rethrow_exception(failure);
}

// Calls work(i) for every i < count, on up to `threads` threads (0: one per usable core); each i
// once. The first exception a call throws comes out of ParallelFor once all stopped.
template <typename Work>
void ParallelFor(std::size_t count, unsigned threads, Work work) {
    ParallelForInOrder(
        count, threads, work, [](std::size_t) {}, [](const auto& wait) { wait(); });
}

}  // namespace base
