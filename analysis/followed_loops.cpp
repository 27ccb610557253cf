// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/followed_loops.h"

namespace trivane::analysis {

FollowedLoops followLoops(const comtrade::RecordSource& source,
                          recording::EstimateSettings settings, const EventSummary& summary,
                          const std::optional<GroundCompensation>& compensation,
                          const ZoneSettings* zones, TrajectoryLoops loops) {
    settings.fromSeconds.reset();
    settings.toSeconds.reset();
    const recording::EstimateRun stepped(source, settings);
    settings.step = followingStep(stepped);
    const recording::EstimateRun analysis(source, settings);
    const double period = 1.0 / analysis.frequencyHz();

    FollowedLoops followed;
    followed.sources = loopSources(analysis);
    followed.stepSeconds =
        settings.step.kind == recording::WindowStep::Kind::Samples
            ? static_cast<double>(settings.step.samples) / (analysis.samplesPerCycle() / period)
            : period / 2;
    if (followed.sources.empty()) {
        return followed;
    }
    std::optional<ZoneTimer> timer;
    if (zones != nullptr) {
        timer.emplace(*zones, followed.sources.size());
    }
    TrajectoryCollector collector(summary, followed.sources, period, loops);
    runLoopImpedances(analysis, compensation, [&](const LoopWindow& window) {
        if (timer && followed.sources[window.source].inOhms) {
            timer->take(window);
        }
        collector.take(window);
    });
    if (timer) {
        followed.entries = timer->entries();
    }
    followed.trajectories = collector.trajectories();
    return followed;
}

}  // namespace trivane::analysis
