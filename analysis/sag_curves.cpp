// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/sag_curves.h"

#include <cmath>
#include <limits>
#include <span>

namespace trivane::analysis {
namespace {

// Up to `until` seconds (inclusive) the curve stands at `voltage`.
struct Step {
    double until;
    double voltage;
};

constexpr double kForever = INFINITY;
constexpr Step kIticSags[] = {{0.02, 0.0}, {0.5, 0.70}, {10.0, 0.80}, {kForever, 0.90}};
constexpr Step kIticSwells[] = {{0.003, 1.40}, {0.5, 1.20}, {kForever, 1.10}};
constexpr Step kSemiF47Sags[] = {{0.2, 0.50}, {0.5, 0.70}, {1.0, 0.80}};
constexpr Step kIeee1668Sags[] = {{0.2, 0.50}, {0.5, 0.70}, {10.0, 0.80}};

std::span<const Step> stepsOf(SagCurve curve, VoltageEvent::Kind kind) {
    const bool sag = kind == VoltageEvent::Kind::Sag;
    switch (curve) {
        case SagCurve::Itic:
            return sag ? std::span<const Step>(kIticSags) : std::span<const Step>(kIticSwells);
        case SagCurve::SemiF47:
            return sag ? std::span<const Step>(kSemiF47Sags) : std::span<const Step>();
        case SagCurve::Ieee1668:
            return sag ? std::span<const Step>(kIeee1668Sags) : std::span<const Step>();
    }
    return {};
}

}  // namespace

std::string_view curveName(SagCurve curve) {
    switch (curve) {
        case SagCurve::Itic:
            return "ITIC";
        case SagCurve::SemiF47:
            return "SEMI F47";
        case SagCurve::Ieee1668:
            return "IEEE 1668";
    }
    return "";
}

std::optional<double> curveVoltage(SagCurve curve, VoltageEvent::Kind kind,
                                   double durationSeconds) {
    if (!(durationSeconds >= 0.0)) {
        return std::nullopt;
    }
    for (const Step& step : stepsOf(curve, kind)) {
        if (durationSeconds <= step.until) {
            return step.voltage;
        }
    }
    return std::nullopt;
}

CurvePosition curvePosition(SagCurve curve, VoltageEvent::Kind kind, double voltage,
                            double durationSeconds) {
    CurvePosition position;
    position.curve = curve;
    position.limit = curveVoltage(curve, kind, durationSeconds);
    if (!position.limit || !std::isfinite(voltage)) {
        return position;
    }
    const bool sag = kind == VoltageEvent::Kind::Sag;
    const double margin = sag ? 1.0 - *position.limit : *position.limit - 1.0;
    position.severity = (sag ? 1.0 - voltage : voltage - 1.0) / margin;
    position.ridesThrough = sag ? voltage >= *position.limit : voltage <= *position.limit;
    return position;
}

EventOnCurves eventOnCurves(const VoltageEvent& event) {
    EventOnCurves on;
    on.voltage = event.reference > 0.0 ? event.extreme / event.reference
                                       : std::numeric_limits<double>::quiet_NaN();
    on.lowerBound = !event.endSeconds;
    on.durationSeconds = event.endSeconds.value_or(event.lastSeconds) - event.startSeconds;
    for (std::size_t i = 0; i < kSagCurves.size(); ++i) {
        on.positions[i] = curvePosition(kSagCurves[i], event.kind, on.voltage, on.durationSeconds);
    }
    return on;
}

}  // namespace trivane::analysis
