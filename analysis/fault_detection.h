// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "recording/sample_ring.h"

// Faults in one three-phase current group, found as the samples stream by.
//
// Inception: the superimposed current, each sample against the one a cycle
// earlier (per phase, and their sum, the residual), leaves its quiet level.
// The threshold is the largest of: the no-signal floor; a quarter of the
// pre-fault load's peak (a tenth for the residual); three times the largest
// superimposed value of the quiet cycle before (noise, a frequency a little
// off nominal). It must hold for at least half of the following half cycle,
// so that a spike is not a fault, and the inception is then traced back to
// where the superimposed current left a quarter of the threshold. A fault is
// looked for only once a whole cycle of superimposed current has been seen:
// from two cycles after the record's first sample.
//
// Windows come every half cycle, the quiet level is followed every quarter.
//
// Clearing: once a whole cycle after inception, every phase's one-cycle RMS
// is either dead (at most the floor or 5 % of the fault's largest current) or
// back at its pre-fault value, and stays so for a cycle; the clearing instant
// is the sample after the last one that still differs from the sample a cycle
// later by more than the threshold (or 5 % of the fault's peak).
//
// The fault's figures come from the window with the largest phase current
// among those that start at least a cycle after inception (when the fault
// lasts that long: a decaying offset has then partly gone) and end before the
// clearing; failing that, from the last window wholly within the fault;
// failing that, from the window ending at its last sample. With full-cycle
// windows of evenly spaced samples, the currents' decaying offset is taken
// out of each window's phasors. The pre-fault window is the last one that
// ends before the inception.
//
// An event is a fault only where the current did not fall (the breaker
// opening on load is not one), and not where a dead group comes back to no
// more than 1.5 times the load it carried before (a reclosure onto a sound
// line).

namespace trivane::analysis {

/// The phasors (RMS, complex, as the estimator gives them) of every channel
/// the summary follows, for the window ending at `seconds`.
struct WindowSnapshot {
    double seconds = 0.0;
    std::vector<std::complex<double>> phasors;
};

enum class FaultWindow {
    Steady,  ///< starts a cycle or more after inception
    Whole,   ///< wholly within the fault, but within its first cycle
    Partial  ///< ends within the fault, but starts before it
};

struct DetectedFault {
    double inceptionSeconds = 0.0;
    /// Empty where the fault lasts to the end of the record.
    std::optional<double> clearingSeconds;
    std::optional<WindowSnapshot> prefault;
    WindowSnapshot fault;
    FaultWindow window = FaultWindow::Steady;
    /// The superimposed phase currents (fault minus pre-fault load, turned
    /// on to the fault window's time), A, B, C.
    std::array<std::complex<double>, 3> superimposed{};
    /// The inception threshold as an RMS level.
    double thresholdRms = 0.0;
};

/// The window ending at the last sample at or before a time, made from the
/// samples still held; empty where they do not make a whole window.
using WindowAt = std::function<std::optional<WindowSnapshot>(double seconds)>;

/// Where the sample a cycle earlier is, for every group at once.
struct CycleBack {
    bool valid = false;
    std::uint64_t index = 0;  ///< the sample at or before a cycle earlier
    double weight = 0.0;      ///< of the next sample, for the point between
};

class FaultDetector {
public:
    /// `slots` are the group's phases A, B, C among the ring's channels and
    /// the snapshots' phasors; `floor` is its no-signal level (RMS);
    /// `windowSeconds` how long a window is.
    /// `removeOffset`: the windows are full-cycle DFTs, whose fault figures
    /// are freed of a decaying offset where the samples allow. `windowAt`
    /// gives the window ending at a sample still in the ring (at or before a
    /// time), for a fault that ends between the windows that come by.
    FaultDetector(std::array<std::size_t, 3> slots, double frequencyHz, double windowSeconds,
                  double floor, bool removeOffset, WindowAt windowAt);

    /// The sample `index`, just pushed into `ring`.
    void addSample(const recording::SampleRing& ring, std::uint64_t index, const CycleBack& back);

    /// A quarter of a cycle has passed; `window` is the window ending now
    /// (null until the estimator has a whole one, and between the windows,
    /// which come every half cycle).
    void addTick(const recording::SampleRing& ring, double seconds, const WindowSnapshot* window);

    /// The faults found; one still open lasts to the end of the record.
    std::vector<DetectedFault> finish(const recording::SampleRing& ring);

    /// From when a fault could first be seen; empty where the record is too
    /// short to know its quiet level.
    std::optional<double> armedFrom() const { return armedFrom_; }

private:
    enum class State { Idle, Confirming, Faulted };
    struct Candidate {
        WindowSnapshot window;
        FaultWindow kind = FaultWindow::Partial;
        double largest = 0.0;
    };

    double largestOf(const WindowSnapshot& window) const;
    std::array<double, 2> superimposedAt(const recording::SampleRing& ring,
                                         std::uint64_t index) const;
    bool armed() const { return quarterPeaks_.size() >= kQuarters; }
    void updateThresholds();
    void confirm(const recording::SampleRing& ring);
    bool removeOffsets(const recording::SampleRing& ring, WindowSnapshot& window) const;
    Candidate candidateOf(const recording::SampleRing& ring, const WindowSnapshot& window);
    void followFault(const recording::SampleRing& ring, double seconds,
                     const WindowSnapshot* window);
    void commit(const Candidate& candidate);
    void findClearing(const recording::SampleRing& ring);
    void close(const recording::SampleRing& ring, std::optional<double> clearing);

    static constexpr std::size_t kQuarters = 5;  ///< a cycle of quiet, and the quarter now

    std::array<std::size_t, 3> slots_;
    bool removeOffset_;
    double period_;
    double omega_;
    double windowSeconds_;
    double floor_;
    double tolerance_;
    WindowAt windowAt_;
    State state_ = State::Idle;

    // While idle: the quiet level the thresholds come from.
    double quarterPeak_ = 0.0;
    double quarterResidualPeak_ = 0.0;
    std::size_t quarterSamples_ = 0;
    std::deque<std::array<double, 2>> quarterPeaks_;
    std::deque<double> loadPeaks_;
    std::deque<WindowSnapshot> recent_;
    double threshold_ = 0.0;
    double residualThreshold_ = 0.0;
    std::array<double, 2> noise_{};
    double holdoffUntil_ = -1e300;
    double loadSeen_ = 0.0;
    std::optional<double> armedFrom_;

    // While confirming a candidate.
    std::uint64_t candidate_ = 0;
    double confirmUntil_ = 0.0;
    std::size_t seen_ = 0;
    std::size_t exceeded_ = 0;

    // While faulted.
    double inception_ = 0.0;
    std::optional<WindowSnapshot> prefault_;
    std::deque<Candidate> pending_;
    std::optional<Candidate> steady_;
    std::optional<Candidate> whole_;
    std::optional<Candidate> partial_;
    double faultPeak_ = 0.0;
    bool clearSeen_ = false;
    double clearSince_ = 0.0;
    bool offsetGone_ = false;

    std::vector<DetectedFault> faults_;
};

}  // namespace trivane::analysis
