// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "comtrade/calendar.h"
#include "comtrade/text_fields.h"
#include "comtrade/writer.h"

namespace trivane::recording::testing {
namespace {

std::string lineEnd(const WriterOptions& options) {
    return options.crOnly ? "\r" : options.crlf ? "\r\n" : "\n";
}

// A name beyond ASCII goes through the library's writer as a stand-in that
// bentConfiguration replaces with the name's own bytes: a test record holds
// names in whatever code page it means to, which no writer of ours would
// write.
std::string standIn(const std::string& kind, std::size_t index) {
    return "NAME" + kind + std::to_string(index) + "#";
}

bool beyondAscii(const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string asWritten(const std::string& name, const std::string& kind, std::size_t index) {
    return beyondAscii(name) ? standIn(kind, index) : name;
}

// The record as the library's writer takes it, with the fields every test
// record shares: one station, one circuit, one date.
comtrade::RecordContent contentOf(const WriterRecord& record, const WriterOptions& options) {
    comtrade::RecordContent content;
    comtrade::RecordConfig& config = content.config;
    config.station = "TEST STATION";
    config.device = "RECORDER";
    config.revision = options.revision;
    for (std::size_t i = 0; i < record.analog.size(); ++i) {
        const WriterChannel& c = record.analog[i];
        comtrade::AnalogChannel channel;
        channel.number = static_cast<int>(i + 1);
        channel.name = asWritten(c.name, "A", i);
        channel.phase = c.phase;
        channel.circuit = c.circuit;
        channel.unit = c.unit;
        channel.multiplier = c.a;
        channel.offset = c.b;
        channel.skewMicroseconds = c.skewMicroseconds;
        channel.minimum = c.minimum;
        channel.maximum = c.maximum;
        channel.primary = c.primary;
        channel.secondary = c.secondary;
        channel.scaling =
            c.scaling == 'S' ? comtrade::Scaling::Secondary : comtrade::Scaling::Primary;
        channel.scalingGiven = c.scaling != ' ';
        config.analog.push_back(channel);
    }
    for (std::size_t i = 0; i < record.status.size(); ++i) {
        config.status.push_back(
            {static_cast<int>(i + 1), asWritten(record.status[i], "D", i), "", "LINE1", 0});
    }
    if (options.frequency > 0.0) {
        config.nominalFrequency = options.frequency;
    }
    config.rates = options.rates;
    config.sampleCount = record.values.size();
    const int digits = options.nanoseconds ? 9 : 6;
    config.start = {2011, 3, 24, 12, 30, 0, 0, digits, !options.blankStartTime, {}, {}};
    config.trigger = {2011,   3,    24, 12, 30, 0, options.nanoseconds ? 100000000U : 100000U,
                      digits, true, {}, {}};
    if (options.clockSeconds != 0.0) {
        const auto moved = [&](comtrade::DateTime t) {
            const bool given = t.given;
            t.given = true;
            t = comtrade::dateTimeAt(
                *comtrade::nanosecondsOf(t) + std::llround(options.clockSeconds * 1e9), digits);
            t.given = given;
            return t;
        };
        config.start = moved(config.start);
        config.trigger = moved(config.trigger);
    }
    config.format = options.format;
    config.timeMultiplier = options.timeMultiplier;
    config.timeCode = options.timeCode;
    config.localCode = options.timeCode;
    config.timeQuality = "0";
    config.leapSecond = "0";
    const std::size_t count = record.values.size();
    content.seconds.assign(count, 0.0);
    content.timestamps = record.timestamps;
    content.analog.assign(record.analog.size(), std::vector<double>(count));
    content.status.assign(record.status.size(), std::vector<std::uint8_t>(count, 0));
    for (std::size_t n = 0; n < count; ++n) {
        for (std::size_t c = 0; c < record.analog.size(); ++c) {
            content.analog[c][n] = record.values[n][c];
        }
        for (std::size_t s = 0; s < record.status.size() && s < record.statusValues[n].size();
             ++s) {
            content.status[s][n] = static_cast<std::uint8_t>(record.statusValues[n][s] & 1);
        }
    }
    return content;
}

// Rounds each value as the format stores it, in the channel's own steps.
void quantise(WriterRecord& record, comtrade::DataFormat format) {
    for (auto& sample : record.values) {
        for (std::size_t c = 0; c < sample.size(); ++c) {
            const WriterChannel& channel = record.analog[c];
            if (std::isnan(sample[c])) {
                continue;
            }
            const double x = (sample[c] - channel.b) / channel.a;
            const double raw = format == comtrade::DataFormat::Float32
                                   ? static_cast<double>(static_cast<float>(x))
                                   : std::round(x);
            sample[c] = channel.a * raw + channel.b;
        }
    }
}

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find(end); at != std::string::npos;
         start = at + end.size(), at = text.find(end, start)) {
        lines.push_back(text.substr(start, at - start));
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// The quirks of real writers that the library's writer does not make.
std::string bentConfiguration(const std::string& cfg, const WriterRecord& record,
                              const WriterOptions& options) {
    const std::string end = lineEnd(options);
    std::vector<std::string> lines = splitLines(cfg, end);
    std::string& station = lines[0];
    if (options.revision == 1991 && !options.omitYear) {
        station += ",1991";
    } else if (options.revision != 1991 && options.omitYear) {
        station.resize(station.rfind(','));
    }
    if (!options.station.empty() || options.latin1Station) {
        station.replace(0, std::string("TEST STATION").size(),
                        !options.station.empty() ? options.station : "Esta\xE7\xE3o");
    }
    if (!options.revisionYear.empty() && !options.omitYear) {
        station.replace(station.rfind(',') + 1, std::string::npos, options.revisionYear);
    }
    // The start and trigger lines follow the frequency, the rate count and
    // the rate lines (one "0,N" line where no rate is given).
    const std::size_t start = 2 + record.analog.size() + record.status.size() + 2 +
                              std::max<std::size_t>(1, options.rates.size());
    if (!options.startLine.empty()) {
        lines.at(start) = options.startLine;
    }
    if (!options.triggerLine.empty()) {
        lines.at(start + 1) = options.triggerLine;
    }
    for (std::size_t c = 0; c < record.analog.size() && options.blankOffset; ++c) {
        std::string& line = lines[2 + c];
        std::size_t at = 0;
        for (int field = 0; field < 6; ++field) {
            at = line.find(',', at) + 1;
        }
        if (line.compare(at, 2, "0,") == 0) {
            line.erase(at, 1);
        }
    }
    std::string text = joinLines(lines, end);
    const auto restore = [&text](const std::vector<std::string>& names, const std::string& kind) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (beyondAscii(names[i])) {
                const std::string from = standIn(kind, i);
                text.replace(text.find(from), from.size(), names[i]);
            }
        }
    };
    std::vector<std::string> analogNames;
    for (const WriterChannel& c : record.analog) {
        analogNames.push_back(c.name);
    }
    restore(analogNames, "A");
    restore(record.status, "D");
    if (options.dateMonthFirst && options.revision != 1991) {
        for (std::size_t at = text.find("24/03/2011"); at != std::string::npos;
             at = text.find("24/03/2011", at)) {
            text.replace(at, 10, "03/24/2011");
        }
    }
    return text;
}

std::string bentData(std::string data, const WriterOptions& options) {
    if (options.format == comtrade::DataFormat::Ascii &&
        (options.trailingComma || options.fractionalTimestamps)) {
        const std::string end = lineEnd(options);
        std::vector<std::string> lines = splitLines(data, end);
        for (std::string& line : lines) {
            if (options.fractionalTimestamps) {
                line.insert(line.find(',', line.find(',') + 1), ".5");
            }
            if (options.trailingComma) {
                line += ',';
            }
        }
        data = joinLines(lines, end);
    }
    return data;
}

// The section markers asked for in place of the standard ones, each with %s
// for the format word and %z for the byte count the standard one gives.
std::string bentMarkers(std::string cff, const WriterOptions& options) {
    const std::string end = lineEnd(options);
    const std::array<const char*, 4> kinds{"CFG", "INF", "HDR", "DAT"};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (options.markers[k].empty()) {
            continue;
        }
        const std::string standard = std::string("--- file type: ") + kinds[k];
        const std::size_t at = cff.find(standard);
        const std::size_t lineEnds = cff.find(end, at);
        const std::string written = cff.substr(at, lineEnds - at);
        const std::size_t colon = written.rfind(':');
        const std::string size = colon > standard.size()
                                     ? std::string(comtrade::trimmed(
                                           written.substr(colon + 1, written.size() - colon - 4)))
                                     : std::string();
        std::string line = options.markers[k];
        const std::string format(comtrade::formatName(options.format));
        for (const auto& [from, to] : {std::pair{"%s", format}, std::pair{"%z", size}}) {
            if (const auto found = line.find(from); found != std::string::npos) {
                line.replace(found, 2, to);
            }
        }
        cff.replace(at, lineEnds - at, line);
    }
    return cff;
}

std::string withTail(std::string data, const WriterOptions& options) {
    if (options.eofByte) {
        data.push_back('\x1A');
    }
    data += options.trailing;
    if (options.padToBlock > 0 && data.size() % options.padToBlock != 0) {
        data.append(options.padToBlock - data.size() % options.padToBlock, '\0');
    }
    return data;
}

// UTF-16 little-endian with its mark; the tests' configurations hold ASCII
// and Latin-1 only, which map one byte to one unit.
std::string utf16(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

void stampByRates(WriterRecord& record, const std::vector<comtrade::RateSection>& rates) {
    double t = 0.0;
    std::uint64_t first = 1;
    for (const comtrade::RateSection& section : rates) {
        for (std::uint64_t n = first; n <= section.lastSample && n <= record.timestamps.size();
             ++n) {
            record.timestamps[n - 1] =
                std::llround((t + static_cast<double>(n - first) / section.rateHz) * 1e6);
        }
        t += static_cast<double>(section.lastSample - first + 1) / section.rateHz;
        first = section.lastSample + 1;
    }
}

std::vector<double> segmentTimes(const std::vector<comtrade::RateSection>& rates,
                                 const std::vector<double>& gapsBefore) {
    std::vector<double> times;
    double t = 0.0;
    std::uint64_t first = 1;
    for (std::size_t k = 0; k < rates.size(); ++k) {
        const comtrade::RateSection& section = rates[k];
        t += k < gapsBefore.size() ? gapsBefore[k] : 0.0;
        for (std::uint64_t n = first; n <= section.lastSample; ++n) {
            times.push_back(t + static_cast<double>(n - first) / section.rateHz);
        }
        t += static_cast<double>(section.lastSample - first + 1) / section.rateHz;
        first = section.lastSample + 1;
    }
    return times;
}

std::string writeRecord(const std::string& dir, const std::string& stem, WriterRecord& record,
                        const WriterOptions& options) {
    comtrade::WriteOptions written;
    written.revision = options.revision;
    written.format = options.format;
    written.scaling = comtrade::ScaleChoice::AsGiven;
    written.lineEnd = lineEnd(options);
    comtrade::EncodedRecord encoded = comtrade::encodeRecord(contentOf(record, options), written);
    quantise(record, options.format);
    std::string cfg = bentConfiguration(encoded.configuration, record, options);
    if (options.utf16) {
        cfg = utf16(cfg);
    }
    const std::string data = bentData(encoded.data, options);
    if (!options.combined) {
        if (options.byteOrderMark) {
            cfg = "\xEF\xBB\xBF" + cfg;
        }
        std::string cfgPath = dir + "/" + stem + ".cfg";
        if (options.upperCaseConfig) {
            std::string upper = stem;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            cfgPath = dir + "/" + upper + ".CFG";
        }
        writeFile(cfgPath, cfg);
        writeFile(dir + "/" + stem + ".dat", withTail(data, options));
        if (!options.header.empty()) {
            writeFile(dir + "/" + stem + ".hdr", options.header);
        }
        return cfgPath;
    }
    // Empty people's sections, as many writers leave them, but for a header
    // asked for.
    encoded.configuration = cfg;
    encoded.data = data;
    encoded.information = written.lineEnd;
    encoded.header = options.header + written.lineEnd;
    const std::string cff =
        (options.byteOrderMark ? "\xEF\xBB\xBF" : "") +
        bentMarkers(comtrade::combinedFile(encoded, options.format, written.lineEnd), options);
    writeFile(dir + "/" + stem + ".cff", withTail(cff, options));
    return dir + "/" + stem + ".cff";
}

WriterRecord faultRecord(const FaultScenario& s, comtrade::DataFormat format) {
    WriterRecord record;
    double peakV = 0.0;
    double peakI = 0.0;
    for (int p = 0; p < 3; ++p) {
        peakV = std::max(peakV, s.voltage[p].magnitude * std::sqrt(2.0));
        peakI = std::max({peakI, s.currentBefore[p].magnitude * std::sqrt(2.0),
                          s.currentAfter[p].magnitude * std::sqrt(2.0) * (1.0 + s.dcShare)});
    }
    // Room for the whole swing in each format's integers; FLOAT32 stores
    // the values themselves.
    const double span = format == comtrade::DataFormat::Binary     ? 30000.0
                        : format == comtrade::DataFormat::Ascii    ? 1e9
                        : format == comtrade::DataFormat::Binary32 ? 1e9
                                                                   : 1.0;
    const double aV = format == comtrade::DataFormat::Float32 ? 1.0 : peakV * 1.05 / span;
    const double aI = format == comtrade::DataFormat::Float32 ? 1.0 : peakI * 1.05 / span;
    const char* phases[] = {"A", "B", "C"};
    for (int p = 0; p < 3; ++p) {
        record.analog.push_back({std::string("V") + phases[p], phases[p], "kV", aV, 0.0});
    }
    for (int p = 0; p < 3; ++p) {
        record.analog.push_back({std::string("I") + phases[p], phases[p], "kA", aI, 0.0});
    }
    record.status = {"TRIP"};
    const auto count = static_cast<std::size_t>(std::llround(s.seconds * s.rate));
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / s.rate;
        std::vector<double> sample;
        for (int p = 0; p < 3; ++p) {
            sample.push_back(instantaneous(s.voltage[p], s.frequency, t));
        }
        for (int p = 0; p < 3; ++p) {
            if (t < s.faultAt) {
                sample.push_back(instantaneous(s.currentBefore[p], s.frequency, t));
            } else {
                const double peak = s.currentAfter[p].magnitude * std::sqrt(2.0);
                sample.push_back(instantaneous(s.currentAfter[p], s.frequency, t) +
                                 s.dcShare * peak * std::exp(-(t - s.faultAt) / s.dcTauSeconds));
            }
        }
        record.values.push_back(std::move(sample));
        record.statusValues.push_back({t >= s.faultAt ? 1 : 0});
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    return record;
}

WriterRecord waveRecord(const WaveScenario& s, comtrade::DataFormat format) {
    const std::size_t stretches = s.stretches.size();
    const auto count = static_cast<std::size_t>(std::llround(s.seconds * s.rate));
    // Each current's offset at the start of each stretch: what the waveform
    // was just before, less what the new sine is there.
    std::vector<std::vector<std::array<double, 3>>> offsets(s.groups.size());
    for (std::size_t g = 0; g < s.groups.size(); ++g) {
        const WaveGroup& group = s.groups[g];
        offsets[g].assign(stretches, {0.0, 0.0, 0.0});
        for (std::size_t k = 1; k < stretches && !group.voltage; ++k) {
            if (!s.stretches[k].continuous) {
                continue;
            }
            const double t = s.stretches[k].fromSeconds;
            const double since = t - s.stretches[k - 1].fromSeconds;
            for (std::size_t p = 0; p < 3; ++p) {
                const double before =
                    instantaneous(group.phasors[k - 1][p], s.frequency, t) +
                    offsets[g][k - 1][p] * (s.offsetTau > 0 ? std::exp(-since / s.offsetTau) : 0.0);
                offsets[g][k][p] = s.offsetTau > 0
                                       ? before - instantaneous(group.phasors[k][p], s.frequency, t)
                                       : 0.0;
            }
        }
    }
    WriterRecord record;
    std::vector<double> peaks(s.groups.size() * 3, 0.0);
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / s.rate;
        std::size_t k = 0;
        while (k + 1 < stretches && t >= s.stretches[k + 1].fromSeconds) {
            ++k;
        }
        std::vector<double> sample;
        for (std::size_t g = 0; g < s.groups.size(); ++g) {
            for (std::size_t p = 0; p < 3; ++p) {
                const double since = t - s.stretches[k].fromSeconds;
                const double decay = s.offsetTau > 0 ? std::exp(-since / s.offsetTau) : 0.0;
                double x = instantaneous(s.groups[g].phasors[k][p], s.frequency, t) +
                           offsets[g][k][p] * decay;
                if (s.bend) {
                    x = s.bend(g, p, t, x);
                }
                peaks[g * 3 + p] = std::max(peaks[g * 3 + p], std::abs(x));
                sample.push_back(x);
            }
        }
        record.values.push_back(std::move(sample));
        std::vector<int> bits;
        for (const auto& toggles : s.toggles) {
            const auto changes = std::count_if(toggles.begin(), toggles.end(),
                                               [n](std::size_t at) { return at <= n; });
            bits.push_back(static_cast<int>(changes % 2));
        }
        bits.resize(s.status.size(), 0);
        record.statusValues.push_back(std::move(bits));
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    const double span = format == comtrade::DataFormat::Binary ? 30000.0 : 1e9;
    const char* phases[] = {"A", "B", "C"};
    for (std::size_t g = 0; g < s.groups.size(); ++g) {
        const WaveGroup& group = s.groups[g];
        for (std::size_t p = 0; p < 3; ++p) {
            const double peak = std::max(peaks[g * 3 + p], 1e-6);
            const double a = format == comtrade::DataFormat::Float32 ? 1.0 : peak * 1.05 / span;
            WriterChannel channel{group.prefix + (group.voltage ? "V" : "I") + phases[p], phases[p],
                                  group.voltage ? "kV" : "kA", a, 0.0};
            channel.primary = group.primary;
            channel.secondary = group.secondary;
            channel.scaling = group.scaling;
            channel.circuit = group.circuit;
            record.analog.push_back(channel);
        }
    }
    record.status = s.status;
    return record;
}

SaturatingCt::SaturatingCt(double fromSeconds, double saturatesAtSeconds, double sampleSeconds)
    : from_(fromSeconds), saturatesAt_(saturatesAtSeconds), step_(sampleSeconds) {}

double SaturatingCt::pass(double seconds, double primary) {
    if (seconds < from_) {
        return primary;
    }
    const double next = flux_ + primary * step_;
    if (limit_ < 0.0 && seconds >= saturatesAt_) {
        limit_ = std::abs(flux_);
    }
    if (limit_ >= 0.0 && std::abs(next) > limit_ && std::abs(next) > std::abs(flux_)) {
        if (!firstCut_ && primary != 0.0) {
            firstCut_ = seconds;
        }
        return 0.0;
    }
    flux_ = next;
    return primary;
}

std::vector<SineChannel> unbalancedCurrents() {
    return {{{"IA", "A", "A"}, {100.0, 0.0}},
            {{"IB", "B", "A"}, {100.0, -120.0}},
            {{"IC", "C", "A"}, {50.0, 120.0}}};
}

WriterRecord sineRecord(const std::vector<SineChannel>& channels, double frequency,
                        const std::vector<double>& times, comtrade::DataFormat format,
                        double steps) {
    DriftingTone tone;
    tone.frequency = frequency;
    return toneRecord(channels, tone, times, format, steps);
}

std::vector<SineChannel> balancedVoltagesAndCurrents() {
    std::vector<SineChannel> channels;
    for (const auto& [name, phase, angle] :
         {std::tuple{"VA", "A", 0.0}, {"VB", "B", -120.0}, {"VC", "C", 120.0}}) {
        channels.push_back({{name, phase, "V"}, {63.5, angle}});
    }
    for (const SineChannel& c : unbalancedCurrents()) {
        channels.push_back(c);
    }
    return channels;
}

WriterRecord toneRecord(const std::vector<SineChannel>& channels, const DriftingTone& tone,
                        const std::vector<double>& times, comtrade::DataFormat format,
                        double steps) {
    WriterRecord record;
    double peak = 0.0;
    for (const SineChannel& c : channels) {
        peak = std::max(peak, c.phasor.magnitude * std::sqrt(2.0) * (1.0 + tone.harmonicShare));
    }
    for (const SineChannel& c : channels) {
        WriterChannel channel = c.channel;
        // Each value a whole number of steps that holds the largest peak.
        if (format != comtrade::DataFormat::Float32 && peak > 0.0) {
            channel.a = peak * 1.05 / steps;
        }
        record.analog.push_back(channel);
    }
    for (const double t : times) {
        std::vector<double> sample;
        for (const SineChannel& c : channels) {
            sample.push_back(instantaneous(c.phasor, tone, t + c.lateSeconds));
        }
        record.values.push_back(std::move(sample));
        record.statusValues.emplace_back();
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    return record;
}

WriterRecord waveformRecord(const std::vector<WaveformChannel>& channels,
                            const std::vector<double>& times, comtrade::DataFormat format,
                            double steps) {
    WriterRecord record;
    std::vector<std::vector<double>> values;
    double peak = 0.0;
    for (const double t : times) {
        std::vector<double> sample;
        for (const WaveformChannel& c : channels) {
            sample.push_back(c.value(t));
            peak = std::max(peak, std::abs(sample.back()));
        }
        values.push_back(std::move(sample));
    }
    for (const WaveformChannel& c : channels) {
        WriterChannel channel = c.channel;
        if (format != comtrade::DataFormat::Float32 && peak > 0.0) {
            channel.a = peak * 1.05 / steps;
        }
        record.analog.push_back(channel);
    }
    record.values = std::move(values);
    for (const double t : times) {
        record.statusValues.emplace_back();
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    return record;
}

std::function<double(double)> tonesOf(std::vector<Tone> tones) {
    return [tones = std::move(tones)](double t) {
        double sum = 0.0;
        for (const Tone& tone : tones) {
            sum += instantaneous({tone.rms, tone.angleDegrees}, tone.frequency, t);
        }
        return sum;
    };
}

std::vector<double> evenTimes(double rate, std::size_t count) {
    std::vector<double> times(count);
    for (std::size_t n = 0; n < count; ++n) {
        times[n] = static_cast<double>(n) / rate;
    }
    return times;
}

namespace {

std::vector<double> sceneTimes(const Scene& scene) {
    if (scene.sections.empty()) {
        return evenTimes(scene.rate, static_cast<std::size_t>(scene.seconds * scene.rate));
    }
    std::vector<double> times;
    double start = 0.0;
    std::uint64_t first = 1;
    for (const comtrade::RateSection& section : scene.sections) {
        for (std::uint64_t n = first; n <= section.lastSample; ++n) {
            times.push_back(start + static_cast<double>(n - first) / section.rateHz);
        }
        start += static_cast<double>(section.lastSample - first + 1) / section.rateHz;
        first = section.lastSample + 1;
    }
    return times;
}

}  // namespace

std::string writeScene(const std::string& dir, const Scene& scene) {
    std::vector<SineChannel> channels;
    if (scene.voltages) {
        for (const auto& [name, phase, angle] :
             {std::tuple{"VA", "A", 0.0}, {"VB", "B", -120.0}, {"VC", "C", 120.0}}) {
            channels.push_back({{name, phase, "V"}, {63.5, angle}});
        }
    }
    for (SineChannel c : unbalancedCurrents()) {
        c.phasor.magnitude *= scene.amperes;
        if (c.channel.name == "IB") {
            c.lateSeconds = scene.ibLateSeconds;
            c.channel.skewMicroseconds = scene.ibLateSeconds * 1e6;
        }
        channels.push_back(c);
    }
    const std::vector<double> times = sceneTimes(scene);
    WriterRecord record = sineRecord(channels, kSceneFrequency, times, scene.format);
    const std::size_t firstCurrent = scene.voltages ? 3 : 0;
    // A constant offset, which an opened line keeps: its window is then
    // noise of the order of 1e-17, not zero.
    for (std::size_t c = firstCurrent; c < record.analog.size(); ++c) {
        record.analog[c].b = 0.37;
    }
    std::uint32_t seed = 12345;
    for (std::size_t n = 0; n < times.size(); ++n) {
        std::vector<double>& sample = record.values[n];
        if (scene.deadVa) {
            sample[0] = 0.0;
        }
        if (times[n] >= scene.openAt) {
            for (std::size_t c = firstCurrent; c < sample.size(); ++c) {
                seed = seed * 1664525U + 1013904223U;
                const double share = static_cast<double>(seed >> 8) / 16777216.0;  // [0, 1)
                sample[c] = 0.37 + scene.noise * (2.0 * share - 1.0);
            }
        }
        if (scene.peaksReadRms) {
            for (double& value : sample) {
                value /= std::numbers::sqrt2;
            }
        }
        record.timestamps[n] =
            std::llround(std::round(times[n] / scene.stampSeconds) * scene.stampSeconds * 1e6);
    }
    WriterOptions options;
    options.format = scene.format;
    options.frequency = kSceneFrequency;
    if (!scene.timestamped) {
        options.rates = scene.sections.empty()
                            ? std::vector<comtrade::RateSection>{{scene.rate, times.size()}}
                            : scene.sections;
    }
    return writeRecord(dir, "scene", record, options);
}

}  // namespace trivane::recording::testing
