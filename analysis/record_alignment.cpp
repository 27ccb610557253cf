// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/record_alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "comtrade/calendar.h"

namespace trivane::analysis {
namespace {

constexpr double kQuarterHour = 900.0;
// Two records of one fault start within this of each other; a difference of
// quarter hours beyond it is a time zone.
constexpr double kSameEventSeconds = 60.0;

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

RecordAlignment alignRecords(const recording::EstimateRun& local, const EventSummary& localSummary,
                             const recording::EstimateRun& remote,
                             const EventSummary& remoteSummary,
                             std::optional<double> givenOffsetSeconds) {
    const auto inception = [](const EventSummary& summary) -> std::optional<double> {
        if (summary.faults.empty()) {
            return std::nullopt;
        }
        return summary.faults.front().detection.inceptionSeconds;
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
    return alignRecords({local.source().config, inception(localSummary), sampleSeconds(local)},
                        {remote.source().config, inception(remoteSummary), sampleSeconds(remote)},
                        givenOffsetSeconds);
}

}  // namespace trivane::analysis
