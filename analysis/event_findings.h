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
#include "analysis/voltage_references.h"
#include "analysis/voltage_sags.h"
#include "recording/estimate_run.h"
#include "recording/window_assembly.h"

// What a record's changes were, as the summary gives them: its faults (each
// once, with the groups that saw it, its type and stages, its times, figures
// and, given the line, its place and warnings), the disturbances that are no
// faults, and the sags and swells with their references. And how each change
// a group's detector hands on becomes one of them: judged (event_verdict),
// located, and merged with what other groups saw of it.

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
    /// The reader's message where the data breaks off: the summary is of
    /// the samples before it. Empty where the data is whole.
    std::optional<std::string> breaksOff;
    /// What the summary met and could not do, each one sentence: too few
    /// samples for a window, say.
    std::vector<std::string> warnings;
};

/// Where the summary's groups are among the channels it follows, and what it
/// knows of each.
struct GroupLayout {
    /// Each group's phases A, B, C among the snapshots' phasors.
    std::vector<std::array<std::size_t, 3>> phaseSlots;
    /// Each group's no-signal level (RMS, in its values' units).
    std::vector<double> floors;
    /// The voltage group measured with each current group, if known.
    std::vector<std::optional<std::size_t>> pairs;
    /// Each voltage group's rated phase-to-neutral voltage, if known.
    std::vector<std::optional<double>> nominals;
    /// The angle reference among the snapshots' phasors.
    std::size_t referenceSlot = 0;
};

/// Turns what the detectors handed on into the summary's findings.
class EventFindings {
public:
    /// `analysis` and `layout` must outlive this object.
    EventFindings(const recording::EstimateRun& analysis, const EventSummarySettings& settings,
                  const GroupLayout& layout, PhaseRotation rotation);

    /// A change current group `group` saw: a fault or a disturbance.
    void add(std::size_t group, const DetectedEvent& event, EventSummary& summary) const;

    /// The ground faults voltage group `group`'s voltages showed that no
    /// current group measured with them saw.
    void addVoltageFaults(std::size_t group, const std::vector<VoltageEarthFault>& faults,
                          double firstSeconds, EventSummary& summary) const;

    /// One fault seen by several groups made one, and one disturbance
    /// likewise; a change in a group at another's fault is that fault.
    void merge(EventSummary& summary, double firstSeconds) const;

    std::optional<recording::WindowValues> valuesOf(const WindowSnapshot& window,
                                                    std::size_t group) const;
    Phases phasesOf(const WindowSnapshot& window, std::size_t group, double scale) const;

private:
    FaultFinding findingOf(std::size_t group, const DetectedEvent& event,
                           const EventVerdict& verdict) const;
    void locate(FaultFinding& finding) const;

    const recording::EstimateRun& analysis_;
    const EventSummarySettings& settings_;
    const GroupLayout& layout_;
    PhaseRotation rotation_;
    double period_;
};

}  // namespace trivane::analysis
