// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/event_summary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/phase_rotation.h"
#include "analysis/status_events.h"
#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "recording/window_assembly.h"

namespace trivane::analysis {
namespace {

// The ring reaches a cycle back from a point three cycles back (an event's
// end), up to two cycles after that point, and a window before the first
// pole opening found so, with room for the ends between samples.
constexpr double kRingCycles = 7.0;
// The rotation is judged on the windows of the record's first cycles only:
// later ones may already hold an event.
constexpr double kRotationCycles = 2.0;
// A window whose fundamental is this share of its RMS holds a sine.
constexpr double kSignalShare = 0.7;
// A pre-event voltage under this share of the group's largest is dead (a
// line's induced voltage before it is closed).
constexpr double kDeadReferenceShare = 0.3;

// The channels the summary follows, each once: the reference and the groups'.
std::vector<std::size_t> channelsOf(const recording::EstimateRun& analysis) {
    std::vector<std::size_t> channels{analysis.referenceChannel()};
    for (const recording::ChannelGroup& group : analysis.groups()) {
        for (const std::size_t c : group.channels) {
            if (std::find(channels.begin(), channels.end(), c) == channels.end()) {
                channels.push_back(c);
            }
        }
    }
    return channels;
}

double largestOf(const Phases& x) {
    return std::max({std::abs(x[0]), std::abs(x[1]), std::abs(x[2])});
}

}  // namespace

EventSummaryBuilder::EventSummaryBuilder(const recording::EstimateRun& analysis,
                                         EventSummarySettings settings)
    : analysis_(analysis),
      settings_(std::move(settings)),
      channels_(channelsOf(analysis)),
      period_(1.0 / analysis.frequencyHz()),
      sampleScale_(analysis.settings().rmsScaled ? std::sqrt(2.0) : 1.0),
      ring_(channels_.size(), kRingCycles * period_),
      estimator_(analysis.settings().filter, analysis.frequencyHz(), channels_.size(),
                 analysis.samplesPerCycle()) {
    const auto slotOf = [this](std::size_t analog) {
        return static_cast<std::size_t>(std::find(channels_.begin(), channels_.end(), analog) -
                                        channels_.begin());
    };
    layout_.referenceSlot = slotOf(analysis.referenceChannel());
    rotation_.used = analysis.settings().rotation;
    rotation_.given = settings_.rotationGiven;
    const std::vector<recording::ChannelGroup>& groups = analysis.groups();
    const comtrade::RecordConfig& config = analysis.source().config;
    const comtrade::ValueBasis basis = analysis.settings().basis;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const recording::ChannelGroup& group = groups[g];
        layout_.phaseSlots.push_back(
            {slotOf(group.channels[0]), slotOf(group.channels[1]), slotOf(group.channels[2])});
        layout_.floors.push_back(g < settings_.floors.size()
                                     ? settings_.floors[g]
                                     : resolutionFloor(config, group, basis, sampleScale_));
        const bool current = group.quantity == recording::Quantity::Current;
        layout_.pairs.push_back(current ? pairedVoltageGroup(groups, g) : std::nullopt);
        layout_.nominals.push_back(current ? std::nullopt
                                           : nominalPhaseVoltage(config, group, basis));
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity == recording::Quantity::Current) {
            faultDetectors_.emplace_back(g, detectorOf(g));
        } else {
            const std::optional<double> fixed =
                settings_.referenceVoltage ? settings_.referenceVoltage : layout_.nominals[g];
            voltageWatches_.push_back(
                {g, SagDetector(std::nullopt, layout_.floors[g]),
                 fixed ? std::optional(SagDetector(fixed, layout_.floors[g])) : std::nullopt,
                 EarthFaultVoltages(layout_.phaseSlots[g], analysis.frequencyHz(),
                                    layout_.floors[g]),
                 false, 0.0, std::nullopt});
        }
    }
    row_.resize(channels_.size());
    scaled_.resize(channels_.size());
    columns_.resize(channels_.size());
    run_.resize(channels_.size());
    snapshot_.phasors.resize(channels_.size());
}

FaultDetector EventSummaryBuilder::detectorOf(std::size_t group) const {
    DetectorSettings detector;
    detector.currentSlots = layout_.phaseSlots[group];
    if (layout_.pairs[group]) {
        detector.voltageSlots = layout_.phaseSlots[*layout_.pairs[group]];
    }
    detector.frequencyHz = analysis_.frequencyHz();
    detector.windowSeconds = estimator_.windowSeconds();
    detector.floor = layout_.floors[group];
    detector.removeOffset = analysis_.settings().filter == recording::PhasorFilter::FullCycle;
    detector.rotation = rotation_.used;
    return FaultDetector(
        detector,
        [this](double seconds) { return windowEndingAt(seconds, analysis_.settings().filter); },
        [this](double seconds) {
            return windowEndingAt(seconds, recording::PhasorFilter::HalfCycle);
        });
}

// Timestamps that jump by more than a cycle: the record is of separate
// segments, and each is followed on its own, as if it were a record.
void EventSummaryBuilder::startSegment() {
    for (std::size_t i = 0; i < faultDetectors_.size(); ++i) {
        auto& [group, detector] = faultDetectors_[i];
        for (DetectedEvent& event : detector.finish(ring_)) {
            segmentEvents_.emplace_back(group, std::move(event));
        }
        if (const auto from = detector.armedFrom()) {
            armedFrom_ = std::min(armedFrom_.value_or(*from), *from);
        }
        detector = detectorOf(group);
    }
    for (VoltageWatch& watch : voltageWatches_) {
        for (const VoltageEarthFault& earth : watch.earth.finish()) {
            segmentEarthFaults_.emplace_back(watch.group, earth);
        }
        watch.earth = EarthFaultVoltages(layout_.phaseSlots[watch.group], analysis_.frequencyHz(),
                                         layout_.floors[watch.group]);
    }
    ring_ = recording::SampleRing(channels_.size(), kRingCycles * period_);
    estimator_ = recording::PhasorEstimator(analysis_.settings().filter, analysis_.frequencyHz(),
                                            channels_.size(), analysis_.samplesPerCycle());
    started_ = false;
    ticks_ = 0;
}

void EventSummaryBuilder::appendToEstimator(const double* seconds, std::size_t from,
                                            std::size_t to) {
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        run_[k] = columns_[k] + from;
    }
    estimator_.append(seconds + from, run_.data(), to - from);
}

void EventSummaryBuilder::append(const double* seconds, const double* const* values,
                                 std::size_t count) {
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        columns_[k] = values[k];
        if (sampleScale_ != 1.0) {
            scaled_[k].assign(values[k], values[k] + count);
            for (double& x : scaled_[k]) {
                x *= sampleScale_;
            }
            columns_[k] = scaled_[k].data();
        }
    }
    const double tolerance = 1e-7 * period_;
    std::size_t pushed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = seconds[i];
        if (started_ && t - ring_.time(ring_.newest()) > period_) {
            appendToEstimator(seconds, pushed, i);
            pushed = i;
            startSegment();
        }
        for (std::size_t k = 0; k < channels_.size(); ++k) {
            row_[k] = columns_[k][i];
        }
        ring_.push(t, row_.data());
        const std::uint64_t index = ring_.newest();
        if (!started_) {
            started_ = true;
            if (!anySample_) {
                firstSeconds_ = t;
                anySample_ = true;
            }
            nextTick_ = t + period_;
            backIndex_ = index;
        }
        // The sample a cycle earlier: a cursor that only moves forward.
        CycleBack back;
        const double target = t - period_;
        backIndex_ = std::max(backIndex_, ring_.oldest());
        if (ring_.time(backIndex_) <= target) {
            while (backIndex_ + 1 < index && ring_.time(backIndex_ + 1) <= target) {
                ++backIndex_;
            }
            const double t0 = ring_.time(backIndex_);
            const double t1 = ring_.time(backIndex_ + 1);
            back = {true, backIndex_, t1 > t0 ? (target - t0) / (t1 - t0) : 0.0};
        }
        for (auto& [group, detector] : faultDetectors_) {
            detector.addSample(ring_, index, back);
        }
        if (t >= nextTick_ - tolerance) {
            appendToEstimator(seconds, pushed, i + 1);
            pushed = i + 1;
            tick(t);
            nextTick_ += period_ / 4;
            while (nextTick_ < t + tolerance) {
                nextTick_ += period_ / 4;
            }
        }
    }
    if (pushed < count) {
        appendToEstimator(seconds, pushed, count);
    }
}

// The rotation the data run in before any event, judged on the first group
// (voltages first) that carries a signal in the record's first cycles.
void EventSummaryBuilder::decideRotation(const WindowSnapshot& window) {
    if (rotationDecided_) {
        return;
    }
    if (window.seconds > firstSeconds_ + (1.0 + kRotationCycles) * period_) {
        rotationDecided_ = true;
        return;
    }
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    for (const auto quantity : {recording::Quantity::Voltage, recording::Quantity::Current}) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].quantity != quantity) {
                continue;
            }
            const auto& slots = layout_.phaseSlots[g];
            const Phases phases{window.phasors[slots[0]], window.phasors[slots[1]],
                                window.phasors[slots[2]]};
            if (!(largestOf(phases) > layout_.floors[g]) || !std::isfinite(largestOf(phases))) {
                continue;
            }
            rotationDecided_ = true;
            rotation_.group = g;
            rotation_.found = rotationOf(phases);
            if (!rotation_.given && rotation_.found) {
                rotation_.used = *rotation_.found;
                for (auto& [group, detector] : faultDetectors_) {
                    detector.setRotation(rotation_.used);
                }
            }
            return;
        }
    }
}

void EventSummaryBuilder::tick(double seconds) {
    const bool halfCycle = ticks_++ % 2 == 0;
    // Windows every half cycle are enough for the load, the pre-fault window
    // and the fault's largest current; the quiet level is followed every
    // quarter.
    const WindowSnapshot* window = nullptr;
    windowed_ = windowed_ || estimator_.ready();
    if (halfCycle && estimator_.ready()) {
        snapshot_.seconds = seconds;
        for (std::size_t k = 0; k < channels_.size(); ++k) {
            snapshot_.phasors[k] = estimator_.estimate(k);
        }
        window = &snapshot_;
        decideRotation(snapshot_);
    }
    for (auto& [group, detector] : faultDetectors_) {
        detector.addTick(ring_, seconds, window);
    }
    if (!halfCycle) {
        return;
    }
    // Urms(1/2): a cycle's RMS, every half cycle.
    for (VoltageWatch& watch : voltageWatches_) {
        std::array<double, 3> rms{};
        bool whole = true;
        for (std::size_t p = 0; p < 3; ++p) {
            const auto value =
                ring_.rms(layout_.phaseSlots[watch.group][p], seconds - period_, seconds);
            whole = whole && value.has_value();
            rms[p] = value.value_or(0.0);
        }
        if (!whole) {
            continue;
        }
        watch.fromBefore.add(seconds - period_, seconds, rms);
        if (watch.fixed) {
            watch.fixed->add(seconds - period_, seconds, rms);
        }
        if (!watch.first) {
            watch.first = std::max({rms[0], rms[1], rms[2]});
        }
        for (std::size_t p = 0; p < 3; ++p) {
            if (!std::isfinite(rms[p])) {
                continue;
            }
            watch.largest = std::max(watch.largest, rms[p]);
            if (window != nullptr && rms[p] > layout_.floors[watch.group] &&
                std::abs(window->phasors[layout_.phaseSlots[watch.group][p]]) >=
                    kSignalShare * rms[p]) {
                watch.signal = true;
            }
        }
        if (window != nullptr) {
            watch.earth.add(ring_, *window);
        }
    }
}

// A window of the estimator's kind ending at a passed sample, from the
// samples the ring still holds: two cycles and the interpolation's nodes, as
// much history as the streaming estimator keeps.
std::optional<WindowSnapshot> EventSummaryBuilder::windowEndingAt(
    double seconds, recording::PhasorFilter filter) const {
    const auto end = ring_.atOrBefore(seconds);
    if (!end) {
        return std::nullopt;
    }
    const auto from = ring_.atOrBefore(ring_.time(*end) - 2.0 * period_);
    std::uint64_t first = from ? *from : ring_.oldest();
    first = first >= ring_.oldest() + 8 ? first - 8 : ring_.oldest();
    recording::PhasorEstimator estimator(filter, analysis_.frequencyHz(), channels_.size(),
                                         analysis_.samplesPerCycle());
    std::vector<double> row(channels_.size());
    for (std::uint64_t i = first; i <= *end; ++i) {
        for (std::size_t k = 0; k < channels_.size(); ++k) {
            row[k] = ring_.value(k, i);
        }
        estimator.push(ring_.time(i), row.data());
    }
    if (!estimator.ready()) {
        return std::nullopt;
    }
    WindowSnapshot window{ring_.time(*end), std::vector<std::complex<double>>(channels_.size())};
    for (std::size_t k = 0; k < channels_.size(); ++k) {
        window.phasors[k] = estimator.estimate(k);
    }
    return window;
}

// Each voltage group's reference, and the sags and swells measured against it.
void EventSummaryBuilder::chooseReferences(EventSummary& summary) {
    for (VoltageWatch& watch : voltageWatches_) {
        VoltageReference reference;
        reference.group = watch.group;
        const bool startsInFault =
            std::any_of(summary.faults.begin(), summary.faults.end(), [&](const FaultFinding& f) {
                return f.presentAtStart && f.voltageGroup == watch.group;
            });
        const SagDetector* measured = nullptr;
        if (settings_.referenceVoltage) {
            reference.value = settings_.referenceVoltage;
            reference.source = ReferenceSource::Given;
            measured = watch.fixed ? &*watch.fixed : nullptr;
        } else {
            const std::optional<double> before = watch.fromBefore.reference();
            if (!watch.signal) {
                reference.problem = PreEventProblem::NoSignal;
            } else if (startsInFault) {
                reference.problem = PreEventProblem::StartsInFault;
            } else if (!before) {
                reference.problem = PreEventProblem::NoValues;
            } else if (!(*before > layout_.floors[watch.group]) ||
                       *before < kDeadReferenceShare * watch.largest ||
                       !(watch.first.value_or(0.0) >
                         std::max(layout_.floors[watch.group],
                                  kDeadReferenceShare * watch.largest))) {
                reference.problem = PreEventProblem::DeadBefore;
            }
            if (reference.problem == PreEventProblem::None) {
                reference.value = before;
                reference.source = ReferenceSource::PreEvent;
                measured = &watch.fromBefore;
            } else if (reference.problem != PreEventProblem::NoSignal && watch.fixed) {
                reference.value = layout_.nominals[watch.group];
                reference.source = ReferenceSource::Nominal;
                measured = &*watch.fixed;
            }
        }
        if (measured != nullptr) {
            SagDetector copy = *measured;
            for (const VoltageEvent& event : copy.finish()) {
                summary.sags.push_back({watch.group, event, reference.source});
            }
        }
        summary.references.push_back(reference);
    }
    std::stable_sort(summary.sags.begin(), summary.sags.end(), [](const auto& a, const auto& b) {
        return a.event.startSeconds < b.event.startSeconds;
    });
}

EventSummary EventSummaryBuilder::finish() {
    EventSummary summary;
    summary.triggerSeconds = analysis_.source().triggerSeconds;
    const EventFindings findings(analysis_, settings_, layout_, rotation_.used);
    summary.searchedFromSeconds = armedFrom_;
    for (const auto& [group, event] : segmentEvents_) {
        findings.add(group, event, summary);
    }
    for (auto& [group, detector] : faultDetectors_) {
        for (const DetectedEvent& event : detector.finish(ring_)) {
            findings.add(group, event, summary);
        }
        if (const auto from = detector.armedFrom()) {
            summary.searchedFromSeconds =
                std::min(summary.searchedFromSeconds.value_or(*from), *from);
        }
    }
    for (VoltageWatch& watch : voltageWatches_) {
        std::vector<VoltageEarthFault> earthFaults;
        for (const auto& [group, earth] : segmentEarthFaults_) {
            if (group == watch.group) {
                earthFaults.push_back(earth);
            }
        }
        for (const VoltageEarthFault& earth : watch.earth.finish()) {
            earthFaults.push_back(earth);
        }
        findings.addVoltageFaults(watch.group, earthFaults, firstSeconds_, summary);
    }
    findings.merge(summary, firstSeconds_);
    chooseReferences(summary);
    summary.rotation = rotation_;
    if (!windowed_) {
        const double last = anySample_ ? ring_.time(ring_.newest()) : firstSeconds_;
        summary.warnings.push_back(
            "the samples read span " + comtrade::numberText(last - firstSeconds_) +
            " s, less than the " + comtrade::numberText(estimator_.windowSeconds()) +
            " s one window takes, so no phasor can be estimated: there are no faults, sags or "
            "swells to tell");
    }
    return summary;
}

EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const EventSummarySettings& settings) {
    EventSummaryBuilder builder(analysis, settings);
    comtrade::RecordReader reader(analysis.source(), analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(builder.channels().size());
    std::optional<std::string> breaksOff;
    try {
        while (reader.readChannels(block, builder.channels(), 4096)) {
            for (std::size_t k = 0; k < columns.size(); ++k) {
                columns[k] = block.values[k].data();
            }
            builder.append(block.seconds.data(), columns.data(), block.count);
        }
    } catch (const comtrade::DataBreak& error) {
        // The summary is of the samples before the break, and says where it is.
        breaksOff = error.what();
    }
    EventSummary summary = builder.finish();
    summary.breaksOff = breaksOff;
    return summary;
}

EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const comtrade::HeldSamples& samples,
                             const EventSummarySettings& settings) {
    EventSummaryBuilder builder(analysis, settings);
    // In blocks, as the reader would give them, so the builder's buffers stay small.
    constexpr std::size_t kBlock = 4096;
    std::vector<const double*> columns(builder.channels().size());
    for (std::size_t from = 0; from < samples.size(); from += kBlock) {
        const std::size_t count = std::min(kBlock, samples.size() - from);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            columns[k] = samples.analog[builder.channels()[k]].data() + from;
        }
        builder.append(samples.seconds.data() + from, columns.data(), count);
    }
    return builder.finish();
}

}  // namespace trivane::analysis
