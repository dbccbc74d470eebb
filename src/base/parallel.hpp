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

namespace detail {

// What both loops below keep: the threads they use (0: one per usable core, never more than there
// are items, at least one), each item's done flag, the next item to start, and the first failure,
// after which no item is started.
struct Loop {
    Loop(std::size_t count, unsigned threads)
        : count(count),
          threads(static_cast<unsigned>(std::max<std::size_t>(
              1, std::min<std::size_t>(threads == 0 ? UsableCores() : threads, count)))),
          done(new std::atomic<bool>[count]) {
        for (std::size_t i = 0; i < count; ++i) done[i] = false;
    }
    void Fail(std::exception_ptr e) {
        {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = e;
        }
        next = count;
    }
    bool Failed() {
        const std::lock_guard<std::mutex> lock(failureLock);
        return failure != nullptr;
    }
    void RethrowFailure() const {
        if (failure) std::rethrow_exception(failure);
    }

    const std::size_t count;
    const unsigned threads;
    const std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
};

}  // namespace detail

// Calls work(i) for every i < count on up to `threads` threads (0: one per usable core),
// and take(i) for every i, in order, on the calling thread, as soon as work(i) is done: the results
// are used while later ones are still being worked out. The calling thread works on items too
// whenever the next one to take is not done; it does so inside waiting(f), which must call f (the
// Python module lets go of its interpreter lock there). The first exception of a work(i) or a
// take(i) comes out once every thread has stopped; nothing is taken after it.
template <typename Work, typename Take, typename Waiting>
void ParallelForInOrder(std::size_t count, unsigned threads, Work work, Take take, Waiting waiting) {
    detail::Loop loop(count, threads);
    // One item worked out; false when none is left.
    const auto workOne = [&] {
        const std::size_t i = loop.next.fetch_add(1);
        if (i >= count) return false;
        try {
            work(i);
        } catch (...) {
            loop.Fail(std::current_exception());
        }
        loop.done[i] = true;
        loop.done[i].notify_all();
        return true;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < loop.threads; ++t)
        pool.emplace_back([&] {
            while (workOne()) {
            }
        });
    try {
        for (std::size_t i = 0; i < count; ++i) {
            if (!loop.done[i]) {
                waiting([&] {
                    while (!loop.done[i] && workOne()) {
                    }
                    loop.done[i].wait(false);
                });
            }
            if (loop.Failed()) break;
            take(i);
        }
    } catch (...) {
        loop.Fail(std::current_exception());
    }
    // Items still waiting to be worked out are not: a failure ends the loop early.
    loop.next = count;
    waiting([&] {
        for (std::thread& thread : pool) thread.join();
    });
    loop.RethrowFailure();
}

// Calls work(i) for every i < count on up to `threads` threads (0: one per usable core), none more
// than `ahead` (at least 1) past the items taken, and take(i) for every i, in order, one at a time,
// as soon as it and those before it are done: on whichever of these threads finished the item that
// made it next. What the items hold stays bounded however slowly they are taken. No thread is only
// a taker: one would have to be scheduled in at every item, which a fully busy machine does late
// (milliseconds: the workers stood at the bound meanwhile). The first exception of a work(i) or a
// take(i) comes out once every thread has stopped; nothing is taken after it.
template <typename Work, typename Take>
void ParallelForTakenInOrder(std::size_t count, unsigned threads, std::size_t ahead, Work work, Take take) {
    detail::Loop loop(count, threads);
    ahead = std::max<std::size_t>(1, ahead);
    std::atomic<std::size_t> taken{0};    // items taken so far; count once the loop has ended
    std::atomic<std::size_t> pending{0};  // items done that a taker has yet to look at
    std::atomic<bool> failed{false};
    const auto fail = [&](std::exception_ptr e) {
        loop.Fail(e);
        failed = true;
        taken = count;
        taken.notify_all();
    };
    // Takes what is next and done. The thread that finds no other taker at work becomes the taker,
    // and stays one until no item was done while it took: an item done meanwhile is either counted
    // in `pending` before the taker lets go, or its own thread finds none at work and takes it.
    const auto takeReady = [&] {
        if (pending.fetch_add(1) != 0) return;
        std::size_t seen = 1;
        for (;;) {
            std::size_t t = taken.load(std::memory_order_relaxed);
            const std::size_t from = t;
            while (t < count && !failed && loop.done[t].load(std::memory_order_acquire)) {
                try {
                    take(t);
                } catch (...) {
                    fail(std::current_exception());
                    break;
                }
                taken.store(++t, std::memory_order_release);
            }
            if (t != from && !failed) taken.notify_all();
            const std::size_t left = pending.fetch_sub(seen) - seen;
            if (left == 0) return;
            seen = left;
        }
    };
    const auto worker = [&] {
        for (;;) {
            const std::size_t i = loop.next.fetch_add(1);
            if (i >= count) return;
            for (std::size_t t = taken.load(); i >= t + ahead && t < count && !failed; t = taken.load())
                taken.wait(t);
            if (failed) return;
            try {
                work(i);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            loop.done[i].store(true, std::memory_order_release);
            takeReady();
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < loop.threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool) thread.join();
    loop.RethrowFailure();
}

// Calls work(i) for every i < count, on up to `threads` threads (0: one per usable core); each i
// once. The first exception a call throws comes out of ParallelFor once all stopped.
template <typename Work>
void ParallelFor(std::size_t count, unsigned threads, Work work) {
    ParallelForInOrder(
        count, threads, work, [](std::size_t) {}, [](const auto& wait) { wait(); });
}

}  // namespace base
