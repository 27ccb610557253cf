// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "comtrade/samples.h"

// A record held whole in memory, for a front end that shows it and moves a
// cursor through it. Streaming stays the way to read records of any size;
// holding one is refused past a limit, before anything is allocated.

namespace trivane::comtrade {

/// About 256 MB of values: far beyond a relay's or a recorder's fault record.
inline constexpr std::uint64_t kMaxHeldValues = std::uint64_t{1} << 25;

struct HeldSamples {
    ValueBasis basis = ValueBasis::AsRecorded;
    std::vector<double> seconds;              ///< from the record's first sample
    std::vector<std::vector<double>> analog;  ///< per channel, per sample; NaN = missing
    /// Where the data breaks off (cut short or damaged), what the reader said
    /// there; the samples before it are held. Empty for a whole record.
    std::string breaksOff;

    std::size_t size() const { return seconds.size(); }
};

/// Every sample of the record's analog channels, or those before the data
/// breaks off. Throws RecordError where not one sample can be read, and when
/// the record holds more than `maxValues` values (times included).
HeldSamples holdSamples(const RecordSource& source, ValueBasis basis,
                        std::uint64_t maxValues = kMaxHeldValues);

}  // namespace trivane::comtrade
