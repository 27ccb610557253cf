// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "recording/analysis.h"
#include "recording/record.h"
#include "recording/samples.h"

// A record held whole in memory, for a front end that shows it and moves a
// cursor through it. The streaming analysis stays the way to read records of
// any size; holding one is refused past a limit, before anything is allocated.

namespace trivane::recording {

/// About 256 MB of values: far beyond a relay's or a recorder's fault record.
inline constexpr std::uint64_t kMaxHeldValues = std::uint64_t{1} << 25;

struct HeldSamples {
    ValueBasis basis = ValueBasis::AsRecorded;
    std::vector<double> seconds;              ///< from the record's first sample
    std::vector<std::vector<double>> analog;  ///< per channel, per sample; NaN = missing
    /// Where the data breaks off (cut short or damaged), what the reader said
    /// there; the samples before it are held. Empty for a whole record.
    std::string breaksOff;

    std::size_t size() const { return seconds.size(); }
};

/// Every sample of the record's analog channels, or those before the data
/// breaks off. Throws RecordError where not one sample can be read, and when
/// the record holds more than `maxValues` values (times included).
HeldSamples holdSamples(const RecordSource& source, ValueBasis basis,
                        std::uint64_t maxValues = kMaxHeldValues);

/// The windows of a held record under an analysis' groups, reference,
/// frequency, filter and rotation: the one ending at any sample, for a cursor,
/// and those at a stride, for a plot over time.
class HeldWindows {
public:
    /// Both must outlive this object.
    HeldWindows(const HeldSamples& samples, const RecordingAnalysis& analysis);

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

    const HeldSamples& samples_;
    const RecordingAnalysis& analysis_;
    /// The assembly's channels, in its order.
    std::vector<std::size_t> channels_;
    /// Peaks over the samples before each multiple of kCheckpoint, so that
    /// the cursor's window needs no pass over the whole record.
    std::vector<WindowAssembly::Peaks> checkpoints_;
    static constexpr std::size_t kCheckpoint = 4096;
};

}  // namespace trivane::recording
