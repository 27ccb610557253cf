// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/sample_measures.h"

#include <algorithm>
#include <cmath>

namespace trivane::app {

std::optional<SampleMeasures> measureSamples(const std::vector<double>& values, std::size_t from,
                                             std::size_t to) {
    to = std::min(to, values.size());
    SampleMeasures m;
    double sum = 0.0;
    double squares = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double v = values[i];
        if (!std::isfinite(v)) {
            ++m.missing;
            continue;
        }
        if (m.samples == 0) {
            m.minimum = m.maximum = v;
        }
        m.minimum = std::min(m.minimum, v);
        m.maximum = std::max(m.maximum, v);
        sum += v;
        squares += v * v;
        ++m.samples;
    }
    if (m.samples == 0) {
        return std::nullopt;
    }
    const auto count = static_cast<double>(m.samples);
    m.mean = sum / count;
    m.rms = std::sqrt(squares / count);
    m.peak = std::max(std::abs(m.minimum), std::abs(m.maximum));
    return m;
}

}  // namespace trivane::app
