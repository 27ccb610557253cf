#pragma once

#include <array>
#include <optional>

#include "engine/phase_order.h"
#include "engine/sequence_components.h"

namespace trivane::cli {

/// Which phase the components are referred to.
enum class Reference {
    PhaseA,      ///< phase A as given, as textbooks do
    LikeWindow,  ///< angles folded and the phase nearest 0° leading, as the window does
};

/// The three phasors in the order they go to the engine.
struct PreparedSet {
    std::array<Phasor, 3> phasors;
    Phase leading = Phase::A;  ///< the input phase that comes first
};

/// Orders (and for LikeWindow folds) phases A, B, C for the engine.
PreparedSet prepare(const std::array<Phasor, 3>& phases, Reference reference);

/// The ratios shown beside the components; an empty one is shown as "Invalid".
struct Ratios {
    std::optional<double> unbalance;         ///< min(|I1|,|I2|) / max(|I1|,|I2|)
    std::optional<double> voltageUnbalance;  ///< IEC voltage unbalance factor |I2| / |I1|
    std::optional<double> zeroToPositive;    ///< |I0| / |I1|
};

/// Everything one result row shows.
struct SetResult {
    SequenceComponents components;
    Ratios ratios;
};

/// Decomposes the prepared set. Throws ArithmeticFault.
SetResult calculate(const PreparedSet& set);

/// `ratio` × 100 formed in long double, so the product is exact, as the
/// window forms its percentage.
long double toPercent(double ratio);

}  // namespace trivane::cli
