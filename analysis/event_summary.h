// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fault_detection.h"
#include "analysis/fault_location.h"
#include "analysis/fault_type.h"
#include "analysis/voltage_sags.h"
#include "recording/estimate_run.h"
#include "recording/estimation.h"
#include "recording/held_windows.h"
#include "recording/sample_ring.h"

// What happened in a record, in one pass over its samples: the trigger, the
// faults each current group saw (with their type, figures and, given the
// line, their place), and the sags and swells of each voltage group. Memory
// holds a few cycles per channel, whatever the record's length.

namespace trivane::analysis {

struct EventSummarySettings {
    /// The line the fault is located on; without it, no location.
    std::optional<LineModel> line;
    /// The voltage sags are measured against (phase to neutral, RMS, in the
    /// values' units); without it, the pre-event voltage.
    std::optional<double> referenceVoltage;
    /// Each group's no-signal floor (RMS, in its values' units), by group
    /// index; a group past the end takes resolutionFloor.
    std::vector<double> floors;
};

struct FaultFinding {
    std::size_t group = 0;  ///< index into the analysis' groups
    DetectedFault detection;
    /// Empty where the superimposed currents name no phase.
    std::optional<FaultKind> kind;
    /// The windows' figures as the window rows give them; empty in a gap.
    std::optional<recording::WindowValues> prefault;
    std::optional<recording::WindowValues> fault;
    /// The voltage group measured with the currents, if the record has one.
    std::optional<std::size_t> voltageGroup;
    /// Empty without a line, a voltage group or a fault type.
    std::optional<FaultLocation> location;
};

struct SagFinding {
    std::size_t group = 0;
    VoltageEvent event;
};

struct EventSummary {
    std::optional<double> triggerSeconds;
    /// From when a fault could be seen in any current group: a fault is
    /// looked for once a cycle of quiet current is known. Empty where the
    /// record is too short for that, or has no current group.
    std::optional<double> searchedFromSeconds;
    std::vector<FaultFinding> faults;  ///< by inception
    std::vector<SagFinding> sags;      ///< by start
    /// The reader's message where the data breaks off: the summary is of
    /// the samples before it. Empty where the data is whole.
    std::optional<std::string> breaksOff;
    /// What the summary met and could not do, each one sentence: too few
    /// samples for a window, say.
    std::vector<std::string> warnings;
};

/// Share of the fault current the pre-fault load must reach for the Takagi
/// method to be used.
inline constexpr double kTakagiLoadShare = 0.02;
/// The smallest level a group's channels resolve: as many steps of the
/// coarsest channel's a as the windows' no-signal rule counts
/// (WindowAssembly::kNoSignalSteps), through the transformer ratio where the
/// values are converted, and times `sampleScale` (√2 where the samples' peaks
/// read RMS); 0 for FLOAT32 data, whose steps follow the value.
double resolutionFloor(const comtrade::RecordConfig& config, const recording::ChannelGroup& group,
                       comtrade::ValueBasis basis, double sampleScale = 1.0);

/// The voltage group measured with current group `current`: the one named
/// alike (IA/VA, "Line1 I"/"Line1 V"), else the one whose channels share
/// the current's circuit, else the first.
std::optional<std::size_t> pairedVoltageGroup(const std::vector<recording::ChannelGroup>& groups,
                                              std::size_t current);

/// What one unit of a channel is in volts or amperes: 1000 for kV and kA.
double unitScale(std::string_view unit);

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
    std::optional<WindowSnapshot> windowEndingAt(double seconds) const;
    std::optional<recording::WindowValues> valuesOf(const WindowSnapshot& window,
                                                    std::size_t group) const;
    FaultFinding findingOf(std::size_t group, const DetectedFault& fault) const;
    void tick(double seconds);
    void startDetectors();
    void finishDetectors();
    void appendToEstimator(const double* seconds, std::size_t from, std::size_t to);

    const recording::EstimateRun& analysis_;
    EventSummarySettings settings_;
    std::vector<std::size_t> channels_;
    std::size_t referenceSlot_ = 0;
    std::vector<std::array<std::size_t, 3>> groupSlots_;
    std::vector<double> floors_;
    double period_;
    /// √2 where the analysis takes the samples' peaks to read RMS.
    double sampleScale_ = 1.0;
    recording::SampleRing ring_;
    recording::PhasorEstimator estimator_;
    std::vector<std::pair<std::size_t, FaultDetector>> faultDetectors_;
    std::vector<std::pair<std::size_t, SagDetector>> sagDetectors_;

    bool started_ = false;
    bool spansGap(double from, double to) const;

    bool windowed_ = false;  ///< a whole window ended at some tick
    /// The first sample after each jump in the samples' times (a record of
    /// separate segments): no window, cycle or RMS may reach across one.
    std::vector<double> gapEnds_;
    /// What the detectors of the segments before the present one found.
    EventSummary found_;
    double firstSeconds_ = 0.0;
    double lastSeconds_ = 0.0;
    double nextTick_ = 0.0;
    std::uint64_t ticks_ = 0;
    std::uint64_t backIndex_ = 0;
    std::vector<double> row_;
    std::vector<std::vector<double>> scaled_;
    std::vector<const double*> columns_;
    std::vector<const double*> run_;
    WindowSnapshot snapshot_;
};

/// Streams the record of `analysis` through a EventSummaryBuilder. Data that
/// breaks off after its first sample is summarised up to the break (see
/// EventSummary::breaksOff). Throws RecordError.
EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const EventSummarySettings& settings);

/// The same from samples already held in the analysis' value basis.
EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const comtrade::HeldSamples& samples,
                             const EventSummarySettings& settings);

}  // namespace trivane::analysis
