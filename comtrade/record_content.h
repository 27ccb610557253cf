// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/held_samples.h"
#include "comtrade/record.h"

// A whole record in memory as a writer takes it: the configuration, every
// sample (analog values as recorded, status states, timestamps) and the
// texts for people, so that it can be written again in another form, cut
// to a stretch of time or cut down to some channels.

namespace trivane::comtrade {

struct RecordContent {
    RecordConfig config;
    std::vector<double> seconds;  ///< from the first sample, as the reader times them
    /// Where the first sample lay in the record this was cut from.
    double cutFromSeconds = 0.0;
    std::vector<std::int64_t> timestamps;  ///< raw; kMissingTimestamp where missing
    /// Per analog channel, per sample: a·x + b as recorded; NaN where missing.
    std::vector<std::vector<double>> analog;
    /// Per status channel, per sample: 0 or 1.
    std::vector<std::vector<std::uint8_t>> status;
    /// The header and information files' bytes, where the record has them.
    std::optional<std::string> header;
    std::optional<std::string> information;
    /// What was left of a text past kCompanionLimit bytes: the kinds cut.
    std::vector<std::string> textsCut;
    /// The files the record was read from, which no writer may replace.
    std::vector<std::string> sourceFiles;
    /// Where the data breaks off, what the reader said there; the samples
    /// before it are held.
    std::string breaksOff;

    std::size_t size() const { return seconds.size(); }
};

/// Every sample of the record, or those before its data breaks off. Throws
/// RecordError where not one sample can be read, and where the record holds
/// more than `maxValues` values (analog, status and times together).
RecordContent readRecordContent(const RecordSource& source,
                                std::uint64_t maxValues = kMaxHeldValues);

/// The samples from `fromSeconds` to `toSeconds` (either end open), as a
/// record of their own: the start time moved to the first of them, the rate
/// sections and the timestamps counted from there. Throws RecordError,
/// naming `file`, where no sample lies within.
RecordContent samplesBetween(const RecordContent& content, std::optional<double> fromSeconds,
                             std::optional<double> toSeconds, const std::string& file);

/// Only the analog and status channels `names` names, in the record's order.
/// A name matches a channel's whole name (blanks around it ignored; letter
/// case only where that picks one channel). Throws RecordError, naming
/// `file`, for a name no channel has.
RecordContent channelsNamed(const RecordContent& content, const std::vector<std::string>& names,
                            const std::string& file);

}  // namespace trivane::comtrade
