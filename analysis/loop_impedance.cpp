// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/loop_impedance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "analysis/event_summary.h"
#include "comtrade/text_fields.h"

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

bool finite(Complex x) {
    return std::isfinite(x.real()) && std::isfinite(x.imag());
}

std::optional<Complex> finiteOrNone(Complex x) {
    return finite(x) ? std::optional<Complex>(x) : std::nullopt;
}

// "kV", "V", "mV" end in the volt's letter; "kA", "A" in the ampere's.
bool unitOf(std::string_view unit, char letter) {
    unit = comtrade::trimmed(unit);
    return !unit.empty() && unit.size() <= 2 &&
           std::toupper(static_cast<unsigned char>(unit.back())) == letter &&
           (unit.size() == 1 || unitScale(unit) != 1.0);
}

Complex rectangular(const Phasor& p) {
    return std::polar(p.magnitude, p.angleDegrees * std::numbers::pi / 180.0);
}

}  // namespace

std::string_view loopName(Loop loop) {
    static constexpr std::array<std::string_view, 6> kNames{"AG", "BG", "CG", "AB", "BC", "CA"};
    return kNames[static_cast<std::size_t>(loop)];
}

bool isGroundLoop(Loop loop) {
    return loop == Loop::AG || loop == Loop::BG || loop == Loop::CG;
}

std::vector<Loop> faultedLoops(const FaultKind& kind) {
    std::vector<Loop> loops;
    if (kind.ground) {
        for (std::size_t p = 0; p < 3; ++p) {
            if (kind.phases[p]) {
                loops.push_back(kLoops[p]);
            }
        }
    }
    // AB, BC, CA: the loop between phases p and p + 1.
    for (std::size_t p = 0; p < 3; ++p) {
        if (kind.phases[p] && kind.phases[(p + 1) % 3]) {
            loops.push_back(kLoops[3 + p]);
        }
    }
    return loops;
}

GroundCompensation GroundCompensation::ofLine(const LineModel& line) {
    return GroundCompensation((line.z0 - line.z1) / (3.0 * line.z1), false);
}

GroundCompensation GroundCompensation::ofK0(Complex k0) {
    return GroundCompensation(k0, false);
}

GroundCompensation GroundCompensation::ofSeparate(double reRl, double xeXl) {
    return GroundCompensation(Complex(reRl, xeXl), true);
}

std::optional<Complex> GroundCompensation::groundLoop(Complex voltage, Complex current,
                                                      Complex residual, double floor) const {
    if (!separate_) {
        const Complex loop = current + k0_ * residual;
        if (!(std::norm(loop) > floor * floor)) {
            return std::nullopt;
        }
        return finiteOrNone(voltage / loop);
    }
    // V = R·a + X·b with R and X real: each follows from the part of V
    // across the other's direction.
    const Complex a = current + k0_.real() * residual;
    const Complex b = Complex(0.0, 1.0) * (current + k0_.imag() * residual);
    if (!(std::min(std::norm(a), std::norm(b)) > floor * floor)) {
        return std::nullopt;
    }
    const double across = (std::conj(a) * b).imag();
    if (!(std::abs(across) > 1e-12 * std::abs(a) * std::abs(b))) {
        return std::nullopt;
    }
    const double r = (std::conj(b) * voltage).imag() / -across;
    const double x = (std::conj(a) * voltage).imag() / across;
    return finiteOrNone(Complex(r, x));
}

LoopValues loopImpedances(const std::array<Complex, 3>& voltages,
                          const std::array<Complex, 3>& currents,
                          const std::optional<GroundCompensation>& compensation,
                          double currentFloor) {
    LoopValues out;
    if (compensation) {
        const Complex residual = currents[0] + currents[1] + currents[2];
        for (std::size_t p = 0; p < 3; ++p) {
            out[p] = compensation->groundLoop(voltages[p], currents[p], residual, currentFloor);
        }
    }
    for (std::size_t p = 0; p < 3; ++p) {
        const std::size_t q = (p + 1) % 3;
        const Complex current = currents[p] - currents[q];
        if (std::norm(current) > currentFloor * currentFloor) {
            out[3 + p] = finiteOrNone((voltages[p] - voltages[q]) / current);
        }
    }
    return out;
}

std::vector<LoopSource> loopSources(const recording::EstimateRun& analysis) {
    const comtrade::RecordConfig& config = analysis.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis.groups();
    std::vector<LoopSource> sources;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity != recording::Quantity::Current) {
            continue;
        }
        const std::optional<std::size_t> voltage = pairedVoltageGroup(groups, g);
        if (!voltage) {
            continue;
        }
        const std::string& volts = config.analog[groups[*voltage].channels[0]].unit;
        const std::string& amperes = config.analog[groups[g].channels[0]].unit;
        sources.push_back({g, *voltage, unitScale(volts) / unitScale(amperes),
                           unitOf(volts, 'V') && unitOf(amperes, 'A')});
    }
    return sources;
}

LoopImpedances::LoopImpedances(const recording::EstimateRun& analysis,
                               std::optional<GroundCompensation> compensation)
    : sources_(loopSources(analysis)),
      compensation_(compensation),
      lastGroup_(analysis.groups().size() - 1),
      phasors_(analysis.groups().size()),
      floors_(analysis.groups().size(), 0.0) {}

void LoopImpedances::take(const recording::GroupWindow& window,
                          const std::function<void(const LoopWindow&)>& sink) {
    if (window.group < phasors_.size()) {
        auto& slot = phasors_[window.group];
        if (window.values) {
            const auto& phases = window.values->phases;
            slot = {rectangular(phases[0]), rectangular(phases[1]), rectangular(phases[2])};
        } else {
            slot.reset();
        }
        floors_[window.group] = window.noSignalFloor;
    }
    if (window.group != lastGroup_) {
        return;
    }
    out_.seconds = window.seconds;
    for (std::size_t s = 0; s < sources_.size(); ++s) {
        const LoopSource& source = sources_[s];
        const auto& currents = phasors_[source.currentGroup];
        const auto& voltages = phasors_[source.voltageGroup];
        out_.source = s;
        out_.impedances = {};
        if (currents && voltages) {
            out_.impedances =
                loopImpedances(*voltages, *currents, compensation_, floors_[source.currentGroup]);
            for (auto& z : out_.impedances) {
                if (z) {
                    *z *= source.ohmsPerRatio;
                }
            }
        }
        sink(out_);
    }
}

void runLoopImpedances(const recording::EstimateRun& analysis,
                       const std::optional<GroundCompensation>& compensation,
                       const std::function<void(const LoopWindow&)>& sink) {
    LoopImpedances loops(analysis, compensation);
    if (loops.sources().empty()) {
        return;
    }
    analysis.run([&](const recording::GroupWindow& window) { loops.take(window, sink); });
}

}  // namespace trivane::analysis
