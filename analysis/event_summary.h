// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/earth_fault_voltages.h"
#include "analysis/event_findings.h"
#include "analysis/fault_detection.h"
#include "analysis/group_channels.h"
#include "analysis/voltage_sags.h"
#include "recording/estimate_run.h"
#include "recording/estimation.h"
#include "recording/held_windows.h"
#include "recording/sample_ring.h"

// What happened in a record (event_findings), in one pass over its samples:
// each current group followed by a detector, each voltage group by its sag
// and earth-fault detectors, the record's rotation judged on its first
// cycles, and a record of separate segments followed segment by segment.
// Memory holds a few cycles per channel, whatever the record's length.

namespace trivane::analysis {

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
    void decideRotation(const WindowSnapshot& window);
    void chooseReferences(EventSummary& summary);
    void tick(double seconds);
    void appendToEstimator(const double* seconds, std::size_t from, std::size_t to);

    const recording::EstimateRun& analysis_;
    EventSummarySettings settings_;
    std::vector<std::size_t> channels_;
    GroupLayout layout_;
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
    bool windowed_ = false;  ///< a whole window ended at some tick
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
