// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/window_assembly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::recording {
namespace {

// The engine cleans results below 0.005 to zero, a band made for the window's
// inputs. Records come in kV and kA, so the phases are scaled until that band
// is 1e-9 of the largest phase, and the magnitudes scaled back afterwards.
constexpr double kEngineBand = 0.005;
constexpr double kZeroShare = 1e-9;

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

}  // namespace

WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation) {
    WindowValues values;
    values.phases = phases;
    const double largest =
        std::max({phases[0].magnitude, phases[1].magnitude, phases[2].magnitude});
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
    values.figures = figures;
    return values;
}

std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation) {
    const auto finite = [](std::complex<double> x) {
        return std::isfinite(x.real()) && std::isfinite(x.imag());
    };
    if (!finite(reference) || !(std::abs(reference) > 0.0)) {
        return std::nullopt;
    }
    std::array<Phasor, 3> polar;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::complex<double> x = phases[p];
        if (!finite(x)) {
            return std::nullopt;
        }
        // The reference is at 0 by definition: x / x need not round to
        // exactly 1, and "-0.000000" would puzzle.
        const bool measured = p != referencePhase && std::abs(x) > 0.0;
        polar[p] = {std::abs(x), measured ? degreesBetween(x, reference) : 0.0};
    }
    return componentsOf(polar, rotation);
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

WindowAssembly::WindowAssembly(const std::vector<ChannelGroup>& groups,
                               std::size_t referenceChannel, PhaseRotation rotation,
                               PhasorFilter filter, double frequencyHz, double samplesPerCycle)
    : rotation_(rotation),
      channels_(channelsOf(groups, referenceChannel)),
      estimator_(filter, frequencyHz, channels_.size(), samplesPerCycle),
      phasors_(channels_.size()),
      windows_(groups.size()) {
    referenceSlot_ = slotOf(channels_, referenceChannel);
    for (const ChannelGroup& group : groups) {
        groupSlots_.push_back({slotOf(channels_, group.channels[0]),
                               slotOf(channels_, group.channels[1]),
                               slotOf(channels_, group.channels[2])});
    }
    for (std::size_t g = 0; g < windows_.size(); ++g) {
        windows_[g].group = g;
    }
}

const std::vector<GroupWindow>& WindowAssembly::windowsAt(double seconds) {
    const bool ready = estimator_.ready();
    if (ready) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            phasors_[s] = estimator_.estimate(s);
        }
    }
    const std::complex<double> reference = phasors_[referenceSlot_];
    for (std::size_t g = 0; g < windows_.size(); ++g) {
        GroupWindow& window = windows_[g];
        window.seconds = seconds;
        window.values.reset();
        if (ready) {
            const auto& slots = groupSlots_[g];
            window.values =
                windowValuesOf({phasors_[slots[0]], phasors_[slots[1]], phasors_[slots[2]]},
                               reference, referencePhaseOf(slots, referenceSlot_), rotation_);
        }
    }
    return windows_;
}

}  // namespace trivane::recording
