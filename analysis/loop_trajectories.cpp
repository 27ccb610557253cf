// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/loop_trajectories.h"

#include <algorithm>
#include <cmath>

namespace trivane::analysis {

recording::WindowStep followingStep(const recording::EstimateRun& analysis) {
    const double perCycle = analysis.samplesPerCycle();
    if (!(perCycle > 0.0)) {
        return {recording::WindowStep::Kind::HalfCycle, 1};
    }
    const auto samples = static_cast<std::uint64_t>(std::max(1.0, std::round(perCycle / 4.0)));
    return {recording::WindowStep::Kind::Samples, samples};
}

TrajectoryCollector::TrajectoryCollector(const EventSummary& summary,
                                         const std::vector<LoopSource>& sources,
                                         double periodSeconds, TrajectoryLoops followed) {
    // Rounding of sample times must not drop the window that ends on a bound.
    const double slack = 1e-6 * periodSeconds;
    for (std::size_t f = 0; f < summary.faults.size(); ++f) {
        const FaultFinding& finding = summary.faults[f];
        if (!finding.kind) {
            continue;
        }
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if (sources[s].currentGroup != finding.group) {
                continue;
            }
            const DetectedEvent& d = finding.detection;
            const Span span{
                (d.prefault ? d.prefault->seconds : d.inceptionSeconds - periodSeconds) - slack,
                (d.clearingSeconds ? *d.clearingSeconds + periodSeconds
                                   : d.inceptionSeconds + kUnclearedCycles * periodSeconds) +
                    slack,
                d.fault.seconds + slack};
            const std::vector<Loop> loops = followed == TrajectoryLoops::Faulted
                                                ? faultedLoops(*finding.kind)
                                                : std::vector<Loop>(kLoops.begin(), kLoops.end());
            for (const Loop loop : loops) {
                trajectories_.push_back({f, s, loop, {}, {}, std::nullopt});
                spans_.push_back(span);
            }
        }
    }
}

void TrajectoryCollector::take(const LoopWindow& window) {
    for (std::size_t k = 0; k < trajectories_.size(); ++k) {
        LoopTrajectory& trajectory = trajectories_[k];
        const Span& span = spans_[k];
        if (trajectory.source != window.source || window.seconds < span.from ||
            window.seconds > span.to) {
            continue;
        }
        if (window.seconds <= span.faultWindow) {
            trajectory.faultWindow = trajectory.points.size();
        }
        trajectory.seconds.push_back(window.seconds);
        trajectory.points.push_back(window.impedances[static_cast<std::size_t>(trajectory.loop)]);
    }
}

}  // namespace trivane::analysis
