// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "comtrade/config.h"
#include "comtrade/samples.h"

// Where a record's parts are: a .cfg with its .dat beside it, or a single .cff
// whose sections hold both.

namespace trivane::comtrade {

struct RecordSource {
    std::string configFile;  ///< the file configuration errors name
    RecordConfig config;
    std::string dataFile;
    std::uint64_t dataOffset = 0;  ///< where the samples start in dataFile
    /// Bytes of sample data; for a .cff's ASCII section, up to the end of the file.
    std::uint64_t dataLength = 0;
    /// Seconds from the first sample to the trigger, as the start and trigger
    /// times give them; empty where they cannot be measured against each
    /// other, and where the trigger lies far outside the record (a
    /// placeholder such as 1970-01-01 before a later start).
    std::optional<double> triggerSeconds;
};

/// Reads the configuration of `path` (.cfg or .cff, any letter case), finds
/// its data and reads what its timestamps say of its times (see
/// sample_timing.h). What it reads past is in the configuration's warnings.
/// Throws RecordError.
RecordSource openRecord(const std::string& path, const TextOptions& options = {});

/// The samples the data can hold at most: the declared count, or fewer where
/// the data is too short for it. What to size anything by before reading.
std::uint64_t samplesTheDataCanHold(const RecordSource& source);

/// Streams a record's samples from its data file.
class RecordReader {
public:
    RecordReader(const RecordSource& source, ValueBasis basis);

    /// The next block of at most `maxSamples` samples; false at the end.
    bool read(SampleBlock& block, std::size_t maxSamples = 4096) {
        return decoder_->read(block, maxSamples);
    }

    /// The next block of the analog channels `channels` only; false at the end.
    bool readChannels(ChannelBlock& block, const std::vector<std::size_t>& channels,
                      std::size_t maxSamples = 4096) {
        return decoder_->readChannels(block, channels, maxSamples);
    }

private:
    std::ifstream file_;
    std::optional<SampleDecoder> decoder_;
};

}  // namespace trivane::comtrade
