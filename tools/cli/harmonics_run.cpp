// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/harmonics_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/harmonic_stream.h"
#include "comtrade/record_error.h"
#include "formats/harmonic_rows.h"
#include "formats/record_header.h"
#include "recording/groups.h"
#include "recording/record_summary.h"
#include "tools/cli/streams.h"

namespace trivane::cli {
namespace {

std::string ordinal(int n) {
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : n % 10 == 1              ? "st"
                         : n % 10 == 2              ? "nd"
                         : n % 10 == 3              ? "rd"
                                                    : "th";
    return std::to_string(n) + suffix;
}

std::string hertz(double value) {
    return recording::secondsText(value) + " Hz";
}

// What the rows cannot show, said once after them: windows interpolated
// because the samples do not divide them, figures the band does not hold,
// gaps, and windows the record's end leaves without the samples after them.
class SpectrumNotes {
public:
    SpectrumNotes(bool oneCycle, int highest) : oneCycle_(oneCycle), highest_(highest) {}

    void take(const analysis::HarmonicWindow& window) {
        ++windows_;
        if (window.fit == analysis::GridFit::Uneven) {
            if (gaps_++ == 0) {
                firstGap_ = window.seconds;
            }
            return;
        }
        if (window.fit == analysis::GridFit::Resampled && resampled_++ == 0) {
            resampledBand_ = window.bandHz;
        }
        int highest = highest_;
        if (!window.cycle.empty()) {
            highest = window.cycle[0].highest;
        } else {
            for (const analysis::IecSpectrum& s : window.iec) {
                if (!s.missing) {
                    highest = s.highestHarmonic;
                }
            }
        }
        if (highest < highest_) {
            if (short_++ == 0 || highest < lowest_) {
                lowest_ = highest;
                lowestAt_ = window.seconds;
                lowestBand_ = window.bandHz;
            }
        }
    }

    std::uint64_t windows() const { return windows_; }

    void write(std::FILE* errors, const std::string& file, double frequency, int cycles,
               std::uint64_t dropped) const {
        if (resampled_ > 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: %llu windows of %s of %s are interpolated onto an "
                         "even grid of their own: the samples do not divide them; the grid holds "
                         "to %s\n",
                         file.c_str(), static_cast<unsigned long long>(resampled_),
                         oneCycle_ ? "a cycle" : (std::to_string(cycles) + " cycles").c_str(),
                         hertz(frequency).c_str(), hertz(resampledBand_).c_str());
        }
        if (short_ > 0) {
            const std::string next =
                ordinal(lowest_ + 1) + (oneCycle_ ? " harmonic (" : " harmonic's subgroup (to ") +
                hertz((lowest_ + 1 + (oneCycle_ ? 0.0 : 1.0 / cycles)) * frequency) + ")";
            const std::string distortion =
                lowest_ < 2
                    ? std::string(oneCycle_ ? "THD is not given" : "THD and THDS are not given")
                    : std::string(oneCycle_ ? "THD covers" : "THD and THDS cover") +
                          " the 2nd to the " + ordinal(lowest_) + " only";
            std::fprintf(errors,
                         "trivane-cli: %s: warning: %llu windows (the first at %s s) give no "
                         "harmonic above the %s: their samples hold to %s, short of the %s; %s\n",
                         file.c_str(), static_cast<unsigned long long>(short_),
                         recording::secondsText(lowestAt_).c_str(), ordinal(lowest_).c_str(),
                         hertz(lowestBand_).c_str(), next.c_str(), distortion.c_str());
        }
        if (gaps_ > 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: %llu windows from %s s on are gaps: their samples "
                         "are not evenly spaced\n",
                         file.c_str(), static_cast<unsigned long long>(gaps_),
                         recording::secondsText(firstGap_).c_str());
        }
        if (dropped > 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: the last %llu windows are not given: their "
                         "interpolation needs %d samples after them, past the record's end\n",
                         file.c_str(), static_cast<unsigned long long>(dropped),
                         analysis::GridSampler::kReach);
        }
    }

private:
    bool oneCycle_;
    int highest_;
    std::uint64_t windows_ = 0;
    std::uint64_t gaps_ = 0;
    double firstGap_ = 0.0;
    std::uint64_t resampled_ = 0;
    double resampledBand_ = 0.0;
    std::uint64_t short_ = 0;
    int lowest_ = 0;
    double lowestAt_ = 0.0;
    double lowestBand_ = 0.0;
};

std::string caption(const recording::EstimateRun& analysis,
                    const analysis::HarmonicStreamSettings& s, int cycles) {
    const double frequency = analysis.frequencyHz();
    if (s.oneCycle) {
        return "Harmonics of one-cycle windows at " + hertz(frequency) +
               ", RMS in each channel's unit; h0 is the DC\n";
    }
    std::string text = "Harmonic subgroups of " + std::to_string(cycles) + "-cycle windows at " +
                       hertz(frequency) + " (" + recording::secondsText(cycles / frequency) +
                       " s) one after another";
    if (s.aggregate) {
        text += ", aggregated " + std::to_string(analysis::kAggregatedWindows) + " at a time (" +
                std::to_string(analysis::kAggregatedWindows * cycles) + " cycles)";
    }
    return text + ", RMS in each channel's unit; h0 is the DC\n";
}

}  // namespace

ExitCode writeHarmonics(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                        std::FILE* output, std::FILE* errors) {
    const recording::EstimateRun analysis(source, options.settings);
    analysis::HarmonicStreamSettings settings;
    for (const std::string& name : options.spectrumChannels) {
        const std::size_t channel = recording::channelNamed(source.config, source.configFile, name);
        if (std::find(settings.channels.begin(), settings.channels.end(), channel) ==
            settings.channels.end()) {
            settings.channels.push_back(channel);
        }
    }
    settings.oneCycle = options.oneCycleSpectra;
    settings.aggregate = options.aggregate;
    const std::vector<std::size_t> channels = analysis::harmonicChannels(analysis, settings);
    const int cycles =
        analysis::iecCycles(analysis.frequency().nominalHz.value_or(analysis.frequencyHz()));
    const recording::HarmonicRows rows(options.format, analysis, channels, settings.oneCycle,
                                       options.interharmonics, options.decimals);
    BufferedOutput out(output);
    if (options.format == RowFormat::Text) {
        out.text() += recording::describeRecord(recording::summarize(analysis));
        out.text() += '\n';
        out.text() += caption(analysis, settings, cycles);
    }
    rows.appendHeader(out.text());
    SpectrumNotes notes(settings.oneCycle,
                        settings.oneCycle ? analysis::kCycleHighest : analysis::kIecHighest);
    analysis::HarmonicStreamEnd end;
    try {
        end = analysis::streamHarmonics(analysis, settings, [&](const analysis::HarmonicWindow& w) {
            rows.appendWindow(out.text(), w);
            out.writeIfFull();
            notes.take(w);
        });
    } catch (const comtrade::RecordError& error) {
        out.finish();
        if (notes.windows() == 0) {
            throw;
        }
        notes.write(errors, source.configFile, analysis.frequencyHz(), cycles, 0);
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Partial;
    }
    out.finish();
    notes.write(errors, source.configFile, analysis.frequencyHz(), cycles, end.dropped);
    if (notes.windows() == 0) {
        std::fprintf(errors,
                     "trivane-cli: %s: no whole window of %s ends within the record%s (%llu "
                     "samples)\n",
                     source.configFile.c_str(),
                     settings.oneCycle ? "a cycle"
                                       : (std::to_string(settings.aggregate
                                                             ? cycles * analysis::kAggregatedWindows
                                                             : cycles) +
                                          " cycles")
                                             .c_str(),
                     options.settings.fromSeconds || options.settings.toSeconds
                         ? " and the --from/--to range"
                         : "",
                     static_cast<unsigned long long>(source.config.sampleCount));
        return ExitCode::SetsFailed;
    }
    return ExitCode::Ok;
}

}  // namespace trivane::cli
