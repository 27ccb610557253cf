// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/sequence_components.h"
#include "engine/set_figures.h"
#include "recording/estimation.h"
#include "recording/groups.h"

// What one window of a record says about a group, and how the windows are put
// together from the samples: which channels the estimator follows, and which
// of its phasors make each group's window and the reference. The streaming
// pass over a file and a record held in memory both assemble their windows
// here, so that they cannot differ.

namespace trivane::recording {

/// What one window says about one group.
struct WindowValues {
    std::array<Phasor, 3> phases;  ///< RMS magnitude, degrees from the reference
    /// I0, I1, I2 with their ratios, and the other unbalance figures, as the
    /// engine gives them for a set of phasors.
    SetFigures figures;
};

struct GroupWindow {
    double seconds = 0.0;   ///< the window's end, from the record's first sample
    std::size_t group = 0;  ///< index into the analysis' groups
    /// Empty where the window touches missing data (a gap).
    std::optional<WindowValues> values;
};

/// The figures of three phasors under the recording rules: a component below
/// 1e-9 of the largest phase is zero, whatever the unit.
WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation);

/// One group's window from its three estimated phasors (RMS, complex): angles
/// measured from `reference` (exactly 0 for the phase that is the reference
/// channel itself, `referencePhase`), then componentsOf. Empty (a gap) where a
/// phasor or the reference is not finite, or the reference is zero.
std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation);

/// Which of a group's phases (its channels, or estimator slots) is the
/// reference, if one is.
std::optional<std::size_t> referencePhaseOf(const std::array<std::size_t, 3>& groupChannels,
                                            std::size_t referenceChannel);

class WindowAssembly {
public:
    /// Windows of `groups` with angles from the analog channel
    /// `referenceChannel`, estimated as PhasorEstimator does with `filter`,
    /// `frequencyHz` and `samplesPerCycle`.
    WindowAssembly(const std::vector<ChannelGroup>& groups, std::size_t referenceChannel,
                   PhaseRotation rotation, PhasorFilter filter, double frequencyHz,
                   double samplesPerCycle);

    /// The analog channels the windows need, each once, in the order their
    /// values go to push() and append().
    const std::vector<std::size_t>& channels() const { return channels_; }

    /// Appends one sample; `values` holds one value per entry of channels().
    void push(double seconds, const double* values) { estimator_.push(seconds, values); }
    /// Appends `count` samples; `values[k]` points at channels()[k]'s values.
    void append(const double* seconds, const double* const* values, std::size_t count) {
        estimator_.append(seconds, values, count);
    }

    /// Whether a whole window ends at the newest sample.
    bool ready() const { return estimator_.ready(); }

    /// Every group's window ending at the newest sample, taken to be at
    /// `seconds`, in the groups' order. Values are empty in a gap, and where
    /// no whole window ends there yet.
    const std::vector<GroupWindow>& windowsAt(double seconds);

    /// Seconds one window spans.
    double windowSeconds() const { return estimator_.windowSeconds(); }

private:
    PhaseRotation rotation_;
    std::vector<std::size_t> channels_;
    std::size_t referenceSlot_ = 0;
    std::vector<std::array<std::size_t, 3>> groupSlots_;
    PhasorEstimator estimator_;
    std::vector<std::complex<double>> phasors_;
    std::vector<GroupWindow> windows_;
};

}  // namespace trivane::recording
