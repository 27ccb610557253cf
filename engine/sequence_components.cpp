// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/sequence_components.h"

#include <cfenv>
#include <cmath>
#include <numbers>
#include <utility>

namespace trivane {
namespace {

// 2π/3 and 4π/3 as the double arithmetic of the reference computation forms
// them; a² is built from its own angle rather than as a·a.
constexpr double kTheta1 = 2.0943951023931953;
constexpr double kTheta2 = 4.1887902047863905;

struct Complex {
    double re;
    double im;
};

// Spelt out instead of std::complex so that the grouping of every sum and
// product is exactly the one written in the formulas.
Complex operator+(Complex x, Complex y) {
    return {x.re + y.re, x.im + y.im};
}
Complex operator*(Complex x, Complex y) {
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}
Complex divideBy3(Complex x) {
    return {x.re / 3.0, x.im / 3.0};
}

Complex complexOf(const RectangularPhasor& p) {
    return {p.re, p.im};
}

double snapped(double v, double limit) {
    return (v > -limit && v < limit) ? 0.0 : v;
}

// A component whose magnitude vanishes has no meaningful direction: its atan2
// would only report the rounding residue of its parts. `exact` is |c|, taken
// once for the finite check as well; `wasSnapped` says whether a magnitude
// other than zero was set to zero.
Phasor toSnappedPolar(Complex c, double exact, double limit, bool& wasSnapped) {
    const double magnitude = snapped(exact, limit);
    wasSnapped = magnitude == 0.0 && exact != 0.0;
    if (magnitude == 0.0) {
        return {0.0, 0.0};
    }
    return {magnitude, snapped(std::atan2(c.im, c.re) * 180.0 / std::numbers::pi, limit)};
}

void requireFinite(const Phasor& p) {
    if (!std::isfinite(p.magnitude) || !std::isfinite(p.angleDegrees)) {
        throw ArithmeticFault("invalid operation: a phasor input is not a finite number");
    }
}

// A platform without floating-point exception flags (WebAssembly) defines
// none of these; there every flag is 0, no flag is ever seen raised, and the
// isfinite checks after the arithmetic catch the faults on their own.
#ifdef FE_OVERFLOW
constexpr int kOverflowFlag = FE_OVERFLOW;
#else
constexpr int kOverflowFlag = 0;
#endif
#ifdef FE_DIVBYZERO
constexpr int kDivisionByZeroFlag = FE_DIVBYZERO;
#else
constexpr int kDivisionByZeroFlag = 0;
#endif
#ifdef FE_INVALID
constexpr int kInvalidFlag = FE_INVALID;
#else
constexpr int kInvalidFlag = 0;
#endif
constexpr int kFaultFlags = kOverflowFlag | kDivisionByZeroFlag | kInvalidFlag;

// Leaves the caller's fault flags as they were, so that the check below sees
// only what this calculation raised. Clearing and restoring the flags is slow
// (it rewrites the x87 environment), so it is done only when a flag is set.
// The flags are put back by clearing and raising them, not with
// fesetexceptflag, which some C libraries (mingw-w64's) implement by writing
// the trap mask, turning floating-point traps on.
class FloatingPointFlagScope {
public:
    FloatingPointFlagScope() : callerFlags_(std::fetestexcept(kFaultFlags)) {
        if (callerFlags_ != 0) {
            std::feclearexcept(kFaultFlags);
        }
    }
    ~FloatingPointFlagScope() {
        if (std::fetestexcept(kFaultFlags) != callerFlags_) {
            std::feclearexcept(kFaultFlags);
            if (callerFlags_ != 0) {
                std::feraiseexcept(callerFlags_);
            }
        }
    }
    FloatingPointFlagScope(const FloatingPointFlagScope&) = delete;
    FloatingPointFlagScope& operator=(const FloatingPointFlagScope&) = delete;

    static void throwIfRaised() {
        const int raised = std::fetestexcept(kFaultFlags);
        if (raised & kOverflowFlag) {
            throw ArithmeticFault("floating-point overflow in the sequence-component calculation");
        }
        if (raised & kDivisionByZeroFlag) {
            throw ArithmeticFault("division by zero in the sequence-component calculation");
        }
        if (raised & kInvalidFlag) {
            throw ArithmeticFault(
                "invalid floating-point operation in the sequence-component "
                "calculation");
        }
    }

private:
    int callerFlags_;
};

// A huge component over a tiny I1 can exceed the double range.
std::optional<double> ratioToPositive(double magnitude, double positive) {
    if (positive == 0.0) {
        return std::nullopt;
    }
    const double ratio = magnitude / positive;
    if (!std::isfinite(ratio)) {
        return std::nullopt;
    }
    return ratio;
}

bool allFinite(Complex c) {
    return std::isfinite(c.re) && std::isfinite(c.im);
}

}  // namespace

RectangularPhasor rectangularOf(const Phasor& p) {
    const double theta = radiansOf(p.angleDegrees);
    return {p.magnitude * std::cos(theta), p.magnitude * std::sin(theta)};
}

PhaseSet phaseSetOf(const Phasor& a, const Phasor& b, const Phasor& c) {
    requireFinite(a);
    requireFinite(b);
    requireFinite(c);
    // Finite inputs raise no fault flag here: |cos| and |sin| are at most 1.
    return {{a, b, c}, {rectangularOf(a), rectangularOf(b), rectangularOf(c)}};
}

SequenceComponents decompose(const Phasor& a, const Phasor& b, const Phasor& c,
                             const DecompositionRules& rules) {
    return decompose(phaseSetOf(a, b, c), rules);
}

SequenceComponents decompose(const PhaseSet& phases, const DecompositionRules& rules) {
    const FloatingPointFlagScope flags;

    const Complex opA{std::cos(kTheta1), std::sin(kTheta1)};
    const Complex opA2{std::cos(kTheta2), std::sin(kTheta2)};

    const Complex ia = complexOf(phases.rectangular[0]);
    const Complex ib = complexOf(phases.rectangular[1]);
    const Complex ic = complexOf(phases.rectangular[2]);

    const Complex i0 = divideBy3((ia + ib) + ic);
    const Complex i1 = divideBy3((ia + opA * ib) + opA2 * ic);
    const Complex i2 = divideBy3((ia + opA2 * ib) + opA * ic);

    const double magnitudes[] = {std::hypot(i0.re, i0.im), std::hypot(i1.re, i1.im),
                                 std::hypot(i2.re, i2.im)};
    FloatingPointFlagScope::throwIfRaised();
    // The flags are the primary check; this one also holds where the compiler
    // has moved or folded an operation that would have raised one.
    if (!allFinite(i0) || !allFinite(i1) || !allFinite(i2) || !std::isfinite(magnitudes[0]) ||
        !std::isfinite(magnitudes[1]) || !std::isfinite(magnitudes[2])) {
        throw ArithmeticFault("floating-point overflow in the sequence-component calculation");
    }

    SequenceComponents result;
    const double limit = rules.snapLimit;
    result.zero = toSnappedPolar(i0, magnitudes[0], limit, result.snapped.zero);
    result.positive = toSnappedPolar(i1, magnitudes[1], limit, result.snapped.positive);
    result.negative = toSnappedPolar(i2, magnitudes[2], limit, result.snapped.negative);
    if (rules.rotation == PhaseRotation::ACB) {
        // B and C trade places, and with them the sets that turn with and
        // against the phase order.
        std::swap(result.positive, result.negative);
        std::swap(result.snapped.positive, result.snapped.negative);
    }

    const double m1 = result.positive.magnitude;
    const double m2 = result.negative.magnitude;
    if (m1 != 0.0 || m2 != 0.0) {
        result.unbalance = m2 > m1 ? m1 / m2 : m2 / m1;
    }
    result.voltageUnbalance = ratioToPositive(m2, m1);
    result.zeroToPositive = ratioToPositive(result.zero.magnitude, m1);
    return result;
}

double radiansOf(double degrees) {
    const double withinATurn = std::fabs(degrees) > 360.0 ? std::fmod(degrees, 360.0) : degrees;
    return withinATurn * std::numbers::pi / 180.0;
}

long double toPercent(double ratio) {
    return static_cast<long double>(ratio) * 100.0L;
}

}  // namespace trivane

double Calc_Sequence_Components(double& mag1, double& ang1, double& mag2, double& ang2,
                                double& mag3, double& ang3) {
    const trivane::SequenceComponents result =
        trivane::decompose({mag1, ang1}, {mag2, ang2}, {mag3, ang3});
    mag1 = result.zero.magnitude;
    ang1 = result.zero.angleDegrees;
    mag2 = result.positive.magnitude;
    ang2 = result.positive.angleDegrees;
    mag3 = result.negative.magnitude;
    ang3 = result.negative.angleDegrees;
    return result.unbalance.value_or(-1.0);
}
