// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

// How much of a harmonic a cycle of samples holds beside its fundamental:
// one-cycle DFTs of the samples at the harmonic and at the fundamental, so
// that a DC offset and the other harmonics leave both untouched. The samples
// are one whole cycle, evenly spaced.

namespace trivane::analysis {

struct HarmonicContent {
    double fundamental = 0.0;  ///< RMS
    double harmonic = 0.0;     ///< RMS
};

/// The fundamental and harmonic `order` of the `count` samples from `cycle`.
HarmonicContent harmonicContent(const double* cycle, std::size_t count, unsigned order);

/// |harmonic| / |fundamental|; empty where the fundamental is 0, the cycle
/// is too short for the harmonic (fewer than 2·order + 1 samples) or holds
/// a value that is not finite.
std::optional<double> harmonicRatio(const double* cycle, std::size_t count, unsigned order);

}  // namespace trivane::analysis
