// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/writer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "comtrade/calendar.h"
#include "comtrade/companion_texts.h"
#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"

namespace trivane::comtrade {
namespace {

// The whole steps each integer format writes a value in. ASCII keeps to the
// range in which 99999 can only mean a missing sample.
constexpr double kAsciiRange = 99998.0;
constexpr double kBinaryRange = 32767.0;
constexpr double kBinary32Range = 2147483647.0;
// Text holds any whole number; this only keeps a given a from making one
// that a double no longer counts exactly.
constexpr double kAsciiGivenRange = 1e15;
constexpr std::uint32_t kMissingStamp = 0xFFFFFFFFU;
constexpr std::size_t kNamedChanges = 5;

std::string shortest(double value) {
    char text[32];
    const auto end = numberToChars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

double integerRange(DataFormat format) {
    switch (format) {
        case DataFormat::Binary:
            return kBinaryRange;
        case DataFormat::Binary32:
            return kBinary32Range;
        case DataFormat::Ascii:
        case DataFormat::Float32:
            break;
    }
    return kAsciiRange;
}

std::string formatWords(DataFormat format) {
    switch (format) {
        case DataFormat::Binary:
            return "BINARY's 16 bits";
        case DataFormat::Binary32:
            return "BINARY32's 32 bits";
        case DataFormat::Ascii:
            return "ASCII's five digits";
        case DataFormat::Float32:
            break;
    }
    return "FLOAT32";
}

void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// --- text --------------------------------------------------------------

// The plain Latin letter of U+00C0..U+017F, two letters where one is two.
std::string_view plainLetter(char32_t c) {
    static constexpr std::string_view kLatin1 =
        "AAAAAA?CEEEEIIIIDNOOOOOxOUUUUY??aaaaaa?ceeeeiiiidnooooo/ouuuuy?y";
    static constexpr std::string_view kExtendedA =
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
        "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    static_assert(kLatin1.size() == 64 && kExtendedA.size() == 128);
    switch (c) {
        case 0xC6:
            return "AE";
        case 0xDE:
            return "Th";
        case 0xDF:
            return "ss";
        case 0xE6:
            return "ae";
        case 0xFE:
            return "th";
        case 0x152:
            return "OE";
        case 0x153:
            return "oe";
        default:
            break;
    }
    if (c >= 0xC0 && c <= 0xFF) {
        return kLatin1.substr(c - 0xC0, 1);
    }
    if (c >= 0x100 && c <= 0x17F) {
        return kExtendedA.substr(c - 0x100, 1);
    }
    return "?";
}

// The text rules of the revision written, with what they changed.
class TextRules {
public:
    explicit TextRules(int revision) : ascii_(revision < 2013) {}

    /// A configuration field: no line break, and no comma where a comma would
    /// split it (`mayHoldCommas` for the station, whose commas are read back).
    std::string field(std::string_view text, bool mayHoldCommas = false) {
        std::string out = text_(text, false);
        for (char& c : out) {
            if (c == '\r' || c == '\n') {
                c = ' ';
            } else if (c == ',' && !mayHoldCommas) {
                c = ';';
            }
        }
        if (out != text) {
            changed_.emplace_back(text, out);
        }
        return out;
    }

    /// A text for people, its line ends and tabs kept.
    std::string text(std::string_view text) { return text_(text, true); }

    bool ascii() const { return ascii_; }

    /// The note on the fields changed, or empty.
    std::string note() const {
        if (changed_.empty()) {
            return {};
        }
        std::string out =
            std::to_string(changed_.size()) + (changed_.size() == 1 ? " field" : " fields") +
            (ascii_ ? " held characters beyond ASCII, which a record before 2013 does not take: a "
                      "Latin letter with a mark is written as the plain letter and any other such "
                      "character as \"?\" ("
                    : " were not UTF-8, or held a comma or a line break: written as UTF-8 read "
                      "from Latin-1, with \";\" for a comma and a blank for a line break (");
        for (std::size_t i = 0; i < changed_.size() && i < kNamedChanges; ++i) {
            out += (i > 0 ? ", " : "") + quoteForMessage(changed_[i].first) + " as " +
                   quoteForMessage(changed_[i].second);
        }
        if (changed_.size() > kNamedChanges) {
            out += ", and " + std::to_string(changed_.size() - kNamedChanges) + " more";
        }
        return out + ")";
    }

private:
    std::string text_(std::string_view text, bool keepLayout) const {
        if (!ascii_) {
            return isValidUtf8(text) ? std::string(text) : toUtf8(text);
        }
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            char32_t c = 0;
            std::size_t length = decodeUtf8(text.substr(i), c);
            if (length == 0) {
                c = static_cast<unsigned char>(text[i]);  // a Latin-1 byte, as the reader takes it
                length = 1;
            }
            i += length;
            const bool layout = keepLayout && (c == '\n' || c == '\r' || c == '\t');
            if ((c >= 0x20 && c < 0x7F) || layout) {
                out += static_cast<char>(c);
            } else if (c < 0x80 || c == 0xA0) {
                out += ' ';
            } else {
                out += plainLetter(c);
            }
        }
        return out;
    }

    bool ascii_;
    std::vector<std::pair<std::string, std::string>> changed_;
};

// --- scaling -----------------------------------------------------------

struct EncodedChannel {
    AnalogChannel channel;    ///< with the a, b, min and max written
    std::vector<double> raw;  ///< NaN where missing
};

bool usableFactor(double a) {
    return std::isfinite(a) && a != 0.0;
}

// Whether every value is a whole number of the channel's own steps within
// `range`; those numbers into `raw`.
bool onOwnSteps(const AnalogChannel& channel, const std::vector<double>& values, double range,
                std::vector<double>& raw) {
    const double a = channel.multiplier;
    const double b = channel.offset;
    if (!usableFactor(a) || !std::isfinite(b)) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        if (std::isnan(v)) {
            raw[i] = v;
            continue;
        }
        const double k = (v - b) / a;
        const double whole = std::round(k);
        // What a·k + b lost when the reader formed it, taken back.
        const double slack = 1e-6 + 1e-9 * (std::abs(k) + std::abs(b / a));
        if (!(std::abs(k - whole) <= slack) || std::abs(whole) > range) {
            return false;
        }
        raw[i] = whole;
    }
    return true;
}

std::string whyRescaled(const AnalogChannel& channel, DataFormat recorded, double range) {
    if (recorded == DataFormat::Float32) {
        return "it was recorded as FLOAT32";
    }
    if (!usableFactor(channel.multiplier)) {
        return "its a of " + numberText(channel.multiplier) + " gives no steps";
    }
    return "its own steps of " + numberText(channel.multiplier) +
           " do not fit, or its values are not whole steps of them, within ±" + numberText(range);
}

EncodedChannel scaledChannel(const AnalogChannel& channel, const std::vector<double>& values,
                             DataFormat recorded, const WriteOptions& options,
                             std::vector<std::string>& notes) {
    EncodedChannel out{channel, std::vector<double>(values.size())};
    AnalogChannel& c = out.channel;
    const bool floats = options.format == DataFormat::Float32;
    const std::string name = "channel " + visibleText(channel.name);
    if (options.scaling == ScaleChoice::AsGiven || floats) {
        if (!usableFactor(c.multiplier) || !std::isfinite(c.offset)) {
            if (options.scaling == ScaleChoice::AsGiven) {
                throw WriteError(name + ": a = " + numberText(c.multiplier) + " gives no steps");
            }
            c.multiplier = 1.0;
            c.offset = 0.0;
        }
        const double range = options.format == DataFormat::Ascii ? kAsciiGivenRange
                             : floats ? static_cast<double>(std::numeric_limits<float>::max())
                                      : integerRange(options.format);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double x = (values[i] - c.offset) / c.multiplier;
            out.raw[i] = floats ? static_cast<double>(static_cast<float>(x)) : std::round(x);
            if (std::isfinite(values[i]) && !(std::abs(out.raw[i]) <= range)) {
                throw WriteError(name + ": the value " + numberText(values[i]) + " at sample " +
                                 std::to_string(i + 1) + " is beyond the range of " +
                                 std::string(formatName(options.format)) +
                                 " in steps of a = " + numberText(c.multiplier));
            }
        }
    } else {
        const double range = integerRange(options.format);
        if (!onOwnSteps(c, values, range, out.raw)) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            for (const double v : values) {
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
            if (low > high) {
                low = high = 0.0;
            }
            c.offset = low / 2.0 + high / 2.0;
            c.multiplier = (high / 2.0 - low / 2.0) / range;
            if (!(c.multiplier >= std::numeric_limits<double>::min())) {
                // One value throughout: any step holds it.
                c.multiplier = (c.offset != 0.0 ? std::abs(c.offset) : 1.0) / range;
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                out.raw[i] =
                    std::clamp(std::round((values[i] - c.offset) / c.multiplier), -range, range);
            }
            notes.push_back(name + ": written in steps of " + numberText(c.multiplier) + " " +
                            visibleText(c.unit) + " (a = " + shortest(c.multiplier) + ", b = " +
                            shortest(c.offset) + "), the finest " + formatWords(options.format) +
                            " allow over its values from " + numberText(low) + " to " +
                            numberText(high) + ", as " + whyRescaled(channel, recorded, range) +
                            "; every value is within half a step of the one recorded");
        }
    }
    // What the reader will make of the numbers written, against the values.
    double worst = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::isfinite(values[i])) {
            worst = std::max(worst, std::abs(c.multiplier * out.raw[i] + c.offset - values[i]));
        }
    }
    if (floats && worst > 0.0) {
        notes.push_back(name + ": FLOAT32 holds about seven digits; its values are within " +
                        numberText(worst) + " " + visibleText(c.unit) + " of those recorded");
    }
    if (options.scaling == ScaleChoice::Best) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const double r : out.raw) {
            if (!std::isnan(r)) {
                low = std::min(low, r);
                high = std::max(high, r);
            }
        }
        const double range = floats ? 0.0 : integerRange(options.format);
        c.minimum = low <= high ? low : -range;
        c.maximum = low <= high ? high : range;
    }
    return out;
}

// --- configuration -----------------------------------------------------

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// "dd/mm/yyyy,hh:mm:ss.ffffff" (1991: "mm/dd/yy,...") with `digits` of fraction.
std::string dateTimeText(const DateTime& time, int revision, int digits) {
    if (!time.given) {
        return ",";
    }
    DateTime t = time;
    if (const auto at = nanosecondsOf(time); at && time.fractionDigits > digits) {
        t = dateTimeAt(*at, digits);
    }
    std::uint64_t fraction = t.fraction;
    for (int d = t.fractionDigits; d < digits; ++d) {
        fraction *= 10;
    }
    for (int d = t.fractionDigits; d > digits; --d) {
        fraction /= 10;  // not a day on the calendar: its fraction only cut
    }
    char fractionText[16];
    std::snprintf(fractionText, sizeof fractionText, "%0*llu", digits,
                  static_cast<unsigned long long>(fraction));
    char year[8];
    std::snprintf(year, sizeof year, revision == 1991 ? "%02d" : "%04d",
                  revision == 1991 ? t.year % 100 : t.year);
    const std::string date = revision == 1991
                                 ? twoDigits(t.month) + "/" + twoDigits(t.day) + "/" + year
                                 : twoDigits(t.day) + "/" + twoDigits(t.month) + "/" + year;
    return date + "," + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) +
           "." + fractionText;
}

std::string configurationText(const RecordConfig& config,
                              const std::vector<EncodedChannel>& channels,
                              const WriteOptions& options, TextRules& text,
                              std::vector<std::string>& notes) {
    const std::string& end = options.lineEnd;
    const int revision = options.revision;
    std::string cfg = text.field(config.station, true) + "," + text.field(config.device);
    if (revision != 1991) {
        cfg += "," + std::to_string(revision);
    }
    cfg += end;
    cfg += std::to_string(channels.size() + config.status.size()) + "," +
           std::to_string(channels.size()) + "A," + std::to_string(config.status.size()) + "D" +
           end;
    std::vector<std::string> withoutRatio;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const AnalogChannel& c = channels[i].channel;
        cfg += std::to_string(i + 1) + "," + text.field(c.name) + "," + text.field(c.phase) + "," +
               text.field(c.circuit) + "," + text.field(c.unit) + "," + shortest(c.multiplier) +
               "," + shortest(c.offset) + "," + shortest(c.skewMicroseconds) + "," +
               shortest(c.minimum) + "," + shortest(c.maximum);
        if (revision != 1991) {
            const bool ratio = c.primary && c.secondary && *c.primary > 0.0 && *c.secondary > 0.0;
            if (!ratio) {
                withoutRatio.push_back(visibleText(c.name));
            }
            cfg += "," + (ratio ? shortest(*c.primary) : "0") + "," +
                   (ratio ? shortest(*c.secondary) : "0") + "," +
                   (!c.scalingGiven                 ? ""
                    : c.scaling == Scaling::Primary ? "P"
                                                    : "S");
        }
        cfg += end;
    }
    if (!withoutRatio.empty()) {
        notes.push_back("the record gives no transformer ratio for " +
                        std::to_string(withoutRatio.size()) +
                        (withoutRatio.size() == 1 ? " channel (" : " channels (") +
                        withoutRatio.front() + (withoutRatio.size() > 1 ? ", ..." : "") +
                        "); written as 0:0, which says so: their values are as recorded only");
    }
    for (std::size_t i = 0; i < config.status.size(); ++i) {
        const StatusChannel& s = config.status[i];
        cfg += std::to_string(i + 1) + "," + text.field(s.name);
        if (revision != 1991) {
            cfg += "," + text.field(s.phase) + "," + text.field(s.circuit);
        }
        cfg += "," + std::to_string(s.normalState) + end;
    }
    cfg += shortest(config.nominalFrequency.value_or(0.0)) + end;
    cfg += std::to_string(config.rates.size()) + end;
    if (config.rates.empty()) {
        cfg += "0," + std::to_string(config.sampleCount) + end;
    }
    for (const RateSection& section : config.rates) {
        cfg += shortest(section.rateHz) + "," + std::to_string(section.lastSample) + end;
    }
    // Nanoseconds are a 2013 form; before it the timestamps go on counting
    // them through the multiplier.
    const bool nanoseconds = config.start.fractionDigits > 6;
    const int digits = nanoseconds && revision == 2013 ? 9 : 6;
    double multiplier = config.timeMultiplier;
    if (nanoseconds && revision != 2013) {
        multiplier *= 1e-3;
        notes.push_back(
            "the start time's nanoseconds are rounded to microseconds, which is all "
            "a " +
            std::to_string(revision) +
            " record's times hold; the timestamps still count nanoseconds, through "
            "a multiplier of " +
            shortest(multiplier));
    }
    cfg += dateTimeText(config.start, revision, digits) + end;
    cfg += dateTimeText(config.trigger, revision, digits) + end;
    cfg += std::string(formatName(options.format)) + end;
    if (revision != 1991) {
        cfg += shortest(multiplier) + end;
    } else if (multiplier != 1.0) {
        notes.push_back("a 1991 record has no timestamp multiplier: the multiplier " +
                        shortest(multiplier) + " is left out and the timestamps are as held");
    }
    if (revision == 2013) {
        cfg += text.field(config.timeCode) + "," + text.field(config.localCode) + end;
        cfg += text.field(config.timeQuality) + "," + text.field(config.leapSecond) + end;
    } else if (!config.timeCode.empty() || !config.localCode.empty() ||
               !config.timeQuality.empty() || !config.leapSecond.empty()) {
        notes.push_back("the time code " + quoteForMessage(config.timeCode) +
                        ", the local code and the time quality have no place in a " +
                        std::to_string(revision) + " record and are left out");
    }
    return cfg;
}

// --- data --------------------------------------------------------------

std::string dataBytes(const RecordContent& content, const std::vector<EncodedChannel>& channels,
                      const WriteOptions& options, std::vector<std::string>& notes) {
    const std::size_t samples = content.size();
    const std::size_t words = (content.status.size() + 15) / 16;
    std::string out;
    std::size_t unheld = 0;
    if (options.format == DataFormat::Ascii) {
        out.reserve(samples * (channels.size() * 7 + content.status.size() * 2 + 16));
        for (std::size_t i = 0; i < samples; ++i) {
            out += std::to_string(i + 1);
            out += ',';
            if (content.timestamps[i] != kMissingTimestamp) {
                out += std::to_string(content.timestamps[i]);
            }
            for (const EncodedChannel& c : channels) {
                out += ',';
                const double raw = c.raw[i];
                out += std::isnan(raw) ? std::string("99999")
                                       : std::to_string(static_cast<long long>(raw));
            }
            for (const auto& states : content.status) {
                out += ',';
                out += states[i] != 0 ? '1' : '0';
            }
            out += options.lineEnd;
        }
        return out;
    }
    const std::size_t width = options.format == DataFormat::Binary ? 2 : 4;
    out.reserve(samples * (8 + channels.size() * width + words * 2));
    // Binary timestamps have no sign: stamps that count from before the first
    // sample are moved up together, which keeps every time between them.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    for (const std::int64_t stamp : content.timestamps) {
        if (stamp != kMissingTimestamp) {
            lowest = std::min(lowest, stamp);
            highest = std::max(highest, stamp);
        }
    }
    const std::int64_t shift =
        lowest < 0 && highest - lowest < std::int64_t{kMissingStamp} ? -lowest : 0;
    if (shift > 0) {
        notes.push_back("the timestamps count from " + std::to_string(lowest) +
                        ", which a binary record's unsigned timestamps cannot hold: they are "
                        "written " +
                        std::to_string(shift) + " higher, every time between them kept");
    }
    for (std::size_t i = 0; i < samples; ++i) {
        putLittleEndian(out, i + 1, 4);
        const std::int64_t stamp = content.timestamps[i] == kMissingTimestamp
                                       ? kMissingTimestamp
                                       : content.timestamps[i] + shift;
        std::uint32_t written = kMissingStamp;
        if (stamp != kMissingTimestamp && stamp >= 0 && stamp < kMissingStamp) {
            written = static_cast<std::uint32_t>(stamp);
        } else if (stamp != kMissingTimestamp) {
            if (content.config.rates.empty()) {
                throw WriteError("sample " + std::to_string(i + 1) + ": the timestamp " +
                                 std::to_string(stamp) +
                                 " is beyond the 32 bits a binary record's timestamps hold, and "
                                 "the record is timed by its timestamps; write it as ASCII");
            }
            ++unheld;
        }
        putLittleEndian(out, written, 4);
        for (const EncodedChannel& c : channels) {
            const double raw = c.raw[i];
            switch (options.format) {
                case DataFormat::Binary:
                    putLittleEndian(out,
                                    std::isnan(raw) ? 0x8000U
                                                    : static_cast<std::uint16_t>(
                                                          static_cast<std::int16_t>(raw)),
                                    2);
                    break;
                case DataFormat::Binary32:
                    putLittleEndian(out,
                                    std::isnan(raw) ? 0x80000000U
                                                    : static_cast<std::uint32_t>(
                                                          static_cast<std::int32_t>(raw)),
                                    4);
                    break;
                default: {
                    const auto value = static_cast<float>(raw);
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &value, sizeof bits);
                    putLittleEndian(out, bits, 4);
                    break;
                }
            }
        }
        for (std::size_t w = 0; w < words; ++w) {
            std::uint32_t word = 0;
            for (std::size_t k = 0; k < 16 && w * 16 + k < content.status.size(); ++k) {
                word |= static_cast<std::uint32_t>(content.status[w * 16 + k][i] & 1U) << k;
            }
            putLittleEndian(out, word, 2);
        }
    }
    if (unheld > 0) {
        notes.push_back(std::to_string(unheld) +
                        " timestamps lie beyond the 32 bits a binary timestamp holds and are "
                        "written as missing; the rates time the samples");
    }
    return out;
}

std::optional<std::string> companion(const std::optional<std::string>& bytes, const char* kind,
                                     TextRules& text, std::vector<std::string>& notes) {
    if (!bytes) {
        return std::nullopt;
    }
    std::string written = text.text(*bytes);
    if (written != *bytes) {
        notes.push_back(std::string("the ") + kind +
                        (text.ascii() ? " holds characters beyond ASCII, which a 1999 record "
                                        "does not take: written plain and with \"?\""
                                      : " is not UTF-8: read as Latin-1 and written as UTF-8"));
    }
    return written;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A new file beside `path` that nothing else has.
std::pair<std::string, std::FILE*> freshFileBeside(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string stem = "." + target.filename().string() + ".part-";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::filesystem::path candidate = target;
        candidate.replace_filename(stem + std::to_string(::getpid()) + "-" +
                                   std::to_string(attempt));
        // "x": created here or not at all, so no other file is ever written over.
        if (std::FILE* file = std::fopen(candidate.string().c_str(), "wbx")) {
            return {candidate.string(), file};
        }
        if (errno != EEXIST) {
            throw WriteError("cannot write " + path + ": " + std::strerror(errno));
        }
    }
    throw WriteError("cannot write " + path + ": no name is free beside it");
}

}  // namespace

bool revisionHolds(int revision, DataFormat format) {
    return revision == 2013 || format == DataFormat::Ascii || format == DataFormat::Binary;
}

EncodedRecord encodeRecord(const RecordContent& content, const WriteOptions& options) {
    if (options.revision != 1991 && options.revision != 1999 && options.revision != 2013) {
        throw WriteError("there is no revision " + std::to_string(options.revision) +
                         " (1991, 1999 or 2013)");
    }
    RecordConfig config = content.config;
    config.sampleCount = content.size();
    if (!config.rates.empty() && config.rates.back().lastSample != content.size()) {
        throw WriteError("the rate sections end at sample " +
                         std::to_string(config.rates.back().lastSample) + " but the record holds " +
                         std::to_string(content.size()) + " samples");
    }
    EncodedRecord encoded;
    std::vector<std::string>& notes = encoded.notes;
    if (!content.breaksOff.empty()) {
        notes.push_back("the record's data breaks off after " + std::to_string(content.size()) +
                        " samples; those are written (" + content.breaksOff + ")");
    }
    std::vector<EncodedChannel> channels;
    channels.reserve(config.analog.size());
    for (std::size_t c = 0; c < config.analog.size(); ++c) {
        channels.push_back(
            scaledChannel(config.analog[c], content.analog[c], config.format, options, notes));
    }
    TextRules text(options.revision);
    encoded.configuration = configurationText(config, channels, options, text, notes);
    if (const std::string changed = text.note(); !changed.empty()) {
        notes.push_back(changed);
    }
    encoded.data = dataBytes(content, channels, options, notes);
    encoded.header = companion(content.header, "header", text, notes);
    encoded.information = companion(content.information, "information file", text, notes);
    if (options.format == DataFormat::Float32 && config.format != DataFormat::Float32 &&
        !config.analog.empty()) {
        notes.push_back(
            "FLOAT32 does not say the steps the values were recorded in, from which "
            "the level taken as no signal comes: that level now follows the values");
    }
    for (const std::string& kind : content.textsCut) {
        notes.push_back("only the first " + std::to_string(kCompanionLimit / 1024) +
                        " KiB of the " + lowerCase(kind) + " were read, and so written");
    }
    for (EncodedChannel& c : channels) {
        encoded.analog.push_back(std::move(c.channel));
    }
    return encoded;
}

std::string combinedFile(const EncodedRecord& encoded, DataFormat format,
                         const std::string& lineEnd) {
    const auto section = [&](const std::string& text) {
        return text.empty() || text.back() == '\n' || text.back() == '\r' ? text : text + lineEnd;
    };
    std::string out = "--- file type: CFG ---" + lineEnd + section(encoded.configuration);
    if (encoded.information) {
        out += "--- file type: INF ---" + lineEnd + section(*encoded.information);
    }
    if (encoded.header) {
        out += "--- file type: HDR ---" + lineEnd + section(*encoded.header);
    }
    out += "--- file type: DAT " + std::string(formatName(format));
    if (format != DataFormat::Ascii) {
        out += ": " + std::to_string(encoded.data.size());
    }
    out += " ---" + lineEnd;
    out += encoded.data;
    return out;
}

WrittenRecord writeRecord(const RecordContent& content, const std::string& path,
                          const WriteOptions& options) {
    const std::filesystem::path target(path);
    const std::string extension = target.extension().string();
    const std::string lowered = lowerCase(extension);
    if (lowered != ".cfg" && lowered != ".cff") {
        throw WriteError(path + ": a record is written as FILE.cfg (with its .dat) or FILE.cff");
    }
    if (!revisionHolds(options.revision, options.format)) {
        throw WriteError(std::string(formatName(options.format)) + " is a 2013 data format; a " +
                         std::to_string(options.revision) + " record is ASCII or BINARY");
    }
    if (lowered == ".cff" && options.revision != 2013) {
        throw WriteError(path + ": one .cff file is a 2013 form; write a .cfg for " +
                         std::to_string(options.revision));
    }
    const EncodedRecord encoded = encodeRecord(content, options);
    std::vector<FileBytes> files;
    WrittenRecord written;
    written.notes = encoded.notes;
    if (lowered == ".cff") {
        files.push_back({path, combinedFile(encoded, options.format, options.lineEnd)});
    } else {
        // The companions' extensions in the letter case of the configuration's.
        const bool upper = extension == ".CFG";
        const auto beside = [&](const char* lower) {
            std::filesystem::path p = target;
            std::string e = lower;
            if (upper) {
                std::transform(e.begin(), e.end(), e.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            }
            return p.replace_extension(e).string();
        };
        const std::pair<const std::optional<std::string>*, const char*> texts[] = {
            {&encoded.header, ".hdr"}, {&encoded.information, ".inf"}};
        for (const auto& [bytes, name] : texts) {
            const std::string companionPath = beside(name);
            if (*bytes) {
                files.push_back({companionPath, **bytes});
            } else if (std::filesystem::exists(companionPath)) {
                written.notes.push_back(companionPath +
                                        " was there before and is left as it was: it is not this "
                                        "record's");
            }
        }
        // The configuration last: where a rename fails, no new configuration
        // names data that is not there.
        files.push_back({beside(".dat"), encoded.data});
        files.push_back({path, encoded.configuration});
    }
    for (const FileBytes& file : files) {
        std::error_code error;
        for (const std::string& source : content.sourceFiles) {
            if (std::filesystem::equivalent(file.path, source, error)) {
                throw WriteError(file.path + ": is a file of the record being read (" + source +
                                 "); it is never written over");
            }
        }
    }
    writeFilesWhole(files);
    // Named as a reader looks for them: the configuration first.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        written.files.push_back(file->path);
    }
    return written;
}

void writeFilesWhole(const std::vector<FileBytes>& files) {
    std::vector<std::string> parts;
    const auto discard = [&parts] {
        for (const std::string& part : parts) {
            if (!part.empty()) {
                std::remove(part.c_str());
            }
        }
    };
    try {
        for (const FileBytes& file : files) {
            auto [part, stream] = freshFileBeside(file.path);
            parts.push_back(part);
            const bool whole =
                std::fwrite(file.bytes.data(), 1, file.bytes.size(), stream) == file.bytes.size() &&
                std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
            const int writeError = errno;
            if (std::fclose(stream) != 0 || !whole) {
                throw WriteError("cannot write " + file.path + ": " +
                                 std::strerror(whole ? errno : writeError));
            }
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::error_code error;
            std::filesystem::rename(parts[i], files[i].path, error);
            if (error) {
                throw WriteError("cannot write " + files[i].path + ": " + error.message());
            }
            parts[i].clear();
        }
    } catch (...) {
        discard();
        throw;
    }
}

}  // namespace trivane::comtrade
