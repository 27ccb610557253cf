// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/config.h"

// The data part of a record (.dat, or the last section of a .cff), decoded a
// block at a time so that memory does not grow with the file.

namespace trivane::comtrade {

/// Which values a channel reports: a·x + b as recorded, or converted with the
/// channel's transformer ratio.
enum class ValueBasis { AsRecorded, Primary, Secondary };

/// What takes a channel's recorded values (a·x + b) to `basis`: 1 where they
/// are recorded there, its transformer ratio where it gives one, empty where
/// it gives none and so has no such values.
std::optional<double> basisFactor(const AnalogChannel& channel, ValueBasis basis);

/// Whether the record's samples can be read in `basis`: every analog channel
/// converts, as the decoder converts them all.
bool convertsTo(const RecordConfig& config, ValueBasis basis);

inline constexpr std::int64_t kMissingTimestamp = std::numeric_limits<std::int64_t>::min();

/// Consecutive samples, sample-major. A missing analog value is NaN.
struct SampleBlock {
    std::uint64_t firstSample = 1;  ///< 1-based number of the first sample here
    std::size_t count = 0;
    std::size_t analogCount = 0;
    std::size_t statusWords = 0;
    std::vector<double> seconds;  ///< from the record's first sample
    std::vector<std::int64_t> timestamps;
    std::vector<double> analog;  ///< count × analogCount
    /// count × statusWords; status channel k is bit k % 16 of word k / 16.
    std::vector<std::uint16_t> status;

    const double* analogRow(std::size_t i) const { return analog.data() + i * analogCount; }
    bool statusBit(std::size_t i, std::size_t channel) const {
        return ((status[i * statusWords + channel / 16] >> (channel % 16)) & 1U) != 0;
    }
};

/// Consecutive samples of chosen analog channels, channel-major, for work
/// that goes one channel at a time. A missing value is NaN.
struct ChannelBlock {
    std::uint64_t firstSample = 1;  ///< 1-based number of the first sample here
    std::size_t count = 0;
    std::vector<double> seconds;  ///< from the record's first sample
    /// One array of `count` values per chosen channel, in the order chosen.
    std::vector<std::vector<double>> values;
};

/// Throws RecordError, naming `configFile`, where a channel of `config` has
/// no values in `basis` (no transformer ratio, or no side to convert from):
/// a fault of the configuration, said before any data is read.
void checkConvertible(const RecordConfig& config, ValueBasis basis, const std::string& configFile);

/// Decodes samples from `in`. `byteLength` is how many bytes the data holds
/// (the file's size, or a .cff section's declared size); it is required for the
/// binary formats and checked against the sample count before anything is
/// read. Errors name `file` and the sample. Throws RecordError.
class SampleDecoder {
public:
    SampleDecoder(const RecordConfig& config, std::istream& in, std::string file,
                  std::optional<std::uint64_t> byteLength, ValueBasis basis);
    ~SampleDecoder();
    SampleDecoder(const SampleDecoder&) = delete;
    SampleDecoder& operator=(const SampleDecoder&) = delete;

    /// Replaces `block` with the next samples (at most `maxSamples`, at least
    /// one); false once every sample has been read.
    bool read(SampleBlock& block, std::size_t maxSamples = 4096);

    /// Like read(), but only the analog channels `channels` (indices into the
    /// configuration's analog channels), each into its own array; binary data
    /// are decoded straight into those arrays, and other channels skipped.
    /// Damage is reported as read() reports it. Do not mix with read().
    bool readChannels(ChannelBlock& block, const std::vector<std::size_t>& channels,
                      std::size_t maxSamples = 4096);

    /// Bytes one binary sample takes: number, timestamp, analog values and
    /// status words.
    static std::uint64_t binarySampleBytes(const RecordConfig& config);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace trivane::comtrade
