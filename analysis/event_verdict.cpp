// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/event_verdict.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

constexpr double kSoleCollapse = 0.70;     // of a phase's level: collapsed
constexpr double kSoundPhase = 0.85;       // of a phase's level: sound
constexpr double kLiveShare = 0.2;         // of the voltage during: live before
constexpr double kDeadShare = 0.002;       // of the current during: dead before
constexpr double kMotorRise = 2.0;         // times the load
constexpr double kMotorPowerFactor = 0.5;  // at most
constexpr double kMotorDeepest = 0.5;      // a motor start keeps this much voltage
constexpr double kMotorShallowest = 0.97;  // and loses at least this much
constexpr double kZeroDominance = 1.5;     // |ΔI0| over |ΔI1| and |ΔI2|
constexpr double kReachShare = 1.2;        // of |Z1|: the line's neighbourhood
constexpr double kReachLow = -0.05;        // of the line's length
constexpr double kReachHigh = 1.1;
constexpr double kLoadAngleDegrees = 30.0;  // an impedance nearer R is load
constexpr double kBalancedRiseWithoutVoltages = 2.0;

double largest(const Phases& x) {
    return std::max({std::abs(x[0]), std::abs(x[1]), std::abs(x[2])});
}

bool live(const std::optional<Phases>& before, const Phases& during) {
    return before && largest(*before) > 0.0 && largest(*before) >= kLiveShare * largest(during);
}

// Each phase's level to measure a collapse against.
std::array<double, 3> phaseLevels(const std::optional<Phases>& before, const Phases& during,
                                  std::optional<double> nominal) {
    std::array<double, 3> levels{};
    for (std::size_t p = 0; p < 3; ++p) {
        levels[p] = live(before, during) ? std::abs((*before)[p])
                    : nominal            ? *nominal
                                         : largest(during);
    }
    return levels;
}

// The voltage of the loop `kind` names, during over before; empty where
// there is nothing to measure it against.
std::optional<double> loopRatio(const FaultKind& kind, const std::optional<Phases>& before,
                                const Phases& during, std::optional<double> nominal,
                                PhaseRotation rotation) {
    const int count = kind.phases[0] + kind.phases[1] + kind.phases[2];
    const bool isLive = live(before, during);
    if (count == 3) {
        const double now = std::abs(sequencesOf(during, rotation).positive);
        const double then = isLive    ? std::abs(sequencesOf(*before, rotation).positive)
                            : nominal ? *nominal
                                      : 0.0;
        return then > 0.0 ? std::optional(now / then) : std::nullopt;
    }
    if (count == 1) {
        const std::size_t p = kind.phases[0] ? 0 : kind.phases[1] ? 1 : 2;
        const double then = phaseLevels(before, during, nominal)[p];
        return then > 0.0 ? std::optional(std::abs(during[p]) / then) : std::nullopt;
    }
    std::size_t p = 0;
    std::size_t q = 1;
    if (kind.phases[1] && kind.phases[2]) {
        p = 1;
        q = 2;
    } else if (kind.phases[2] && kind.phases[0]) {
        p = 2;
        q = 0;
    }
    double then = 0.0;
    if (isLive) {
        then = std::abs((*before)[p] - (*before)[q]);
    } else if (nominal) {
        then = std::sqrt(3.0) * *nominal;
    } else {
        then = std::max({std::abs(during[0] - during[1]), std::abs(during[1] - during[2]),
                         std::abs(during[2] - during[0])});
    }
    return then > 0.0 ? std::optional(std::abs(during[p] - during[q]) / then) : std::nullopt;
}

// The apparent impedance of the loop `kind` names lies in the line's
// neighbourhood: along it (from just behind the relay to a little past its
// far end), within a little more than its impedance, away from the load
// region near the resistance axis.
bool inLineNeighbourhood(const FaultKind& kind, const Phases& voltages, const Phases& currents,
                         const LineModel& line) {
    const auto location = locateFault(kind, {voltages, currents, std::nullopt}, line);
    if (!location) {
        return false;
    }
    const Complex z = location->apparentImpedance;
    const double angle = std::abs(std::arg(z)) * 180.0 / std::numbers::pi;
    return location->perUnit >= kReachLow && location->perUnit <= kReachHigh &&
           std::abs(z) <= kReachShare * std::abs(line.z1) && angle >= kLoadAngleDegrees;
}

DisturbanceKind disturbanceOf(const EventEvidence& e, const EventVerdict& verdict, bool balanced,
                              bool hasVoltages) {
    if (e.secondHarmonic >= kInrushShare) {
        return DisturbanceKind::Inrush;
    }
    if (verdict.deadBefore) {
        return DisturbanceKind::Energisation;
    }
    if (e.returnedSoon) {
        return DisturbanceKind::Switching;
    }
    const bool shallowDip = hasVoltages && verdict.voltageRatio &&
                            *verdict.voltageRatio >= kMotorDeepest &&
                            *verdict.voltageRatio <= kMotorShallowest;
    if (balanced && verdict.currentRise >= kMotorRise && shallowDip && verdict.powerFactor &&
        *verdict.powerFactor <= kMotorPowerFactor) {
        return DisturbanceKind::MotorStart;
    }
    return DisturbanceKind::LoadChange;
}

}  // namespace

std::string_view disturbanceName(DisturbanceKind kind) {
    switch (kind) {
        case DisturbanceKind::LoadChange:
            return "load change";
        case DisturbanceKind::Inrush:
            return "inrush";
        case DisturbanceKind::MotorStart:
            return "motor start";
        case DisturbanceKind::Switching:
            return "switching";
        case DisturbanceKind::Energisation:
            return "energisation";
    }
    return "load change";
}

std::optional<std::size_t> collapsedPhase(const std::optional<Phases>& before, const Phases& during,
                                          std::optional<double> nominal) {
    const std::array<double, 3> levels = phaseLevels(before, during, nominal);
    std::optional<std::size_t> collapsed;
    for (std::size_t p = 0; p < 3; ++p) {
        if (!(levels[p] > 0.0)) {
            return std::nullopt;
        }
        const double ratio = std::abs(during[p]) / levels[p];
        if (ratio <= kSoleCollapse) {
            if (collapsed) {
                return std::nullopt;
            }
            collapsed = p;
        } else if (ratio < kSoundPhase) {
            return std::nullopt;
        }
    }
    return collapsed;
}

EventVerdict judgeEvent(const EventEvidence& e, PhaseRotation rotation) {
    EventVerdict verdict;
    const double during = largest(e.currentsDuring);
    const double before = e.currentsBefore ? largest(*e.currentsBefore) : 0.0;
    verdict.deadBefore = before <= std::max(e.floor, kDeadShare * during);
    verdict.currentRise = before > 0.0 ? during / before : 0.0;

    Phases delta = e.currentsDuring;
    if (e.currentsBefore) {
        for (std::size_t p = 0; p < 3; ++p) {
            delta[p] -= (*e.currentsBefore)[p];
        }
    }
    const SequenceSet deltaSequences = sequencesOf(delta, rotation);
    const double deltaLargest = largest(delta);
    const bool residual = 3.0 * std::abs(deltaSequences.zero) >= kGroundShare * deltaLargest &&
                          deltaLargest > e.floor;
    const bool zeroDominated = std::abs(deltaSequences.zero) >=
                               kZeroDominance * std::max(std::abs(deltaSequences.positive),
                                                         std::abs(deltaSequences.negative));
    const bool balanced =
        std::abs(deltaSequences.negative) < kBalancedShare * std::abs(deltaSequences.positive) &&
        !residual;
    verdict.kind = classifyFault(delta, rotation, e.floor);
    verdict.outsideObject = residual && !verdict.kind;

    const bool hasVoltages = e.voltagesDuring.has_value();
    verdict.lineDeadBefore = verdict.deadBefore && hasVoltages && e.voltagesBefore &&
                             !live(e.voltagesBefore, *e.voltagesDuring);
    bool collapse = false;
    if (hasVoltages) {
        const Phases& v = *e.voltagesDuring;
        const FaultKind loop = verdict.kind.value_or(FaultKind{{true, true, true}, false});
        verdict.voltageRatio = loopRatio(loop, e.voltagesBefore, v, e.nominalVoltage, rotation);
        const bool three = loop.phases[0] && loop.phases[1] && loop.phases[2];
        collapse = verdict.voltageRatio &&
                   *verdict.voltageRatio <= (three ? kBalancedCollapse : kCollapseShare);
        const Complex v1 = sequencesOf(v, rotation).positive;
        const Complex i1 = sequencesOf(e.currentsDuring, rotation).positive;
        if (std::abs(v1) > 0.0 && std::abs(i1) > 0.0) {
            verdict.powerFactor = std::abs(std::cos(std::arg(v1 / i1)));
        }
        if (e.line && verdict.kind &&
            inLineNeighbourhood(*verdict.kind, v, e.currentsDuring, *e.line)) {
            collapse = true;
        }
        // The voltages name the phase where the currents cannot.
        const auto sole = collapsedPhase(e.voltagesBefore, v, e.nominalVoltage);
        const bool singleNamed =
            verdict.kind && verdict.kind->ground &&
            verdict.kind->phases[0] + verdict.kind->phases[1] + verdict.kind->phases[2] == 1;
        // Without the load before, the currents are the fault's and the
        // load's together: the voltages name the phase better.
        const bool noLoadKnown = e.fromRecordStart || !e.currentsBefore;
        if (sole && residual &&
            (!verdict.kind || zeroDominated || noLoadKnown ||
             (singleNamed && !verdict.kind->phases[*sole]))) {
            FaultKind kind;
            kind.phases[*sole] = true;
            kind.ground = true;
            verdict.phaseFromVoltages = !noLoadKnown && (!verdict.kind || !(*verdict.kind == kind));
            verdict.kind = kind;
            collapse = true;
        }
    }

    const bool inrush = e.secondHarmonic >= kInrushShare && !collapse;
    if (inrush) {
        verdict.fault = false;
    } else if (e.fromRecordStart) {
        verdict.fault = hasVoltages && collapse;
    } else if (verdict.deadBefore) {
        // A dead line closed onto a fault: without voltages, only a residual tells.
        verdict.fault = hasVoltages ? collapse : residual;
    } else if (residual) {
        verdict.fault = true;
    } else if (!balanced && verdict.kind) {
        verdict.fault = !hasVoltages || collapse;
    } else if (verdict.kind) {
        verdict.fault = collapse;
        if (!hasVoltages && verdict.currentRise >= kBalancedRiseWithoutVoltages) {
            verdict.fault = true;
            verdict.balancedWithoutVoltages = true;
        }
    }
    if (!verdict.fault) {
        verdict.disturbance = disturbanceOf(e, verdict, balanced, hasVoltages);
        verdict.phaseFromVoltages = false;
        verdict.outsideObject = false;
    }
    return verdict;
}

}  // namespace trivane::analysis
