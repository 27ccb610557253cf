// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/fault_detection.h"
#include "recording/sample_ring.h"

// Ground faults that only the voltages show: in a system whose earth carries
// almost no current (isolated or resonant-grounded), a phase to ground moves
// the neutral, so that the faulted phase's voltage falls towards zero, the
// other two rise towards the line-to-line level and a residual voltage V0
// appears, near 1 pu for a solid fault. A window is such a fault's where V0
// reaches a fifth of the reference, the lowest phase is at 80 % of it or
// less and the other two at 105 % or more, one of them at 110 %; two windows
// running (half a cycle apart) must show it. The fault lasts from the first
// sample where the instantaneous residual voltage passes a tenth of the
// reference's peak (3·v0) to the last, until a window's V0 is back under a
// tenth. The reference is the mean phase voltage of the last balanced window
// before.

namespace trivane::analysis {

inline constexpr double kResidualVoltageShare = 0.2;
inline constexpr double kResidualVoltageRelease = 0.1;

struct VoltageEarthFault {
    std::size_t phase = 0;  ///< A, B or C of the group
    double startSeconds = 0.0;
    /// Empty where the fault lasts to the end of the record.
    std::optional<double> endSeconds;
    /// The largest |V0| over the reference.
    double residualShare = 0.0;
    double reference = 0.0;
    /// The window of the largest V0, every channel the summary follows.
    WindowSnapshot window;
};

class EarthFaultVoltages {
public:
    /// `slots`: the group's phases among the ring's channels and the
    /// snapshots' phasors; `floor` its no-signal level.
    EarthFaultVoltages(std::array<std::size_t, 3> slots, double frequencyHz, double floor);

    /// A window (every half cycle), with the ring its samples are in.
    void add(const recording::SampleRing& ring, const WindowSnapshot& window);

    /// The faults found; one still open lasts to the end of the record.
    std::vector<VoltageEarthFault> finish();

private:
    double residualAt(const recording::SampleRing& ring, std::uint64_t index) const;

    std::array<std::size_t, 3> slots_;
    double period_;
    double floor_;
    std::optional<double> reference_;
    bool shiftedBefore_ = false;
    std::size_t shiftedPhase_ = 0;
    bool open_ = false;
    VoltageEarthFault current_;
    std::vector<VoltageEarthFault> faults_;
};

}  // namespace trivane::analysis
