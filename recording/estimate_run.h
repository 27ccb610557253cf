// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/record.h"
#include "engine/sequence_components.h"
#include "recording/estimation.h"
#include "recording/groups.h"
#include "recording/window_assembly.h"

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

struct EstimateSettings {
    PhasorFilter filter = PhasorFilter::FullCycle;
    /// Replaces the record's nominal frequency; required when it gives none.
    std::optional<double> frequencyHz;
    WindowStep step;
    /// A-C-B makes I1 the sequence such a system actually runs in.
    PhaseRotation rotation = PhaseRotation::ABC;
    comtrade::ValueBasis basis = comtrade::ValueBasis::AsRecorded;
    /// The record's samples are its values divided by √2, so that a sine's
    /// peak reads its RMS value: they are multiplied by √2 before estimation.
    bool rmsScaled = false;
    /// The channel every angle is measured from; by default the first voltage
    /// group's phase A, else the first group's.
    std::optional<std::string> reference;
    /// A named group replaces the found groups of its quantity; those of the
    /// other quantity stay.
    std::optional<std::array<std::string, 3>> currents;
    std::optional<std::array<std::string, 3>> voltages;
    /// Only windows ending within [from, to] seconds are reported.
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
};

/// The frequency a run's windows are estimated at, and where it came from.
///
/// The record's frequency is measured at its start: the median of the first
/// readings (FrequencyMeter) of windows a cycle apart, within its first
/// second. Where it departs from the declared frequency by more than the
/// band, the windows are estimated at it (usedHz), and each window where its
/// own reading departs so at that reading; otherwise at the declared
/// frequency, and only the windows whose own reading departs are estimated
/// at it. A frequency given replaces the declared one, and then nothing
/// measured is used.
struct FrequencyChoice {
    std::optional<double> nominalHz;   ///< what the record declares, if anything
    std::optional<double> measuredHz;  ///< from the samples; empty where not measured
    double usedHz = 0.0;
    std::string channel;  ///< the group measured; empty where none was
    /// Each window is estimated at its own frequency where that departs from
    /// the declared one by more than bandShare of it.
    bool follows = false;
    /// The share of the declared frequency a record may run off it and its
    /// windows still meet the accuracy bound there, for the run's filter.
    double bandShare = 0.0;
};

class EstimateRun {
public:
    /// Checks the settings against the record. Throws RecordError.
    EstimateRun(const comtrade::RecordSource& source, EstimateSettings settings);

    const comtrade::RecordSource& source() const { return source_; }
    const std::vector<ChannelGroup>& groups() const { return groups_; }
    std::size_t referenceChannel() const { return reference_; }
    double frequencyHz() const { return frequency_.usedHz; }
    const FrequencyChoice& frequency() const { return frequency_; }
    /// What the run met in the record and what it did about it, each a
    /// sentence; the reader's own are in the configuration's warnings.
    const std::vector<std::string>& warnings() const { return warnings_; }
    const EstimateSettings& settings() const { return settings_; }
    /// What the estimator's grid is sized from: the record's fastest rate per
    /// cycle, or 0 where the timestamps time the samples.
    double samplesPerCycle() const;
    /// Seconds of samples before a window's end that it draws on (see
    /// WindowAssembly::historySeconds).
    double historySeconds() const;

    /// The windows' assembly under these settings, with no sample pushed;
    /// `mostSamples`, the most that will be pushed, bounds the room it takes.
    WindowAssembly windowAssembly(
        std::uint64_t mostSamples = std::numeric_limits<std::uint64_t>::max()) const;

    /// Streams the data and calls `sink` for every window and group, in time
    /// order (groups in their order within one window). Throws RecordError.
    void run(const std::function<void(const GroupWindow&)>& sink) const;

private:
    AssemblySettings assemblySettings(double frequencyHz, bool follow,
                                      std::uint64_t mostSamples) const;
    void measureFrequency(double declaredHz);

    const comtrade::RecordSource& source_;
    EstimateSettings settings_;
    std::vector<ChannelGroup> groups_;
    std::size_t reference_ = 0;
    FrequencyChoice frequency_;
    std::vector<std::string> warnings_;
};

}  // namespace trivane::recording
