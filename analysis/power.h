// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"

// Power at one place, from a voltage group (phase to neutral) and the current
// group measured with it, over one window: per phase the fundamental P, Q, S
// and power factor, their totals, and the quantities of IEEE 1459 for a
// four-wire system, which split the apparent power of distorted, unbalanced
// waveforms into what the fundamental positive sequence carries, what the
// unbalance adds and what the harmonics add:
//   Ie = √((Ia² + Ib² + Ic² + In²) / 3), In the phase currents' sum
//   Ve = √((3 (Va² + Vb² + Vc²) + Vab² + Vbc² + Vca²) / 18)
//   Se = 3 Ve Ie;  Se1 = 3 Ve1 Ie1 (fundamentals);  SeN = √(Se² − Se1²)
//   S1+ = 3 V1+ I1+* (P1+, Q1+);  SU1 = √(Se1² − |S1+|²)
//   DeI = 3 Ve1 IeH,  DeV = 3 VeH Ie1,  SeH = 3 VeH IeH  (VeH = √(Ve² − Ve1²))
//   P over every frequency, PH = P − P1 (P1 the fundamentals' total).
// Q is positive where the current lags the voltage (an inductive load). A
// power factor is |P| / S, positive where the current lags (P and Q of one
// sign) and negative where it leads.

namespace trivane::analysis {

/// One channel's window as a spectrum: RMS phasors of the bins 0 (the DC,
/// real) to the last the window gives, bin h being the h-th harmonic of a
/// one-cycle window.
using ChannelSpectrum = std::vector<std::complex<double>>;

struct PhasePower {
    double p = 0.0;  ///< fundamental active power
    double q = 0.0;
    double s = 0.0;
    std::optional<double> pf;  ///< empty where S is zero or there is no signal
};

struct PowerFigures {
    std::array<PhasePower, 3> phases;
    PhasePower total;             ///< P, Q summed; S the phases' S summed
    double active = 0.0;          ///< P over every frequency
    double harmonicActive = 0.0;  ///< PH
    double apparent = 0.0;        ///< Σ V·I over every frequency
    double se = 0.0;
    double se1 = 0.0;
    double seN = 0.0;
    std::complex<double> s1Positive;  ///< P1+ + jQ1+
    double su1 = 0.0;
    double deI = 0.0;
    double deV = 0.0;
    double seH = 0.0;
    std::optional<double> pfEffective;         ///< P / Se
    std::optional<double> pfPositiveSequence;  ///< P1+ / |S1+|
};

/// |p| / s signed as the power factors are; empty where s is not above
/// `floor`.
std::optional<double> powerFactor(double p, double q, double s, double floor = 0.0);

/// The figures of one window from the three voltages' and three currents'
/// spectra (each with the same bins, in units whose product is the power
/// unit wanted). `noSignal` leaves the power factors empty: the voltages or
/// the currents are below what the record resolves.
PowerFigures powerOf(const std::array<ChannelSpectrum, 3>& voltages,
                     const std::array<ChannelSpectrum, 3>& currents, PhaseRotation rotation,
                     bool noSignal = false);

/// What the product of a voltage and a current unit is: its scale to watts
/// and its name, "kW" for kV and A; `known` is false where the units are
/// not a volt and an ampere (with or without a prefix), and the name is then
/// the product written out ("pu*A").
struct PowerUnit {
    double scale = 1.0;  ///< watts per unit of the figures
    std::string name;
    bool known = true;
};

PowerUnit powerUnitOf(std::string_view voltageUnit, std::string_view currentUnit);

/// The unit's name for reactive and apparent power: "kvar" and "kVA" for
/// "kW"; the unknown product as it is.
std::string reactiveUnit(const PowerUnit& unit);
std::string apparentUnit(const PowerUnit& unit);

}  // namespace trivane::analysis
