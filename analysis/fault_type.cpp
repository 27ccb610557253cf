// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fault_type.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

constexpr double kDisagreementDegrees = 30.0;

// The kinds by where angle(ΔI2) − angle(ΔI1) puts them, in an A-B-C system.
struct Sector {
    double degrees;
    FaultKind kind;
};
constexpr FaultKind kAG{{true, false, false}, true};
constexpr FaultKind kBG{{false, true, false}, true};
constexpr FaultKind kCG{{false, false, true}, true};
constexpr FaultKind kABG{{true, true, false}, true};
constexpr FaultKind kBCG{{false, true, true}, true};
constexpr FaultKind kCAG{{true, false, true}, true};
constexpr Sector kGroundSectors[] = {{0.0, kAG},    {120.0, kBG},  {-120.0, kCG},
                                     {180.0, kBCG}, {-60.0, kCAG}, {60.0, kABG}};
constexpr Sector kPhaseSectors[] = {{60.0, {{true, true, false}, false}},
                                    {180.0, {{false, true, true}, false}},
                                    {-60.0, {{true, false, true}, false}}};
// The families of angle(ΔI2) − angle(ΔI0): each with its single-phase and
// its two-phase kind.
struct Family {
    double degrees;
    Sector single;
    Sector pair;
};
constexpr Family kFamilies[] = {{0.0, {0.0, kAG}, {180.0, kBCG}},
                                {-120.0, {120.0, kBG}, {-60.0, kCAG}},
                                {120.0, {-120.0, kCG}, {60.0, kABG}}};

double degreesOf(Complex x) {
    return std::arg(x) * 180.0 / std::numbers::pi;
}

// How far apart two angles are, 0 to 180 degrees.
double apart(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

template <typename Range, typename Key>
const auto& nearest(const Range& range, double degrees, Key key) {
    return *std::min_element(std::begin(range), std::end(range), [&](const auto& x, const auto& y) {
        return apart(key(x), degrees) < apart(key(y), degrees);
    });
}

FaultKind classifyAbc(const std::array<Complex, 3>& d) {
    const Complex a = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
    const Complex i0 = (d[0] + d[1] + d[2]) / 3.0;
    const Complex i1 = (d[0] + a * d[1] + a * a * d[2]) / 3.0;
    const Complex i2 = (d[0] + a * a * d[1] + a * d[2]) / 3.0;
    const double largest = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
    const bool ground = 3.0 * std::abs(i0) >= kGroundShare * largest;
    if (std::abs(i2) < kBalancedShare * std::abs(i1)) {
        return {{true, true, true}, false};
    }
    const double phi = degreesOf(i2 / i1);
    if (!ground) {
        return nearest(kPhaseSectors, phi, [](const Sector& s) { return s.degrees; }).kind;
    }
    const double theta = degreesOf(i2 / i0);
    const Family& family = nearest(kFamilies, theta, [](const Family& f) { return f.degrees; });
    const Sector& choice = apart(family.single.degrees, phi) <= apart(family.pair.degrees, phi)
                               ? family.single
                               : family.pair;
    if (apart(choice.degrees, phi) <= kDisagreementDegrees) {
        return choice.kind;
    }
    return nearest(kGroundSectors, phi, [](const Sector& s) { return s.degrees; }).kind;
}

}  // namespace

SequenceSet sequencesOf(const std::array<std::complex<double>, 3>& phases, PhaseRotation rotation) {
    const Complex a = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
    const bool acb = rotation == PhaseRotation::ACB;
    const Complex& b = acb ? phases[2] : phases[1];
    const Complex& c = acb ? phases[1] : phases[2];
    return {(phases[0] + b + c) / 3.0, (phases[0] + a * b + a * a * c) / 3.0,
            (phases[0] + a * a * b + a * c) / 3.0};
}

std::string FaultKind::name() const {
    if (phases[0] && phases[1] && phases[2]) {
        return "ABC";
    }
    std::string out;
    // Two phases are named in the cyclic order: AB, BC, CA.
    if (phases[0] && phases[2]) {
        out = "CA";
    } else {
        for (std::size_t p = 0; p < 3; ++p) {
            if (phases[p]) {
                out += static_cast<char>('A' + p);
            }
        }
    }
    return ground ? out + "G" : out;
}

std::optional<FaultKind> classifyFault(const std::array<std::complex<double>, 3>& delta,
                                       PhaseRotation rotation, double floor) {
    const double largest = std::max({std::abs(delta[0]), std::abs(delta[1]), std::abs(delta[2])});
    if (!(largest > floor) || !std::isfinite(largest)) {
        return std::nullopt;
    }
    const Complex a = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
    const bool acb = rotation == PhaseRotation::ACB;
    // An A-C-B system is an A-B-C system with B and C named the other way.
    std::array<Complex, 3> d = delta;
    if (acb) {
        std::swap(d[1], d[2]);
    }
    const Complex i1 = (d[0] + a * d[1] + a * a * d[2]) / 3.0;
    const Complex i2 = (d[0] + a * a * d[1] + a * d[2]) / 3.0;
    if (std::max(std::abs(i1), std::abs(i2)) < kGroundShare * largest) {
        return std::nullopt;
    }
    FaultKind kind = classifyAbc(d);
    if (acb) {
        std::swap(kind.phases[1], kind.phases[2]);
    }
    return kind;
}

}  // namespace trivane::analysis
