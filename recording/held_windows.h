// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "comtrade/held_samples.h"
#include "recording/estimate_run.h"

namespace trivane::recording {

/// The windows of a held record under an analysis' groups, reference,
/// frequency, filter and rotation: the one ending at any sample, for a cursor,
/// and those at a stride, for a plot over time.
class HeldWindows {
public:
    /// Both must outlive this object.
    HeldWindows(const comtrade::HeldSamples& samples, const EstimateRun& analysis);

    /// One entry per group for the window ending at sample `index` (from 0):
    /// the same values the streaming analysis gives for that window. Values
    /// are empty in a gap and where the window does not fit before `index`.
    std::vector<GroupWindow> at(std::size_t index) const;

    /// The windows ending at every `stride`-th sample, from the first whole
    /// one, in time order; `sink` gets the sample index and one group's window.
    void every(std::size_t stride,
               const std::function<void(std::size_t, const GroupWindow&)>& sink) const;

    /// Seconds one window spans.
    double windowSeconds() const;

private:
    /// The peaks of every one of channels_ over samples [0, end).
    WindowAssembly::Peaks peaksBefore(std::size_t end) const;

    const comtrade::HeldSamples& samples_;
    const EstimateRun& analysis_;
    /// The assembly's channels, in its order.
    std::vector<std::size_t> channels_;
    /// Peaks over the samples before each multiple of kCheckpoint, so that
    /// the cursor's window needs no pass over the whole record.
    std::vector<WindowAssembly::Peaks> checkpoints_;
    static constexpr std::size_t kCheckpoint = 4096;
};

}  // namespace trivane::recording
