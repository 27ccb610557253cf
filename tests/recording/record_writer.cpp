// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace trivane::recording::testing {
namespace {

std::string number(double value) {
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

void putLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

const char* lineEnd(const WriterOptions& options) {
    return options.crOnly ? "\r" : options.crlf ? "\r\n" : "\n";
}

std::string configText(const WriterRecord& record, const WriterOptions& options) {
    const char* end = lineEnd(options);
    std::ostringstream cfg;
    cfg << (options.latin1Station ? "Esta\xE7\xE3o" : "TEST STATION") << ",RECORDER";
    if (!options.omitYear) {
        cfg << "," << options.revision;
    }
    cfg << end;
    cfg << record.analog.size() + record.status.size() << "," << record.analog.size() << "A,"
        << record.status.size() << "D" << end;
    for (std::size_t i = 0; i < record.analog.size(); ++i) {
        const WriterChannel& c = record.analog[i];
        cfg << i + 1 << "," << c.name << "," << c.phase << "," << c.circuit << "," << c.unit << ","
            << number(c.a) << "," << (options.blankOffset && c.b == 0.0 ? "" : number(c.b)) << ","
            << number(c.skewMicroseconds) << "," << number(c.minimum) << "," << number(c.maximum);
        if (options.revision != 1991) {
            cfg << "," << number(c.primary) << "," << number(c.secondary) << ","
                << (c.scaling == ' ' ? std::string() : std::string(1, c.scaling));
        }
        cfg << end;
    }
    for (std::size_t i = 0; i < record.status.size(); ++i) {
        cfg << i + 1 << "," << record.status[i];
        if (options.revision != 1991) {
            cfg << ",,LINE1";
        }
        cfg << ",0" << end;
    }
    cfg << number(options.frequency) << end;
    cfg << options.rates.size() << end;
    if (options.rates.empty()) {
        cfg << "0," << record.values.size() << end;
    }
    for (const comtrade::RateSection& section : options.rates) {
        cfg << number(section.rateHz) << "," << section.lastSample << end;
    }
    const char* date = options.revision == 1991 ? "03/24/11"
                       : options.dateMonthFirst ? "03/24/2011"
                                                : "24/03/2011";
    const char* fraction = options.nanoseconds ? "12:30:00.000000000" : "12:30:00.000000";
    if (options.blankStartTime) {
        cfg << "," << end;
    } else {
        cfg << date << "," << fraction << end;
    }
    cfg << date << "," << (options.nanoseconds ? "12:30:00.100000000" : "12:30:00.100000") << end;
    cfg << comtrade::formatName(options.format) << end;
    if (options.revision != 1991) {
        cfg << number(options.timeMultiplier) << end;
    }
    if (options.revision == 2013) {
        cfg << "+1h,+1h" << end << "0,0" << end;
    }
    return cfg.str();
}

// Rounds each value as the format stores it and returns the raw numbers.
std::vector<std::vector<double>> quantise(WriterRecord& record, comtrade::DataFormat format) {
    std::vector<std::vector<double>> raws;
    for (auto& sample : record.values) {
        std::vector<double> raw(sample.size());
        for (std::size_t c = 0; c < sample.size(); ++c) {
            const WriterChannel& channel = record.analog[c];
            if (std::isnan(sample[c])) {
                raw[c] = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            const double x = (sample[c] - channel.b) / channel.a;
            raw[c] = format == comtrade::DataFormat::Float32
                         ? static_cast<double>(static_cast<float>(x))
                         : std::round(x);
            sample[c] = channel.a * raw[c] + channel.b;
        }
        raws.push_back(std::move(raw));
    }
    return raws;
}

std::string dataBytes(const WriterRecord& record, const std::vector<std::vector<double>>& raws,
                      const WriterOptions& options) {
    std::string out;
    const char* end = lineEnd(options);
    for (std::size_t i = 0; i < raws.size(); ++i) {
        const std::int64_t stamp = record.timestamps[i];
        if (options.format == comtrade::DataFormat::Ascii) {
            out += std::to_string(i + 1) + "," + std::to_string(stamp) +
                   (options.fractionalTimestamps ? ".5" : "");
            for (const double raw : raws[i]) {
                out += "," + (std::isnan(raw) ? std::string("99999")
                                              : std::to_string(static_cast<long long>(raw)));
            }
            for (const int bit : record.statusValues[i]) {
                out += "," + std::to_string(bit);
            }
            out += options.trailingComma ? "," : "";
            out += end;
            continue;
        }
        putLittleEndian(out, i + 1, 4);
        putLittleEndian(out, static_cast<std::uint64_t>(stamp), 4);
        for (const double raw : raws[i]) {
            switch (options.format) {
                case comtrade::DataFormat::Binary:
                    putLittleEndian(out,
                                    std::isnan(raw) ? 0x8000U
                                                    : static_cast<std::uint16_t>(
                                                          static_cast<std::int16_t>(raw)),
                                    2);
                    break;
                case comtrade::DataFormat::Binary32:
                    putLittleEndian(out,
                                    std::isnan(raw) ? 0x80000000U
                                                    : static_cast<std::uint32_t>(
                                                          static_cast<std::int32_t>(raw)),
                                    4);
                    break;
                default: {
                    const float value = static_cast<float>(raw);
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &value, sizeof bits);
                    putLittleEndian(out, bits, 4);
                    break;
                }
            }
        }
        for (std::size_t w = 0; w < (record.status.size() + 15) / 16; ++w) {
            std::uint32_t word = 0;
            for (std::size_t k = 0; k < 16 && w * 16 + k < record.status.size(); ++k) {
                word |= static_cast<std::uint32_t>(record.statusValues[i][w * 16 + k] & 1) << k;
            }
            putLittleEndian(out, word, 2);
        }
    }
    if (options.eofByte) {
        out.push_back('\x1A');
    }
    out += options.trailing;
    if (options.padToBlock > 0 && out.size() % options.padToBlock != 0) {
        out.append(options.padToBlock - out.size() % options.padToBlock, '\0');
    }
    return out;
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

std::string writeRecord(const std::string& dir, const std::string& stem, WriterRecord& record,
                        const WriterOptions& options) {
    std::string cfg = configText(record, options);
    if (options.utf16) {
        cfg = utf16(cfg);
    }
    if (options.byteOrderMark) {
        cfg = "\xEF\xBB\xBF" + cfg;
    }
    const auto raws = quantise(record, options.format);
    const std::string data = dataBytes(record, raws, options);
    if (!options.combined) {
        std::string cfgPath = dir + "/" + stem + ".cfg";
        if (options.upperCaseConfig) {
            std::string upper = stem;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            cfgPath = dir + "/" + upper + ".CFG";
        }
        writeFile(cfgPath, cfg);
        writeFile(dir + "/" + stem + ".dat", data);
        return cfgPath;
    }
    const char* end = lineEnd(options);
    std::string cff = std::string(options.byteOrderMark ? "\xEF\xBB\xBF" : "") +
                      "--- file type: CFG ---" + end +
                      (options.byteOrderMark ? cfg.substr(3) : cfg);
    cff += std::string("--- file type: INF ---") + end + end;
    cff += std::string("--- file type: HDR ---") + end + end;
    cff += "--- file type: DAT " + std::string(comtrade::formatName(options.format));
    if (options.format != comtrade::DataFormat::Ascii) {
        cff += ": " +
               std::to_string(data.size() - (options.eofByte ? 1 : 0) - options.trailing.size());
    }
    cff += std::string(" ---") + end + data;
    writeFile(dir + "/" + stem + ".cff", cff);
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
    WriterRecord record;
    double peak = 0.0;
    for (const SineChannel& c : channels) {
        peak = std::max(peak, c.phasor.magnitude * std::sqrt(2.0));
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
            sample.push_back(instantaneous(c.phasor, frequency, t + c.lateSeconds));
        }
        record.values.push_back(std::move(sample));
        record.statusValues.emplace_back();
        record.timestamps.push_back(std::llround(t * 1e6));
    }
    return record;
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
