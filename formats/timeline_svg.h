// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "recording/estimate_run.h"

// A record's timeline as one picture: a group's waveforms above, and the
// magnitudes of its sequence components below, on one time axis. Plain SVG
// text, so that any front end can write or show it.

namespace trivane::recording {

/// One line of the picture: values at times; NaN breaks the line.
struct TimelineTrace {
    std::string name;
    std::vector<double> seconds;
    std::vector<double> values;
};

struct Timeline {
    std::string title;
    std::string waveformUnit;
    std::array<TimelineTrace, 3> waveforms;   ///< phases A, B, C, sample by sample
    std::array<TimelineTrace, 3> components;  ///< |I0|, |I1|, |I2|, window by window
    /// Where the record's data breaks off (cut short or damaged), the
    /// reader's reason; the picture holds what came before it. Empty for a
    /// whole record.
    std::string breaksOff;
    double breaksOffAfter = 0.0;  ///< the time of the last sample read before the break
};

/// The timeline of `analysis`' group `group` (an index into its groups):
/// every sample of its channels, or where there are more than `maxPoints`,
/// the least and greatest of each stretch, so that peaks survive; and the
/// components of every window the analysis gives, or where there are more
/// than `maxPoints`, the least and greatest of each stretch of time; both
/// within the analysis' time range. A long record's timeline takes no more
/// room than a short one's. Where the data breaks off, what came before the break, and
/// breaksOff says why. Throws RecordError where not one sample can be read.
Timeline timelineOf(const EstimateRun& analysis, std::size_t group, std::size_t maxPoints = 4000);

/// A standalone SVG document: the waveforms above, |I0|, |I1|, |I2| below,
/// the time axis shared and labelled in milliseconds. Each line differs in
/// dash pattern as well as colour, so that the picture reads in grey print.
/// A timeline whose data breaks off says after which time.
std::string timelineSvg(const Timeline& timeline);

}  // namespace trivane::recording
