// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/harmonic_stream.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>

#include "comtrade/record.h"

namespace trivane::analysis {
namespace {

// Takes the windows of either kind and turns them into the sink's.
class Spectra {
public:
    Spectra(const recording::EstimateRun& analysis, const HarmonicStreamSettings& settings,
            std::size_t channels, int cycles,
            const std::function<void(const HarmonicWindow&)>& sink)
        : settings_(settings),
          period_(1.0 / analysis.frequencyHz()),
          cycles_(cycles),
          scale_(analysis.settings().rmsScaled ? std::numbers::sqrt2 : 1.0),
          from_(analysis.settings().fromSeconds.value_or(-INFINITY)),
          to_(analysis.settings().toSeconds.value_or(INFINITY)),
          aggregates_(channels),
          sink_(sink) {
        window_.iec.resize(settings.oneCycle ? 0 : channels);
        window_.cycle.resize(settings.oneCycle ? channels : 0);
    }

    void take(const GridValues& values) {
        window_.seconds = values.endSeconds;
        window_.fit = values.fit;
        window_.bandHz = values.bandHz;
        if (!settings_.aggregate || aggregated_ == 0) {
            window_.startSeconds = values.startSeconds;
        }
        const bool gap = values.fit == GridFit::Uneven;
        if (settings_.oneCycle) {
            for (std::size_t c = 0; c < window_.cycle.size(); ++c) {
                window_.cycle[c] =
                    gap ? CycleHarmonics{}
                        : cycle_.of(values.channels[c], values.points, values.bandBins());
                if (!gap && scale_ != 1.0) {
                    for (std::optional<double>& h : window_.cycle[c].rms) {
                        h = h ? std::optional(*h * scale_) : std::nullopt;
                    }
                }
            }
            emit();
            return;
        }
        const double bandBins = values.bandBins();
        for (std::size_t c = 0; c < window_.iec.size(); ++c) {
            IecSpectrum spectrum;
            if (gap) {
                spectrum.missing = true;
            } else {
                spectrum = iec_.of(values.channels[c], values.points, cycles_, bandBins, scale_);
            }
            if (settings_.aggregate) {
                aggregates_[c].add(spectrum);
            } else {
                window_.iec[c] = spectrum;
            }
        }
        if (settings_.aggregate) {
            aggregateGap_ = aggregateGap_ || gap;
            if (++aggregated_ < kAggregatedWindows) {
                return;
            }
            for (std::size_t c = 0; c < window_.iec.size(); ++c) {
                window_.iec[c] = aggregates_[c].take();
            }
            window_.fit = aggregateGap_ ? GridFit::Uneven : window_.fit;
            aggregated_ = 0;
            aggregateGap_ = false;
        }
        emit();
    }

private:
    void emit() {
        // A sample's time may fall a rounding short of the range's end.
        if (window_.seconds >= from_ - 1e-9 * period_ && window_.seconds <= to_ + 1e-9 * period_) {
            sink_(window_);
        }
    }

    const HarmonicStreamSettings& settings_;
    double period_;
    int cycles_;
    double scale_;
    double from_;
    double to_;
    CycleSpectrum cycle_;
    IecSpectrumMaker iec_;
    std::vector<IecAggregate> aggregates_;
    std::size_t aggregated_ = 0;
    bool aggregateGap_ = false;
    HarmonicWindow window_;
    const std::function<void(const HarmonicWindow&)>& sink_;
};

}  // namespace

std::vector<std::size_t> harmonicChannels(const recording::EstimateRun& analysis,
                                          const HarmonicStreamSettings& settings) {
    if (!settings.channels.empty()) {
        return settings.channels;
    }
    std::vector<std::size_t> all(analysis.source().config.analog.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

HarmonicStreamEnd streamHarmonics(const recording::EstimateRun& analysis,
                                  const HarmonicStreamSettings& settings,
                                  const std::function<void(const HarmonicWindow&)>& sink) {
    const std::vector<std::size_t> channels = harmonicChannels(analysis, settings);
    const double frequency = analysis.frequencyHz();
    const double tolerance = evenSpacingTolerance(analysis.source().config);
    HarmonicStreamEnd end;
    end.cycles = iecCycles(analysis.frequency().nominalHz.value_or(frequency));
    Spectra spectra(analysis, settings, channels.size(), end.cycles, sink);
    const GridSink take = [&spectra](const GridValues& values) { spectra.take(values); };
    std::optional<CycleWindows> oneCycle;
    std::optional<ContiguousWindows> iec;
    if (settings.oneCycle) {
        oneCycle.emplace(channels.size(), frequency, analysis.settings().step, tolerance);
    } else {
        iec.emplace(channels.size(), frequency, end.cycles, tolerance);
    }
    comtrade::RecordReader reader(analysis.source(), analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(channels.size());
    const double period = 1.0 / frequency;
    const double to = analysis.settings().toSeconds.value_or(INFINITY);
    bool whole = true;
    while (reader.readChannels(block, channels, 4096)) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            columns[k] = block.values[k].data();
        }
        if (oneCycle) {
            oneCycle->append(block.seconds.data(), columns.data(), block.count, take);
        } else {
            iec->append(block.seconds.data(), columns.data(), block.count, take);
        }
        // Past the range's end by more than the interpolation needs: done.
        if (block.count > 0 && block.seconds[block.count - 1] > to + 2.0 * period) {
            whole = false;
            break;
        }
    }
    if (oneCycle) {
        oneCycle->finish(take);
        end.dropped = whole ? oneCycle->dropped() : 0;
    } else {
        iec->finish(take);
        end.dropped = whole ? iec->dropped() : 0;
    }
    return end;
}

}  // namespace trivane::analysis
