// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/record_alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "comtrade/calendar.h"
#include "comtrade/held_samples.h"
#include "comtrade/record_error.h"
#include "recording/common_time_base.h"

namespace trivane::analysis {
namespace {

constexpr double kQuarterHour = 900.0;
// Two records of one fault start within this of each other; a difference of
// quarter hours beyond it is a time zone.
constexpr double kSameEventSeconds = 60.0;
// The share of a channel's change across the fault's first cycle that marks
// its start: above what interpolation carries ahead of a step, and reached
// within a third of a millisecond by a current that sets off smoothly.
constexpr double kInceptionShare = 0.1;

// Seconds to six decimals, as the times of a summary are written.
std::string secondsText(double seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

std::string zoneText(double seconds) {
    const auto quarters = static_cast<long long>(std::llround(std::abs(seconds) / kQuarterHour));
    const long long hours = quarters / 4;
    const long long minutes = quarters % 4 * 15;
    std::string text = seconds < 0 ? "-" : "";
    text += std::to_string(hours) + " h";
    if (minutes != 0) {
        text += " " + std::to_string(minutes) + " min";
    }
    return text;
}

// Where the remote's clock says its first sample is on the local's.
std::optional<double> clockDifference(const comtrade::RecordConfig& local,
                                      const comtrade::RecordConfig& remote, bool& codesApplied) {
    const auto localStart = comtrade::nanosecondsOf(local.start);
    const auto remoteStart = comtrade::nanosecondsOf(remote.start);
    if (!localStart || !remoteStart) {
        return std::nullopt;
    }
    std::int64_t difference = *remoteStart - *localStart;
    const auto localCode = comtrade::timeCodeSeconds(local.timeCode);
    const auto remoteCode = comtrade::timeCodeSeconds(remote.timeCode);
    codesApplied = localCode && remoteCode;
    if (codesApplied) {
        difference -= (std::int64_t{*remoteCode} - *localCode) * 1'000'000'000;
    }
    return static_cast<double>(difference) * 1e-9;
}

}  // namespace

std::string_view alignmentBasisName(AlignmentBasis basis) {
    switch (basis) {
        case AlignmentBasis::Clocks:
            return "clocks";
        case AlignmentBasis::Inception:
            return "inception";
        case AlignmentBasis::Given:
            return "given";
        case AlignmentBasis::None:
            break;
    }
    return "none";
}

RecordAlignment alignRecords(const AlignedEnd& local, const AlignedEnd& remote,
                             std::optional<double> givenOffsetSeconds) {
    RecordAlignment a;
    a.toleranceSeconds = 2.0 * std::max(local.sampleSeconds, remote.sampleSeconds);
    bool codesApplied = false;
    a.clockDifferenceSeconds = clockDifference(local.config, remote.config, codesApplied);
    std::optional<double> byClocks;
    std::string clocks;
    if (a.clockDifferenceSeconds) {
        const double difference = *a.clockDifferenceSeconds;
        const double quarters = std::round(difference / kQuarterHour) * kQuarterHour;
        if (quarters != 0.0 && std::abs(difference - quarters) <= kSameEventSeconds) {
            a.timeZoneSeconds = quarters;
        }
        byClocks = difference - a.timeZoneSeconds;
        clocks = "The clocks" + std::string(codesApplied ? ", their time codes taken out," : "") +
                 " differ by " + secondsText(difference) + " s";
        if (a.timeZoneSeconds != 0.0) {
            clocks += "; the " + zoneText(a.timeZoneSeconds) +
                      " of it is taken as a time zone between them";
        }
        clocks += ". ";
    } else {
        clocks = "A start time is not given, so the clocks do not tell. ";
    }
    if (local.inceptionSeconds && remote.inceptionSeconds) {
        a.inceptionOffsetSeconds = *local.inceptionSeconds - *remote.inceptionSeconds;
    }
    const std::string inceptions =
        a.inceptionOffsetSeconds
            ? "The fault's inception puts the remote's first sample at " +
                  secondsText(*a.inceptionOffsetSeconds) + " s on the local's time"
            : std::string("No fault inception is found in both records");
    if (givenOffsetSeconds) {
        a.by = AlignmentBasis::Given;
        a.offsetSeconds = *givenOffsetSeconds;
        a.explanation = "The offset " + secondsText(a.offsetSeconds) + " s is given. " + clocks +
                        inceptions + ".";
        return a;
    }
    if (byClocks && a.inceptionOffsetSeconds) {
        if (std::abs(*byClocks - *a.inceptionOffsetSeconds) <= a.toleranceSeconds) {
            a.by = AlignmentBasis::Clocks;
            a.offsetSeconds = *byClocks;
            a.explanation = clocks + inceptions + ", which agrees with them within " +
                            secondsText(a.toleranceSeconds) + " s: the clocks are used.";
        } else {
            a.by = AlignmentBasis::Inception;
            a.offsetSeconds = *a.inceptionOffsetSeconds;
            a.explanation = clocks + inceptions + ", " +
                            secondsText(*a.inceptionOffsetSeconds - *byClocks) +
                            " s from what the clocks say: the clocks disagree, and the inception "
                            "is used, which holds to about a sample.";
        }
    } else if (a.inceptionOffsetSeconds) {
        a.by = AlignmentBasis::Inception;
        a.offsetSeconds = *a.inceptionOffsetSeconds;
        a.explanation = clocks + inceptions + ": it is used, and holds to about a sample.";
    } else if (byClocks) {
        a.by = AlignmentBasis::Clocks;
        a.offsetSeconds = *byClocks;
        a.explanation = clocks + inceptions + " to confirm them: the clocks are used as they are.";
    } else {
        a.explanation = clocks + inceptions +
                        ": the records are taken to start together; give the offset to align "
                        "them.";
    }
    return a;
}

std::optional<double> inceptionSeconds(const recording::EstimateRun& run,
                                       const EventSummary& summary) {
    if (summary.faults.empty()) {
        return std::nullopt;
    }
    const double found = summary.faults.front().detection.inceptionSeconds;
    comtrade::HeldSamples held;
    try {
        held = comtrade::holdSamples(run.source(), run.settings().basis);
    } catch (const comtrade::RecordError&) {
        return found;  // too large to hold: the currents' inception stands
    }
    const double period = 1.0 / run.frequencyHz();
    const auto& t = held.seconds;
    // The stretch the change is looked for in, and a quiet cycle before it.
    const auto first = std::lower_bound(t.begin(), t.end(), found - 1.5 * period) - t.begin();
    const auto last = std::upper_bound(t.begin(), t.end(), found + period) - t.begin();
    const auto quiet = std::lower_bound(t.begin(), t.end(), found - 2.5 * period) - t.begin();
    if (first >= last) {
        return found;
    }
    std::vector<double> back;
    for (auto n = quiet; n < last; ++n) {
        back.push_back(t[static_cast<std::size_t>(n)] - period);
    }
    std::optional<double> earliest;
    for (const recording::ChannelGroup& group : run.groups()) {
        for (const std::size_t c : group.channels) {
            const std::vector<double>& x = held.analog[c];
            const std::vector<double> before = recording::valuesAt(t, x, back);
            double noise = 0.0;
            double peak = 0.0;
            std::vector<double> change(before.size(), 0.0);
            for (std::size_t k = 0; k < before.size(); ++k) {
                const auto n = static_cast<std::size_t>(quiet) + k;
                change[k] = std::abs(x[n] - before[k]);
                if (!std::isfinite(change[k])) {
                    change[k] = 0.0;
                }
                if (n < static_cast<std::size_t>(first)) {
                    noise = std::max(noise, change[k]);
                } else {
                    peak = std::max(peak, change[k]);
                }
            }
            // A channel the fault hardly moves says nothing of when it began.
            if (!(peak > 5.0 * noise)) {
                continue;
            }
            const double level = std::max(4.0 * noise, kInceptionShare * peak);
            for (auto n = first; n < last; ++n) {
                if (change[static_cast<std::size_t>(n - quiet)] > level) {
                    const double at = t[static_cast<std::size_t>(n)];
                    earliest = earliest ? std::min(*earliest, at) : at;
                    break;
                }
            }
        }
    }
    return earliest ? earliest : found;
}

RecordAlignment alignRecords(const recording::EstimateRun& local, const EventSummary& localSummary,
                             const recording::EstimateRun& remote,
                             const EventSummary& remoteSummary,
                             std::optional<double> givenOffsetSeconds) {
    const auto inception = [](const recording::EstimateRun& run, const EventSummary& summary) {
        return inceptionSeconds(run, summary);
    };
    // The slowest rate sets how closely an inception is found; a record timed
    // by its timestamps is taken at the estimator's grid.
    const auto sampleSeconds = [](const recording::EstimateRun& run) {
        const auto& rates = run.source().config.rates;
        if (!rates.empty()) {
            double slowest = rates.front().rateHz;
            for (const comtrade::RateSection& section : rates) {
                slowest = std::min(slowest, section.rateHz);
            }
            return 1.0 / slowest;
        }
        const double perCycle = run.samplesPerCycle() > 0.0 ? run.samplesPerCycle() : 16.0;
        return 1.0 / (perCycle * run.frequencyHz());
    };
    return alignRecords(
        {local.source().config, inception(local, localSummary), sampleSeconds(local)},
        {remote.source().config, inception(remote, remoteSummary), sampleSeconds(remote)},
        givenOffsetSeconds);
}

}  // namespace trivane::analysis
