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

#include "analysis/ct_saturation.h"
#include "analysis/fault_type.h"
#include "engine/sequence_components.h"
#include "recording/sample_ring.h"

// Changes in one three-phase current group, found as the samples stream by:
// each one is followed to its end and handed on with the windows a verdict
// needs (whether it is a fault is decided from them elsewhere).
//
// A change: the superimposed current, each sample against the one a cycle
// earlier (per phase, and their sum, the residual), leaves its quiet level.
// The threshold is the largest of: the no-signal floor; a quarter of the
// load's peak (a tenth for the residual); three times the largest
// superimposed value of the quiet cycle before (noise, a frequency a little
// off nominal). It must hold for at least half of the following half cycle,
// so that a spike is not a change, and its start is then traced back to where
// the superimposed current left a quarter of the threshold. Changes are
// looked for from a cycle after the first sample where that cycle is a sine
// (or nothing) rather than noise, else once a whole cycle of superimposed
// current has been seen. A change under way when it can first be seen is
// traced into the first cycle by the kink it puts into the waveform; one
// that bends the first samples already was there from the first sample.
//
// The fault's signature: a residual current, or a voltage measured with the
// currents moving by 8 % of its peak or more, each against a cycle earlier.
// A change whose signature starts a quarter of a cycle or more after it (a
// load change before the fault) has its inception moved there, and its
// pre-fault window is then the cycle just before that, where that cycle holds
// no other change.
//
// Windows come every half cycle, the quiet level is followed every quarter.
//
// The end: once a whole cycle after inception, every phase's one-cycle RMS
// is dead (at most the floor or 5 % of the largest current), back at its
// pre-fault value, or down to a fifth of its level in the event, and stays so
// for a cycle. Each phase's end is the sample after the last one that still
// differs from the sample a cycle later by more than the threshold (or 5 % of
// the event's peak). A phase that carried the event's current and goes dead
// while the others go on has had its pole opened, at the sample after its
// last one above the dead level; so has a phase whose fundamental is dead
// after the end.
//
// Each window that starts within the event (within its first ten cycles) is
// fitted to a sine and one decaying offset, what a CT passes while it is not
// saturated: where the fit leaves more than kSaturationShare of a phase's
// fundamental in three windows running, the current keeping 40 % of the last
// clean window's and falling short of that window's fit, the CT saturates
// from the first sample that departs from it. (A change of the fault also
// spoils the fit, but of two windows only, and a fault that ends takes its
// current away.) The second harmonic is measured on the same fit, less the
// offset, in windows that start a cycle in and repeat the cycle before them
// (an inrush does, a ramp does not). Each window is also classified: a different fault in two
// windows running, with a newly involved phase (or the residual) drawing more current and no phase
// falling away, starts a new stage.
//
// The event's figures come from the window with the largest phase current
// among those that start at least a cycle after the last stage began (when
// it lasts that long: a decaying offset has then partly gone) and end before
// the first pole opening, the first sign of saturation and the end; failing
// that, from the last window wholly within; failing that, from the
// half-cycle window ending at its last sample, where it lasts that long;
// failing that, from the whole window ending there. With full-cycle windows
// of evenly spaced samples, the currents' decaying offset is taken out of
// each window's phasors.

namespace trivane::analysis {

/// The phasors (RMS, complex, as the estimator gives them) of every channel
/// the summary follows, for the window ending at `seconds`.
struct WindowSnapshot {
    double seconds = 0.0;
    std::vector<std::complex<double>> phasors;
};

enum class FaultWindow {
    Steady,    ///< starts a cycle or more after inception
    Whole,     ///< wholly within the fault, but within its first cycle
    Partial,   ///< ends within the fault, but starts before it
    HalfCycle  ///< a half-cycle window, the fault being shorter than a whole one
};

/// How the event began with respect to the record.
enum class EventStart {
    Seen,           ///< a cycle or more after the first sample
    FirstCycle,     ///< within the first cycle: no whole window before it
    AtFirstSample,  ///< already there at the first sample
};

struct FaultStage {
    std::optional<FaultKind> kind;
    double fromSeconds = 0.0;
};

struct DetectedEvent {
    /// Where the fault's signature starts (or, without one, the change).
    double inceptionSeconds = 0.0;
    /// Where the first change was seen: earlier than the inception where a
    /// change without the fault's signature came first.
    double changeSeconds = 0.0;
    EventStart start = EventStart::Seen;
    /// The last change in any phase; empty where the event lasts to the end
    /// of the record.
    std::optional<double> clearingSeconds;
    /// Each phase's end (A, B, C), where it ended within the record.
    std::array<std::optional<double>, 3> phaseEnds{};
    /// The phases whose fundamental was dead after the end.
    std::array<bool, 3> deadAfter{};
    /// The window before the change (or, after a change without the fault's
    /// signature, the cycle before the signature where it holds no other).
    std::optional<WindowSnapshot> prefault;
    /// The pre-fault window ends within the cycle before the inception and
    /// holds no other change.
    bool prefaultClean = true;
    /// A window after the end, the state the event left.
    std::optional<WindowSnapshot> after;
    WindowSnapshot fault;
    FaultWindow window = FaultWindow::Steady;
    /// The superimposed phase currents (fault minus pre-fault load, turned
    /// on to the fault window's time), A, B, C.
    std::array<std::complex<double>, 3> superimposed{};
    /// The inception threshold as an RMS level.
    double thresholdRms = 0.0;
    /// The largest second-harmonic share of a phase carrying current.
    double secondHarmonic = 0.0;
    /// From when a CT saturated, and which.
    std::optional<double> saturationSeconds;
    std::array<bool, 3> saturated{};
    /// The stages by start, the first at the inception; empty where no
    /// window lay wholly within the event.
    std::vector<FaultStage> stages;
    /// The event's window carries less current than the one before it.
    bool fell = false;
    /// Back at the currents before within a few cycles.
    bool returnedSoon = false;
    /// Back so soon that its windows hold next to nothing of it: a brief
    /// transient.
    bool transient = false;
    /// The group had no change before this one.
    bool firstInGroup = false;
    /// The first sample the group was followed from: the record's, or its
    /// segment's where the timestamps jump.
    double firstSampleSeconds = 0.0;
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

struct DetectorSettings {
    /// The group's phases A, B, C among the ring's channels and the
    /// snapshots' phasors.
    std::array<std::size_t, 3> currentSlots{};
    /// Those of the voltages measured with the currents, if any.
    std::optional<std::array<std::size_t, 3>> voltageSlots;
    double frequencyHz = 50.0;
    double windowSeconds = 0.02;
    /// The group's no-signal level (RMS).
    double floor = 0.0;
    /// The windows are full-cycle DFTs, whose fault figures are freed of a
    /// decaying offset where the samples allow.
    bool removeOffset = true;
    PhaseRotation rotation = PhaseRotation::ABC;
};

class FaultDetector {
public:
    /// `windowAt` gives the window ending at a sample still in the ring (at
    /// or before a time), for an event that ends between the windows that
    /// come by; `halfWindowAt` the half-cycle window, for one shorter than a
    /// whole window.
    FaultDetector(const DetectorSettings& settings, WindowAt windowAt, WindowAt halfWindowAt);

    /// The sample `index`, just pushed into `ring`.
    void addSample(const recording::SampleRing& ring, std::uint64_t index, const CycleBack& back);

    /// A quarter of a cycle has passed; `window` is the window ending now
    /// (null until the estimator has a whole one, and between the windows,
    /// which come every half cycle).
    void addTick(const recording::SampleRing& ring, double seconds, const WindowSnapshot* window);

    /// The events found; one still open lasts to the end of the record.
    std::vector<DetectedEvent> finish(const recording::SampleRing& ring);

    /// The rotation the windows' faults are named under (before any event).
    void setRotation(PhaseRotation rotation) { settings_.rotation = rotation; }

    /// From when a change could first be seen; empty where the record is
    /// too short to know its quiet level.
    std::optional<double> armedFrom() const { return armedFrom_; }

private:
    enum class State { Idle, Confirming, Faulted };
    struct Candidate {
        WindowSnapshot window;
        FaultWindow kind = FaultWindow::Partial;
        double largest = 0.0;
        double secondHarmonic = 0.0;  ///< the largest share of a phase carrying current
    };
    // A phase's last clean fit, for where a saturation starts.
    struct PhaseFit {
        CycleFit fit;
        std::uint64_t first = 0;
        std::size_t count = 0;
    };
    // A trigger that must hold for half of the half cycle after it.
    struct Confirmation {
        bool active = false;
        std::uint64_t candidate = 0;
        double until = 0.0;
        std::size_t seen = 0;
        std::size_t exceeded = 0;
    };

    double largestOf(const WindowSnapshot& window) const;
    std::array<double, 2> superimposedAt(const recording::SampleRing& ring,
                                         std::uint64_t index) const;
    double voltageChangeAt(const recording::SampleRing& ring, std::uint64_t index) const;
    bool armed() const;
    void updateThresholds();
    void confirm(const recording::SampleRing& ring);
    std::uint64_t traceBack(const recording::SampleRing& ring, std::uint64_t from, double limit,
                            double phaseLevel, double residualLevel, double voltageLevel) const;
    std::optional<double> firstKink(const recording::SampleRing& ring, std::uint64_t to,
                                    double size) const;
    void watchSignature(const recording::SampleRing& ring, std::uint64_t index, double residual,
                        const CycleBack& back);
    void signatureSeen(const recording::SampleRing& ring, std::uint64_t first);
    bool evenCycle(const recording::SampleRing& ring, std::uint64_t end, std::size_t& n) const;
    bool removeOffsets(const recording::SampleRing& ring, WindowSnapshot& window) const;
    FaultWindow categoryOf(const WindowSnapshot& window) const;
    Candidate candidateOf(const recording::SampleRing& ring, const WindowSnapshot& window);
    void examine(const recording::SampleRing& ring, Candidate& candidate);
    void confirmSaturation(std::size_t phase);
    bool repeats(const recording::SampleRing& ring, std::size_t slot, std::uint64_t first,
                 std::size_t n) const;
    void followStage(const recording::SampleRing& ring, const Candidate& candidate);
    std::array<std::complex<double>, 3> superimposedOf(const WindowSnapshot& window) const;
    void restartWindows(double from, bool newStage);
    void followFault(const recording::SampleRing& ring, double seconds,
                     const WindowSnapshot* window);
    void watchPoles(const recording::SampleRing& ring, double seconds, double dead);
    void commit(const Candidate& candidate);
    void findEnd(const recording::SampleRing& ring, const WindowSnapshot& now);
    void close(const recording::SampleRing& ring, std::optional<double> clearing);
    void resetQuiet();

    static constexpr std::size_t kQuarters = 5;  ///< a cycle of quiet, and the quarter now

    DetectorSettings settings_;
    double period_;
    double omega_;
    double tolerance_;
    WindowAt windowAt_;
    WindowAt halfWindowAt_;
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
    double voltageThreshold_ = 0.0;
    double voltagePeak_ = 0.0;
    std::array<double, 2> noise_{};
    double holdoffUntil_ = -1e300;
    std::optional<double> armedFrom_;
    // The record's first cycle: whether it may be watched before a quiet
    // cycle of superimposed current is known.
    std::optional<std::uint64_t> firstBack_;
    double firstPeak_ = 0.0;
    bool earlyWatch_ = false;
    bool earlyDecided_ = false;
    bool anyEvent_ = false;
    std::optional<double> firstSeen_;

    Confirmation trigger_;

    // While following an event.
    double inception_ = 0.0;
    double change_ = 0.0;
    EventStart start_ = EventStart::Seen;
    double stageFrom_ = 0.0;
    std::optional<WindowSnapshot> prefault_;
    bool prefaultClean_ = true;
    Confirmation signature_;
    bool signatureFound_ = false;
    std::deque<Candidate> pending_;
    std::optional<Candidate> steady_;
    std::optional<Candidate> whole_;
    std::optional<Candidate> partial_;
    std::optional<Candidate> firstInside_;  ///< the stage's first window wholly within
    // The stage before the last one's windows.
    struct StageWindows {
        double from = 0.0;
        std::optional<Candidate> steady;
        std::optional<Candidate> whole;
        std::optional<Candidate> partial;
        std::optional<Candidate> firstInside;
    };
    std::optional<StageWindows> previous_;
    double faultPeak_ = 0.0;
    std::array<double, 3> phaseLevels_{};
    bool clearSeen_ = false;
    double clearSince_ = 0.0;
    bool offsetGone_ = false;
    double windowLimit_ = 1e300;
    double secondHarmonic_ = 0.0;
    std::optional<double> saturation_;
    std::array<bool, 3> saturated_{};
    std::array<std::optional<PhaseFit>, 3> fits_;
    std::array<std::size_t, 3> saturationSeen_{};
    std::array<double, 3> saturationAt_{};
    std::vector<FaultStage> stages_;
    std::optional<FaultKind> pendingKind_;
    bool stageKnown_ = false;
    double lastStageWindow_ = 0.0;
    std::array<double, 4> stageLevels_{};  ///< phases and residual, the stage's last window
    std::array<std::optional<double>, 3> phaseEnds_{};
    std::array<std::optional<double>, 3> poleOpened_{};
    std::array<bool, 3> deadAfter_{};
    std::optional<WindowSnapshot> after_;
    std::vector<double> cycle_;

    std::size_t closed_ = 0;
    std::vector<DetectedEvent> events_;
};

}  // namespace trivane::analysis
