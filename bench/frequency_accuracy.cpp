// SPDX-License-Identifier: GPL-3.0-or-later
// How closely each filter's windows follow a record whose frequency is not
// its declared one: a table of generated records (balanced voltages VA, VB,
// VC and unbalanced currents IA, IB, IC, written by the tests' record writer),
// per filter the worst over the steady windows of
//   - the frequency error (mHz) against the true frequency at the middle of
//     the window's cycle,
//   - the total vector error (%) of the six phasors, angles from VA,
//   - the IEC unbalance factor |V2| / |V1| (%) of the balanced voltages,
// and of the windows that have a frequency, the share measured.
//
//   frequency_accuracy            the table, as text
//
// Every record holds 2 s; windows one cycle apart, from the fifth cycle on
// (the reading reaches three cycles back).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "record_writer.h"
#include "recording/estimate_run.h"

namespace {

using namespace trivane;
using namespace trivane::recording;
namespace rt = trivane::recording::testing;

struct Row {
    const char* name;
    double declaredHz;
    double rate;
    rt::DriftingTone tone;
};

struct Worst {
    double frequencyMilliHz = 0.0;
    double tvePercent = 0.0;
    double iecPercent = 0.0;
    std::size_t windows = 0;
    std::size_t measured = 0;
};

std::complex<double> rectangular(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

Worst measure(const std::string& path, PhasorFilter filter, const rt::DriftingTone& tone,
              const std::vector<rt::SineChannel>& truth) {
    const comtrade::RecordSource source = comtrade::openRecord(path);
    EstimateSettings settings;
    settings.filter = filter;
    const EstimateRun analysis(source, settings);
    Worst worst;
    const double settled = 4.5 / tone.frequency;
    analysis.run([&](const GroupWindow& w) {
        if (w.seconds < settled || !w.values) {
            return;
        }
        const std::size_t first = w.group == 0 ? 0 : 3;
        if (w.group == 0) {
            ++worst.windows;
            if (w.frequency.hz) {
                ++worst.measured;
                const double middle = w.seconds - 0.5 / *w.frequency.hz;
                worst.frequencyMilliHz = std::max(
                    worst.frequencyMilliHz, 1e3 * std::abs(*w.frequency.hz - tone.hzAt(middle)));
            }
            const auto& c = w.values->figures.components;
            worst.iecPercent =
                std::max(worst.iecPercent, 100.0 * c.negative.magnitude / c.positive.magnitude);
        }
        const double envelope = tone.envelopeAt(w.seconds);
        for (std::size_t p = 0; p < 3; ++p) {
            const Phasor& want = truth[first + p].phasor;
            const Phasor expected{want.magnitude * envelope,
                                  want.angleDegrees - truth[0].phasor.angleDegrees};
            const double tve = std::abs(rectangular(w.values->phases[p]) - rectangular(expected)) /
                               expected.magnitude;
            worst.tvePercent = std::max(worst.tvePercent, 100.0 * tve);
        }
    });
    return worst;
}

std::vector<Row> rows() {
    std::vector<Row> table;
    for (const double declared : {50.0, 60.0}) {
        const double rate = declared == 50.0 ? 1000.0 : 1920.0;
        for (const double off : {-2.0, -1.0, -0.5, -0.1, 0.0, 0.1, 0.5, 1.0, 2.0}) {
            rt::DriftingTone tone;
            tone.frequency = declared + off;
            table.push_back({"steady", declared, rate, tone});
        }
        for (const double ramp : {1.0, -1.0}) {
            rt::DriftingTone tone;
            tone.frequency = declared - 2.0 * ramp;
            tone.rampHzPerSecond = ramp;
            table.push_back({ramp > 0 ? "ramp +1 Hz/s" : "ramp -1 Hz/s", declared, rate, tone});
        }
        for (const double off : {0.0, 2.0, -2.0}) {
            for (const int order : {2, 3, 5, 7}) {
                rt::DriftingTone tone;
                tone.frequency = declared + off;
                tone.harmonic = order;
                tone.harmonicShare = 0.1;
                static const char* names[] = {"", "",        "10 % h2", "10 % h3",
                                              "", "10 % h5", "",        "10 % h7"};
                table.push_back({names[order], declared, rate, tone});
            }
        }
    }
    rt::DriftingTone sixty;
    sixty.frequency = 60.0;
    table.push_back({"60 Hz declared 50", 50.0, 1000.0, sixty});
    return table;
}

}  // namespace

int main() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "trivane-frequency-accuracy";
    std::filesystem::create_directories(dir);
    std::printf("%-18s %6s %8s  %-28s %-28s %-28s\n", "record", "Hz", "runs at", "full cycle",
                "half cycle", "cosine");
    std::printf("%-18s %6s %8s  %-28s %-28s %-28s\n", "", "", "", "mHz    TVE %  IEC %  meas.",
                "mHz    TVE %  IEC %  meas.", "mHz    TVE %  IEC %  meas.");
    const std::vector<rt::SineChannel> channels = rt::balancedVoltagesAndCurrents();
    int index = 0;
    for (const Row& row : rows()) {
        rt::WriterRecord record = rt::toneRecord(
            channels, row.tone, rt::evenTimes(row.rate, static_cast<std::size_t>(2.0 * row.rate)),
            comtrade::DataFormat::Binary);
        rt::WriterOptions options;
        options.format = comtrade::DataFormat::Binary;
        options.frequency = row.declaredHz;
        options.rates = {{row.rate, record.values.size()}};
        const std::string path =
            rt::writeRecord(dir.string(), "r" + std::to_string(index++), record, options);
        std::printf("%-18s %6.0f %8.2f ", row.name, row.declaredHz, row.tone.frequency);
        for (const PhasorFilter filter :
             {PhasorFilter::FullCycle, PhasorFilter::HalfCycle, PhasorFilter::Cosine}) {
            try {
                const Worst w = measure(path, filter, row.tone, channels);
                std::printf(
                    " %6.2f %7.3f %6.3f %4.0f%%  ", w.frequencyMilliHz, w.tvePercent, w.iecPercent,
                    w.windows > 0
                        ? 100.0 * static_cast<double>(w.measured) / static_cast<double>(w.windows)
                        : 0.0);
            } catch (const comtrade::RecordError& error) {
                std::printf(" %-27s", error.what());
            }
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
