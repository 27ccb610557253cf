// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/config.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

// The configuration's lines, handed out one at a time so that a count can
// never ask for more lines than the file holds.
class ConfigLines {
public:
    ConfigLines(std::string_view text, const std::string& file, int firstLine,
                std::vector<std::string>& warnings)
        : text_(text), file_(file), lineNumber_(firstLine - 1), warnings_(warnings) {}

    bool atEnd() const { return position_ >= text_.size(); }

    /// The next line; a missing one is an error naming what was expected.
    std::string_view next(const char* expected) {
        if (atEnd()) {
            throw RecordError::atLine(file_, lineNumber_ + 1,
                                      std::string("the configuration ends before ") + expected);
        }
        return take();
    }

    /// The next line, or empty at the end (for the lines later revisions
    /// added and older writers leave out).
    std::optional<std::string_view> nextOptional() {
        while (!atEnd()) {
            const std::string_view line = take();
            if (!trimmed(line).empty()) {
                return line;
            }
        }
        return std::nullopt;
    }

    /// The next line that is not blank, left to be read.
    std::optional<std::string_view> peekOptional() const {
        ConfigLines ahead = *this;
        return ahead.nextOptional();
    }

    int lineNumber() const { return lineNumber_; }

    [[noreturn]] void fail(const std::string& reason) const {
        throw RecordError::atLine(file_, lineNumber_, reason);
    }

    /// Something no number needs is wrong on the current line: said, and read past.
    void warn(const std::string& reason) const {
        warnings_.push_back(file_ + ":" + std::to_string(lineNumber_) + ": " + reason);
    }

private:
    std::string_view take() {
        const auto end = text_.find('\n', position_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view line = text_.substr(position_, stop - position_);
        position_ = stop == text_.size() ? stop : stop + 1;
        ++lineNumber_;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\x1A')) {
            line.remove_suffix(1);
        }
        return line;
    }

    std::string_view text_;
    const std::string& file_;
    std::size_t position_ = 0;
    int lineNumber_;
    std::vector<std::string>& warnings_;
};

// A field of the configuration's text, which is UTF-8 by now, quoted safely.
std::string quoted(std::string_view text) {
    return quoteForMessage(toUtf8(text));
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text (some writers save the configuration so) as UTF-8.
std::string fromUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() / 2);
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(text[i]);
        const auto second = static_cast<unsigned char>(text[i + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < text.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

// The configuration as lines of 8-bit text, whatever the writer saved: a
// UTF-16 file as UTF-8, a UTF-8 byte-order mark dropped (it would stay in the
// station name), and the lone CRs of old Mac line ends as line ends.
std::string normalisedText(std::string_view text) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    std::string out;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        out = fromUtf16(text.substr(2), text[0] == '\xFE');
    } else if (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')) {
        // No mark, but ASCII text with every other byte zero.
        out = fromUtf16(text, text[0] == '\0');
    } else {
        out = std::string(text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) {
            out[i] = '\n';
        }
    }
    return out;
}

double realField(ConfigLines& lines, std::string_view field, const char* what) {
    const auto value = parseReal(field);
    if (!value) {
        lines.fail(std::string(what) + " " + quoted(field) + " is not a number");
    }
    return *value;
}

long long integerField(ConfigLines& lines, std::string_view field, const char* what) {
    const auto value = parseInteger(field);
    if (!value) {
        lines.fail(std::string(what) + " " + quoted(field) + " is not a whole number");
    }
    return *value;
}

void requireFieldCount(ConfigLines& lines, const std::vector<std::string_view>& fields,
                       std::size_t wanted, const char* what) {
    if (fields.size() != wanted) {
        lines.fail(std::string(what) + ": expected " + std::to_string(wanted) + " fields, found " +
                   std::to_string(fields.size()));
    }
}

// "12A" → 12; the suffix letter says which kind of channel it counts.
long long channelCount(ConfigLines& lines, std::string_view field, char kind) {
    if (field.empty() || (field.back() != kind && field.back() != kind + ('a' - 'A'))) {
        lines.fail("channel count " + quoted(field) + " does not end in " + std::string(1, kind));
    }
    field.remove_suffix(1);
    const auto count = parseInteger(field);
    if (!count || *count < 0) {
        lines.fail("channel count " + quoted(field) + " is not a whole number");
    }
    return *count;
}

// The revision year as the station line writes it; empty where it writes
// none (1991) or a blank one.
std::optional<std::string> parseStationLine(ConfigLines& lines, RecordConfig& config) {
    const auto fields = splitFields(lines.next("the station line"));
    if (fields.size() < 2) {
        lines.fail("the station line needs a station name and a device");
    }
    std::size_t nameFields = fields.size();
    std::optional<std::string> unknownYear;
    if (fields.size() >= 3) {
        const std::string_view year = fields.back();
        if (year == "1991" || year == "1999" || year == "2013") {
            config.revision = year[2] == '9' ? (year[3] == '1' ? 1991 : 1999) : 2013;
        } else if (!year.empty() && parseInteger(year) && year.size() == 4) {
            // A year of no revision ("2001"): the lines' layout says which
            // rules the file follows.
            unknownYear = std::string(year);
        } else if (!year.empty()) {
            lines.fail("unknown revision year " + quoted(year) + " (1991, 1999 or 2013)");
        }
        nameFields = fields.size() - 1;  // a blank year: 1991
    }
    // A station name may itself contain commas; the device is the last name field.
    config.device = toUtf8(fields[nameFields - 1]);
    std::string station;
    for (std::size_t i = 0; i + 1 < nameFields; ++i) {
        station += (i > 0 ? "," : "");
        station += fields[i];
    }
    config.station = toUtf8(station);
    return unknownYear;
}

AnalogChannel parseAnalogLine(ConfigLines& lines, bool& laterLayout) {
    const auto fields = splitFields(lines.next("an analog channel line"));
    laterLayout = laterLayout || fields.size() == 13;
    if (fields.size() != 10 && fields.size() != 13) {
        lines.fail("analog channel: expected 10 or 13 fields, found " +
                   std::to_string(fields.size()));
    }
    AnalogChannel channel;
    channel.line = lines.lineNumber();
    channel.number = static_cast<int>(integerField(lines, fields[0], "channel number"));
    channel.name = toUtf8(fields[1]);
    channel.phase = toUtf8(fields[2]);
    channel.circuit = toUtf8(fields[3]);
    channel.unit = toUtf8(fields[4]);
    channel.multiplier = realField(lines, fields[5], "multiplier a");
    channel.offset = fields[6].empty() ? 0.0 : realField(lines, fields[6], "offset b");
    channel.skewMicroseconds = fields[7].empty() ? 0.0 : realField(lines, fields[7], "skew");
    // min and max only describe the recorder's range; a blank one is common.
    channel.minimum = parseReal(fields[8]).value_or(0.0);
    channel.maximum = parseReal(fields[9]).value_or(0.0);
    if (fields.size() == 13) {
        const double primary = realField(lines, fields[10], "primary ratio");
        const double secondary = realField(lines, fields[11], "secondary ratio");
        // Values as recorded need no ratio; converting them is refused later.
        if (primary <= 0.0 || secondary <= 0.0) {
            lines.warn("channel " + visibleText(channel.name) + ": the transformer ratio " +
                       std::string(fields[10]) + ":" + std::string(fields[11]) +
                       " is not positive; its values can only be taken as recorded");
        } else {
            channel.primary = primary;
            channel.secondary = secondary;
        }
        const std::string_view flag = fields[12];
        if (flag == "P" || flag == "p") {
            channel.scaling = Scaling::Primary;
        } else if (flag == "S" || flag == "s") {
            channel.scaling = Scaling::Secondary;
        } else if (flag.empty()) {
            channel.scalingGiven = false;
            lines.warn("channel " + visibleText(channel.name) +
                       ": the primary/secondary flag is blank; its values can only be taken "
                       "as recorded");
        } else {
            lines.fail("primary/secondary flag " + quoted(flag) + " is neither P nor S");
        }
    }
    return channel;
}

StatusChannel parseStatusLine(ConfigLines& lines, bool& laterLayout) {
    const auto fields = splitFields(lines.next("a status channel line"));
    laterLayout = laterLayout || fields.size() == 5;
    if (fields.size() != 3 && fields.size() != 5) {
        lines.fail("status channel: expected 3 or 5 fields, found " +
                   std::to_string(fields.size()));
    }
    StatusChannel channel;
    channel.number = static_cast<int>(integerField(lines, fields[0], "channel number"));
    channel.name = toUtf8(fields[1]);
    if (fields.size() == 5) {
        channel.phase = toUtf8(fields[2]);
        channel.circuit = toUtf8(fields[3]);
    }
    const auto normal = integerField(lines, fields.back(), "normal state");
    if (normal != 0 && normal != 1) {
        lines.fail("normal state " + std::to_string(normal) + " is neither 0 nor 1");
    }
    channel.normalState = static_cast<int>(normal);
    return channel;
}

void parseRates(ConfigLines& lines, RecordConfig& config) {
    const auto count = integerField(lines, trimmed(lines.next("the number of sampling rates")),
                                    "number of sampling rates");
    if (count < 0) {
        lines.fail("negative number of sampling rates");
    }
    if (count == 0) {
        // No fixed rate: one line "0,endsamp" gives the number of samples.
        const auto fields = splitFields(lines.next("the number of samples"));
        requireFieldCount(lines, fields, 2, "sample count line");
        const auto last = integerField(lines, fields[1], "last sample number");
        if (last < 1) {
            lines.fail("the record holds no samples");
        }
        config.sampleCount = static_cast<std::uint64_t>(last);
        return;
    }
    // Each section line must exist before it is stored, so a huge count only
    // runs into the end of the file.
    std::uint64_t previous = 0;
    for (long long i = 0; i < count; ++i) {
        const auto fields = splitFields(lines.next("a sampling rate line"));
        requireFieldCount(lines, fields, 2, "sampling rate line");
        const double rate = realField(lines, fields[0], "sampling rate");
        const auto last = integerField(lines, fields[1], "last sample number");
        if (rate <= 0.0) {
            lines.fail("sampling rate " + std::string(fields[0]) + " is not positive");
        }
        if (last < 1 || static_cast<std::uint64_t>(last) <= previous) {
            lines.fail("last sample " + std::to_string(last) + " does not follow " +
                       std::to_string(previous));
        }
        previous = static_cast<std::uint64_t>(last);
        config.rates.push_back({rate, previous});
    }
    config.sampleCount = previous;
}

struct TimeLine {
    DateTime stamp;
    std::string note;
    DateOddity oddity = DateOddity::None;
    int line = 0;
};

TimeLine readTimeLine(ConfigLines& lines, int revision, const char* what) {
    TimeLine read;
    read.stamp = parseDateTime(lines.next(what), revision == 1991, read.note, &read.oddity);
    read.line = lines.lineNumber();
    return read;
}

// No number needs the date or the time: what is odd about them is only said,
// once for both where both are odd alike.
void noteTimes(const std::string& file, const TimeLine& start, const TimeLine& trigger,
               std::vector<std::string>& warnings) {
    const auto where = [&file](int line) { return file + ":" + std::to_string(line) + ": "; };
    const bool alike =
        start.oddity == trigger.oddity &&
        (start.oddity == DateOddity::NoDate || start.oddity == DateOddity::NotOnCalendar);
    if (alike) {
        warnings.push_back(
            where(start.line) + "the start time " + quoteForMessage(start.stamp.written) +
            " and the trigger time " + quoteForMessage(trigger.stamp.written) +
            (start.oddity == DateOddity::NoDate ? " have no date"
                                                : " are not dates and times of the calendar") +
            ": no absolute time is shown, and each is measured only against a time written "
            "alike");
        return;
    }
    for (const auto& [read, what] : {std::pair{&start, "start time"}, {&trigger, "trigger time"}}) {
        if (!read->note.empty()) {
            const bool joined = read->note.front() == '"' || read->note.starts_with("is ");
            warnings.push_back(where(read->line) + what + (joined ? " " : ": ") + read->note);
        }
    }
}

DataFormat parseFormat(ConfigLines& lines) {
    std::string text(trimmed(lines.next("the data file type")));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (text == "ASCII") {
        return DataFormat::Ascii;
    }
    if (text == "BINARY") {
        return DataFormat::Binary;
    }
    if (text == "BINARY32") {
        return DataFormat::Binary32;
    }
    if (text == "FLOAT32") {
        return DataFormat::Float32;
    }
    lines.fail("data file type " + quoted(text) + " is not ASCII, BINARY, BINARY32 or FLOAT32");
}

}  // namespace

RecordConfig parseConfig(std::string_view raw, const std::string& file, int firstLine,
                         const TextOptions& options) {
    const DecodedText decoded = decodeText(normalisedText(raw), options.codePage);
    const std::string& text = decoded.text;
    RecordConfig config;
    ConfigLines lines(text, file, firstLine, config.warnings);
    const std::optional<std::string> unknownYear = parseStationLine(lines, config);
    const int stationLine = lines.lineNumber();
    const std::string note = decodingNote(decoded, config.revision == 2013);
    if (!note.empty()) {
        config.warnings.push_back(file + ": " + note);
    }

    const auto counts = splitFields(lines.next("the channel counts"));
    requireFieldCount(lines, counts, 3, "channel counts");
    const long long total = integerField(lines, counts[0], "total channel count");
    const long long analog = channelCount(lines, counts[1], 'A');
    const long long status = channelCount(lines, counts[2], 'D');
    // Both counts are at least 0, so only their sum can overflow.
    if (status > std::numeric_limits<long long>::max() - analog || total != analog + status) {
        lines.fail("total " + std::to_string(total) + " is not " + std::to_string(analog) +
                   " analog + " + std::to_string(status) + " status channels");
    }
    bool laterLayout = false;
    for (long long i = 0; i < analog; ++i) {
        config.analog.push_back(parseAnalogLine(lines, laterLayout));
    }
    for (long long i = 0; i < status; ++i) {
        config.status.push_back(parseStatusLine(lines, laterLayout));
    }
    if (unknownYear) {
        // Ratios and phase fields came in 1999; a record without channels
        // shows no layout, and its year decides.
        const bool later = laterLayout || (analog + status == 0 && *unknownYear > "1999");
        config.revision = later ? 1999 : 1991;
    }

    const double frequency =
        realField(lines, trimmed(lines.next("the line frequency")), "line frequency");
    if (frequency < 0.0) {
        lines.fail("negative line frequency");
    }
    if (frequency > 0.0) {
        config.nominalFrequency = frequency;
    }
    parseRates(lines, config);
    const TimeLine start = readTimeLine(lines, config.revision, "start time");
    const TimeLine trigger = readTimeLine(lines, config.revision, "trigger time");
    noteTimes(file, start, trigger, config.warnings);
    config.start = start.stamp;
    config.trigger = trigger.stamp;
    config.nanosecondTimestamps = config.start.fractionDigits > 6;
    config.format = parseFormat(lines);

    if (config.revision != 1991) {
        if (const auto multiplier = lines.nextOptional()) {
            config.timeMultiplier = realField(lines, trimmed(*multiplier), "timestamp multiplier");
            if (config.timeMultiplier <= 0.0) {
                lines.fail("timestamp multiplier is not positive");
            }
        }
        // A file of no revision's year that goes on with 2013's time code
        // and time quality lines follows the 2013 rules.
        const auto next = lines.peekOptional();
        if (unknownYear && config.revision == 1999 && next && splitFields(*next).size() == 2) {
            config.revision = 2013;
        }
    }
    if (config.revision == 2013) {
        if (const auto timeCodes = lines.nextOptional()) {
            const auto fields = splitFields(*timeCodes);
            requireFieldCount(lines, fields, 2, "time code line");
            config.timeCode = fields[0];
            config.localCode = fields[1];
        }
        if (const auto quality = lines.nextOptional()) {
            const auto fields = splitFields(*quality);
            requireFieldCount(lines, fields, 2, "time quality line");
            config.timeQuality = fields[0];
            config.leapSecond = fields[1];
        }
    }
    if (unknownYear) {
        const char* layout = config.revision == 1991 ? "the 1991 layout of its channel lines"
                             : config.revision == 1999
                                 ? "the 1999 layout of its channel lines"
                                 : "the 2013 layout of its channel and time lines";
        config.warnings.insert(
            config.warnings.begin(),
            file + ":" + std::to_string(stationLine) + ": the revision year " +
                quoted(*unknownYear) + " is none of 1991, 1999 and 2013; the file is read by the " +
                std::to_string(config.revision) + " rules, as " + layout + " shows");
    }
    return config;
}

double RecordConfig::timestampSeconds() const {
    return timeMultiplier * (nanosecondTimestamps ? 1e-9 : 1e-6);
}

std::string_view formatName(DataFormat format) {
    switch (format) {
        case DataFormat::Ascii:
            return "ASCII";
        case DataFormat::Binary:
            return "BINARY";
        case DataFormat::Binary32:
            return "BINARY32";
        case DataFormat::Float32:
            return "FLOAT32";
    }
    return "ASCII";
}

}  // namespace trivane::comtrade
