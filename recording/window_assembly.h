// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

#include "recording/analysis.h"
#include "recording/estimation.h"

// How an analysis' windows are put together from the samples: which channels
// the estimator follows, and which of its phasors make each group's window and
// the reference. The streaming pass over a file and a record held in memory
// both assemble their windows here, so that they cannot differ.

namespace trivane::recording {

class WindowAssembly {
public:
    /// `analysis` must outlive this object.
    explicit WindowAssembly(const RecordingAnalysis& analysis);

    /// The analog channels the windows need, each once, in the order their
    /// values go to push() and append().
    const std::vector<std::size_t>& channels() const { return channels_; }

    /// Appends one sample; `values` holds one value per entry of channels().
    void push(double seconds, const double* values) { estimator_.push(seconds, values); }
    /// Appends `count` samples; `values[k]` points at channels()[k]'s values.
    void append(const double* seconds, const double* const* values, std::size_t count) {
        estimator_.append(seconds, values, count);
    }

    /// Whether a whole window ends at the newest sample.
    bool ready() const { return estimator_.ready(); }

    /// Every group's window ending at the newest sample, taken to be at
    /// `seconds`, in the analysis' group order. Values are empty in a gap, and
    /// where no whole window ends there yet.
    const std::vector<GroupWindow>& windowsAt(double seconds);

    /// Seconds one window spans.
    double windowSeconds() const { return estimator_.windowSeconds(); }

private:
    const RecordingAnalysis& analysis_;
    std::vector<std::size_t> channels_;
    std::size_t referenceSlot_ = 0;
    std::vector<std::array<std::size_t, 3>> groupSlots_;
    PhasorEstimator estimator_;
    std::vector<std::complex<double>> phasors_;
    std::vector<GroupWindow> windows_;
};

}  // namespace trivane::recording
