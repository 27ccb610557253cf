// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/loop_impedance.h"
#include "recording/estimate_run.h"

// Each fault's loops as the R-X diagram follows them: every window from the
// fault's pre-fault window to a cycle past its clearing, when the last of
// its samples has left the window; a fault the record does not see cleared,
// for kUnclearedCycles from its inception, by when a loop has long settled.

namespace trivane::analysis {

inline constexpr double kUnclearedCycles = 25.0;

/// How far apart the windows lie that the zones and the loops' ways are
/// followed on: a quarter cycle, in whole samples, where the rates time the
/// samples; half a cycle where the timestamps do.
recording::WindowStep followingStep(const recording::EstimateRun& analysis);

struct LoopTrajectory {
    std::size_t fault = 0;   ///< index into the summary's faults
    std::size_t source = 0;  ///< index into the loop sources
    Loop loop = Loop::AG;
    std::vector<double> seconds;
    /// By window; empty where the loop had no impedance.
    std::vector<std::optional<std::complex<double>>> points;
    /// The point of the window ending at (or last before) the end of the
    /// summary's fault window.
    std::optional<std::size_t> faultWindow;
};

/// Which of a fault's loops are followed.
enum class TrajectoryLoops { Faulted, Every };

class TrajectoryCollector {
public:
    /// The loops of each fault of `summary` whose group is one of `sources`'
    /// and whose type is known: its faulted loops (faultedLoops), or all six
    /// for a window that lets its user choose; `periodSeconds` is a cycle.
    TrajectoryCollector(const EventSummary& summary, const std::vector<LoopSource>& sources,
                        double periodSeconds, TrajectoryLoops followed = TrajectoryLoops::Faulted);

    void take(const LoopWindow& window);

    const std::vector<LoopTrajectory>& trajectories() const { return trajectories_; }

private:
    struct Span {
        double from = 0.0;
        double to = 0.0;
        double faultWindow = 0.0;
    };
    std::vector<Span> spans_;  // by trajectory
    std::vector<LoopTrajectory> trajectories_;
};

}  // namespace trivane::analysis
