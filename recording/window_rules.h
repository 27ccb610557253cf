// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

#include "recording/analysis.h"
#include "recording/estimation.h"

// What turns one window's estimates into the groups' windows, the same for a
// record streamed and a record held: each channel's skew and scale, the floor
// below which a group has no signal, and the channel the angles are measured
// from when the reference has none.
//
// No signal: a group's largest phase (RMS) is not above the larger of
//  - kNoSignalSteps steps of its channels' a factor (in the values asked for),
//    for the integer formats, whose steps are all a record can resolve, and
//  - kNoSignalShare of the largest sample the group has reached so far,
//    which catches the noise of an opened line in any format.
// Both come from what the record holds up to the window's end, so a streamed
// and a held record give every window alike.

namespace trivane::recording {

class WindowRules {
public:
    static constexpr double kNoSignalSteps = 10.0;
    static constexpr double kNoSignalShare = 1e-3;

    /// The largest |value| of each channel (slot) so far; NaN is passed over.
    using Peaks = std::vector<double>;

    /// Must not outlive `analysis`.
    explicit WindowRules(const RecordingAnalysis& analysis);

    /// The analog channels the windows need, each once, the reference first:
    /// the estimator's slots, in order.
    const std::vector<std::size_t>& channels() const { return channels_; }

    /// Peaks of no samples yet.
    Peaks noPeaks() const { return Peaks(channels_.size(), 0.0); }
    /// Takes `count` values of slot `slot` into `peaks`.
    static void notePeaks(Peaks& peaks, std::size_t slot, const double* values, std::size_t count);

    /// One window per group, ending at `seconds`, from the estimator (ready,
    /// with the slots of channels()) and the peaks up to that sample.
    void windows(double seconds, PhasorEstimator& estimator, const Peaks& peaks,
                 std::vector<GroupWindow>& out) const;

    /// The magnitude (RMS) at or below which group `group` has no signal.
    double noSignalFloor(std::size_t group, const Peaks& peaks) const;

private:
    double slotFloor(std::size_t slot, const Peaks& peaks) const;
    std::size_t referenceSlot(const std::vector<std::complex<double>>& phasors,
                              const Peaks& peaks) const;

    const RecordingAnalysis& analysis_;
    std::vector<std::size_t> channels_;
    std::vector<std::array<std::size_t, 3>> groupSlots_;
    /// Per slot: skew turned back and the √2 of RMS-scaled samples.
    std::vector<std::complex<double>> turns_;
    /// Per slot: one step of the channel, in the values estimated (0: none).
    std::vector<double> steps_;
    /// Per slot: the first group it belongs to, or groups().size().
    std::vector<std::size_t> groupOf_;
    /// The slots in the record's channel order, from the reference on.
    std::vector<std::size_t> standInOrder_;
    double scale_ = 1.0;
    /// Room for one window's phasors, so that a window costs no allocation.
    mutable std::vector<std::complex<double>> phasors_;
};

}  // namespace trivane::recording
