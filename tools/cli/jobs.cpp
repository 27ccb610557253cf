// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/jobs.h"

#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

namespace trivane::cli {

namespace {

// The cores this process may run on: under taskset, a container's CPU set or
// a batch scheduler that is fewer than the machine has, and a thread for
// each of the others would only wait its turn, holding its chunks.
unsigned usableCores() {
#if defined(__linux__)
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cores));
    }
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

unsigned defaultJobCount() {
    const unsigned cores = usableCores();
    return cores == 0 ? 1 : cores;
}

WorkerPool::WorkerPool(unsigned threads) : threadCount_(threads == 0 ? 1 : threads) {
    if (threadCount_ > 1) {
        threads_.reserve(threadCount_);
        for (unsigned i = 0; i < threadCount_; ++i) {
            threads_.emplace_back([this] { work(); });
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

std::future<void> WorkerPool::submit(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    if (threads_.empty()) {
        packaged();
        return done;
    }
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(packaged));
    }
    wake_.notify_one();
    return done;
}

void WorkerPool::work() {
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace trivane::cli
