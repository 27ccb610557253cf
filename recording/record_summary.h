// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comtrade/config.h"
#include "recording/estimate_run.h"
#include "recording/groups.h"
#include "recording/held_windows.h"

// What a record says about itself, and what an analysis made of it, as a
// front end shows it above the windows. Every figure here has one definition,
// so that the command line's report and the recording window's header give the
// same record the same rates, samples and duration.
//
// The duration a record covers is N sample periods: each sample stands for
// the period that starts at it. Where rates time the samples, that is the sum
// over the rate sections of samples / rate (N / rate for one rate): 1000
// samples at 1 kHz cover 1 s, not the 0.999 s between the first and the last;
// a record of separate segments also covers the gaps between them.
// Where the timestamps time them, it is the span from the first to the last
// timestamp and one mean period more, (last − first) · N / (N − 1); that needs
// the timestamps, and a single sample has no period to measure.

namespace trivane::recording {

struct SummaryGroup {
    std::string name;
    Quantity quantity = Quantity::Current;
    std::array<std::string, 3> channels;  ///< the channels of phases A, B, C
};

struct RecordSummary {
    std::string file;  ///< the configuration's
    std::string station;
    std::string device;
    int revision = 0;
    comtrade::DataFormat format = comtrade::DataFormat::Ascii;
    std::optional<double> nominalFrequencyHz;  ///< empty where the record gives none
    double frequencyHz = 0.0;                  ///< the one the windows use
    /// What was measured and how the windows follow it, where phasors are
    /// estimated.
    std::optional<FrequencyChoice> frequency;
    std::vector<comtrade::RateSection> rates;  ///< empty where the timestamps time the samples
    std::uint64_t samples = 0;
    comtrade::DateTime start;
    /// Empty where only timestamps that were not read could tell.
    std::optional<double> durationSeconds;
    std::vector<SummaryGroup> groups;
    std::string referenceChannel;  ///< the channel every angle is measured from
    bool rmsScaled = false;        ///< the samples were taken as peaks that read RMS
};

/// The duration (see above) of a record whose rates time its samples; empty
/// where the timestamps do.
std::optional<double> ratedDuration(const comtrade::RecordConfig& config);

/// The duration (see above) of samples at `seconds`; empty for fewer than two.
std::optional<double> timedDuration(std::span<const double> seconds);

/// What the record says about itself, for one whose phasors are not
/// estimated: no groups, no reference, and the nominal frequency (0 where
/// none is given).
RecordSummary summarizeRecord(const comtrade::RecordSource& source);
/// The same, with the duration the held samples' timestamps give where no
/// rate does.
RecordSummary summarizeRecord(const comtrade::RecordSource& source,
                              const comtrade::HeldSamples& samples);

/// The summary without reading the samples: a record timed by its timestamps
/// has no duration here.
RecordSummary summarize(const EstimateRun& analysis);

/// The summary of a record held in memory, whose timestamps give the
/// duration where no rate does.
RecordSummary summarize(const EstimateRun& analysis, const comtrade::HeldSamples& samples);

}  // namespace trivane::recording
