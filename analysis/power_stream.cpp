// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/power_stream.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "analysis/event_summary.h"
#include "analysis/fourier.h"
#include "analysis/grid_windows.h"
#include "comtrade/record.h"
#include "recording/window_assembly.h"

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

std::size_t slotOf(std::vector<std::size_t>& channels, std::size_t analog) {
    const auto at = std::find(channels.begin(), channels.end(), analog);
    if (at != channels.end()) {
        return static_cast<std::size_t>(at - channels.begin());
    }
    channels.push_back(analog);
    return channels.size() - 1;
}

// Per channel: what takes its values to the unit of its group's first
// channel, and the √2 of RMS-scaled samples.
struct ChannelTerms {
    double scale = 1.0;
    double skewSeconds = 0.0;
};

class PowerWindows {
public:
    PowerWindows(const recording::EstimateRun& analysis, const std::vector<PowerPair>& pairs,
                 const std::function<void(const PowerWindow&)>& sink)
        : analysis_(analysis), pairs_(pairs), sink_(sink) {
        const comtrade::RecordConfig& config = analysis.source().config;
        const auto& groups = analysis.groups();
        const double sampleScale = analysis.settings().rmsScaled ? std::numbers::sqrt2 : 1.0;
        for (const PowerPair& pair : pairs) {
            std::array<std::array<std::size_t, 3>, 2> slots{};
            for (std::size_t side = 0; side < 2; ++side) {
                const recording::ChannelGroup& group =
                    groups[side == 0 ? pair.voltage : pair.current];
                for (std::size_t p = 0; p < 3; ++p) {
                    slots[side][p] = slotOf(channels_, group.channels[p]);
                }
                floors_.push_back(
                    resolutionFloor(config, group, analysis.settings().basis, sampleScale));
            }
            slots_.push_back(slots);
        }
        for (const std::size_t c : channels_) {
            const comtrade::AnalogChannel& channel = config.analog[c];
            terms_.push_back({sampleScale, channel.skewMicroseconds * 1e-6});
        }
        // Each phase in the unit of its group's first channel.
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            for (std::size_t side = 0; side < 2; ++side) {
                const recording::ChannelGroup& group =
                    groups[side == 0 ? pairs[i].voltage : pairs[i].current];
                const double first = unitScale(config.analog[group.channels[0]].unit);
                for (std::size_t p = 0; p < 3; ++p) {
                    terms_[slots_[i][side][p]].scale =
                        sampleScale * unitScale(config.analog[group.channels[p]].unit) / first;
                }
            }
        }
        largest_.assign(floors_.size(), 0.0);
        spectra_.resize(channels_.size());
    }

    const std::vector<std::size_t>& channels() const { return channels_; }

    void take(const GridValues& values) {
        bool gap = values.fit == GridFit::Uneven;
        if (!gap) {
            gap = !spectraOf(values);
        }
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            PowerWindow window;
            window.seconds = values.endSeconds;
            window.pair = i;
            window.fit = values.fit;
            if (!gap) {
                std::array<ChannelSpectrum, 3> v;
                std::array<ChannelSpectrum, 3> c;
                for (std::size_t p = 0; p < 3; ++p) {
                    v[p] = spectra_[slots_[i][0][p]];
                    c[p] = spectra_[slots_[i][1][p]];
                }
                window.figures = powerOf(v, c, analysis_.settings().rotation, noSignal(i, v, c));
            }
            if (inRange(window.seconds)) {
                sink_(window);
            }
        }
    }

private:
    bool inRange(double seconds) const {
        const double slack = 1e-9 / analysis_.frequencyHz();
        return seconds >= analysis_.settings().fromSeconds.value_or(-INFINITY) - slack &&
               seconds <= analysis_.settings().toSeconds.value_or(INFINITY) + slack;
    }

    // Below what the record resolves, or a thousandth of the largest the
    // group has reached, a group's phases are noise, and a power factor of
    // noise means nothing.
    bool noSignal(std::size_t pair, const std::array<ChannelSpectrum, 3>& v,
                  const std::array<ChannelSpectrum, 3>& c) {
        bool none = false;
        for (std::size_t side = 0; side < 2; ++side) {
            const auto& phases = side == 0 ? v : c;
            double largest = 0.0;
            for (const ChannelSpectrum& s : phases) {
                largest = std::max(largest, s.size() > 1 ? std::abs(s[1]) : 0.0);
            }
            double& seen = largest_[2 * pair + side];
            seen = std::max(seen, largest);
            none = none || !(largest > std::max(floors_[2 * pair + side],
                                                recording::WindowAssembly::kNoSignalShare * seen));
        }
        return none;
    }

    bool spectraOf(const GridValues& values) {
        auto transform = transforms_.find(values.points);
        if (transform == transforms_.end()) {
            transform =
                transforms_
                    .emplace(values.points, RealFourier(static_cast<std::size_t>(values.points)))
                    .first;
        }
        const RealFourier& fourier = transform->second;
        const double omega = 2.0 * std::numbers::pi * analysis_.frequencyHz();
        const auto n = static_cast<double>(values.points);
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            ChannelSpectrum& spectrum = spectra_[s];
            spectrum.resize(fourier.bins());
            fourier.transform(values.channels[s], spectrum.data());
            const ChannelTerms& terms = terms_[s];
            for (std::size_t k = 0; k < spectrum.size(); ++k) {
                // The DC and, for an even grid, the bin at half the points
                // are real: their RMS is their mean, not √2 of it.
                const bool real = k == 0 || 2 * k == static_cast<std::size_t>(values.points);
                const double toRms = (real ? 1.0 : std::numbers::sqrt2) / n * terms.scale;
                const double turn = -omega * static_cast<double>(k) * terms.skewSeconds;
                spectrum[k] *= toRms * std::polar(1.0, turn);
                if (!std::isfinite(spectrum[k].real()) || !std::isfinite(spectrum[k].imag())) {
                    return false;
                }
            }
        }
        return true;
    }

    const recording::EstimateRun& analysis_;
    const std::vector<PowerPair>& pairs_;
    const std::function<void(const PowerWindow&)>& sink_;
    std::vector<std::size_t> channels_;
    std::vector<std::array<std::array<std::size_t, 3>, 2>> slots_;
    std::vector<ChannelTerms> terms_;
    std::vector<double> floors_;   ///< per pair: voltage, current
    std::vector<double> largest_;  ///< likewise
    std::map<int, RealFourier> transforms_;
    std::vector<ChannelSpectrum> spectra_;
};

}  // namespace

std::vector<PowerPair> powerPairs(const recording::EstimateRun& analysis) {
    const comtrade::RecordConfig& config = analysis.source().config;
    const auto& groups = analysis.groups();
    std::vector<PowerPair> pairs;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity != recording::Quantity::Current) {
            continue;
        }
        const std::optional<std::size_t> voltage = pairedVoltageGroup(groups, g);
        if (!voltage) {
            continue;
        }
        pairs.push_back({g, *voltage,
                         powerUnitOf(config.analog[groups[*voltage].channels[0]].unit,
                                     config.analog[groups[g].channels[0]].unit)});
    }
    return pairs;
}

std::uint64_t streamPower(const recording::EstimateRun& analysis,
                          const std::vector<PowerPair>& pairs,
                          const std::function<void(const PowerWindow&)>& sink) {
    PowerWindows windows(analysis, pairs, sink);
    const std::vector<std::size_t>& channels = windows.channels();
    CycleWindows cycles(channels.size(), analysis.frequencyHz(), analysis.settings().step,
                        evenSpacingTolerance(analysis.source().config));
    const GridSink take = [&windows](const GridValues& values) { windows.take(values); };
    comtrade::RecordReader reader(analysis.source(), analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(channels.size());
    const double to = analysis.settings().toSeconds.value_or(INFINITY);
    const double period = 1.0 / analysis.frequencyHz();
    while (reader.readChannels(block, channels, 4096)) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            columns[k] = block.values[k].data();
        }
        cycles.append(block.seconds.data(), columns.data(), block.count, take);
        if (block.count > 0 && block.seconds[block.count - 1] > to + 2.0 * period) {
            return 0;
        }
    }
    cycles.finish(take);
    return cycles.dropped();
}

}  // namespace trivane::analysis
