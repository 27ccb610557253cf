// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/window_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::recording {
namespace {

bool finite(std::complex<double> x) {
    return std::isfinite(x.real()) && std::isfinite(x.imag());
}

// The factor from a·x + b to the values asked for, as the reader applies it.
double ratioTo(const AnalogChannel& channel, ValueBasis basis) {
    if (basis == ValueBasis::AsRecorded || !channel.scalingGiven || !channel.primary ||
        !channel.secondary) {
        return 1.0;
    }
    const bool wantPrimary = basis == ValueBasis::Primary;
    // The channel's scaling tells which side its values are already on. With primary 1000,
    // secondary 1, values on the primary side and Secondary asked for, the factor is 1 / 1000 =
    // 0.001.
    if ((channel.scaling == Scaling::Primary) == wantPrimary) {
        return 1.0;
    }
    return wantPrimary ? *channel.primary / *channel.secondary
                       : *channel.secondary / *channel.primary;
}

GapReason reasonOf(WindowFit fit) {
    return fit == WindowFit::SharedInstant ? GapReason::SharedInstant : GapReason::TooFewSamples;
}

}  // namespace

WindowRules::WindowRules(const RecordingAnalysis& analysis) : analysis_(analysis) {
    const auto slotOf = [this](std::size_t analog) {
        const auto it = std::find(channels_.begin(), channels_.end(), analog);
        if (it != channels_.end()) {
            return static_cast<std::size_t>(it - channels_.begin());
        }
        channels_.push_back(analog);
        return channels_.size() - 1;
    };
    // Must come before the groups so that the reference gets slot 0, which channels_.front() and
    // the last fallback of referenceSlot rely on.
    slotOf(analysis.referenceChannel());
    for (const ChannelGroup& group : analysis.groups()) {
        groupSlots_.push_back(
            {slotOf(group.channels[0]), slotOf(group.channels[1]), slotOf(group.channels[2])});
    }

    const RecordConfig& config = analysis.source().config;
    const AnalysisSettings& settings = analysis.settings();
    scale_ = settings.rmsScaled ? std::numbers::sqrt2 : 1.0;
    const double omega = 2.0 * std::numbers::pi * analysis.frequencyHz();
    const bool integerFormat =
        config.format == DataFormat::Binary || config.format == DataFormat::Binary32;
    groupOf_.assign(channels_.size(), groupSlots_.size());
    // Runs from the last group down, so that the first group holding a slot writes last and wins.
    // A slot left at the group count belongs to none.
    for (std::size_t g = groupSlots_.size(); g-- > 0;) {
        for (const std::size_t slot : groupSlots_[g]) {
            groupOf_[slot] = g;
        }
    }
    for (const std::size_t analog : channels_) {
        const AnalogChannel& channel = config.analog[analog];
        // A channel sampled late holds its waveform that much ahead: its
        // phasor is turned back by ω·skew.
        turns_.push_back(std::polar(scale_, -omega * channel.skewMicroseconds * 1e-6));
        // Text may hold decimals finer than a, and floats have no step.
        steps_.push_back(integerFormat ? std::abs(channel.multiplier) *
                                             ratioTo(channel, settings.basis) * scale_
                                       : 0.0);
    }
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        standInOrder_.push_back(s);
    }
    // The reference's channel first, then the channels after it in the
    // record's order, round to those before it.
    const std::size_t reference = channels_.front();
    const std::size_t count = config.analog.size();
    // Adding count before subtracting keeps the unsigned difference from wrapping. With 8 channels
    // and reference 5, channels 5, 6, 7, 0 get the keys 0, 1, 2, 3.
    std::sort(standInOrder_.begin(), standInOrder_.end(), [&](std::size_t x, std::size_t y) {
        return (channels_[x] + count - reference) % count <
               (channels_[y] + count - reference) % count;
    });
}

void WindowRules::notePeaks(Peaks& peaks, std::size_t slot, const double* values,
                            std::size_t count) {
    double peak = peaks[slot];
    for (std::size_t i = 0; i < count; ++i) {
        // fmax passes over NaN, a missing sample.
        peak = std::fmax(peak, std::abs(values[i]));
    }
    peaks[slot] = peak;
}

// steps_ already holds scale_ while the peaks do not, so only the peak is scaled here. With scale
// 1, a step of 0.01 and a peak of 500, the floor is max(0.1, 0.5) = 0.5.
double WindowRules::noSignalFloor(std::size_t group, const Peaks& peaks) const {
    double floor = 0.0;
    for (const std::size_t slot : groupSlots_[group]) {
        floor =
            std::max({floor, kNoSignalSteps * steps_[slot], kNoSignalShare * peaks[slot] * scale_});
    }
    return floor;
}

// A grouped slot takes the floor of its first group, so a dead phase beside live ones is held
// against their peaks too. A reference outside every group has only its own step and peak.
double WindowRules::slotFloor(std::size_t slot, const Peaks& peaks) const {
    if (groupOf_[slot] < groupSlots_.size()) {
        return noSignalFloor(groupOf_[slot], peaks);
    }
    return std::max(kNoSignalSteps * steps_[slot], kNoSignalShare * peaks[slot] * scale_);
}

// The reference where it has signal; else the first channel after it that
// has; else, with no signal anywhere, any channel with a phasor at all.
std::size_t WindowRules::referenceSlot(const std::vector<std::complex<double>>& phasors,
                                       const Peaks& peaks) const {
    for (const std::size_t slot : standInOrder_) {
        if (finite(phasors[slot]) && std::abs(phasors[slot]) > slotFloor(slot, peaks)) {
            return slot;
        }
    }
    for (const std::size_t slot : standInOrder_) {
        if (finite(phasors[slot]) && std::abs(phasors[slot]) > 0.0) {
            return slot;
        }
    }
    // Slot 0 has a zero or non-finite phasor here, for which windowValuesOf sets the angles to 0.
    return 0;
}

void WindowRules::windows(double seconds, PhasorEstimator& estimator, const Peaks& peaks,
                          std::vector<GroupWindow>& out) const {
    out.assign(groupSlots_.size(), GroupWindow{});
    for (std::size_t g = 0; g < out.size(); ++g) {
        out[g].seconds = seconds;
        out[g].group = g;
        out[g].reference = channels_.front();
    }
    const WindowCheck check = estimator.check();
    // A bad fit makes every group a gap before any phasor is estimated; values stay empty from the
    // assign above.
    if (check.fit != WindowFit::Good) {
        for (GroupWindow& window : out) {
            window.gap = reasonOf(check.fit);
            window.samplesPerCycle = check.samplesPerCycle;
        }
        return;
    }
    // Scratch room written from a const method, so calls on one object must not overlap.
    std::vector<std::complex<double>>& phasors = phasors_;
    phasors.resize(channels_.size());
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        phasors[s] = estimator.estimate(s) * turns_[s];
    }
    const std::size_t reference = referenceSlot(phasors, peaks);
    for (std::size_t g = 0; g < out.size(); ++g) {
        const auto& slots = groupSlots_[g];
        GroupWindow& window = out[g];
        window.reference = channels_[reference];
        // Both arguments of referencePhaseOf are slots, not analog channel numbers; mixing the two
        // could match the wrong phase.
        window.values = windowValuesOf({phasors[slots[0]], phasors[slots[1]], phasors[slots[2]]},
                                       phasors[reference], referencePhaseOf(slots, reference),
                                       analysis_.settings().rotation, noSignalFloor(g, peaks));
        window.gap = window.values ? GapReason::None : GapReason::MissingData;
    }
}

}  // namespace trivane::recording
