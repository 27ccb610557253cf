// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/event_summary.h"
#include "comtrade/config.h"
#include "recording/estimate_run.h"

// Two records of one fault, made at the two ends of a line, put on one time
// base: the local record's. The offset is what the remote record's times
// (seconds from its first sample) take to become the local's.
//
// First the clocks: each record's start time, less its time code where both
// give one. A difference of whole quarter hours beyond what two records of
// one fault can lie apart is taken as a time zone, and said. Then the fault's
// inception in both, as the superimposed quantities show it: where the clocks
// agree with it to within two samples, the clocks are used, which hold to far
// less than a sample where they are synchronised; where they do not, the
// inceptions are, which hold to about a sample. A user's offset replaces both.

namespace trivane::analysis {

enum class AlignmentBasis { Clocks, Inception, Given, None };

/// "clocks", "inception", "given" or "none".
std::string_view alignmentBasisName(AlignmentBasis basis);

struct RecordAlignment {
    /// Added to the remote record's times, they are the local record's.
    double offsetSeconds = 0.0;
    AlignmentBasis by = AlignmentBasis::None;
    /// The remote's start less the local's, as their clocks say (time codes
    /// taken out where both give one); empty where either start is unknown.
    std::optional<double> clockDifferenceSeconds;
    /// Whole quarter hours of the clocks' difference taken as a time zone.
    double timeZoneSeconds = 0.0;
    /// The local's inception less the remote's.
    std::optional<double> inceptionOffsetSeconds;
    /// How far clocks and inceptions may differ and still agree: two samples
    /// of the record sampled more slowly.
    double toleranceSeconds = 0.0;
    /// How the offset was found, in a sentence or two.
    std::string explanation;
};

/// One record as the alignment takes it.
struct AlignedEnd {
    const comtrade::RecordConfig& config;
    /// The earliest fault inception found in it, seconds from its first sample.
    std::optional<double> inceptionSeconds;
    /// The longest time between two of its samples.
    double sampleSeconds = 0.0;
};

RecordAlignment alignRecords(const AlignedEnd& local, const AlignedEnd& remote,
                             std::optional<double> givenOffsetSeconds = std::nullopt);

/// Where a record's first fault begins, seconds from its first sample: the
/// first sample at which any channel of its groups, voltages as well as
/// currents, differs from itself a cycle earlier by a tenth of that change's
/// largest (and four times the quiet cycle's), about the inception the
/// summary found in the currents, which a current that sets off smoothly
/// crosses a sample or so late. Empty where the summary found no fault.
std::optional<double> inceptionSeconds(const recording::EstimateRun& run,
                                       const EventSummary& summary);

/// The same from two analysed records and their summaries.
RecordAlignment alignRecords(const recording::EstimateRun& local, const EventSummary& localSummary,
                             const recording::EstimateRun& remote,
                             const EventSummary& remoteSummary,
                             std::optional<double> givenOffsetSeconds = std::nullopt);

}  // namespace trivane::analysis
