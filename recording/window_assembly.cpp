// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/window_assembly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "comtrade/text_fields.h"

namespace trivane::recording {
namespace {

// The engine cleans results below 0.005 to zero, a band made for the window's
// inputs. Records come in kV and kA, so the phases are scaled until that band
// is 1e-9 of the largest phase, and the magnitudes scaled back afterwards.
constexpr double kEngineBand = 0.005;
constexpr double kZeroShare = 1e-9;

bool finite(std::complex<double> x) {
    return std::isfinite(x.real()) && std::isfinite(x.imag());
}

double degreesBetween(std::complex<double> phasor, std::complex<double> reference) {
    // The quotient's argument is the difference, already in (-180, 180].
    double degrees = std::arg(phasor / reference) * 180.0 / std::numbers::pi;
    if (degrees <= -180.0) {
        degrees += 360.0;
    }
    return degrees;
}

std::size_t slotOf(const std::vector<std::size_t>& channels, std::size_t analog) {
    return static_cast<std::size_t>(std::find(channels.begin(), channels.end(), analog) -
                                    channels.begin());
}

// The reference first, then each group's phases, every channel once.
std::vector<std::size_t> channelsOf(const std::vector<ChannelGroup>& groups,
                                    std::size_t referenceChannel) {
    std::vector<std::size_t> channels{referenceChannel};
    for (const ChannelGroup& group : groups) {
        for (const std::size_t analog : group.channels) {
            if (slotOf(channels, analog) == channels.size()) {
                channels.push_back(analog);
            }
        }
    }
    return channels;
}

// Enough history for a reading's three cycles at the lowest frequency it
// may find, and a quarter cycle over.
double keepFor(const FrequencyTracking& tracking) {
    if (!tracking.measure) {
        return 0.0;
    }
    return (FrequencyMeter::kCycles * FrequencyMeter::kRange + 0.25) / tracking.declaredHz;
}

}  // namespace

// The assembly's samples as a frequency meter reads them: each channel's
// skew turned back at the frequency asked for, and the phasors of the
// window's own cycle taken from those already estimated where they are the
// same.
class WindowAssembly::Cycles final : public CycleSource {
public:
    Cycles(WindowAssembly& assembly, bool estimated) : assembly_(assembly), estimated_(estimated) {}

    std::uint64_t newest() const override { return assembly_.estimator_.pushed() - 1; }
    double secondsBefore(std::size_t lag) const override {
        return assembly_.estimator_.secondsBefore(lag);
    }
    std::size_t lagNearest(std::size_t fromLag, double seconds) const override {
        return assembly_.estimator_.lagNearest(fromLag, seconds);
    }
    bool holdsCycle(std::size_t lag, double frequencyHz) const override {
        return assembly_.estimator_.holdsCycle(lag, frequencyHz);
    }
    bool resolvesCycle(std::size_t lag, double frequencyHz) const override {
        return assembly_.estimator_.resolvesCycle(lag, frequencyHz);
    }
    std::complex<double> phasor(std::size_t slot, std::size_t lag, double frequencyHz) override {
        if (estimated_ && lag == 0 && frequencyHz == assembly_.frequencyHz_ &&
            assembly_.filter_ == PhasorFilter::FullCycle) {
            return assembly_.phasors_[slot];
        }
        return assembly_.estimator_.cycleAt(slot, lag, frequencyHz) *
               assembly_.turnAt(slot, frequencyHz);
    }
    double noSignalFloor(std::size_t group) const override {
        return assembly_.noSignalFloor(group);
    }
    double largestRms(std::size_t group) const override {
        double peak = 0.0;
        for (const std::size_t slot : assembly_.groupSlots_[group]) {
            peak = std::max(peak, assembly_.peaks_[slot]);
        }
        return peak * assembly_.scale_ / std::numbers::sqrt2;
    }
    double stepOf(std::size_t group) const override {
        double step = 0.0;
        for (const std::size_t slot : assembly_.groupSlots_[group]) {
            step = std::max(step, assembly_.steps_[slot]);
        }
        return step;
    }

private:
    WindowAssembly& assembly_;
    bool estimated_;
};

WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation,
                          std::optional<double> noSignalFloor) {
    WindowValues values;
    values.phases = phases;
    const double largest =
        std::max({phases[0].magnitude, phases[1].magnitude, phases[2].magnitude});
    values.noSignal = noSignalFloor && !(largest > *noSignalFloor);
    const double scale = kEngineBand / (kZeroShare * largest);
    if (!(largest > 0.0) || !std::isfinite(scale)) {
        return values;  // no current or voltage to speak of: components 0, no ratios
    }
    const auto scaled = [scale](const Phasor& p) {
        return Phasor{p.magnitude * scale, p.angleDegrees};
    };
    SetFigures figures =
        figuresOf(scaled(phases[0]), scaled(phases[1]), scaled(phases[2]), {kEngineBand, rotation});
    SequenceComponents& c = figures.components;
    for (Phasor* p : {&c.zero, &c.positive, &c.negative, &figures.threeI0, &figures.threeI2}) {
        p->magnitude /= scale;
    }
    // What the relative rule set to zero is no snap the user chose to see.
    c.snapped = {};
    if (values.noSignal) {
        c.unbalance.reset();
        c.voltageUnbalance.reset();
        c.zeroToPositive.reset();
        figures.lineVoltageUnbalance.reset();
        figures.phaseVoltageUnbalance.reset();
    }
    values.figures = figures;
    return values;
}

std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation,
                                           std::optional<double> noSignalFloor) {
    // Magnitudes and components never depend on the reference; without one
    // the angles are all 0.
    const bool angles = finite(reference) && std::abs(reference) > 0.0;
    std::array<Phasor, 3> polar;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::complex<double> x = phases[p];
        if (!finite(x)) {
            return std::nullopt;
        }
        // The reference is at 0 by definition: x / x need not round to
        // exactly 1, and "-0.000000" would puzzle.
        const bool measured = angles && p != referencePhase && std::abs(x) > 0.0;
        polar[p] = {std::abs(x), measured ? degreesBetween(x, reference) : 0.0};
    }
    return componentsOf(polar, rotation, noSignalFloor);
}

std::string gapReasonText(const GroupWindow& window, PhasorFilter filter, double frequencyHz) {
    if (window.estimatedHz > 0.0) {
        frequencyHz = window.estimatedHz;
    }
    switch (window.gap) {
        case GapReason::TooFewSamples: {
            // Samples more than a cycle apart: the timestamps jump there.
            if (window.samplesPerCycle < 1.0) {
                return "the timestamps jump by up to " +
                       comtrade::numberText(1.0 / (frequencyHz * window.samplesPerCycle)) +
                       " s between two of their samples, where the record's segments meet";
            }
            const char* name = filter == PhasorFilter::HalfCycle ? "half-cycle"
                               : filter == PhasorFilter::Cosine  ? "cosine"
                                                                 : "full-cycle";
            return "their samples lie up to " +
                   comtrade::numberText(1e3 / (frequencyHz * window.samplesPerCycle)) +
                   " ms apart, " + comtrade::numberText(window.samplesPerCycle) +
                   " samples per cycle at " + comtrade::numberText(frequencyHz) + " Hz; the " +
                   name + " estimate holds to " +
                   comtrade::numberText(PhasorEstimator::kAccuracyBound * 100) + " % from " +
                   comtrade::numberText(PhasorEstimator::kInterpolatedSamplesPerCycle) +
                   " samples per cycle, or at a whole number of them the filter fits";
        }
        case GapReason::SharedInstant:
            return "two of their samples share one timestamp, so the timestamps cannot place "
                   "the samples";
        case GapReason::MissingData:
        case GapReason::None:
            break;
    }
    return {};
}

std::optional<std::size_t> referencePhaseOf(const std::array<std::size_t, 3>& groupChannels,
                                            std::size_t referenceChannel) {
    for (std::size_t p = 0; p < 3; ++p) {
        if (groupChannels[p] == referenceChannel) {
            return p;
        }
    }
    return std::nullopt;
}

WindowAssembly::WindowAssembly(const comtrade::RecordConfig& config,
                               const std::vector<ChannelGroup>& groups,
                               std::size_t referenceChannel, const AssemblySettings& settings)
    : rotation_(settings.rotation),
      filter_(settings.filter),
      frequencyHz_(settings.frequencyHz),
      tracking_(settings.tracking),
      channels_(channelsOf(groups, referenceChannel)),
      scale_(settings.rmsScaled ? std::numbers::sqrt2 : 1.0),
      peaks_(channels_.size(), 0.0),
      estimator_(settings.filter, settings.frequencyHz, channels_.size(), settings.samplesPerCycle,
                 settings.mostSamples, keepFor(settings.tracking)),
      phasors_(channels_.size()),
      windows_(groups.size()) {
    for (const ChannelGroup& group : groups) {
        groupSlots_.push_back({slotOf(channels_, group.channels[0]),
                               slotOf(channels_, group.channels[1]),
                               slotOf(channels_, group.channels[2])});
    }
    for (std::size_t g = 0; g < windows_.size(); ++g) {
        windows_[g].group = g;
        windows_[g].reference = referenceChannel;
    }
    groupOf_.assign(channels_.size(), groupSlots_.size());
    for (std::size_t g = groupSlots_.size(); g-- > 0;) {
        for (const std::size_t slot : groupSlots_[g]) {
            groupOf_[slot] = g;
        }
    }

    const double omega = 2.0 * std::numbers::pi * settings.frequencyHz;
    const bool integerFormat = config.format == comtrade::DataFormat::Binary ||
                               config.format == comtrade::DataFormat::Binary32;
    for (const std::size_t analog : channels_) {
        const comtrade::AnalogChannel& channel = config.analog[analog];
        // A channel sampled late holds its waveform that much ahead: its
        // phasor is turned back by ω·skew.
        turns_.push_back(std::polar(scale_, -omega * channel.skewMicroseconds * 1e-6));
        skews_.push_back(channel.skewMicroseconds * 1e-6);
        // Text may hold decimals finer than a, and floats have no step. A
        // channel that does not convert is refused by the reader before any
        // window, so its factor here is moot.
        const double ratio = comtrade::basisFactor(channel, settings.basis).value_or(1.0);
        steps_.push_back(integerFormat ? std::abs(channel.multiplier) * ratio * scale_ : 0.0);
    }

    // The reference's channel first, then the channels after it in the
    // record's order, round to those before it.
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        standInOrder_.push_back(s);
    }
    const std::size_t count = config.analog.size();
    std::sort(standInOrder_.begin(), standInOrder_.end(), [&](std::size_t x, std::size_t y) {
        return (channels_[x] + count - referenceChannel) % count <
               (channels_[y] + count - referenceChannel) % count;
    });

    if (tracking_.measure) {
        // Voltages first: a current's frequency wanders with the load and
        // carries a fault's offset. A few groups are enough to find one
        // live; a record of thousands would otherwise try each in every
        // window.
        std::vector<MeteredGroup> metered;
        for (const Quantity quantity : {Quantity::Voltage, Quantity::Current}) {
            for (std::size_t g = 0; g < groups.size(); ++g) {
                if (groups[g].quantity == quantity &&
                    metered.size() < FrequencyMeter::kMostGroups) {
                    metered.push_back({g, groupSlots_[g]});
                }
            }
        }
        meter_.emplace(std::move(metered), MeterSettings{settings.frequencyHz, tracking_.declaredHz,
                                                         tracking_.band, settings.rotation});
    }
}

std::complex<double> WindowAssembly::turnAt(std::size_t slot, double frequencyHz) const {
    if (frequencyHz == frequencyHz_) {
        return turns_[slot];
    }
    return std::polar(scale_, -2.0 * std::numbers::pi * frequencyHz * skews_[slot]);
}

double WindowAssembly::frequencyFor(const FrequencyReading& reading) const {
    if (!tracking_.follow || !reading.hz) {
        return frequencyHz_;
    }
    return std::abs(*reading.hz - tracking_.declaredHz) > tracking_.band * tracking_.declaredHz
               ? *reading.hz
               : tracking_.declaredHz;
}

FrequencyReading WindowAssembly::frequencyReading() {
    if (!meter_ || estimator_.held() == 0) {
        return {};
    }
    Cycles cycles(*this, false);
    return meter_->read(cycles);
}

void WindowAssembly::push(double seconds, const double* values) {
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        notePeaks(peaks_, s, values + s, 1);
    }
    estimator_.push(seconds, values);
}

void WindowAssembly::append(const double* seconds, const double* const* values, std::size_t count) {
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        notePeaks(peaks_, s, values[s], count);
    }
    estimator_.append(seconds, values, count);
}

void WindowAssembly::notePeaks(Peaks& peaks, std::size_t slot, const double* values,
                               std::size_t count) {
    double peak = peaks[slot];
    for (std::size_t i = 0; i < count; ++i) {
        // fmax passes over NaN, a missing sample.
        peak = std::fmax(peak, std::abs(values[i]));
    }
    peaks[slot] = peak;
}

void WindowAssembly::notePeaksBefore(const Peaks& before) {
    for (std::size_t s = 0; s < peaks_.size() && s < before.size(); ++s) {
        peaks_[s] = std::fmax(peaks_[s], before[s]);
    }
}

double WindowAssembly::noSignalFloor(std::size_t group) const {
    double floor = 0.0;
    for (const std::size_t slot : groupSlots_[group]) {
        floor = std::max(
            {floor, kNoSignalSteps * steps_[slot], kNoSignalShare * peaks_[slot] * scale_});
    }
    return floor;
}

double WindowAssembly::slotFloor(std::size_t slot) const {
    if (groupOf_[slot] < groupSlots_.size()) {
        return noSignalFloor(groupOf_[slot]);
    }
    return std::max(kNoSignalSteps * steps_[slot], kNoSignalShare * peaks_[slot] * scale_);
}

// The reference where it has signal; else the first channel after it that
// has; else, with no signal anywhere, any channel with a phasor at all.
std::size_t WindowAssembly::liveReferenceSlot() const {
    for (const std::size_t slot : standInOrder_) {
        if (finite(phasors_[slot]) && std::abs(phasors_[slot]) > slotFloor(slot)) {
            return slot;
        }
    }
    for (const std::size_t slot : standInOrder_) {
        if (finite(phasors_[slot]) && std::abs(phasors_[slot]) > 0.0) {
            return slot;
        }
    }
    return 0;
}

const std::vector<GroupWindow>& WindowAssembly::windowsAt(double seconds) {
    for (GroupWindow& window : windows_) {
        window.seconds = seconds;
        window.values.reset();
        window.gap = GapReason::None;
        window.samplesPerCycle = 0.0;
        window.reference = channels_.front();
        window.frequency = {};
        window.estimatedHz = 0.0;
    }
    if (!estimator_.ready()) {
        return windows_;
    }
    const auto gapsFor = [this](const WindowCheck& check) -> const std::vector<GroupWindow>& {
        for (GroupWindow& window : windows_) {
            window.gap = check.fit == WindowFit::SharedInstant ? GapReason::SharedInstant
                                                               : GapReason::TooFewSamples;
            window.samplesPerCycle = check.samplesPerCycle;
        }
        return windows_;
    };
    const WindowCheck check = estimator_.check();
    const bool estimated = check.fit == WindowFit::Good;
    if (estimated) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            phasors_[s] = estimator_.estimate(s) * turns_[s];
        }
    }
    FrequencyReading reading;
    if (meter_) {
        Cycles cycles(*this, estimated);
        reading = meter_->read(cycles);
    }
    const double frequency = frequencyFor(reading);
    for (GroupWindow& window : windows_) {
        window.frequency = reading;
        window.estimatedHz = frequency;
    }
    if (frequency != frequencyHz_) {
        if (!estimator_.ready(frequency)) {
            return windows_;
        }
        const WindowCheck own = estimator_.check(frequency);
        if (own.fit != WindowFit::Good) {
            return gapsFor(own);
        }
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            phasors_[s] = estimator_.estimate(s, frequency) * turnAt(s, frequency);
        }
    } else if (!estimated) {
        return gapsFor(check);
    }
    const std::size_t reference = liveReferenceSlot();
    for (std::size_t g = 0; g < windows_.size(); ++g) {
        const auto& slots = groupSlots_[g];
        GroupWindow& window = windows_[g];
        window.reference = channels_[reference];
        window.noSignalFloor = noSignalFloor(g);
        window.values = windowValuesOf({phasors_[slots[0]], phasors_[slots[1]], phasors_[slots[2]]},
                                       phasors_[reference], referencePhaseOf(slots, reference),
                                       rotation_, window.noSignalFloor);
        window.gap = window.values ? GapReason::None : GapReason::MissingData;
    }
    return windows_;
}

}  // namespace trivane::recording
