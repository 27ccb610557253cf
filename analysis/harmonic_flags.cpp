// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/harmonic_flags.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "analysis/event_summary.h"
#include "comtrade/record.h"

namespace trivane::analysis {
namespace {

constexpr std::array<int, 3> kOrders = {1, 2, 5};

}  // namespace

struct HarmonicFlagger::Window {
    double seconds = 0.0;
    std::size_t group = 0;  ///< into groups_
    std::array<double, 3> fundamental{};
    std::array<std::optional<double>, 3> second;
    std::array<std::optional<double>, 3> fifth;
    std::optional<double> leastVoltage;
};

// The RMS of the fundamental, the second and the fifth over one cycle on an
// even grid, summed directly: three bins cost less than a whole transform.
class HarmonicFlagger::CycleBins {
public:
    std::array<double, 3> of(const double* grid, int points) {
        auto table = tables_.find(points);
        if (table == tables_.end()) {
            table = tables_.emplace(points, tableFor(points)).first;
        }
        const std::vector<double>& t = table->second;
        std::array<double, 3> rms{};
        const auto m = static_cast<std::size_t>(points);
        for (std::size_t o = 0; o < kOrders.size(); ++o) {
            const double* cosines = t.data() + 2 * o * m;
            const double* sines = cosines + m;
            double re = 0.0;
            double im = 0.0;
            for (std::size_t n = 0; n < m; ++n) {
                re += grid[n] * cosines[n];
                im += grid[n] * sines[n];
            }
            rms[o] = std::sqrt(re * re + im * im) * std::numbers::sqrt2 / points;
        }
        return rms;
    }

private:
    static std::vector<double> tableFor(int points) {
        const auto m = static_cast<std::size_t>(points);
        std::vector<double> t(2 * kOrders.size() * m);
        for (std::size_t o = 0; o < kOrders.size(); ++o) {
            for (std::size_t n = 0; n < m; ++n) {
                const double angle =
                    2.0 * std::numbers::pi * kOrders[o] * static_cast<double>(n) / points;
                t[2 * o * m + n] = std::cos(angle);
                t[2 * o * m + m + n] = std::sin(angle);
            }
        }
        return t;
    }

    std::map<int, std::vector<double>> tables_;
};

namespace {

std::vector<std::size_t> channelsOf(const recording::EstimateRun& analysis) {
    std::vector<std::size_t> channels;
    for (const recording::ChannelGroup& group : analysis.groups()) {
        for (const std::size_t c : group.channels) {
            if (std::find(channels.begin(), channels.end(), c) == channels.end()) {
                channels.push_back(c);
            }
        }
    }
    return channels;
}

std::size_t slotOf(const std::vector<std::size_t>& channels, std::size_t analog) {
    return static_cast<std::size_t>(std::find(channels.begin(), channels.end(), analog) -
                                    channels.begin());
}

// The voltage groups' channels among `channels`, each once, by their slots.
std::vector<std::size_t> voltageSlotsOf(const recording::EstimateRun& analysis,
                                        const std::vector<std::size_t>& channels) {
    std::vector<std::size_t> slots;
    for (const recording::ChannelGroup& group : analysis.groups()) {
        if (group.quantity != recording::Quantity::Voltage) {
            continue;
        }
        for (const std::size_t c : group.channels) {
            const std::size_t slot = slotOf(channels, c);
            if (std::find(slots.begin(), slots.end(), slot) == slots.end()) {
                slots.push_back(slot);
            }
        }
    }
    return slots;
}

}  // namespace

HarmonicFlagger::HarmonicFlagger(const recording::EstimateRun& analysis,
                                 HarmonicFlagSettings settings, std::vector<std::size_t> columns)
    : analysis_(analysis),
      settings_(settings),
      channels_(columns.empty() ? channelsOf(analysis) : std::move(columns)),
      voltageSlots_(voltageSlotsOf(analysis, channels_)),
      period_(1.0 / analysis.frequencyHz()),
      iecCycles_(iecCycles(analysis.frequency().nominalHz.value_or(analysis.frequencyHz()))),
      cycles_(channels_.size(), analysis.frequencyHz(), {recording::WindowStep::Kind::Cycle, 1},
              evenSpacingTolerance(analysis.source().config)),
      iec_(voltageSlots_.size(), analysis.frequencyHz(), iecCycles_,
           evenSpacingTolerance(analysis.source().config)),
      bins_(std::make_unique<CycleBins>()) {
    const comtrade::RecordConfig& config = analysis.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& channels = groups[g].channels;
        slots_.push_back({slotOf(channels_, channels[0]), slotOf(channels_, channels[1]),
                          slotOf(channels_, channels[2])});
        for (const std::size_t slot : slots_.back()) {
            if (slot == channels_.size()) {
                throw std::invalid_argument("the channels given lack a channel of group " +
                                            groups[g].name);
            }
        }
        floors_.push_back(resolutionFloor(config, groups[g], analysis.settings().basis));
        if (groups[g].quantity == recording::Quantity::Current) {
            groups_.push_back(g);
            voltageOf_.push_back(pairedVoltageGroup(groups, g));
        }
    }
    largest_.assign(groups_.size(), 0.0);
    for (const std::size_t slot : voltageSlots_) {
        distortion_.push_back({channels_[slot], 0.0, 0.0, 0, 0});
    }
    voltageRun_.resize(voltageSlots_.size());
}

HarmonicFlagger::~HarmonicFlagger() = default;

void HarmonicFlagger::append(const double* seconds, const double* const* values,
                             std::size_t count) {
    cycles_.append(seconds, values, count, [this](const GridValues& w) { takeCycle(w); });
    if (voltageSlots_.empty()) {
        return;
    }
    for (std::size_t v = 0; v < voltageSlots_.size(); ++v) {
        voltageRun_[v] = values[voltageSlots_[v]];
    }
    iec_.append(seconds, voltageRun_.data(), count, [this](const GridValues& w) { takeIec(w); });
}

void HarmonicFlagger::takeCycle(const GridValues& window) {
    if (window.fit == GridFit::Uneven) {
        return;
    }
    const double bandOrders = window.bandBins();
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    // Each voltage group's least phase, for the currents measured with it.
    std::vector<std::optional<double>> least(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity != recording::Quantity::Voltage) {
            continue;
        }
        double low = INFINITY;
        for (const std::size_t slot : slots_[g]) {
            const double v = bins_->of(window.channels[slot], window.points)[0];
            if (!std::isfinite(v)) {
                low = NAN;
                break;
            }
            low = std::min(low, v);
            largestVoltage_ = std::max(largestVoltage_, v);
        }
        if (std::isfinite(low)) {
            least[g] = low;
        }
    }
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const std::size_t g = groups_[i];
        Window candidate;
        candidate.seconds = window.endSeconds;
        candidate.group = i;
        bool over = false;
        for (std::size_t p = 0; p < 3; ++p) {
            const std::array<double, 3> rms =
                bins_->of(window.channels[slots_[g][p]], window.points);
            if (!std::isfinite(rms[0]) || !std::isfinite(rms[1]) || !std::isfinite(rms[2])) {
                over = false;
                break;
            }
            largest_[i] = std::max(largest_[i], rms[0]);
            candidate.fundamental[p] = rms[0];
            if (!(rms[0] > floors_[g])) {
                continue;
            }
            if (2.0 < bandOrders) {
                candidate.second[p] = rms[1] / rms[0];
                over = over || *candidate.second[p] > settings_.secondRatio;
            }
            if (5.0 < bandOrders) {
                candidate.fifth[p] = rms[2] / rms[0];
                over = over || *candidate.fifth[p] > settings_.fifthRatio;
            }
        }
        if (over) {
            if (voltageOf_[i]) {
                candidate.leastVoltage = least[*voltageOf_[i]];
            }
            candidates_.push_back(candidate);
        }
    }
}

void HarmonicFlagger::takeIec(const GridValues& window) {
    if (window.fit == GridFit::Uneven) {
        return;
    }
    const double bandBins = window.bandBins();
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    for (std::size_t v = 0; v < voltageSlots_.size(); ++v) {
        const IecSpectrum s = spectrum_.of(window.channels[v], window.points, iecCycles_, bandBins);
        double floor = 0.0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto& slots = slots_[g];
            if (std::find(slots.begin(), slots.end(), voltageSlots_[v]) != slots.end()) {
                floor = std::max(floor, floors_[g]);
            }
        }
        if (s.missing || !s.thd || !s.subgroups[1] || !(*s.subgroups[1] > floor)) {
            continue;
        }
        DistortionFlag& flag = distortion_[v];
        ++flag.windows;
        flag.windowsOver += *s.thd > settings_.thdLimit ? 1 : 0;
        if (*s.thd > flag.largestThd) {
            flag.largestThd = *s.thd;
            flag.atSeconds = window.endSeconds;
        }
    }
}

HarmonicFlags HarmonicFlagger::finish() {
    cycles_.finish([this](const GridValues& w) { takeCycle(w); });
    iec_.finish([this](const GridValues& w) { takeIec(w); });
    HarmonicFlags flags;
    flags.thdLimit = settings_.thdLimit;
    const double reference = settings_.referenceVoltage.value_or(largestVoltage_);
    for (const RatioKind kind : {RatioKind::Inrush, RatioKind::Overexcitation}) {
        const double limit =
            kind == RatioKind::Inrush ? settings_.secondRatio : settings_.fifthRatio;
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            const double significant =
                std::max(floors_[groups_[i]], kSignificantShare * largest_[i]);
            std::optional<RatioFlag> run;
            std::size_t windows = 0;
            double last = -INFINITY;
            const auto close = [&] {
                if (run && windows >= 2) {
                    flags.ratios.push_back(*run);
                }
                run.reset();
                windows = 0;
            };
            for (const Window& w : candidates_) {
                if (w.group != i) {
                    continue;
                }
                // A collapsed voltage is a fault's, whatever the currents hold.
                const bool held =
                    !voltageOf_[i] ||
                    (w.leastVoltage && *w.leastVoltage >= kHealthyVoltageShare * reference);
                std::array<bool, 3> phases{};
                double largest = 0.0;
                for (std::size_t p = 0; p < 3; ++p) {
                    const std::optional<double>& ratio =
                        kind == RatioKind::Inrush ? w.second[p] : w.fifth[p];
                    if (ratio && *ratio > limit && w.fundamental[p] > significant) {
                        phases[p] = true;
                        largest = std::max(largest, *ratio);
                    }
                }
                const bool counts = held && (phases[0] || phases[1] || phases[2]);
                if (!counts || w.seconds - last > 1.5 * period_) {
                    close();
                }
                if (!counts) {
                    continue;
                }
                if (!run) {
                    run = RatioFlag{kind, groups_[i], {}, w.seconds, w.seconds, 0.0, voltageOf_[i]};
                }
                for (std::size_t p = 0; p < 3; ++p) {
                    run->phases[p] = run->phases[p] || phases[p];
                }
                run->endSeconds = w.seconds;
                run->largestRatio = std::max(run->largestRatio, largest);
                ++windows;
                last = w.seconds;
            }
            close();
        }
    }
    std::stable_sort(flags.ratios.begin(), flags.ratios.end(),
                     [](const auto& a, const auto& b) { return a.startSeconds < b.startSeconds; });
    for (const DistortionFlag& flag : distortion_) {
        if (flag.windowsOver > 0) {
            flags.distortion.push_back(flag);
        }
    }
    return flags;
}

HarmonicFlags flagHarmonics(const recording::EstimateRun& analysis,
                            const HarmonicFlagSettings& settings) {
    HarmonicFlagger flagger(analysis, settings);
    comtrade::RecordReader reader(analysis.source(), analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(flagger.channels().size());
    while (reader.readChannels(block, flagger.channels(), 4096)) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            columns[k] = block.values[k].data();
        }
        flagger.append(block.seconds.data(), columns.data(), block.count);
    }
    return flagger.finish();
}

}  // namespace trivane::analysis
