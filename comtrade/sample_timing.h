// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "comtrade/config.h"

// What a record's timestamps say of its times, read before its samples are,
// where its rates time them. Rates and timestamps should agree; where they do
// not, the record is read as the stamps show it and the warnings say so once:
//  - stamps that jump between rate sections: a record of separate segments,
//    each section timed from its first stamp and by its rate within it;
//  - a declared rate that evenly spaced stamps contradict: the one whose
//    cycles of the signal come nearer the nominal frequency times the samples;
//  - stamps that disagree with the rate in any other way, by more than a
//    sample: said, and the rate times them;
//  - every stamp 0: said, and the rate times them; every stamp missing
//    (0xFFFFFFFF, or blank in text): the rate times them, which is what the
//    writer meant.
// Only a few stamps per section are read (its first ones and its last), so a
// binary record costs a few reads here; a text record one pass over its line
// ends.

namespace trivane::comtrade {

/// Where a record's samples are.
struct DataExtent {
    std::string file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

/// Sets the sections' startSeconds, and a rate the stamps and the signal
/// correct, in `config`, with a warning for each kind of disagreement.
/// Returns the seconds the record spans (from its first sample to the end of
/// its last, by its times), or empty where nothing tells. Damage is left to
/// the decoder to report.
std::optional<double> surveyTiming(RecordConfig& config, const DataExtent& data);

}  // namespace trivane::comtrade
