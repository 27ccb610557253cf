// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/samples.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"

namespace trivane::comtrade {
namespace {

constexpr double kMissingValue = std::numeric_limits<double>::quiet_NaN();
constexpr long long kAsciiMissing = 99999;
// Longer than any real sample line; keeps a file without line ends from
// growing the buffer without bound.
constexpr std::size_t kMinimumLineLimit = 1 << 20;
constexpr std::size_t kReadChunk = 1 << 18;

std::size_t analogBytes(DataFormat format) {
    return format == DataFormat::Binary ? 2 : 4;
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t littleEndian16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

struct ChannelScale {
    double factor = 1.0;
    double offset = 0.0;
    /// Whether a·x + b can leave the range of numbers for some raw value of
    /// the format; only then is each value checked.
    bool mayOverflow = false;
    /// Whether the channel's range holds 99999, which is then a sample, not
    /// the text format's mark of a missing one.
    bool markerIsSample = false;
};

// The largest raw value each format can hold; text has no bound.
double largestRaw(DataFormat format) {
    switch (format) {
        case DataFormat::Binary:
            return 32768.0;
        case DataFormat::Binary32:
            return 2147483648.0;
        case DataFormat::Float32:
            return static_cast<double>(std::numeric_limits<float>::max());
        case DataFormat::Ascii:
            break;
    }
    return std::numeric_limits<double>::max();
}

// a·x + b in the recorded units, then through the ratio when the caller asks
// for the other side of the transformer.
std::vector<ChannelScale> channelScales(const RecordConfig& config, ValueBasis basis,
                                        const std::string& file) {
    std::vector<ChannelScale> scales;
    scales.reserve(config.analog.size());
    for (const AnalogChannel& channel : config.analog) {
        const std::optional<double> ratio = basisFactor(channel, basis);
        if (!ratio && !channel.scalingGiven) {
            throw RecordError::inFile(file, "channel " + visibleText(channel.name) +
                                                " (configuration line " +
                                                std::to_string(channel.line) +
                                                ") does not say whether its values are primary "
                                                "or secondary (a blank P/S flag), so they "
                                                "cannot be converted");
        }
        if (!ratio) {
            throw RecordError::inFile(
                file, "channel " + visibleText(channel.name) + " (configuration line " +
                          std::to_string(channel.line) +
                          ") gives no transformer ratio, so it has no " +
                          (basis == ValueBasis::Primary ? "primary" : "secondary") + " values");
        }
        ChannelScale scale{channel.multiplier * *ratio, channel.offset * *ratio};
        scale.mayOverflow = !std::isfinite(std::abs(scale.factor) * largestRaw(config.format) +
                                           std::abs(scale.offset));
        scale.markerIsSample = channel.maximum > 99999.0;
        scales.push_back(scale);
    }
    return scales;
}

// One analog value of a binary sample; the format's missing marker, or a
// non-finite float, as NaN.
template <DataFormat Format>
double binaryValue(const unsigned char* p, const ChannelScale& scale) {
    if constexpr (Format == DataFormat::Binary) {
        const auto raw = static_cast<std::int16_t>(littleEndian16(p));
        return raw == INT16_MIN ? kMissingValue : scale.factor * raw + scale.offset;
    } else if constexpr (Format == DataFormat::Binary32) {
        const auto raw = static_cast<std::int32_t>(littleEndian32(p));
        return raw == INT32_MIN ? kMissingValue : scale.factor * raw + scale.offset;
    } else {
        const std::uint32_t bits = littleEndian32(p);
        float raw;
        std::memcpy(&raw, &bits, sizeof raw);
        // A non-finite sample is as unusable as a marked one.
        return std::isfinite(raw) ? scale.factor * static_cast<double>(raw) + scale.offset
                                  : kMissingValue;
    }
}

// One channel's values across `count` samples that lie `stride` bytes apart.
// The scale is taken by value: a reference could alias `out`, which would make
// the compiler reload it for every value.
template <DataFormat Format>
void decodeColumn(const unsigned char* p, std::size_t stride, std::size_t count,
                  const ChannelScale scale, double* out) {
    // Four at a time: the loop's own work would otherwise rival the decoding.
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4, p += 4 * stride) {
        out[i] = binaryValue<Format>(p, scale);
        out[i + 1] = binaryValue<Format>(p + stride, scale);
        out[i + 2] = binaryValue<Format>(p + 2 * stride, scale);
        out[i + 3] = binaryValue<Format>(p + 3 * stride, scale);
    }
    for (; i < count; ++i, p += stride) {
        out[i] = binaryValue<Format>(p, scale);
    }
}

}  // namespace

std::uint64_t SampleDecoder::binarySampleBytes(const RecordConfig& config) {
    return 8 + config.analog.size() * analogBytes(config.format) +
           (config.status.size() + 15) / 16 * 2;
}

void checkConvertible(const RecordConfig& config, ValueBasis basis, const std::string& configFile) {
    channelScales(config, basis, configFile);
}

class SampleDecoder::Impl {
public:
    Impl(const RecordConfig& config, std::istream& in, std::string file,
         std::optional<std::uint64_t> byteLength, ValueBasis basis)
        : config_(config),
          in_(in),
          file_(std::move(file)),
          scales_(channelScales(config, basis, file_)),
          analogCount_(config.analog.size()),
          statusCount_(config.status.size()),
          statusWords_((config.status.size() + 15) / 16),
          byteLength_(byteLength) {
        if (config.format != DataFormat::Ascii) {
            checkBinaryLength();
        } else {
            text_.resize(kReadChunk);
        }
    }

    bool read(SampleBlock& block, std::size_t maxSamples) {
        maxSamples = std::max<std::size_t>(1, maxSamples);
        block.firstSample = next_;
        block.count = 0;
        block.analogCount = analogCount_;
        block.statusWords = statusWords_;
        throwPending();
        const std::size_t wanted = samplesToRead(maxSamples);
        if (wanted == 0) {
            if (config_.format == DataFormat::Ascii) {
                rejectAsciiSurplus();
            }
            return false;
        }
        block.seconds.resize(wanted);
        block.timestamps.resize(wanted);
        block.analog.resize(wanted * analogCount_);
        block.status.assign(wanted * statusWords_, 0);
        if (config_.format == DataFormat::Ascii) {
            readAscii(block, wanted);
        } else {
            readBinary(block, wanted);
        }
        if (block.count < wanted) {
            // Damage part way: the samples before it, and the error next time.
            block.seconds.resize(block.count);
            block.timestamps.resize(block.count);
            block.analog.resize(block.count * analogCount_);
            block.status.resize(block.count * statusWords_);
        }
        assignTimes(block.firstSample, block.count, block.timestamps.data(), block.seconds.data());
        noteLastTime(block.seconds.data(), block.count);
        if (ended_ && !pending_) {
            pending_ = std::make_exception_ptr(dataEnds());
        }
        return true;
    }

    /// Samples handed out so far.
    std::uint64_t handedOut() const { return next_ - 1; }

    bool readChannels(ChannelBlock& block, const std::vector<std::size_t>& channels,
                      std::size_t maxSamples) {
        for (const std::size_t channel : channels) {
            if (channel >= analogCount_) {
                throw std::out_of_range("no analog channel " + std::to_string(channel));
            }
        }
        block.values.resize(channels.size());
        if (config_.format == DataFormat::Ascii) {
            // Parsing dominates ASCII; the rows are only rearranged.
            if (!read(rows_, maxSamples)) {
                return false;
            }
            block.firstSample = rows_.firstSample;
            block.count = rows_.count;
            block.seconds = rows_.seconds;
            for (std::size_t k = 0; k < channels.size(); ++k) {
                block.values[k].resize(rows_.count);
                for (std::size_t i = 0; i < rows_.count; ++i) {
                    block.values[k][i] = rows_.analogRow(i)[channels[k]];
                }
            }
            return true;
        }
        maxSamples = std::max<std::size_t>(1, maxSamples);
        block.firstSample = next_;
        block.count = 0;
        const std::size_t wanted = samplesToRead(maxSamples);
        if (wanted == 0) {
            return false;
        }
        fetchBinary(wanted);
        block.seconds.resize(wanted);
        // Only a record without a rate is timed by its timestamps.
        if (config_.rates.empty()) {
            stamps_.resize(wanted);
            for (std::size_t i = 0; i < wanted; ++i) {
                stamps_[i] = timestampAt(bytes_.data() + i * recordBytes_);
            }
        }
        for (std::size_t k = 0; k < channels.size(); ++k) {
            block.values[k].resize(wanted);
            const std::size_t c = channels[k];
            const unsigned char* first = bytes_.data() + 8 + c * analogBytes(config_.format);
            double* out = block.values[k].data();
            switch (config_.format) {
                case DataFormat::Binary:
                    decodeColumn<DataFormat::Binary>(first, recordBytes_, wanted, scales_[c], out);
                    break;
                case DataFormat::Binary32:
                    decodeColumn<DataFormat::Binary32>(first, recordBytes_, wanted, scales_[c],
                                                       out);
                    break;
                default:
                    decodeColumn<DataFormat::Float32>(first, recordBytes_, wanted, scales_[c], out);
                    break;
            }
            if (scales_[c].mayOverflow) {
                checkFinite(c, out, wanted);
            }
        }
        const std::uint64_t first = next_;
        next_ += wanted;
        checkTrailingByte();
        block.count = wanted;
        assignTimes(first, wanted, stamps_.data(), block.seconds.data());
        noteLastTime(block.seconds.data(), wanted);
        return true;
    }

private:
    /// How many samples the next block holds: at most `maxSamples`, and none
    /// past the end of the data. Where the data ends before the count the
    /// configuration declares, the samples up to there are read first, and
    /// the next call says where it ends.
    std::size_t samplesToRead(std::size_t maxSamples) const {
        const std::uint64_t read = next_ - 1;
        if (config_.format != DataFormat::Ascii && read == wholeSamples_ &&
            wholeSamples_ < config_.sampleCount) {
            throw dataEnds();
        }
        const std::uint64_t last =
            config_.format == DataFormat::Ascii ? config_.sampleCount : wholeSamples_;
        return static_cast<std::size_t>(std::min<std::uint64_t>(last - read, maxSamples));
    }

    // Where the data stops, and the time of its last sample, once one was
    // handed out.
    RecordError dataEnds() const {
        std::string reason = "the data ends after " + std::to_string(next_ - 1) + " of the " +
                             std::to_string(config_.sampleCount) +
                             " samples the configuration declares";
        if (next_ > 1) {
            reason += ", at " + numberText(lastSeconds_) + " s";
        }
        return RecordError::atSample(file_, next_, reason + "; what follows is not in the file");
    }

    void noteLastTime(const double* seconds, std::size_t count) {
        if (count > 0) {
            lastSeconds_ = seconds[count - 1];
        }
    }

    void throwPending() {
        if (pending_) {
            std::exception_ptr error = pending_;
            pending_ = nullptr;
            std::rethrow_exception(error);
        }
    }

    [[noreturn]] void failOverflow(std::size_t channel, std::uint64_t sample) const {
        const AnalogChannel& c = config_.analog[channel];
        throw RecordError::atSample(
            file_, sample,
            "channel " + visibleText(c.name) +
                ": a·x + b is beyond the range of numbers (a = " + numberText(c.multiplier) +
                ", b = " + numberText(c.offset) + "): the channel's scaling is wrong");
    }

    // Values of one channel, sample `next_` on.
    void checkFinite(std::size_t channel, const double* values, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (std::isinf(values[i])) {
                failOverflow(channel, next_ + i);
            }
        }
    }

    void checkBinaryLength() {
        if (!byteLength_) {
            throw RecordError::inFile(file_, "the size of the binary data is unknown");
        }
        recordBytes_ = binarySampleBytes(config_);
        // Compared by division, so that a huge sample count cannot overflow.
        const std::uint64_t whole = *byteLength_ / recordBytes_;
        if (whole < config_.sampleCount) {
            // Cut short: read up to the cut, which samplesToRead then reports.
            wholeSamples_ = whole;
            return;
        }
        wholeSamples_ = config_.sampleCount;
        const std::uint64_t surplus = *byteLength_ - config_.sampleCount * recordBytes_;
        // Some writers end the file with one DOS end-of-file byte (0x1A).
        if (surplus > 1) {
            throw RecordError::atSample(file_, config_.sampleCount + 1,
                                        std::to_string(surplus) + " bytes of data beyond the " +
                                            std::to_string(config_.sampleCount) +
                                            " samples the configuration declares");
        }
        trailingBytes_ = surplus;
    }

    static std::int64_t timestampAt(const unsigned char* sample) {
        const std::uint32_t stamp = littleEndian32(sample + 4);
        return stamp == 0xFFFFFFFFU ? kMissingTimestamp : static_cast<std::int64_t>(stamp);
    }

    /// The bytes of the next `wanted` samples into bytes_.
    void fetchBinary(std::size_t wanted) {
        bytes_.resize(wanted * recordBytes_);
        in_.read(reinterpret_cast<char*>(bytes_.data()),
                 static_cast<std::streamsize>(bytes_.size()));
        const auto got = static_cast<std::size_t>(in_.gcount());
        if (got != bytes_.size()) {
            // The size was checked up front; the file changed or failed under us.
            throw RecordError::atSample(file_, next_ + got / recordBytes_,
                                        "the data could not be read");
        }
    }

    void readBinary(SampleBlock& block, std::size_t wanted) {
        fetchBinary(wanted);
        const std::size_t width = analogBytes(config_.format);
        for (std::size_t i = 0; i < wanted; ++i) {
            const unsigned char* p = bytes_.data() + i * recordBytes_;
            block.timestamps[i] = timestampAt(p);
            p += 8;
            double* values = block.analog.data() + i * analogCount_;
            for (std::size_t c = 0; c < analogCount_; ++c, p += width) {
                switch (config_.format) {
                    case DataFormat::Binary:
                        values[c] = binaryValue<DataFormat::Binary>(p, scales_[c]);
                        break;
                    case DataFormat::Binary32:
                        values[c] = binaryValue<DataFormat::Binary32>(p, scales_[c]);
                        break;
                    default:
                        values[c] = binaryValue<DataFormat::Float32>(p, scales_[c]);
                        break;
                }
            }
            for (std::size_t w = 0; w < statusWords_; ++w, p += 2) {
                block.status[i * statusWords_ + w] = littleEndian16(p);
            }
            for (std::size_t c = 0; c < analogCount_; ++c) {
                if (scales_[c].mayOverflow && std::isinf(values[c])) {
                    failOverflow(c, next_ + i);
                }
            }
        }
        block.count = wanted;
        next_ += wanted;
        checkTrailingByte();
    }

    // Some writers end the file with one DOS end-of-file byte (0x1A); read
    // once the last sample is out.
    void checkTrailingByte() {
        if (next_ - 1 == config_.sampleCount && trailingBytes_ > 0) {
            char last = 0;
            in_.read(&last, 1);
            if (in_.gcount() == 1 && last != '\x1A') {
                throw RecordError::atSample(file_, next_,
                                            "1 byte of data beyond the " +
                                                std::to_string(config_.sampleCount) +
                                                " samples the configuration declares");
            }
        }
    }

    // --- ASCII -----------------------------------------------------------

    /// The next non-blank line, or false at the end of the data.
    bool nextLine(const char*& begin, const char*& end) {
        while (true) {
            const char* start = text_.data() + textBegin_;
            const char* stop = text_.data() + textEnd_;
            const void* newline =
                std::memchr(start, lineEnd_, static_cast<std::size_t>(stop - start));
            if (newline == nullptr && !eof_) {
                refill();
                continue;
            }
            if (newline == nullptr && start == stop) {
                return false;
            }
            const char* lineEnd = newline ? static_cast<const char*>(newline) : stop;
            textBegin_ = static_cast<std::size_t>(lineEnd - text_.data()) + (newline ? 1 : 0);
            begin = start;
            end = lineEnd;
            while (end > begin &&
                   (end[-1] == '\r' || end[-1] == ' ' || end[-1] == '\x1A' || end[-1] == '\t')) {
                --end;
            }
            if (end != begin) {
                return true;
            }
        }
    }

    void refill() {
        if (textBegin_ > 0) {
            std::memmove(text_.data(), text_.data() + textBegin_, textEnd_ - textBegin_);
            textEnd_ -= textBegin_;
            textBegin_ = 0;
        }
        const std::size_t limit =
            std::max(kMinimumLineLimit, (analogCount_ + statusCount_ + 2) * 64);
        if (textEnd_ >= limit) {
            throw RecordError::atSample(
                file_, next_, "a sample line longer than " + std::to_string(limit) + " bytes");
        }
        if (text_.size() < textEnd_ + kReadChunk) {
            text_.resize(textEnd_ + kReadChunk);
        }
        in_.read(text_.data() + textEnd_, static_cast<std::streamsize>(kReadChunk));
        const auto got = static_cast<std::size_t>(in_.gcount());
        if (!lineEndKnown_ && got > 0) {
            // Old Mac files end their lines with CR alone.
            const std::string_view first(text_.data() + textEnd_, got);
            lineEnd_ = first.find('\n') == std::string_view::npos &&
                               first.find('\r') != std::string_view::npos
                           ? '\r'
                           : '\n';
            lineEndKnown_ = true;
        }
        textEnd_ += got;
        if (got == 0) {
            eof_ = true;
        }
    }

    [[noreturn]] void failField(std::size_t field, const char* begin, const char* end) const {
        std::string what;
        if (field == 0) {
            what = "sample number";
        } else if (field == 1) {
            what = "timestamp";
        } else if (field - 2 < analogCount_) {
            what = "channel " + visibleText(config_.analog[field - 2].name);
        } else {
            what = "status channel " + visibleText(config_.status[field - 2 - analogCount_].name);
        }
        const std::string_view text(begin, static_cast<std::size_t>(end - begin));
        throw RecordError::atSample(file_, next_,
                                    what + ": " + quoteForMessage(text) + " is not a number");
    }

    void readAscii(SampleBlock& block, std::size_t wanted) {
        std::size_t i = 0;
        try {
            for (; i < wanted; ++i) {
                if (!readAsciiSample(block, i)) {
                    ended_ = true;
                    break;
                }
            }
        } catch (const RecordError&) {
            if (i == 0) {
                throw;
            }
            pending_ = std::current_exception();
        }
        block.count = i;
        if (ended_ && i == 0) {
            throw dataEnds();
        }
    }

    /// False where the data ends before the sample.
    bool readAsciiSample(SampleBlock& block, std::size_t i) {
        const std::size_t fieldCount = 2 + analogCount_ + statusCount_;
        const char* p = nullptr;
        const char* end = nullptr;
        if (!nextLine(p, end)) {
            return false;
        }
        double* values = block.analog.data() + i * analogCount_;
        std::uint16_t* words = block.status.data() + i * statusWords_;
        std::size_t field = 0;
        bool extraBlank = true;
        while (true) {
            const char* fieldEnd =
                static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
            if (fieldEnd == nullptr) {
                fieldEnd = end;
            }
            if (field < fieldCount) {
                storeField(field, p, fieldEnd, block, i, values, words);
            } else {
                extraBlank =
                    extraBlank && trimmed({p, static_cast<std::size_t>(fieldEnd - p)}).empty();
            }
            ++field;
            if (fieldEnd == end) {
                break;
            }
            p = fieldEnd + 1;
        }
        // Some writers end every line with a comma: one blank field more.
        if (field != fieldCount && !(field == fieldCount + 1 && extraBlank)) {
            throw RecordError::atSample(file_, next_,
                                        "expected " + std::to_string(fieldCount) +
                                            " fields, found " + std::to_string(field));
        }
        ++next_;
        return true;
    }

    void storeField(std::size_t field, const char* begin, const char* end, SampleBlock& block,
                    std::size_t i, double* values, std::uint16_t* words) const {
        while (begin < end && *begin == ' ') {
            ++begin;
        }
        while (end > begin && end[-1] == ' ') {
            --end;
        }
        const bool empty = begin == end;
        if (field == 0) {
            return;  // the sample number is only a counter; the position is what counts
        }
        if (field == 1) {
            long long stamp = 0;
            if (!empty && fastInteger(begin, end, stamp)) {
                block.timestamps[i] = stamp;
            } else if (empty || !config_.rates.empty()) {
                // Missing; or, where the rate times the samples, a timestamp
                // it does not need (written with a fraction, say), which is
                // not held against them.
                block.timestamps[i] = kMissingTimestamp;
            } else {
                failField(field, begin, end);
            }
            return;
        }
        if (field - 2 < analogCount_) {
            const std::size_t c = field - 2;
            if (empty) {
                values[c] = kMissingValue;
                return;
            }
            double raw = 0.0;
            long long whole = 0;
            if (fastInteger(begin, end, whole)) {
                if (whole == kAsciiMissing && !scales_[c].markerIsSample) {
                    values[c] = kMissingValue;
                    return;
                }
                raw = static_cast<double>(whole);
            } else {
                const char* start = *begin == '+' ? begin + 1 : begin;
                const auto [stop, error] = numberFromChars(start, end, raw);
                if (error != std::errc() || stop != end || !std::isfinite(raw)) {
                    failField(field, begin, end);
                }
            }
            values[c] = scales_[c].factor * raw + scales_[c].offset;
            if (std::isinf(values[c])) {
                failOverflow(c, next_);
            }
            return;
        }
        const std::size_t s = field - 2 - analogCount_;
        if (empty) {
            return;
        }
        const long long state = integerOf(field, begin, end);
        if (state != 0 && state != 1) {
            throw RecordError::atSample(file_, next_,
                                        "status channel " + visibleText(config_.status[s].name) +
                                            ": " + std::to_string(state) + " is neither 0 nor 1");
        }
        if (state == 1) {
            words[s / 16] = static_cast<std::uint16_t>(words[s / 16] | (1U << (s % 16)));
        }
    }

    long long integerOf(std::size_t field, const char* begin, const char* end) const {
        long long value = 0;
        if (!fastInteger(begin, end, value)) {
            failField(field, begin, end);
        }
        return value;
    }

    // Most ASCII data are integers; this avoids the general number parser.
    static bool fastInteger(const char* p, const char* end, long long& value) {
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+')) {
            negative = *p == '-';
            ++p;
        }
        if (p == end || end - p > 18) {
            return false;
        }
        long long v = 0;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            if (digit > 9) {
                return false;
            }
            v = v * 10 + digit;
        }
        value = negative ? -v : v;
        return true;
    }

    void rejectAsciiSurplus() {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (nextLine(begin, end)) {
            throw RecordError::atSample(file_, config_.sampleCount + 1,
                                        "data beyond the " + std::to_string(config_.sampleCount) +
                                            " samples the configuration declares");
        }
    }

    // --- time ------------------------------------------------------------

    /// Seconds of the `count` samples from number `first` on; `stamps` is
    /// read only for a record without a rate.
    void assignTimes(std::uint64_t first, std::size_t count, const std::int64_t* stamps,
                     double* seconds) {
        if (!config_.rates.empty()) {
            std::size_t i = 0;
            while (i < count) {
                while (first + i > config_.rates[section_].lastSample) {
                    const RateSection& done = config_.rates[section_];
                    sectionStart_ +=
                        static_cast<double>(done.lastSample - sectionFirst_ + 1) / done.rateHz;
                    sectionFirst_ = done.lastSample + 1;
                    ++section_;
                    // A section apart from the one before: a new segment.
                    sectionStart_ = config_.rates[section_].startSeconds.value_or(sectionStart_);
                }
                // The samples of this block in this section, timed in one plain loop.
                const RateSection& section = config_.rates[section_];
                const auto end = static_cast<std::size_t>(
                    std::min<std::uint64_t>(count, section.lastSample - first + 1));
                for (; i < end; ++i) {
                    seconds[i] = sectionStart_ +
                                 static_cast<double>(first + i - sectionFirst_) / section.rateHz;
                }
            }
            return;
        }
        // Without a rate, the timestamps are the only clock.
        const double unit = config_.timestampSeconds();
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t stamp = stamps[i];
            const std::uint64_t n = first + i;
            if (stamp == kMissingTimestamp) {
                throw RecordError::atSample(
                    file_, n, "no timestamp, and the record has no sampling rate to time it by");
            }
            if (n == 1) {
                firstTimestamp_ = stamp;
            } else if (stamp < lastTimestamp_) {
                throw RecordError::atSample(file_, n, "the timestamp goes back in time");
            }
            lastTimestamp_ = stamp;
            seconds[i] = static_cast<double>(stamp - firstTimestamp_) * unit;
        }
    }

    const RecordConfig& config_;
    std::istream& in_;
    std::string file_;
    std::vector<ChannelScale> scales_;
    std::size_t analogCount_;
    std::size_t statusCount_;
    std::size_t statusWords_;
    std::optional<std::uint64_t> byteLength_;
    std::uint64_t next_ = 1;

    std::uint64_t recordBytes_ = 0;
    std::uint64_t wholeSamples_ = 0;  ///< binary samples the data holds, up to the count
    std::uint64_t trailingBytes_ = 0;
    std::exception_ptr pending_;  ///< damage found after the samples last handed out
    std::vector<unsigned char> bytes_;
    std::vector<std::int64_t> stamps_;
    SampleBlock rows_;  ///< ASCII samples on their way to a ChannelBlock

    std::vector<char> text_;
    char lineEnd_ = '\n';
    bool lineEndKnown_ = false;
    std::size_t textBegin_ = 0;
    std::size_t textEnd_ = 0;
    bool eof_ = false;

    std::size_t section_ = 0;
    double sectionStart_ = 0.0;
    std::uint64_t sectionFirst_ = 1;
    std::int64_t firstTimestamp_ = 0;
    std::int64_t lastTimestamp_ = 0;
    double lastSeconds_ = 0.0;  ///< of the last sample handed out
    bool ended_ = false;        ///< the text data ended before the declared count
};

SampleDecoder::SampleDecoder(const RecordConfig& config, std::istream& in, std::string file,
                             std::optional<std::uint64_t> byteLength, ValueBasis basis)
    : impl_(std::make_unique<Impl>(config, in, std::move(file), byteLength, basis)) {}

SampleDecoder::~SampleDecoder() = default;

// Damage after the first sample is a break: what came before it stands.
bool SampleDecoder::read(SampleBlock& block, std::size_t maxSamples) {
    try {
        return impl_->read(block, maxSamples);
    } catch (const DataBreak&) {
        throw;
    } catch (const RecordError& error) {
        if (impl_->handedOut() > 0) {
            throw DataBreak(error.what());
        }
        throw;
    }
}

bool SampleDecoder::readChannels(ChannelBlock& block, const std::vector<std::size_t>& channels,
                                 std::size_t maxSamples) {
    try {
        return impl_->readChannels(block, channels, maxSamples);
    } catch (const DataBreak&) {
        throw;
    } catch (const RecordError& error) {
        if (impl_->handedOut() > 0) {
            throw DataBreak(error.what());
        }
        throw;
    }
}

std::optional<double> basisFactor(const AnalogChannel& channel, ValueBasis basis) {
    const bool recordedThere =
        basis == ValueBasis::AsRecorded ||
        (channel.scaling == Scaling::Primary) == (basis == ValueBasis::Primary);
    if (recordedThere) {
        return 1.0;
    }
    // A blank P/S flag: which side the values are on is unknown.
    if (!channel.scalingGiven || !channel.primary || !channel.secondary ||
        !(*channel.primary > 0.0) || !(*channel.secondary > 0.0)) {
        return std::nullopt;
    }
    return basis == ValueBasis::Primary ? *channel.primary / *channel.secondary
                                        : *channel.secondary / *channel.primary;
}

bool convertsTo(const RecordConfig& config, ValueBasis basis) {
    return std::all_of(config.analog.begin(), config.analog.end(), [basis](const AnalogChannel& c) {
        return basisFactor(c, basis).has_value();
    });
}

}  // namespace trivane::comtrade
