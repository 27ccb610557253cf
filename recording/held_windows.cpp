// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/held_windows.h"

#include <algorithm>

namespace trivane::recording {

HeldWindows::HeldWindows(const comtrade::HeldSamples& samples, const EstimateRun& analysis)
    : samples_(samples),
      analysis_(analysis),
      channels_(analysis.windowAssembly(samples.size()).channels()) {
    WindowAssembly::Peaks peaks(channels_.size(), 0.0);
    for (std::size_t from = 0; from < samples.size(); from += kCheckpoint) {
        checkpoints_.push_back(peaks);
        const std::size_t count = std::min(kCheckpoint, samples.size() - from);
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            WindowAssembly::notePeaks(peaks, s, samples.analog[channels_[s]].data() + from, count);
        }
    }
}

WindowAssembly::Peaks HeldWindows::peaksBefore(std::size_t end) const {
    if (checkpoints_.empty()) {
        return WindowAssembly::Peaks(channels_.size(), 0.0);
    }
    const std::size_t mark = std::min(end / kCheckpoint, checkpoints_.size() - 1);
    WindowAssembly::Peaks peaks = checkpoints_[mark];
    const std::size_t from = mark * kCheckpoint;
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        WindowAssembly::notePeaks(peaks, s, samples_.analog[channels_[s]].data() + from,
                                  end - from);
    }
    return peaks;
}

double HeldWindows::windowSeconds() const {
    return analysis_.windowAssembly(samples_.size()).windowSeconds();
}

std::vector<GroupWindow> HeldWindows::at(std::size_t index) const {
    if (index >= samples_.size()) {
        return {};
    }
    const std::vector<double>& t = samples_.seconds;
    WindowAssembly assembly = analysis_.windowAssembly(samples_.size());
    // As much history as the streaming pass keeps gives the window it gives.
    const double keep = assembly.historySeconds();
    const auto from = std::lower_bound(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(index),
                                       t[index] - keep);
    std::size_t first = static_cast<std::size_t>(from - t.begin());
    first = first >= SampleHistory::kNodesBefore ? first - SampleHistory::kNodesBefore : 0;
    // What the samples before the history reached counts for the no-signal
    // floor as it does in the streaming pass.
    assembly.notePeaksBefore(peaksBefore(first));
    std::vector<double> row(channels_.size());
    for (std::size_t i = first; i <= index; ++i) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            row[s] = samples_.analog[channels_[s]][i];
        }
        assembly.push(t[i], row.data());
    }
    return assembly.windowsAt(t[index]);
}

void HeldWindows::every(std::size_t stride,
                        const std::function<void(std::size_t, const GroupWindow&)>& sink) const {
    stride = std::max<std::size_t>(stride, 1);
    WindowAssembly assembly = analysis_.windowAssembly(samples_.size());
    std::vector<double> row(channels_.size());
    std::size_t since = 0;
    bool started = false;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            row[s] = samples_.analog[channels_[s]][i];
        }
        assembly.push(samples_.seconds[i], row.data());
        if (!started) {
            started = assembly.ready();
            if (!started) {
                continue;
            }
        } else if (++since % stride != 0) {
            continue;
        }
        for (const GroupWindow& window : assembly.windowsAt(samples_.seconds[i])) {
            sink(i, window);
        }
    }
}

}  // namespace trivane::recording
