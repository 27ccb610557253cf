// SPDX-License-Identifier: GPL-3.0-or-later
// The recording library end to end, for bench/recording_throughput.sh:
//
//   recording_bench generate ascii|binary BYTES DIR/STEM   writes a record of about BYTES
//   recording_bench analyse FILE.cfg [full|half|cosine] [csv|count]
//                                                           one CSV row per window and group,
//                                                           or (count) only count them, to
//                                                           tell the library's share from
//                                                           the formatting's
//
// The generated record is a 60 Hz feeder at 4800 Hz: VA, VB, VC, VN, IA, IB,
// IC, IN, with a fault that raises phase A's current halfway through.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "comtrade/record_error.h"
#include "formats/window_table.h"
#include "recording/estimate_run.h"

namespace {

using namespace trivane::comtrade;
using namespace trivane::recording;

constexpr int kPerCycle = 80;
constexpr double kFrequency = 60.0;
constexpr int kChannels = 8;

int generate(bool ascii, unsigned long long bytes, const std::string& stem) {
    // Raw integer waveforms, one cycle each, so that generating is cheap.
    const double peaks[kChannels] = {20000, 20000, 20000, 300, 8000, 8000, 8000, 200};
    const double angles[kChannels] = {0, -120, 120, 30, -30, -150, 90, 10};
    std::vector<int> cycle(kPerCycle * kChannels);
    for (int n = 0; n < kPerCycle; ++n) {
        for (int c = 0; c < kChannels; ++c) {
            cycle[n * kChannels + c] = static_cast<int>(
                std::lround(peaks[c] * std::cos(2 * std::numbers::pi * n / kPerCycle +
                                                angles[c] * std::numbers::pi / 180)));
        }
    }
    const unsigned long long perSample = ascii ? 60 : 8 + 2 * kChannels;
    const unsigned long long samples = bytes / perSample;

    std::FILE* dat = std::fopen((stem + ".dat").c_str(), "wb");
    if (dat == nullptr) {
        std::perror("dat");
        return 1;
    }
    std::vector<char> buffer;
    buffer.reserve(1 << 20);
    for (unsigned long long i = 0; i < samples; ++i) {
        const int* raw = cycle.data() + (i % kPerCycle) * kChannels;
        const bool faulted = i > samples / 2;
        const auto stamp = static_cast<unsigned>(i * 1000000ULL / 4800ULL);
        if (ascii) {
            std::string line = std::to_string(i + 1) + "," + std::to_string(stamp);
            for (int c = 0; c < kChannels; ++c) {
                line += ',';
                line += std::to_string(c == 4 && faulted ? raw[c] * 3 : raw[c]);
            }
            line += '\n';
            buffer.insert(buffer.end(), line.begin(), line.end());
        } else {
            const auto put = [&](unsigned value, int width) {
                for (int k = 0; k < width; ++k) {
                    buffer.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
                }
            };
            put(static_cast<unsigned>(i + 1), 4);
            put(stamp, 4);
            for (int c = 0; c < kChannels; ++c) {
                const int value = c == 4 && faulted ? raw[c] * 3 : raw[c];
                put(static_cast<unsigned>(static_cast<std::uint16_t>(value)), 2);
            }
        }
        if (buffer.size() >= (1 << 20) - 200) {
            std::fwrite(buffer.data(), 1, buffer.size(), dat);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), dat);
    std::fclose(dat);

    std::FILE* cfg = std::fopen((stem + ".cfg").c_str(), "wb");
    if (cfg == nullptr) {
        std::perror("cfg");
        return 1;
    }
    std::fprintf(cfg, "BENCH,GENERATED,2013\n%d,%dA,0D\n", kChannels, kChannels);
    const char* names[kChannels] = {"VA", "VB", "VC", "VN", "IA", "IB", "IC", "IN"};
    const char* phases[kChannels] = {"A", "B", "C", "N", "A", "B", "C", "N"};
    for (int c = 0; c < kChannels; ++c) {
        const bool voltage = c < 4;
        std::fprintf(cfg, "%d,%s,%s,FEEDER,%s,%s,0,0,-32767,32767,%s,1,P\n", c + 1, names[c],
                     phases[c], voltage ? "kV" : "A", voltage ? "0.001" : "0.05",
                     voltage ? "1100" : "400");
    }
    std::fprintf(cfg,
                 "60\n1\n4800,%llu\n01/02/2024,10:00:00.000000\n01/02/"
                 "2024,10:00:01.000000\n%s\n1\n0,0\nB,0\n",
                 samples, ascii ? "ASCII" : "BINARY");
    std::fclose(cfg);
    std::printf("%llu\n", samples);
    return 0;
}

int analyse(const std::string& path, const std::string& filter, bool csv) {
    const RecordSource source = openRecord(path);
    EstimateSettings settings;
    settings.filter = filter == "half"     ? PhasorFilter::HalfCycle
                      : filter == "cosine" ? PhasorFilter::Cosine
                                           : PhasorFilter::FullCycle;
    const EstimateRun analysis(source, settings);
    const WindowRows table(trivane::RowFormat::Csv, analysis, 2);
    std::string out;
    out.reserve(1 << 20);
    table.appendHeader(out);
    unsigned long long rows = 0;
    analysis.run([&](const GroupWindow& w) {
        ++rows;
        if (!csv) {
            return;
        }
        table.appendRow(out, w);
        if (out.size() > (1 << 20) - 512) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    });
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fprintf(stderr, "%llu rows\n", rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::strcmp(argv[1], "generate") == 0) {
            return generate(std::strcmp(argv[2], "ascii") == 0, std::stoull(argv[3]), argv[4]);
        }
        if (argc >= 3 && argc <= 5 && std::strcmp(argv[1], "analyse") == 0) {
            const bool csv = argc < 5 || std::strcmp(argv[4], "count") != 0;
            return analyse(argv[2], argc >= 4 ? argv[3] : "full", csv);
        }
    } catch (const RecordError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 3;
    }
    std::fprintf(stderr,
                 "usage: recording_bench generate ascii|binary BYTES STEM\n"
                 "       recording_bench analyse FILE.cfg [full|half|cosine] [csv|count]\n");
    return 2;
}
