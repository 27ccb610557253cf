// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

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

struct SequenceComponents {
    Phasor zero;      ///< I0
    Phasor positive;  ///< I1
    Phasor negative;  ///< I2
    /// min(|I1|, |I2|) / max(|I1|, |I2|); empty when both are 0.
    std::optional<double> unbalance;
    /// The IEC voltage unbalance factor |I2| / |I1|; empty when |I1| is 0 or
    /// the quotient exceeds the double range.
    std::optional<double> voltageUnbalance;
    /// |I0| / |I1|; empty as voltageUnbalance is.
    std::optional<double> zeroToPositive;
};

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

/// Decomposes phases a, b, c into I0, I1, I2. Results strictly inside
/// (-0.005, 0.005) are returned as +0.0. Throws ArithmeticFault.
SequenceComponents decompose(const Phasor& a, const Phasor& b, const Phasor& c);

}  // namespace trivane

/// Overwrites the three (magnitude, angle) pairs with I0, I1 and I2 and returns
/// the unbalance, or -1.0 where it is empty. On ArithmeticFault the six values are untouched.
double Calc_Sequence_Components(double& mag1, double& ang1, double& mag2, double& ang2,
                                double& mag3, double& ang3);
