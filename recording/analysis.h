// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/sequence_components.h"
#include "engine/set_figures.h"
#include "recording/estimation.h"
#include "recording/groups.h"
#include "recording/record.h"

// A record's phasors and sequence components over time: the samples are
// streamed through one estimator, and each window yields one row per group.
// Memory holds one window per channel used, whatever the record's length.

namespace trivane::recording {

/// How far apart the windows are.
struct WindowStep {
    enum class Kind { Cycle, HalfCycle, Samples };
    Kind kind = Kind::Cycle;
    std::uint64_t samples = 1;  ///< for Kind::Samples
};

struct AnalysisSettings {
    PhasorFilter filter = PhasorFilter::FullCycle;
    /// Replaces the record's nominal frequency; required when it gives none.
    std::optional<double> frequencyHz;
    WindowStep step;
    /// A-C-B makes I1 the sequence such a system actually runs in.
    PhaseRotation rotation = PhaseRotation::ABC;
    ValueBasis basis = ValueBasis::AsRecorded;
    /// The record's samples are its values divided by √2, so that a sine's
    /// peak reads its RMS value: they are multiplied by √2 before estimation.
    bool rmsScaled = false;
    /// The channel every angle is measured from; by default the first voltage
    /// group's phase A, else the first group's.
    std::optional<std::string> reference;
    /// Named groups replace the ones found by name.
    std::optional<std::array<std::string, 3>> currents;
    std::optional<std::array<std::string, 3>> voltages;
    /// Only windows ending within [from, to] seconds are reported.
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
};

/// What one window says about one group.
struct WindowValues {
    std::array<Phasor, 3> phases;  ///< RMS magnitude, degrees from the reference
    /// I0, I1, I2 with their ratios, and the other unbalance figures, as the
    /// engine gives them for a set of phasors.
    SetFigures figures;
    /// The group's largest phase is below what the record can resolve: the
    /// magnitudes stand, but the ratios of noise mean nothing and are empty.
    bool noSignal = false;
};

/// Why a window has no values.
enum class GapReason {
    None,
    MissingData,    ///< a sample of the group is missing
    TooFewSamples,  ///< the samples lie too far apart for the accuracy bound
    SharedInstant,  ///< two samples share one timestamp
};

struct GroupWindow {
    double seconds = 0.0;   ///< the window's end, from the record's first sample
    std::size_t group = 0;  ///< index into RecordingAnalysis::groups()
    /// Empty in a gap.
    std::optional<WindowValues> values;
    GapReason gap = GapReason::None;  ///< why values is empty
    /// At the window's widest sample spacing; set where gap is TooFewSamples.
    double samplesPerCycle = 0.0;
    /// The analog channel the angles are measured from: the reference, or
    /// where that has no signal, the channel that stands in for it.
    std::size_t reference = 0;
};

/// What a gap's reason is, said once for a report: "their samples lie ...".
/// Empty for MissingData, which needs no more than the gap itself.
std::string gapReasonText(const GroupWindow& window, PhasorFilter filter, double frequencyHz);

/// The figures of three phasors under the recording rules: a component below
/// 1e-9 of the largest phase is zero, whatever the unit. With a no-signal
/// floor, a largest phase not above it leaves the ratios empty (noSignal).
WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation,
                          std::optional<double> noSignalFloor = std::nullopt);

/// One group's window from its three estimated phasors (RMS, complex): angles
/// measured from `reference` (exactly 0 for the phase that is the reference
/// channel itself, `referencePhase`; 0 for every phase where the reference is
/// zero or not finite), then componentsOf. Empty (a gap) where a phasor is
/// not finite.
std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation,
                                           std::optional<double> noSignalFloor = std::nullopt);

/// Which of a group's phases (its channels, or estimator slots) is the
/// reference, if one is.
std::optional<std::size_t> referencePhaseOf(const std::array<std::size_t, 3>& groupChannels,
                                            std::size_t referenceChannel);

class RecordingAnalysis {
public:
    /// Checks the settings against the record. Throws RecordError.
    RecordingAnalysis(const RecordSource& source, AnalysisSettings settings);

    const RecordSource& source() const { return source_; }
    const std::vector<ChannelGroup>& groups() const { return groups_; }
    std::size_t referenceChannel() const { return reference_; }
    double frequencyHz() const { return frequency_; }
    const AnalysisSettings& settings() const { return settings_; }
    /// What the estimator's grid is sized from: the record's fastest rate per
    /// cycle, or 0 where the timestamps time the samples.
    double samplesPerCycle() const;

    /// Streams the data and calls `sink` for every window and group, in time
    /// order (groups in their order within one window). Throws RecordError.
    void run(const std::function<void(const GroupWindow&)>& sink) const;

private:
    const RecordSource& source_;
    AnalysisSettings settings_;
    std::vector<ChannelGroup> groups_;
    std::size_t reference_ = 0;
    double frequency_ = 0.0;
};

}  // namespace trivane::recording
