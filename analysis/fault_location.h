// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>

#include "analysis/fault_type.h"

// Where on a line a fault is, from one end's voltages and currents during the
// fault: single-ended impedance methods on the loop the fault type names.
//
// A phase-to-ground loop (AG) takes V_A over I_A + k0·3I0, with
// k0 = (Z0 − Z1) / (3·Z1), so that the loop's impedance is the positive-
// sequence impedance to the fault; a loop between phases (AB, also for ABG)
// takes V_A − V_B over I_A − I_B; a three-phase fault takes the AB loop.
// The reactance method reads the distance from the loop's reactance alone,
// which the fault resistance leaves untouched while the current through it is
// in phase with the loop current (no load flowing). The Takagi method uses
// the superimposed loop current ΔI as the phase of the current through the
// fault resistance, which removes the load's effect:
//     m = Im(V·conj(ΔI)) / Im(Z1·I·conj(ΔI)).

namespace trivane::analysis {

/// A line's impedances (ohms over its whole length) and its length in a unit
/// of the user's (km, mi, or none).
struct LineModel {
    std::complex<double> z1;
    std::complex<double> z0;
    double length = 1.0;
    std::string unit;
};

enum class LocationMethod { Reactance, Takagi, ZeroSequence };

/// "reactance", "takagi" or "zero_sequence".
std::string_view locationMethodName(LocationMethod method);

struct FaultLocation {
    double distance = 0.0;  ///< in the line's unit, from the recording end
    double perUnit = 0.0;   ///< share of the line's length
    std::string loop;       ///< AG, BG, CG, AB, BC or CA
    LocationMethod method = LocationMethod::Reactance;
    std::complex<double> apparentImpedance;  ///< the loop's V / I, ohms
};

/// What one end saw during the fault, in volts and amperes of one frame.
struct LocationInputs {
    std::array<std::complex<double>, 3> voltages;
    std::array<std::complex<double>, 3> currents;
    /// The superimposed phase currents (fault minus pre-fault load), in the
    /// currents' frame; with them the Takagi method is used.
    std::optional<std::array<std::complex<double>, 3>> superimposed;
    /// Without them, a ground loop is polarised by the zero-sequence current.
    bool zeroSequence = false;
};

/// The fault's place on `line`. Empty where the loop's current or the
/// line's reactance is zero, or a figure is not finite.
std::optional<FaultLocation> locateFault(const FaultKind& kind, const LocationInputs& inputs,
                                         const LineModel& line);

}  // namespace trivane::analysis
