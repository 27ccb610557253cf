// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fault_location.h"

#include <cmath>

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

bool finite(Complex x) {
    return std::isfinite(x.real()) && std::isfinite(x.imag());
}

struct Loop {
    std::string name;
    Complex voltage;
    Complex current;
    std::optional<Complex> superimposed;
    LocationMethod method = LocationMethod::Reactance;
};

Loop loopOf(const FaultKind& kind, const LocationInputs& in, const LineModel& line) {
    const auto& v = in.voltages;
    const auto& i = in.currents;
    const int count = kind.phases[0] + kind.phases[1] + kind.phases[2];
    if (count == 1) {
        const std::size_t p = kind.phases[0] ? 0 : kind.phases[1] ? 1 : 2;
        const Complex k0 = (line.z0 - line.z1) / (3.0 * line.z1);
        Loop loop{std::string(1, static_cast<char>('A' + p)) + "G", v[p],
                  i[p] + k0 * (i[0] + i[1] + i[2]), std::nullopt};
        if (in.superimposed) {
            loop.superimposed = (*in.superimposed)[p];
            loop.method = LocationMethod::Takagi;
        } else if (in.zeroSequence) {
            loop.superimposed = (i[0] + i[1] + i[2]) / 3.0;
            loop.method = LocationMethod::ZeroSequence;
        }
        return loop;
    }
    // The pair in the cyclic order AB, BC, CA; three phases take AB.
    std::size_t p = 0;
    std::size_t q = 1;
    if (count == 2) {
        if (kind.phases[1] && kind.phases[2]) {
            p = 1;
            q = 2;
        } else if (kind.phases[2] && kind.phases[0]) {
            p = 2;
            q = 0;
        }
    }
    const std::string name{static_cast<char>('A' + p), static_cast<char>('A' + q)};
    Loop loop{name, v[p] - v[q], i[p] - i[q], std::nullopt};
    if (in.superimposed) {
        loop.superimposed = (*in.superimposed)[p] - (*in.superimposed)[q];
        loop.method = LocationMethod::Takagi;
    }
    return loop;
}

}  // namespace

std::string_view locationMethodName(LocationMethod method) {
    switch (method) {
        case LocationMethod::Takagi:
            return "takagi";
        case LocationMethod::ZeroSequence:
            return "zero_sequence";
        case LocationMethod::Reactance:
            break;
    }
    return "reactance";
}

std::optional<FaultLocation> locateFault(const FaultKind& kind, const LocationInputs& inputs,
                                         const LineModel& line) {
    const Loop loop = loopOf(kind, inputs, line);
    if (!(std::abs(loop.current) > 0.0) || !(std::abs(line.z1.imag()) > 0.0)) {
        return std::nullopt;
    }
    FaultLocation location;
    location.loop = loop.name;
    location.apparentImpedance = loop.voltage / loop.current;
    double perUnit = location.apparentImpedance.imag() / line.z1.imag();
    if (loop.superimposed && std::abs(*loop.superimposed) > 0.0) {
        const Complex reference = std::conj(*loop.superimposed);
        const double below = (line.z1 * loop.current * reference).imag();
        if (std::abs(below) > 0.0) {
            perUnit = (loop.voltage * reference).imag() / below;
            location.method = loop.method;
        }
    }
    location.perUnit = perUnit;
    location.distance = perUnit * line.length;
    if (!std::isfinite(location.distance) || !finite(location.apparentImpedance)) {
        return std::nullopt;
    }
    return location;
}

}  // namespace trivane::analysis
