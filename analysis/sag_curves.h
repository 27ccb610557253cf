// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "analysis/voltage_sags.h"

// Where a sag or swell lies against the curves engineers judge equipment's
// ride-through by, each taken as the level steps it is drawn with (voltage
// in per unit of the reference, for events up to a duration):
//   ITIC (CBEMA), sags:  0 to 20 ms; 0.70 to 0.5 s; 0.80 to 10 s; 0.90 beyond
//   ITIC, swells:        1.40 to 3 ms; 1.20 to 0.5 s; 1.10 beyond
//   SEMI F47, sags:      0.50 to 0.2 s; 0.70 to 0.5 s; 0.80 to 1 s
//   IEEE 1668, sags:     0.50 to 0.2 s; 0.70 to 0.5 s; 0.80 to 10 s
// An event on or inside a curve is ridden through. The severity says how far
// in or out: (1 − V) / (1 − V_curve(d)) for a sag, (V − 1) / (V_curve(d) − 1)
// for a swell; 1 on the curve, above 1 outside it. A curve says nothing of
// an event longer than it reaches, nor SEMI F47 and IEEE 1668 of swells.

namespace trivane::analysis {

enum class SagCurve { Itic, SemiF47, Ieee1668 };

inline constexpr std::array<SagCurve, 3> kSagCurves = {SagCurve::Itic, SagCurve::SemiF47,
                                                       SagCurve::Ieee1668};

/// "ITIC", "SEMI F47", "IEEE 1668".
std::string_view curveName(SagCurve curve);

/// The curve's voltage (per unit) for an event of `kind` lasting
/// `durationSeconds`; empty where the curve does not cover it.
std::optional<double> curveVoltage(SagCurve curve, VoltageEvent::Kind kind, double durationSeconds);

struct CurvePosition {
    SagCurve curve = SagCurve::Itic;
    std::optional<double> limit;  ///< curveVoltage at the event's duration
    std::optional<double> severity;
    /// On or inside the curve; empty where the curve does not cover it.
    std::optional<bool> ridesThrough;
};

/// The event of `kind` with its residual (a swell's highest value) `voltage`
/// per unit, lasting `durationSeconds`, against `curve`.
CurvePosition curvePosition(SagCurve curve, VoltageEvent::Kind kind, double voltage,
                            double durationSeconds);

/// The event against every curve, in kSagCurves' order: its extreme over its
/// reference, and its duration, or where it has not ended within the record,
/// how long it had lasted by then (`lowerBound` is then true: a longer event
/// sits no better against any curve).
struct EventOnCurves {
    double voltage = 0.0;  ///< per unit
    double durationSeconds = 0.0;
    bool lowerBound = false;
    std::array<CurvePosition, kSagCurves.size()> positions;
};

EventOnCurves eventOnCurves(const VoltageEvent& event);

}  // namespace trivane::analysis
