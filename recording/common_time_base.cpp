// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/common_time_base.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trivane::recording {

std::vector<double> valuesAt(std::span<const double> seconds, std::span<const double> values,
                             std::span<const double> at) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> out(at.size(), kNaN);
    const std::size_t n = std::min(seconds.size(), values.size());
    if (n == 0) {
        return out;
    }
    // A time formed from a rate may fall a rounding short of the first or
    // the last sample's.
    const double slack = n > 1 ? 1e-9 * (seconds[n - 1] - seconds[0]) / static_cast<double>(n) : 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const double t = at[i];
        if (!(t >= seconds[0] - slack) || !(t <= seconds[n - 1] + slack)) {
            continue;
        }
        // The instants asked for mostly rise, so the search goes on from the last.
        if (k >= n || seconds[k] > t) {
            k = 0;
        }
        while (k + 1 < n && seconds[k + 1] <= t) {
            ++k;
        }
        if (std::abs(t - seconds[k]) <= slack) {
            out[i] = values[k];
            continue;
        }
        if (k + 1 < n && std::abs(seconds[k + 1] - t) <= slack) {
            out[i] = values[k + 1];
            continue;
        }
        if (n < 4) {
            continue;  // too few samples to interpolate between
        }
        const std::size_t first = std::min(k > 0 ? k - 1 : 0, n - 4);
        double sum = 0.0;
        for (std::size_t a = first; a < first + 4; ++a) {
            double weight = 1.0;
            for (std::size_t b = first; b < first + 4; ++b) {
                if (b != a) {
                    const double span = seconds[a] - seconds[b];
                    weight = span == 0.0 ? kNaN : weight * (t - seconds[b]) / span;
                }
            }
            // A zero weight must not hide a missing node: NaN·0 is NaN, as wanted.
            sum += weight * values[a];
        }
        out[i] = sum;
    }
    return out;
}

comtrade::HeldSamples onLocalTimeBase(const comtrade::HeldSamples& other,
                                      const std::vector<double>& localSeconds,
                                      double offsetSeconds) {
    std::vector<double> at(localSeconds.size());
    std::transform(localSeconds.begin(), localSeconds.end(), at.begin(),
                   [offsetSeconds](double t) { return t - offsetSeconds; });
    comtrade::HeldSamples out;
    out.basis = other.basis;
    out.seconds = localSeconds;
    for (const std::vector<double>& channel : other.analog) {
        out.analog.push_back(valuesAt(other.seconds, channel, at));
    }
    return out;
}

}  // namespace trivane::recording
