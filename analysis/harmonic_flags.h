// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/grid_windows.h"
#include "analysis/iec_harmonics.h"
#include "recording/estimate_run.h"

// What a record's harmonics say for its summary, in the same one pass over
// the samples:
//  - inrush: a current group's second harmonic over kInrushRatio of the
//    fundamental in one-cycle windows for two cycles or more, while the
//    voltage measured with it holds (no phase below kHealthyVoltageShare of the
//    reference): a transformer energised, not a fault, which collapses the
//    voltage (its decaying offset and a saturating CT give second harmonic
//    too);
//  - overexcitation: the fifth harmonic over kOverexcitationRatio, as long;
//  - distortion: a voltage channel whose THD over the power-quality windows
//    (IecSpectrum) exceeds a limit the user may change.
// Only windows whose fundamental stands above the group's no-signal floor
// and above kSignificantShare of the largest the group reaches count: the
// ratios of a current that has all but gone (a breaker opening, a window
// across a step) mean nothing, and a step lasts no two cycles.

namespace trivane::analysis {

inline constexpr double kInrushRatio = 0.15;
inline constexpr double kOverexcitationRatio = 0.35;
inline constexpr double kHealthyVoltageShare = 0.7;
inline constexpr double kSignificantShare = 0.05;
inline constexpr double kDefaultThdLimit = 0.08;

struct HarmonicFlagSettings {
    double secondRatio = kInrushRatio;
    double fifthRatio = kOverexcitationRatio;
    double thdLimit = kDefaultThdLimit;  ///< a ratio, not percent
    /// As the summary's: phase to neutral, RMS, in the values' units;
    /// without it, the largest phase voltage of the record.
    std::optional<double> referenceVoltage;
};

enum class RatioKind { Inrush, Overexcitation };

struct RatioFlag {
    RatioKind kind = RatioKind::Inrush;
    std::size_t group = 0;  ///< the current group
    std::array<bool, 3> phases{};
    /// The first and the last window (its end) over the ratio.
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    double largestRatio = 0.0;
    /// The voltage group measured with the currents, which held; empty where
    /// the record has none, so that a fault cannot be ruled out.
    std::optional<std::size_t> voltageGroup;
};

struct DistortionFlag {
    std::size_t channel = 0;  ///< analog channel
    double largestThd = 0.0;
    double atSeconds = 0.0;  ///< the end of the window with the largest THD
    std::size_t windowsOver = 0;
    std::size_t windows = 0;  ///< whose THD is known
};

struct HarmonicFlags {
    std::vector<RatioFlag> ratios;  ///< by start
    std::vector<DistortionFlag> distortion;
    double thdLimit = kDefaultThdLimit;
};

class HarmonicFlagger {
public:
    /// `analysis` gives the groups, frequency and value basis, and must
    /// outlive the flagger. `channels`, the analog channels append() takes
    /// and in its order, must hold every group's; empty: the groups' own, so
    /// that a caller streaming other channels (the summary's) hands over
    /// the same columns.
    HarmonicFlagger(const recording::EstimateRun& analysis, HarmonicFlagSettings settings,
                    std::vector<std::size_t> channels = {});
    ~HarmonicFlagger();
    HarmonicFlagger(const HarmonicFlagger&) = delete;
    HarmonicFlagger& operator=(const HarmonicFlagger&) = delete;

    /// The analog channels append() takes, in its order.
    const std::vector<std::size_t>& channels() const { return channels_; }
    /// `count` samples; `values[k]` points at channels()[k]'s values.
    void append(const double* seconds, const double* const* values, std::size_t count);
    HarmonicFlags finish();

private:
    struct Window;
    class CycleBins;
    void takeCycle(const GridValues& window);
    void takeIec(const GridValues& window);

    const recording::EstimateRun& analysis_;
    HarmonicFlagSettings settings_;
    std::vector<std::size_t> channels_;
    std::vector<std::size_t> voltageSlots_;  ///< the voltage groups' channels' slots
    std::vector<std::size_t> groups_;        ///< current groups, in the analysis' order
    std::vector<std::optional<std::size_t>> voltageOf_;
    std::vector<std::array<std::size_t, 3>> slots_;  ///< per analysis group
    std::vector<double> floors_;
    double period_;
    int iecCycles_;
    CycleWindows cycles_;
    ContiguousWindows iec_;
    std::unique_ptr<CycleBins> bins_;
    IecSpectrumMaker spectrum_;
    std::vector<double> largest_;  ///< per current group, the largest H1
    double largestVoltage_ = 0.0;
    std::vector<Window> candidates_;
    std::vector<DistortionFlag> distortion_;
    std::vector<std::vector<double>> voltageColumns_;
    std::vector<const double*> voltageRun_;
};

/// Streams the record of `analysis` through a HarmonicFlagger. Throws
/// RecordError.
HarmonicFlags flagHarmonics(const recording::EstimateRun& analysis,
                            const HarmonicFlagSettings& settings);

}  // namespace trivane::analysis
