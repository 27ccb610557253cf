// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/power.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "comtrade/text_fields.h"

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

double squares(const ChannelSpectrum& spectrum) {
    double sum = 0.0;
    for (const Complex& bin : spectrum) {
        sum += std::norm(bin);
    }
    return sum;
}

double squaresOfDifference(const ChannelSpectrum& x, const ChannelSpectrum& y) {
    double sum = 0.0;
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k) {
        sum += std::norm(x[k] - y[k]);
    }
    return sum;
}

double squaresOfSum(const std::array<ChannelSpectrum, 3>& phases) {
    double sum = 0.0;
    for (std::size_t k = 0; k < phases[0].size(); ++k) {
        sum += std::norm(phases[0][k] + phases[1][k] + phases[2][k]);
    }
    return sum;
}

double activeOf(const ChannelSpectrum& v, const ChannelSpectrum& i) {
    double sum = 0.0;
    for (std::size_t k = 0; k < v.size() && k < i.size(); ++k) {
        sum += (v[k] * std::conj(i[k])).real();
    }
    return sum;
}

Complex fundamental(const ChannelSpectrum& spectrum) {
    return spectrum.size() > 1 ? spectrum[1] : Complex{};
}

// What is left of a square once its fundamental part is taken out; rounding
// must not make a root of a negative.
double remainder(double whole, double part) {
    return std::sqrt(std::max(0.0, whole - part));
}

Complex positiveSequence(const std::array<Complex, 3>& x, PhaseRotation rotation) {
    const Complex a = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
    const Complex& b = rotation == PhaseRotation::ABC ? x[1] : x[2];
    const Complex& c = rotation == PhaseRotation::ABC ? x[2] : x[1];
    return (x[0] + a * b + a * a * c) / 3.0;
}

// The effective voltage of a four-wire system from its phases' and lines'
// squared RMS values.
double effectiveVoltage(const std::array<double, 3>& phases, const std::array<double, 3>& lines) {
    return std::sqrt((3.0 * (phases[0] + phases[1] + phases[2]) + lines[0] + lines[1] + lines[2]) /
                     18.0);
}

struct Prefix {
    double scale;
    const char* name;
};
constexpr Prefix kPrefixes[] = {{1e12, "T"}, {1e9, "G"},  {1e6, "M"},      {1e3, "k"},
                                {1.0, ""},   {1e-3, "m"}, {1e-6, "\u00B5"}};

// The prefix's scale of a unit that is `base` with or without one: 1000 for
// "kV" with base 'V'; empty where the unit is something else.
std::optional<double> prefixScale(std::string_view unit, char base) {
    unit = comtrade::trimmed(unit);
    if (unit.empty() || (unit.back() != base && unit.back() != base + ('a' - 'A'))) {
        return std::nullopt;
    }
    if (unit.size() == 1) {
        return 1.0;
    }
    if (unit.size() != 2) {
        return std::nullopt;
    }
    switch (unit.front()) {
        case 'k':
        case 'K':
            return 1e3;
        case 'M':
            return 1e6;
        case 'm':
            return 1e-3;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<double> powerFactor(double p, double q, double s, double floor) {
    if (!(s > floor) || !(s > 0.0)) {
        return std::nullopt;
    }
    const double magnitude = std::min(1.0, std::abs(p) / s);
    const bool leading = (p >= 0.0) != (q >= 0.0) && q != 0.0 && p != 0.0;
    return leading ? -magnitude : magnitude;
}

PowerFigures powerOf(const std::array<ChannelSpectrum, 3>& voltages,
                     const std::array<ChannelSpectrum, 3>& currents, PhaseRotation rotation,
                     bool noSignal) {
    PowerFigures figures;
    std::array<double, 3> v2{};
    std::array<double, 3> i2{};
    std::array<double, 3> v12{};
    std::array<double, 3> i12{};
    std::array<double, 3> line2{};
    std::array<double, 3> line12{};
    std::array<Complex, 3> v1{};
    std::array<Complex, 3> i1{};
    for (std::size_t p = 0; p < 3; ++p) {
        const std::size_t next = (p + 1) % 3;
        v1[p] = fundamental(voltages[p]);
        i1[p] = fundamental(currents[p]);
        const Complex s1 = v1[p] * std::conj(i1[p]);
        PhasePower& phase = figures.phases[p];
        phase.p = s1.real();
        phase.q = s1.imag();
        phase.s = std::abs(s1);
        v2[p] = squares(voltages[p]);
        i2[p] = squares(currents[p]);
        v12[p] = std::norm(v1[p]);
        i12[p] = std::norm(i1[p]);
        line2[p] = squaresOfDifference(voltages[p], voltages[next]);
        line12[p] = std::norm(v1[p] - fundamental(voltages[next]));
        figures.active += activeOf(voltages[p], currents[p]);
        figures.apparent += std::sqrt(v2[p] * i2[p]);
        figures.total.p += phase.p;
        figures.total.q += phase.q;
        figures.total.s += phase.s;
    }
    figures.harmonicActive = figures.active - figures.total.p;

    const double neutral2 = squaresOfSum(currents);
    const double neutral12 = std::norm(i1[0] + i1[1] + i1[2]);
    const double ie = std::sqrt((i2[0] + i2[1] + i2[2] + neutral2) / 3.0);
    const double ie1 = std::sqrt((i12[0] + i12[1] + i12[2] + neutral12) / 3.0);
    const double ve = effectiveVoltage(v2, line2);
    const double ve1 = effectiveVoltage(v12, line12);
    const double veH = remainder(ve * ve, ve1 * ve1);
    const double ieH = remainder(ie * ie, ie1 * ie1);
    figures.se = 3.0 * ve * ie;
    figures.se1 = 3.0 * ve1 * ie1;
    figures.seN = remainder(figures.se * figures.se, figures.se1 * figures.se1);
    figures.s1Positive =
        3.0 * positiveSequence(v1, rotation) * std::conj(positiveSequence(i1, rotation));
    figures.su1 = remainder(figures.se1 * figures.se1, std::norm(figures.s1Positive));
    figures.deI = 3.0 * ve1 * ieH;
    figures.deV = 3.0 * veH * ie1;
    figures.seH = 3.0 * veH * ieH;

    if (!noSignal) {
        for (PhasePower& phase : figures.phases) {
            phase.pf = powerFactor(phase.p, phase.q, phase.s);
        }
        figures.total.pf = powerFactor(figures.total.p, figures.total.q, figures.total.s);
        figures.pfEffective = powerFactor(figures.active, figures.total.q, figures.se);
        figures.pfPositiveSequence = powerFactor(
            figures.s1Positive.real(), figures.s1Positive.imag(), std::abs(figures.s1Positive));
    }
    return figures;
}

PowerUnit powerUnitOf(std::string_view voltageUnit, std::string_view currentUnit) {
    const std::optional<double> volts = prefixScale(voltageUnit, 'V');
    const std::optional<double> amperes = prefixScale(currentUnit, 'A');
    PowerUnit unit;
    if (!volts || !amperes) {
        unit.known = false;
        // A channel without a unit is named as such, so that the product
        // never reads like a unit of its own.
        const auto named = [](std::string_view text) {
            const std::string_view given = comtrade::trimmed(text);
            return given.empty() ? std::string("(no unit)") : std::string(given);
        };
        unit.name = named(voltageUnit) + "*" + named(currentUnit);
        return unit;
    }
    unit.scale = *volts * *amperes;
    for (const Prefix& prefix : kPrefixes) {
        if (std::abs(unit.scale / prefix.scale - 1.0) < 1e-9) {
            unit.name = std::string(prefix.name) + "W";
        }
    }
    return unit;
}

std::string reactiveUnit(const PowerUnit& unit) {
    return unit.known ? unit.name.substr(0, unit.name.size() - 1) + "var" : unit.name;
}

std::string apparentUnit(const PowerUnit& unit) {
    return unit.known ? unit.name.substr(0, unit.name.size() - 1) + "VA" : unit.name;
}

}  // namespace trivane::analysis
