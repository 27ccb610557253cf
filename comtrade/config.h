// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comtrade/code_pages.h"
#include "comtrade/date_time.h"

// What a COMTRADE configuration (.cfg, or the first section of a .cff) says
// about its record. Parsing trusts nothing: every count is checked against the
// lines that follow it, and every error names the file and the line.

namespace trivane::comtrade {

enum class DataFormat { Ascii, Binary, Binary32, Float32 };

/// Whether a channel's a·x + b gives primary or secondary values.
enum class Scaling { Primary, Secondary };

struct AnalogChannel {
    int number = 0;  ///< An as written
    std::string name;
    std::string phase;
    std::string circuit;
    std::string unit;
    double multiplier = 1.0;  ///< a
    double offset = 0.0;      ///< b
    double skewMicroseconds = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    /// Transformer ratio; absent in 1991 records, which give 10 fields.
    std::optional<double> primary;
    std::optional<double> secondary;
    Scaling scaling = Scaling::Primary;
    /// False where the P/S flag is blank: the values are as recorded, but
    /// which side of the transformer they are is unknown.
    bool scalingGiven = true;
    int line = 0;  ///< configuration line, for messages about this channel
};

struct StatusChannel {
    int number = 0;
    std::string name;
    std::string phase;
    std::string circuit;
    int normalState = 0;
};

/// One sampling-rate section: samples up to and including `lastSample`
/// (counted from 1 across the whole record) are taken at `rateHz`.
struct RateSection {
    double rateHz = 0.0;
    std::uint64_t lastSample = 0;
    /// Seconds of the section's first sample from the record's first, where
    /// the timestamps place it apart from where the sections before it end
    /// (a record of separate segments); empty: where they end.
    std::optional<double> startSeconds = std::nullopt;
};

struct RecordConfig {
    std::string station;
    std::string device;
    /// 1991, 1999 or 2013: the rules the file is read by, which its lines'
    /// layout decides where the year it writes is none of those.
    int revision = 1991;
    std::vector<AnalogChannel> analog;
    std::vector<StatusChannel> status;
    /// Nominal line frequency; empty where the record gives none (0).
    std::optional<double> nominalFrequency;
    /// Empty when the record has no fixed rate (nrates = 0): times then come
    /// from the timestamps.
    std::vector<RateSection> rates;
    std::uint64_t sampleCount = 0;
    DateTime start;
    DateTime trigger;
    DataFormat format = DataFormat::Ascii;
    double timeMultiplier = 1.0;
    /// Timestamps count nanoseconds where the start time has a nanosecond
    /// fraction (2013), else microseconds.
    bool nanosecondTimestamps = false;
    std::string timeCode;   ///< 2013 only, as written
    std::string localCode;  ///< 2013 only
    std::string timeQuality;
    std::string leapSecond;
    /// What the record gets wrong in fields no number needs, read past:
    /// "file:line: what was found and how it was read".
    std::vector<std::string> warnings;

    /// Seconds per timestamp unit, including the multiplier.
    double timestampSeconds() const;
};

/// How the text of a record's files is read where it is not UTF-8: in the
/// code page named, else in the one its bytes fit (see code_pages.h).
struct TextOptions {
    std::optional<CodePage> codePage;
};

/// Parses configuration text. `file` names it in errors; `firstLine` is the
/// line number of the text's first line within that file (a .cff section
/// starts below its header). Throws RecordError.
RecordConfig parseConfig(std::string_view text, const std::string& file, int firstLine = 1,
                         const TextOptions& options = {});

std::string_view formatName(DataFormat format);

}  // namespace trivane::comtrade
