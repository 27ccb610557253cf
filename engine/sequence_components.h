// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>
#include <stdexcept>

// The symmetrical-component transformation of one set of three phasors.
// The value-type core (`decompose`) is what every front end shares; the six
// in/out doubles of `Calc_Sequence_Components` are the window's calling form.

namespace trivane {

/// A phasor in polar form: magnitude and angle in degrees.
struct Phasor {
    double magnitude = 0.0;
    double angleDegrees = 0.0;

    friend bool operator==(const Phasor&, const Phasor&) = default;
};

/// The order in which the phases pass their peaks. A-C-B swaps the roles of
/// I1 and I2.
enum class PhaseRotation { ABC, ACB };

/// How `decompose` treats what it computes.
struct DecompositionRules {
    /// Components and angles strictly inside (-snapLimit, snapLimit) become
    /// +0.0, as the window shows them; 0 keeps every value as computed.
    double snapLimit = 0.005;
    PhaseRotation rotation = PhaseRotation::ABC;
};

struct SequenceComponents {
    Phasor zero;      ///< I0
    Phasor positive;  ///< I1
    Phasor negative;  ///< I2
    /// Which of I0, I1, I2 had a magnitude that the snap limit set to zero.
    struct {
        bool zero = false;
        bool positive = false;
        bool negative = false;
    } snapped;
    /// min(|I1|, |I2|) / max(|I1|, |I2|); empty when both are 0.
    std::optional<double> unbalance;
    /// The IEC voltage unbalance factor |I2| / |I1|; empty when |I1| is 0 or
    /// the quotient exceeds the double range.
    std::optional<double> voltageUnbalance;
    /// |I0| / |I1|; empty as voltageUnbalance is.
    std::optional<double> zeroToPositive;
};

/// `degrees` in radians for the trigonometric functions. Whole turns beyond
/// ±360 are taken off in degrees first, where that is exact; in radians they
/// would be lost in the rounding of the product with π (1e20° would become
/// 162.18°). Angles within one turn keep the bits they always had.
double radiansOf(double degrees);

/// `ratio` × 100 in long double: its 64-bit significand holds the product of
/// a double and 100 exactly, so a percentage is rounded from the true product
/// rather than from a rounded double.
long double toPercent(double ratio);

/// An overflow, division by zero or invalid operation (including a non-finite
/// input) in the calculation.
class ArithmeticFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A phasor in rectangular form.
struct RectangularPhasor {
    double re = 0.0;
    double im = 0.0;
};

/// `p` in rectangular form, as every calculation here forms it, so that the
/// figures taken from one set agree to the last bit.
RectangularPhasor rectangularOf(const Phasor& p);

/// Three phases in both forms. Several figures are taken from one set, and
/// the sines and cosines are most of their cost: each phase is converted once.
struct PhaseSet {
    std::array<Phasor, 3> polar;
    std::array<RectangularPhasor, 3> rectangular;
};

/// The set of a, b, c. Throws ArithmeticFault when an input is not finite.
PhaseSet phaseSetOf(const Phasor& a, const Phasor& b, const Phasor& c);

/// Decomposes phases a, b, c into I0, I1, I2, angles in degrees
/// counter-clockwise. Angles beyond ±360 are first reduced by whole turns in
/// degrees, so that a large angle keeps its accuracy. Results strictly inside
/// (-0.005, 0.005) are returned as +0.0, or as `rules` say. Throws
/// ArithmeticFault.
SequenceComponents decompose(const Phasor& a, const Phasor& b, const Phasor& c,
                             const DecompositionRules& rules = {});

/// decompose of a set converted already.
SequenceComponents decompose(const PhaseSet& phases, const DecompositionRules& rules = {});

}  // namespace trivane

/// Overwrites the three (magnitude, angle) pairs with I0, I1 and I2 and returns
/// the unbalance, or -1.0 where it is empty. On ArithmeticFault the six values are untouched.
double Calc_Sequence_Components(double& mag1, double& ang1, double& mag2, double& ang2,
                                double& mag3, double& ang3);
