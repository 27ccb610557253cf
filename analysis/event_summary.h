// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/earth_fault_voltages.h"
#include "analysis/event_verdict.h"
#include "analysis/fault_detection.h"
#include "analysis/fault_location.h"
#include "analysis/fault_type.h"
#include "analysis/group_channels.h"
#include "analysis/voltage_references.h"
#include "analysis/voltage_sags.h"
#include "recording/estimate_run.h"
#include "recording/estimation.h"
#include "recording/held_windows.h"
#include "recording/sample_ring.h"

// What happened in a record, in one pass over its samples: the trigger; the
// faults (each once, with the groups that saw it, its type and stages, its
// times, figures and, given the line, its place) and the disturbances that
// are not faults; and the sags and swells of each voltage group, measured
// against a reference said beside them. Memory holds a few cycles per
// channel, whatever the record's length.

namespace trivane::analysis {

struct EventSummarySettings {
    /// The line the fault is located on; without it, no location.
    std::optional<LineModel> line;
    /// The voltage sags are measured against (phase to neutral, RMS, in the
    /// values' units); without it, the pre-event voltage where there is one.
    std::optional<double> referenceVoltage;
    /// Each group's no-signal floor (RMS, in its values' units), by group
    /// index; a group past the end takes resolutionFloor.
    std::vector<double> floors;
    /// The analysis' rotation was asked for: the record's own is then only
    /// reported, not used.
    bool rotationGiven = false;
};

/// What a fault's figures or place must be read with.
enum class FaultWarningKind {
    BeyondFarEnd,              ///< value: the place in per unit of the line
    BehindRelay,               ///< value: the place in per unit of the line
    ShorterThanWindow,         ///< no whole window within the fault
    FirstCycleFigures,         ///< the figures come from its first cycle
    PoleOpened,                ///< seconds, subject: the phases
    NoWindowBeforeOpening,     ///< seconds, subject: the phases
    CtSaturation,              ///< seconds, subject: the phases
    NoWindowBeforeSaturation,  ///< seconds, subject: the phases
    LoadChangeBefore,          ///< seconds: the change; its cycle before is clean
    LoadChangeNoCleanCycle,    ///< seconds: the change
    StartsInFirstCycle,        ///< no whole pre-fault window
    PresentAtStart,
    EnergisedIntoFault,
    PhaseFromVoltages,  ///< subject: the collapsed channel
    OutsideObject,
    CurrentsOnly,
    BalancedWithoutVoltages,
    SeenInOtherGroups,      ///< subject: their names
    OtherGroupsNotLocated,  ///< subject: their names
    EarthCarriesLittle,     ///< value: 3I0 (RMS, amperes); empty without currents
};

struct FaultWarning {
    FaultWarningKind kind = FaultWarningKind::CurrentsOnly;
    std::optional<double> seconds;
    std::optional<double> value;
    std::string subject;
};

/// Why a fault has no place on the line.
enum class NoLocation {
    NoLine,
    NoVoltages,      ///< the record has no voltage group
    NoVoltageGroup,  ///< none is measured with these currents
    VoltagesDead,    ///< those measured with them carry no signal
    UnknownLoop,
    NoWindow,  ///< no whole window within the fault before its limit
    OutsideObject,
    FromVoltages,
    ZeroLoop,  ///< the loop's current or the line's reactance is 0
};

struct PoleOpening {
    std::size_t phase = 0;  ///< A, B, C of the fault's group
    double seconds = 0.0;
};

struct FaultFinding {
    /// The group the figures and place come from: a current group, or the
    /// voltage group of a fault told from the voltages.
    std::size_t group = 0;
    /// Every group that saw the fault, `group` first.
    std::vector<std::size_t> groups;
    bool fromVoltages = false;
    DetectedEvent detection;
    /// Empty where no phase can be named.
    std::optional<FaultKind> kind;
    /// By start; the last is the fault's kind.
    std::vector<FaultStage> stages;
    /// Empty where the fault is present at the first sample.
    std::optional<double> inceptionSeconds;
    /// The end of the faulted phases' current; empty where the fault lasts
    /// to the end of the record.
    std::optional<double> clearingSeconds;
    bool presentAtStart = false;
    bool energisedIntoFault = false;
    bool outsideObject = false;
    bool phaseFromVoltages = false;
    std::vector<PoleOpening> poleOpenings;
    /// 3I0 (RMS) of a fault told from the voltages, where currents are recorded.
    std::optional<double> residualCurrent;
    /// The windows' figures as the window rows give them; empty in a gap.
    std::optional<recording::WindowValues> prefault;
    std::optional<recording::WindowValues> fault;
    /// The voltage group measured with the currents, if the record has one.
    std::optional<std::size_t> voltageGroup;
    std::optional<FaultLocation> location;
    /// Why there is no location, where there is none.
    NoLocation noLocation = NoLocation::NoLine;
    std::vector<FaultWarning> warnings;
};

struct DisturbanceFinding {
    DisturbanceKind kind = DisturbanceKind::LoadChange;
    std::size_t group = 0;
    std::vector<std::size_t> groups;
    double startSeconds = 0.0;
    /// Empty where what it changed lasts to the end of the record.
    std::optional<double> endSeconds;
    double currentRise = 0.0;
    std::optional<double> voltageRatio;
    std::optional<double> powerFactor;
    double secondHarmonic = 0.0;
};

struct SagFinding {
    std::size_t group = 0;
    VoltageEvent event;
    ReferenceSource source = ReferenceSource::PreEvent;
};

struct RotationFinding {
    PhaseRotation used = PhaseRotation::ABC;
    /// What the data before any event show, where they are balanced.
    std::optional<PhaseRotation> found;
    bool given = false;
    /// The group they were judged on.
    std::optional<std::size_t> group;
};

struct EventSummary {
    std::optional<double> triggerSeconds;
    /// From when a fault could be seen in any current group. Empty where
    /// the record is too short for that, or has no current group.
    std::optional<double> searchedFromSeconds;
    std::vector<FaultFinding> faults;              ///< by inception
    std::vector<DisturbanceFinding> disturbances;  ///< by start
    std::vector<SagFinding> sags;                  ///< by start
    std::vector<VoltageReference> references;      ///< one per voltage group
    RotationFinding rotation;
};

/// Takes a record's samples in blocks (from the reader, or from samples held
/// in memory) and builds the summary.
class EventSummaryBuilder {
public:
    /// `analysis` gives the groups, reference, frequency, filter, rotation
    /// and value basis, and must outlive the builder.
    EventSummaryBuilder(const recording::EstimateRun& analysis, EventSummarySettings settings);
    // The detectors call back into the builder that made them.
    EventSummaryBuilder(const EventSummaryBuilder&) = delete;
    EventSummaryBuilder& operator=(const EventSummaryBuilder&) = delete;

    /// The analog channels append() takes, in its order.
    const std::vector<std::size_t>& channels() const { return channels_; }

    /// `count` samples; `values[k]` points at channels()[k]'s values.
    void append(const double* seconds, const double* const* values, std::size_t count);

    EventSummary finish();

private:
    struct VoltageWatch {
        std::size_t group = 0;
        SagDetector fromBefore;
        std::optional<SagDetector> fixed;
        EarthFaultVoltages earth;
        bool signal = false;
        double largest = 0.0;
        /// The largest phase of the first cycle's values.
        std::optional<double> first;
    };

    FaultDetector detectorOf(std::size_t group) const;
    void startSegment();
    std::optional<WindowSnapshot> windowEndingAt(double seconds,
                                                 recording::PhasorFilter filter) const;
    std::optional<recording::WindowValues> valuesOf(const WindowSnapshot& window,
                                                    std::size_t group) const;
    Phases phasesOf(const WindowSnapshot& window, std::size_t group, double scale) const;
    void decideRotation(const WindowSnapshot& window);
    void judge(std::size_t group, const DetectedEvent& event, EventSummary& summary) const;
    FaultFinding findingOf(std::size_t group, const DetectedEvent& event,
                           const EventVerdict& verdict) const;
    void locate(FaultFinding& finding) const;
    void addVoltageFaults(EventSummary& summary);
    void mergeGroups(EventSummary& summary) const;
    void chooseReferences(EventSummary& summary);
    void tick(double seconds);
    void appendToEstimator(const double* seconds, std::size_t from, std::size_t to);

    const recording::EstimateRun& analysis_;
    EventSummarySettings settings_;
    std::vector<std::size_t> channels_;
    std::size_t referenceSlot_ = 0;
    std::vector<std::array<std::size_t, 3>> groupSlots_;
    std::vector<double> floors_;
    std::vector<std::optional<std::size_t>> pairs_;
    std::vector<std::optional<double>> nominals_;
    double period_;
    /// √2 where the analysis takes the samples' peaks to read RMS.
    double sampleScale_ = 1.0;
    RotationFinding rotation_;
    bool rotationDecided_ = false;
    recording::SampleRing ring_;
    recording::PhasorEstimator estimator_;
    std::vector<std::pair<std::size_t, FaultDetector>> faultDetectors_;
    std::vector<VoltageWatch> voltageWatches_;

    bool started_ = false;
    bool anySample_ = false;
    double firstSeconds_ = 0.0;
    // What the segments before the one being followed held.
    std::vector<std::pair<std::size_t, DetectedEvent>> segmentEvents_;
    std::vector<std::pair<std::size_t, VoltageEarthFault>> segmentEarthFaults_;
    std::optional<double> armedFrom_;
    double nextTick_ = 0.0;
    std::uint64_t ticks_ = 0;
    std::uint64_t backIndex_ = 0;
    std::vector<double> row_;
    std::vector<std::vector<double>> scaled_;
    std::vector<const double*> columns_;
    std::vector<const double*> run_;
    WindowSnapshot snapshot_;
};

/// Streams the record of `analysis` through a EventSummaryBuilder. Throws
/// RecordError.
EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const EventSummarySettings& settings);

/// The same from samples already held in the analysis' value basis.
EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const comtrade::HeldSamples& samples,
                             const EventSummarySettings& settings);

}  // namespace trivane::analysis
