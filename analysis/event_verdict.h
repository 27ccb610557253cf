// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string_view>

#include "analysis/fault_location.h"
#include "analysis/fault_type.h"
#include "engine/sequence_components.h"

// Whether a change in a group's currents is a fault, and if not, what it is.
//
// A fault is a change that a fault explains:
// - a residual current (3·ΔI0 of a tenth of the largest superimposed phase
//   current) for a ground fault;
// - for a fault between phases, the faulted loop's voltage collapsing with
//   its current (to 90 % of its level before, or less);
// - for a balanced change, the positive-sequence voltage down to 85 % or
//   less, or (given the line) an apparent impedance that has moved from the
//   load region into the line's neighbourhood;
// and in no case second-harmonic current over 15 % of the fundamental
// without a voltage collapse: that is a transformer's inrush.
// Currents that rise from nothing are a fault only where the voltages show
// one; without them, an energisation.
//
// What is not a fault is a disturbance: inrush; an energisation; switching
// (a brief transient, the currents back where they were within a few
// cycles); a motor start (a balanced rise to twice the load or more at a
// power factor of 0.5 or less, with a balanced, shallow voltage dip); else a
// load change.
//
// The voltages also choose the faulted phase of a ground fault where the
// currents cannot: where the superimposed currents are mostly zero-sequence
// (a grounded source behind the relay feeds the fault), and one phase
// voltage alone has collapsed. Currents that are zero-sequence only (the
// three phases rising equally and in phase) come from a grounded winding
// feeding a ground fault outside the object.

namespace trivane::analysis {

enum class DisturbanceKind { LoadChange, Inrush, MotorStart, Switching, Energisation };

/// "load change", "inrush", "motor start", "switching" or "energisation".
std::string_view disturbanceName(DisturbanceKind kind);

inline constexpr double kInrushShare = 0.15;       ///< second harmonic over fundamental
inline constexpr double kCollapseShare = 0.90;     ///< of a loop's voltage before
inline constexpr double kBalancedCollapse = 0.85;  ///< of V1 before

using Phases = std::array<std::complex<double>, 3>;

/// What a group's windows showed around a change, currents in amperes and
/// voltages in volts, every phasor in the frame of the event's window.
struct EventEvidence {
    /// The currents before the change; empty where there is no window before.
    std::optional<Phases> currentsBefore;
    Phases currentsDuring{};
    /// The currents' no-signal level (RMS, amperes).
    double floor = 0.0;
    /// The largest second-harmonic share of a phase carrying current in the
    /// event's windows.
    double secondHarmonic = 0.0;
    /// The currents came back to what they were within a few cycles.
    bool returnedSoon = false;
    /// The voltages measured with the currents, if any.
    std::optional<Phases> voltagesBefore;
    std::optional<Phases> voltagesDuring;
    /// The phase-to-neutral voltage the record is rated at, if known (volts).
    std::optional<double> nominalVoltage;
    std::optional<LineModel> line;
    /// The state "during" is the record's first, not one it changed into:
    /// only the voltages can show that it is a fault.
    bool fromRecordStart = false;
};

struct EventVerdict {
    bool fault = false;
    /// The fault's phases; empty where no phase can be named.
    std::optional<FaultKind> kind;
    /// What it was where it is not a fault.
    DisturbanceKind disturbance = DisturbanceKind::LoadChange;
    /// The group carried no current before.
    bool deadBefore = false;
    /// Its voltages were dead before too: the line itself was dead (an
    /// unloaded line, or a dead one behind bus-side voltages, would carry no
    /// current either).
    bool lineDeadBefore = false;
    /// The phase was taken from the voltages.
    bool phaseFromVoltages = false;
    /// Zero-sequence currents only: the fault is outside the object.
    bool outsideObject = false;
    /// A balanced rise taken for a fault with no voltages to tell.
    bool balancedWithoutVoltages = false;
    /// The figures the decision rests on.
    double currentRise = 0.0;            ///< largest current during over before
    std::optional<double> voltageRatio;  ///< the loop's (or V1's) voltage, during over before
    std::optional<double> powerFactor;   ///< of the positive sequence during
};

/// The verdict on `evidence` under `rotation`.
EventVerdict judgeEvent(const EventEvidence& evidence, PhaseRotation rotation);

/// The one phase whose voltage alone has collapsed: at most 70 % of its
/// level before while the others keep 85 % or more. Levels before come from
/// `before` where it is live, else `nominal`, else the highest phase now.
std::optional<std::size_t> collapsedPhase(const std::optional<Phases>& before, const Phases& during,
                                          std::optional<double> nominal);

}  // namespace trivane::analysis
