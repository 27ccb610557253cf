// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/sample_timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "comtrade/record_error.h"
#include "comtrade/samples.h"
#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

// Stamps read per section from its start, to tell how they are spaced.
constexpr std::uint64_t kHeadSamples = 64;
// Samples of a section whose signal tells a rate from a rate.
constexpr std::size_t kSignalSamples = 8192;
// Jumps named one by one in the warning; the rest are counted.
constexpr std::size_t kNamedJumps = 10;

using Stamps = std::map<std::uint64_t, std::int64_t>;

// The stamps of the samples `wanted` (sorted, 1-based) that the data holds,
// and how many samples it holds.
struct StampsRead {
    Stamps stamps;
    std::uint64_t samples = 0;
};

StampsRead binaryStamps(const RecordConfig& config, const DataExtent& data,
                        const std::set<std::uint64_t>& wanted) {
    StampsRead read;
    const std::uint64_t bytes = SampleDecoder::binarySampleBytes(config);
    read.samples = std::min(config.sampleCount, data.length / bytes);
    std::ifstream in(data.file, std::ios::binary);
    for (const std::uint64_t n : wanted) {
        if (n > read.samples || !in) {
            break;
        }
        in.seekg(static_cast<std::streamoff>(data.offset + (n - 1) * bytes + 4));
        unsigned char p[4] = {};
        in.read(reinterpret_cast<char*>(p), 4);
        if (in.gcount() != 4) {
            break;
        }
        const std::uint32_t stamp =
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        read.stamps[n] = stamp == 0xFFFFFFFFU ? kMissingTimestamp : std::int64_t{stamp};
    }
    return read;
}

bool blankLine(const char* begin, const char* end) {
    for (const char* p = begin; p < end; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\x1A') {
            return false;
        }
    }
    return true;
}

// The timestamp field of a sample line; missing where blank or not a whole
// number (which the decoder reads past where a rate times the samples).
std::int64_t textStamp(std::string_view line) {
    const auto first = line.find(',');
    if (first == std::string_view::npos) {
        return kMissingTimestamp;
    }
    const auto second = line.find(',', first + 1);
    const auto value = parseInteger(line.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
    return value ? *value : kMissingTimestamp;
}

// One pass over the line ends; only the wanted lines' stamps are parsed.
StampsRead textStamps(const RecordConfig& config, const DataExtent& data,
                      const std::set<std::uint64_t>& wanted) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    StampsRead read;
    std::ifstream in(data.file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(data.offset));
    std::vector<char> buffer;
    std::size_t kept = 0;  // bytes of a line cut by the last chunk
    std::uint64_t remaining = data.length;
    char lineEnd = 0;
    auto next = wanted.begin();
    while (remaining > 0 && read.samples < config.sampleCount) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, remaining));
        buffer.resize(kept + chunk);
        in.read(buffer.data() + kept, static_cast<std::streamsize>(chunk));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) {
            break;
        }
        remaining -= got;
        const std::size_t size = kept + got;
        if (lineEnd == 0) {
            const std::string_view first(buffer.data(), size);
            lineEnd = first.find('\n') == std::string_view::npos &&
                              first.find('\r') != std::string_view::npos
                          ? '\r'
                          : '\n';
        }
        const bool last = remaining == 0 || got < chunk;
        const char* p = buffer.data();
        const char* end = buffer.data() + size;
        while (p < end && read.samples < config.sampleCount) {
            const void* found = std::memchr(p, lineEnd, static_cast<std::size_t>(end - p));
            if (found == nullptr && !last) {
                break;
            }
            const char* stop = found ? static_cast<const char*>(found) : end;
            if (!blankLine(p, stop)) {
                ++read.samples;
                if (next != wanted.end() && *next == read.samples) {
                    read.stamps[read.samples] = textStamp({p, static_cast<std::size_t>(stop - p)});
                    ++next;
                }
            }
            p = found ? stop + 1 : end;
        }
        kept = static_cast<std::size_t>(end - p);
        std::memmove(buffer.data(), p, kept);
        if (last) {
            break;
        }
    }
    return read;
}

// Samples per cycle of the liveliest channel's signal over samples counted
// from 0, by its rising zero crossings about its mean; empty where it crosses
// too seldom to tell.
std::optional<double> samplesPerCycleOf(const std::vector<std::vector<double>>& channels) {
    const std::vector<double>* liveliest = nullptr;
    double widest = 0.0;
    for (const auto& values : channels) {
        double low = INFINITY;
        double high = -INFINITY;
        for (const double x : values) {
            if (std::isfinite(x)) {
                low = std::min(low, x);
                high = std::max(high, x);
            }
        }
        if (high - low > widest) {
            widest = high - low;
            liveliest = &values;
        }
    }
    if (liveliest == nullptr) {
        return std::nullopt;
    }
    double sum = 0.0;
    std::size_t count = 0;
    for (const double x : *liveliest) {
        if (std::isfinite(x)) {
            sum += x;
            ++count;
        }
    }
    const double mean = sum / static_cast<double>(count);
    std::vector<double> crossings;
    for (std::size_t i = 1; i < liveliest->size(); ++i) {
        const double a = (*liveliest)[i - 1] - mean;
        const double b = (*liveliest)[i] - mean;
        if (a < 0.0 && b >= 0.0) {
            crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
        }
    }
    if (crossings.size() < 4) {
        return std::nullopt;
    }
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

// The analog values of samples first..last (1-based) of the record.
std::vector<std::vector<double>> samplesOf(const RecordConfig& config, const DataExtent& data,
                                           std::uint64_t first, std::uint64_t last) {
    std::vector<std::vector<double>> channels(config.analog.size());
    std::ifstream in(data.file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(data.offset));
    try {
        SampleDecoder decoder(config, in, data.file, data.length, ValueBasis::AsRecorded);
        SampleBlock block;
        while (decoder.read(block, 4096)) {
            for (std::size_t i = 0; i < block.count; ++i) {
                const std::uint64_t n = block.firstSample + i;
                if (n < first) {
                    continue;
                }
                if (n > last) {
                    return channels;
                }
                for (std::size_t c = 0; c < channels.size(); ++c) {
                    channels[c].push_back(block.analogRow(i)[c]);
                }
            }
        }
    } catch (const RecordError&) {
        // What was read before the damage is the signal there is.
    }
    return channels;
}

std::string sampleRange(std::uint64_t first, std::uint64_t last) {
    return "samples " + std::to_string(first) + "-" + std::to_string(last);
}

class Survey {
public:
    Survey(RecordConfig& config, const DataExtent& data) : config_(config), data_(data) {}

    std::optional<double> run() {
        std::set<std::uint64_t> wanted;
        std::uint64_t first = 1;
        for (const RateSection& section : config_.rates) {
            for (std::uint64_t n = first; n <= section.lastSample && n < first + kHeadSamples;
                 ++n) {
                wanted.insert(n);
            }
            wanted.insert(section.lastSample);
            first = section.lastSample + 1;
        }
        if (config_.rates.empty()) {
            wanted.insert(1);
            wanted.insert(config_.sampleCount);
        }
        read_ = config_.format == DataFormat::Ascii ? textStamps(config_, data_, wanted)
                                                    : binaryStamps(config_, data_, wanted);
        if (read_.samples == 0) {
            return std::nullopt;
        }
        if (config_.rates.empty()) {
            return timestampedSpan();
        }
        judgeStamps();
        return ratedSpan();
    }

private:
    std::optional<double> timestampedSpan() const {
        if (read_.samples < 2) {
            return std::nullopt;
        }
        const auto first = read_.stamps.find(1);
        const auto last = read_.stamps.find(config_.sampleCount);
        if (first == read_.stamps.end() || last == read_.stamps.end() ||
            first->second == kMissingTimestamp || last->second == kMissingTimestamp) {
            return std::nullopt;
        }
        return static_cast<double>(last->second - first->second) * config_.timestampSeconds();
    }

    // From the first sample to the end of the last the data holds.
    double ratedSpan() const {
        double start = 0.0;
        std::uint64_t first = 1;
        for (const RateSection& section : config_.rates) {
            start = section.startSeconds.value_or(start);
            const std::uint64_t last = std::min(section.lastSample, read_.samples);
            if (last < section.lastSample) {
                return start + static_cast<double>(last + 1 - first) / section.rateHz;
            }
            start += static_cast<double>(section.lastSample + 1 - first) / section.rateHz;
            first = section.lastSample + 1;
        }
        return start;
    }

    std::optional<std::int64_t> stamp(std::uint64_t n) const {
        const auto found = read_.stamps.find(n);
        if (found == read_.stamps.end() || found->second == kMissingTimestamp) {
            return std::nullopt;
        }
        return found->second;
    }

    // Seconds from stamp `from` to stamp `to`, which should be about
    // `expected`. Binary stamps are 32 bits, and a long record's wrap round:
    // their difference is the one nearest what is expected.
    double between(std::int64_t from, std::int64_t to, double expected) const {
        const double unit = config_.timestampSeconds();
        const double units = static_cast<double>(to - from);
        if (config_.format == DataFormat::Ascii) {
            return units * unit;
        }
        // Taken round only where that makes them agree with what is
        // expected, as stamps that merely wrapped do.
        constexpr double kWrap = 4294967296.0;
        const double wound = units + kWrap * std::round((expected / unit - units) / kWrap);
        const bool agrees = std::abs(wound * unit - expected) <= 0.01 * std::abs(expected) + unit;
        return (agrees ? wound : units) * unit;
    }

    double secondsOf(std::int64_t stamp, double expected) const {
        return between(origin_, stamp, expected);
    }

    void judgeStamps() {
        bool any = false;
        bool allZero = true;
        for (const auto& [n, value] : read_.stamps) {
            if (value != kMissingTimestamp) {
                any = true;
                allZero = allZero && value == 0;
            }
        }
        if (!any) {
            return;  // no stamps at all: the rate is the only clock, as meant
        }
        if (allZero) {
            if (read_.samples > 1) {
                config_.warnings.push_back(data_.file +
                                           ": every timestamp is 0; the sampling rate times the "
                                           "samples");
            }
            return;
        }
        const auto origin = stamp(1);
        if (!origin) {
            return;
        }
        origin_ = *origin;
        std::uint64_t first = 1;
        double start = 0.0;
        for (std::size_t k = 0; k < config_.rates.size() && first <= read_.samples; ++k) {
            RateSection& section = config_.rates[k];
            const std::uint64_t last = std::min(section.lastSample, read_.samples);
            if (k > 0) {
                start = sectionStart(k, first, start);
            }
            if (judgeWithin(k, first, last)) {
                // Said already, with the verdict on which clock is right.
                start += static_cast<double>(section.lastSample + 1 - first) / section.rateHz;
                first = section.lastSample + 1;
                continue;
            }
            for (const std::uint64_t n : {first, last}) {
                if (const auto s = stamp(n)) {
                    const double byRate = start + static_cast<double>(n - first) / section.rateHz;
                    const double off = secondsOf(*s, byRate) - byRate;
                    if (std::abs(off) > 1.0 / section.rateHz) {
                        ++disagreements_;
                        if (std::abs(off) > std::abs(worst_.seconds)) {
                            worst_ = {n, off};
                        }
                    }
                }
            }
            start += static_cast<double>(section.lastSample + 1 - first) / section.rateHz;
            first = section.lastSample + 1;
        }
        sayJumps();
        sayDisagreements();
    }

    // Where section k (first sample `first`) starts: where the one before
    // ends, `byRate`; or, where the stamps step from the sample before to
    // its first by more than two samples' periods, a gap between segments,
    // at its first stamp.
    double sectionStart(std::size_t k, std::uint64_t first, double byRate) {
        const auto at = stamp(first);
        const auto before = stamp(first - 1);
        if (!at || !before) {
            return byRate;
        }
        const double period =
            std::max(1.0 / config_.rates[k - 1].rateHz, 1.0 / config_.rates[k].rateHz);
        const double step = between(*before, *at, period);
        const double lastBefore = secondsOf(*before, byRate - period);
        const double startsAt = lastBefore + step;
        if (!(step > 2.0 * period) || !(startsAt > byRate)) {
            return byRate;
        }
        config_.rates[k].startSeconds = startsAt;
        jumps_.push_back({first - 1, lastBefore, step});
        return startsAt;
    }

    // Whether section k's stamps run as its rate does, from `first` to
    // `last`; where they run evenly at another rate, the signal decides, and
    // true says the section's stamps were judged so.
    bool judgeWithin(std::size_t k, std::uint64_t first, std::uint64_t last) {
        RateSection& section = config_.rates[k];
        const auto a = stamp(first);
        const auto b = stamp(last);
        if (!a || !b || last <= first) {
            return false;
        }
        const double byRate = static_cast<double>(last - first) / section.rateHz;
        const double byStamps = between(*a, *b, byRate);
        if (std::abs(byStamps - byRate) <= 1.0 / section.rateHz || !(byStamps > 0.0) ||
            !evenlySpaced(first, last, byStamps)) {
            return false;  // at most a sample apart, or uneven: the section ends tell
        }
        // Steps of the rate's period in whole units of the stamps are the
        // rate itself, written as coarsely as the stamps can: they drift
        // from it, but do not contradict it.
        const double pace = byStamps / static_cast<double>(last - first);
        if (std::abs(pace - 1.0 / section.rateHz) < config_.timestampSeconds()) {
            coarse_ = true;
            return false;
        }
        ++contradicted_;
        double stampRate = static_cast<double>(last - first) / byStamps;
        // A whole number of hertz within what the stamps' resolution tells:
        // the quotient only misses it by their rounding.
        const double resolution = stampRate * config_.timestampSeconds() / byStamps;
        if (std::abs(stampRate - std::round(stampRate)) <= resolution) {
            stampRate = std::round(stampRate);
        }
        if (!rateNote_.empty()) {
            // One section said in full; the others follow its verdict.
            if (rateVerdictStamps_) {
                section.rateHz = stampRate;
            }
            return true;
        }
        rateNote_ = data_.file + ": " + sampleRange(first, last) + " lie evenly " +
                    numberText(byStamps / static_cast<double>(last - first) * 1e6) +
                    " \u00B5s apart by their timestamps (" + numberText(stampRate) +
                    " Hz), not at the declared " + numberText(section.rateHz) + " Hz";
        const auto perCycle =
            config_.nominalFrequency
                ? samplesPerCycleOf(samplesOf(
                      config_, data_, first, std::min<std::uint64_t>(last, first + kSignalSamples)))
                : std::nullopt;
        if (!perCycle) {
            rateNote_ +=
                ", and the signal's cycles cannot tell which is right; the declared rate "
                "times them";
            return true;
        }
        const double nominal = *config_.nominalFrequency;
        const double byStampsHz = stampRate / *perCycle;
        const double byRateHz = section.rateHz / *perCycle;
        rateVerdictStamps_ = std::abs(byStampsHz - nominal) < std::abs(byRateHz - nominal);
        rateNote_ += "; the signal's cycles come to " + numberText(byStampsHz) +
                     " Hz by the timestamps and " + numberText(byRateHz) +
                     " Hz by the rate, so the " +
                     (rateVerdictStamps_ ? "timestamps' rate" : "declared rate") +
                     ", nearer the nominal " + numberText(nominal) + " Hz, times them";
        if (rateVerdictStamps_) {
            section.rateHz = stampRate;
        }
        return true;
    }

    // Whether the stamps read from the section's start go at the pace of its
    // whole span, within half a sample each.
    bool evenlySpaced(std::uint64_t first, std::uint64_t last, double byStamps) const {
        const double pace = byStamps / static_cast<double>(last - first);
        const auto a = stamp(first);
        for (std::uint64_t n = first + 1; n <= last && n < first + kHeadSamples; ++n) {
            const auto s = stamp(n);
            if (!s) {
                return false;
            }
            const double t = between(*a, *s, pace * static_cast<double>(n - first));
            if (std::abs(t - pace * static_cast<double>(n - first)) > pace / 2) {
                return false;
            }
        }
        return true;
    }

    void sayJumps() {
        if (jumps_.empty()) {
            return;
        }
        std::string text = data_.file + ": the timestamps jump between sampling-rate sections (";
        for (std::size_t i = 0; i < jumps_.size() && i < kNamedJumps; ++i) {
            const Jump& jump = jumps_[i];
            text += (i > 0 ? ", " : "") + std::string("by ") + numberText(jump.seconds) +
                    " s after sample " + std::to_string(jump.after) + " at " + numberText(jump.at) +
                    " s";
        }
        if (jumps_.size() > kNamedJumps) {
            text += ", and " + std::to_string(jumps_.size() - kNamedJumps) + " more";
        }
        text += "), so the record is " + std::to_string(jumps_.size() + 1) +
                " segments with gaps between them: each section is timed from its first "
                "timestamp, and by its rate within it";
        config_.warnings.push_back(text);
    }

    void sayDisagreements() {
        if (!rateNote_.empty()) {
            config_.warnings.push_back(
                rateNote_ +
                (contradicted_ > 1
                     ? " (and so in " + std::to_string(contradicted_ - 1) + " more sections alike)"
                     : std::string()));
        }
        if (disagreements_ > 0) {
            config_.warnings.push_back(
                data_.file + ": the timestamps and the sampling rates disagree by more than a " +
                "sample at " + std::to_string(disagreements_) +
                (disagreements_ > 1 ? " section ends, most at sample "
                                    : " section end, at sample ") +
                std::to_string(worst_.sample) + ", where the timestamp is " +
                numberText(std::abs(worst_.seconds) * 1e3) + " ms " +
                (worst_.seconds > 0 ? "later" : "earlier") + " than the rates make it" +
                (coarse_ ? " (the timestamps step by the rates' periods in whole units, and so "
                           "drift)"
                         : "") +
                "; the rates time the samples");
        }
    }

    struct Disagreement {
        std::uint64_t sample = 0;
        double seconds = 0.0;  ///< the stamp's time less the rates'
    };

    struct Jump {
        std::uint64_t after = 0;  ///< the last sample before the jump
        double at = 0.0;          ///< its time
        double seconds = 0.0;     ///< from it to the next sample
    };

    RecordConfig& config_;
    const DataExtent& data_;
    StampsRead read_;
    std::int64_t origin_ = 0;
    std::vector<Jump> jumps_;
    std::size_t disagreements_ = 0;
    Disagreement worst_;
    std::size_t contradicted_ = 0;
    std::string rateNote_;
    bool rateVerdictStamps_ = false;
    bool coarse_ = false;  ///< stamps that step by a rate's period in whole units
};

}  // namespace

std::optional<double> surveyTiming(RecordConfig& config, const DataExtent& data) {
    return Survey(config, data).run();
}

}  // namespace trivane::comtrade
