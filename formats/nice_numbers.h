// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// Round numbers for the scales and axes of every picture: the one rule that
// picks a scale circle, a tick step or a grid, so that the diagram, the
// timeline and the window's plots agree on what a round number is.

namespace trivane {

/// Which multiples of a power of ten count as round.
enum class NiceSteps {
    OneTwoFive,  ///< 1, 2, 5: tick steps
    /// 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8: a scale circle that the largest
    /// phasor fills to at least three quarters of its radius
    ScaleCircle,
};

/// The smallest round number not below `value`, as close to its decimal
/// form as a double gets, so that it prints as written ("0.012", not
/// "0.012000000000000002"). A value that is not a positive number gives 1;
/// an infinite one stays infinite, so that no caller counts its way to it.
double niceCeiling(double value, NiceSteps steps);

/// A round step that divides `span` into about `count` parts.
double tickStep(double span, int count);

/// Most ticks an axis takes; a range that needs more gets none.
inline constexpr int kMaxTicks = 1000;

/// The multiples of `step` from `low` to `high`, each found by adding `step`
/// to the one before; one that rounding leaves a hair beyond `high` is kept.
/// Empty where `step` cannot walk the range in kMaxTicks steps; they end
/// where adding `step` no longer moves a number that large.
std::vector<double> ticksOver(double low, double high, double step);

/// A round step and the ticks it puts on an axis.
struct AxisTicks {
    double step = 0.0;
    std::vector<double> values;
};

/// About `count` round ticks over [low, high], and at least two wherever
/// the range is a finite span: a short axis gets a finer step rather than a
/// lone tick that says nothing of the scale.
AxisTicks axisTicks(double low, double high, int count);

}  // namespace trivane
