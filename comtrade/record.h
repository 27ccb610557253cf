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
};

/// Reads the configuration of `path` (.cfg or .cff, any letter case) and finds
/// its data. What it reads past is in the configuration's warnings. Throws
/// RecordError.
RecordSource openRecord(const std::string& path);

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
