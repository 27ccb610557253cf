// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch's work shared among the cores: tasks go to a fixed set of
// threads, and the caller collects their results in the order it gave them,
// so that the output keeps the order of the input.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace trivane::cli {

/// The number of threads a batch uses unless told: one per core that the
/// process may run on.
unsigned defaultJobCount();

/// Runs tasks on `threads` threads; with one thread, on the caller's own
/// thread at submission, so that a single job costs no hand-over.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Starts `task`; the future holds its end, or what it threw.
    std::future<void> submit(std::function<void()> task);

    unsigned threads() const { return threadCount_; }

private:
    void work();

    unsigned threadCount_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace trivane::cli
