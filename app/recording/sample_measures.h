// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace trivane::app {

/// What one channel's samples do over a stretch of the record.
struct SampleMeasures {
    std::size_t samples = 0;  ///< those measured
    std::size_t missing = 0;  ///< those the record marks missing, left out
    double rms = 0.0;
    double peak = 0.0;  ///< the largest magnitude
    double mean = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

/// The measures of `values` from sample `from` up to, not including, sample
/// `to`: a stretch of whole cycles gives a sine's own RMS. Empty where no
/// sample of it is known.
std::optional<SampleMeasures> measureSamples(const std::vector<double>& values, std::size_t from,
                                             std::size_t to);

}  // namespace trivane::app
