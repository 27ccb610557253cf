// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/record_summary.h"

#include <algorithm>

namespace trivane::recording {

std::optional<double> ratedDuration(const comtrade::RecordConfig& config) {
    if (config.rates.empty()) {
        return std::nullopt;
    }
    double seconds = 0.0;
    std::uint64_t done = 0;
    for (const comtrade::RateSection& section : config.rates) {
        const std::uint64_t last = std::min(section.lastSample, config.sampleCount);
        if (last > done) {
            // A segment apart from the one before starts where its stamps say.
            seconds = section.startSeconds.value_or(seconds);
            seconds += static_cast<double>(last - done) / section.rateHz;
            done = last;
        }
    }
    return seconds;
}

std::optional<double> timedDuration(std::span<const double> seconds) {
    if (seconds.size() < 2) {
        return std::nullopt;
    }
    const auto n = static_cast<double>(seconds.size());
    return (seconds.back() - seconds.front()) * n / (n - 1.0);
}

RecordSummary summarizeRecord(const comtrade::RecordSource& source) {
    const comtrade::RecordConfig& config = source.config;
    RecordSummary summary;
    summary.file = source.configFile;
    summary.station = config.station;
    summary.device = config.device;
    summary.revision = config.revision;
    summary.format = config.format;
    summary.nominalFrequencyHz = config.nominalFrequency;
    summary.frequencyHz = config.nominalFrequency.value_or(0.0);
    summary.rates = config.rates;
    summary.samples = config.sampleCount;
    summary.start = config.start;
    summary.durationSeconds = ratedDuration(config);
    return summary;
}

RecordSummary summarizeRecord(const comtrade::RecordSource& source,
                              const comtrade::HeldSamples& samples) {
    RecordSummary summary = summarizeRecord(source);
    if (!summary.durationSeconds) {
        summary.durationSeconds = timedDuration(samples.seconds);
    }
    return summary;
}

RecordSummary summarize(const EstimateRun& analysis) {
    const comtrade::RecordConfig& config = analysis.source().config;
    RecordSummary summary = summarizeRecord(analysis.source());
    summary.frequencyHz = analysis.frequencyHz();
    summary.frequency = analysis.frequency();
    for (const ChannelGroup& group : analysis.groups()) {
        SummaryGroup& shown = summary.groups.emplace_back();
        shown.name = group.name;
        shown.quantity = group.quantity;
        for (std::size_t p = 0; p < 3; ++p) {
            shown.channels[p] = config.analog[group.channels[p]].name;
        }
    }
    summary.referenceChannel = config.analog[analysis.referenceChannel()].name;
    summary.rmsScaled = analysis.settings().rmsScaled;
    return summary;
}

RecordSummary summarize(const EstimateRun& analysis, const comtrade::HeldSamples& samples) {
    RecordSummary summary = summarize(analysis);
    if (!summary.durationSeconds) {
        summary.durationSeconds = timedDuration(samples.seconds);
    }
    return summary;
}

}  // namespace trivane::recording
