// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/event_summary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/phase_rotation.h"
#include "analysis/status_events.h"
#include "comtrade/record.h"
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
// Changes in two groups this close (and overlapping) are one event.
constexpr double kSameEventCycles = 2.0;
// A change this long before the fault's signature is another change.
constexpr double kOtherChangeCycles = 0.25;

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

Phases turned(Phases x, double radians) {
    for (std::complex<double>& v : x) {
        v *= std::polar(1.0, radians);
    }
    return x;
}

// A window that does not lie wholly within the fault for a whole cycle.
bool shortWindow(FaultWindow window) {
    return window == FaultWindow::Partial || window == FaultWindow::HalfCycle;
}

int phaseCount(const FaultKind& kind) {
    return kind.phases[0] + kind.phases[1] + kind.phases[2];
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
    referenceSlot_ = slotOf(analysis.referenceChannel());
    rotation_.used = analysis.settings().rotation;
    rotation_.given = settings_.rotationGiven;
    const std::vector<recording::ChannelGroup>& groups = analysis.groups();
    const comtrade::RecordConfig& config = analysis.source().config;
    const comtrade::ValueBasis basis = analysis.settings().basis;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const recording::ChannelGroup& group = groups[g];
        groupSlots_.push_back(
            {slotOf(group.channels[0]), slotOf(group.channels[1]), slotOf(group.channels[2])});
        floors_.push_back(g < settings_.floors.size()
                              ? settings_.floors[g]
                              : resolutionFloor(config, group, basis, sampleScale_));
        const bool current = group.quantity == recording::Quantity::Current;
        pairs_.push_back(current ? pairedVoltageGroup(config, groups, g) : std::nullopt);
        nominals_.push_back(current ? std::nullopt : nominalPhaseVoltage(config, group, basis));
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity == recording::Quantity::Current) {
            faultDetectors_.emplace_back(g, detectorOf(g));
        } else {
            const std::optional<double> fixed =
                settings_.referenceVoltage ? settings_.referenceVoltage : nominals_[g];
            voltageWatches_.push_back(
                {g, SagDetector(std::nullopt, floors_[g]),
                 fixed ? std::optional(SagDetector(fixed, floors_[g])) : std::nullopt,
                 EarthFaultVoltages(groupSlots_[g], analysis.frequencyHz(), floors_[g]), false, 0.0,
                 std::nullopt});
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
    detector.currentSlots = groupSlots_[group];
    if (pairs_[group]) {
        detector.voltageSlots = groupSlots_[*pairs_[group]];
    }
    detector.frequencyHz = analysis_.frequencyHz();
    detector.windowSeconds = estimator_.windowSeconds();
    detector.floor = floors_[group];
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
        watch.earth = EarthFaultVoltages(groupSlots_[watch.group], analysis_.frequencyHz(),
                                         floors_[watch.group]);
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
            const Phases phases = phasesOf(window, g, 1.0);
            if (!(largestOf(phases) > floors_[g]) || !std::isfinite(largestOf(phases))) {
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
            const auto value = ring_.rms(groupSlots_[watch.group][p], seconds - period_, seconds);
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
            if (window != nullptr && rms[p] > floors_[watch.group] &&
                std::abs(window->phasors[groupSlots_[watch.group][p]]) >= kSignalShare * rms[p]) {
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

std::optional<recording::WindowValues> EventSummaryBuilder::valuesOf(const WindowSnapshot& window,
                                                                     std::size_t group) const {
    const auto& slots = groupSlots_[group];
    return recording::windowValuesOf(
        {window.phasors[slots[0]], window.phasors[slots[1]], window.phasors[slots[2]]},
        window.phasors[referenceSlot_], recording::referencePhaseOf(slots, referenceSlot_),
        rotation_.used);
}

Phases EventSummaryBuilder::phasesOf(const WindowSnapshot& window, std::size_t group,
                                     double scale) const {
    const auto& slots = groupSlots_[group];
    return {window.phasors[slots[0]] * scale, window.phasors[slots[1]] * scale,
            window.phasors[slots[2]] * scale};
}

void EventSummaryBuilder::judge(std::size_t group, const DetectedEvent& event,
                                EventSummary& summary) const {
    const comtrade::RecordConfig& config = analysis_.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    const double omega = 2.0 * std::numbers::pi * analysis_.frequencyHz();
    const double amperes = unitScale(config.analog[groups[group].channels[0]].unit);
    const std::optional<std::size_t> pair = pairs_[group];
    const double volts = pair ? unitScale(config.analog[groups[*pair].channels[0]].unit) : 1.0;

    EventEvidence evidence;
    evidence.floor = floors_[group] * amperes;
    evidence.secondHarmonic = event.secondHarmonic;
    evidence.returnedSoon = event.returnedSoon;
    evidence.line = settings_.line;
    if (pair && nominals_[*pair]) {
        evidence.nominalVoltage = *nominals_[*pair] * volts;
    }
    const auto fill = [&](const WindowSnapshot& now, const std::optional<WindowSnapshot>& then) {
        evidence.currentsDuring = phasesOf(now, group, amperes);
        evidence.currentsBefore.reset();
        evidence.voltagesBefore.reset();
        if (then) {
            const double turn = omega * (now.seconds - then->seconds);
            evidence.currentsBefore = turned(phasesOf(*then, group, amperes), turn);
            if (pair) {
                evidence.voltagesBefore = turned(phasesOf(*then, *pair, volts), turn);
            }
        }
        evidence.voltagesDuring.reset();
        if (pair) {
            evidence.voltagesDuring = phasesOf(now, *pair, volts);
            // Voltages that carry no signal tell nothing.
            const double floor = floors_[*pair] * volts;
            const bool live =
                largestOf(*evidence.voltagesDuring) > floor ||
                (evidence.voltagesBefore && largestOf(*evidence.voltagesBefore) > floor);
            if (!live) {
                evidence.voltagesDuring.reset();
                evidence.voltagesBefore.reset();
            }
        }
    };

    if (event.transient) {
        DisturbanceFinding transient;
        transient.kind = DisturbanceKind::Switching;
        transient.group = group;
        transient.groups = {group};
        transient.startSeconds = event.inceptionSeconds;
        transient.endSeconds = event.clearingSeconds;
        transient.currentRise = 1.0;
        summary.disturbances.push_back(transient);
        return;
    }
    if (event.fell) {
        // A fall is the end of what came before it: a fault only where that
        // state was the record's own from its first sample and the voltages
        // show a fault in it.
        if (event.firstInGroup && event.start == EventStart::Seen && event.prefault && pair) {
            fill(*event.prefault, event.fault);
            evidence.fromRecordStart = true;
            evidence.secondHarmonic = 0.0;
            evidence.returnedSoon = false;
            const EventVerdict verdict = judgeEvent(evidence, rotation_.used);
            if (verdict.fault) {
                DetectedEvent atStart = event;
                atStart.start = EventStart::AtFirstSample;
                atStart.inceptionSeconds = event.firstSampleSeconds;
                atStart.changeSeconds = event.firstSampleSeconds;
                atStart.fault = *event.prefault;
                atStart.prefault.reset();
                atStart.window = FaultWindow::Steady;
                atStart.stages.clear();
                const Phases during = phasesOf(*event.prefault, group, 1.0);
                for (std::size_t p = 0; p < 3; ++p) {
                    atStart.superimposed[p] = during[p];
                }
                summary.faults.push_back(findingOf(group, atStart, verdict));
                summary.faults.back().clearingSeconds =
                    summary.faults.back().clearingSeconds.value_or(event.inceptionSeconds);
                return;
            }
        }
        DisturbanceFinding change;
        const bool dead = event.deadAfter[0] && event.deadAfter[1] && event.deadAfter[2];
        change.kind = dead ? DisturbanceKind::Switching : DisturbanceKind::LoadChange;
        change.group = group;
        change.groups = {group};
        change.startSeconds = event.inceptionSeconds;
        const double before =
            event.prefault ? largestOf(phasesOf(*event.prefault, group, 1.0)) : 0.0;
        change.currentRise =
            before > 0.0 ? largestOf(phasesOf(event.fault, group, 1.0)) / before : 0.0;
        summary.disturbances.push_back(change);
        return;
    }

    fill(event.fault, event.prefault);
    const EventVerdict verdict = judgeEvent(evidence, rotation_.used);
    if (verdict.fault) {
        summary.faults.push_back(findingOf(group, event, verdict));
        if (event.changeSeconds < event.inceptionSeconds - kOtherChangeCycles * period_) {
            DisturbanceFinding before;
            before.group = group;
            before.groups = {group};
            before.startSeconds = event.changeSeconds;
            before.endSeconds = event.inceptionSeconds;
            summary.disturbances.push_back(before);
        }
        return;
    }
    DisturbanceFinding disturbance;
    disturbance.kind = verdict.disturbance;
    disturbance.group = group;
    disturbance.groups = {group};
    disturbance.startSeconds = event.inceptionSeconds;
    disturbance.endSeconds = event.clearingSeconds;
    disturbance.currentRise = verdict.currentRise;
    disturbance.voltageRatio = verdict.voltageRatio;
    disturbance.powerFactor = verdict.powerFactor;
    disturbance.secondHarmonic = event.secondHarmonic;
    summary.disturbances.push_back(disturbance);
}

FaultFinding EventSummaryBuilder::findingOf(std::size_t group, const DetectedEvent& event,
                                            const EventVerdict& verdict) const {
    const comtrade::RecordConfig& config = analysis_.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    const auto channelName = [&](std::size_t g, std::size_t p) {
        return config.analog[groups[g].channels[p]].name;
    };
    const auto namesOf = [&](std::size_t g, const std::array<bool, 3>& phases) {
        std::string names;
        for (std::size_t p = 0; p < 3; ++p) {
            if (phases[p]) {
                names += (names.empty() ? "" : ", ") + channelName(g, p);
            }
        }
        return names;
    };
    FaultFinding finding;
    finding.group = group;
    finding.groups = {group};
    finding.detection = event;
    finding.kind = verdict.kind;
    finding.phaseFromVoltages = verdict.phaseFromVoltages;
    finding.outsideObject = verdict.outsideObject;
    finding.presentAtStart = event.start == EventStart::AtFirstSample;
    if (!finding.presentAtStart) {
        finding.inceptionSeconds = event.inceptionSeconds;
    }
    finding.energisedIntoFault =
        verdict.lineDeadBefore && event.start == EventStart::Seen && event.prefault.has_value();
    finding.stages = event.stages;
    if (finding.stages.empty()) {
        finding.stages.push_back({finding.kind, event.inceptionSeconds});
    }
    finding.stages.back().kind = finding.kind;
    // The fault's own end: that of its faulted phases.
    std::optional<double> clearing;
    for (std::size_t p = 0; p < 3; ++p) {
        if (finding.kind && finding.kind->phases[p] && event.phaseEnds[p]) {
            clearing = std::max(clearing.value_or(*event.phaseEnds[p]), *event.phaseEnds[p]);
        }
    }
    finding.clearingSeconds = clearing ? clearing : event.clearingSeconds;
    std::array<bool, 3> opened{};
    // The first of the faulted phases' poles to open: a sound phase's small
    // current ends where it passes zero, which says little.
    std::optional<double> firstOpening;
    for (std::size_t p = 0; p < 3; ++p) {
        if (event.deadAfter[p] && event.phaseEnds[p]) {
            finding.poleOpenings.push_back({p, *event.phaseEnds[p]});
            if (!finding.kind || finding.kind->phases[p]) {
                firstOpening =
                    std::min(firstOpening.value_or(*event.phaseEnds[p]), *event.phaseEnds[p]);
            }
        }
    }
    std::sort(finding.poleOpenings.begin(), finding.poleOpenings.end(),
              [](const PoleOpening& a, const PoleOpening& b) { return a.seconds < b.seconds; });
    if (event.prefault) {
        finding.prefault = valuesOf(*event.prefault, group);
    }
    finding.fault = valuesOf(event.fault, group);
    finding.voltageGroup = pairs_[group];

    std::vector<FaultWarning>& warnings = finding.warnings;
    if (finding.presentAtStart) {
        warnings.push_back({FaultWarningKind::PresentAtStart, {}, {}, {}});
    } else if (event.start == EventStart::FirstCycle) {
        warnings.push_back({FaultWarningKind::StartsInFirstCycle, {}, {}, {}});
    }
    if (finding.energisedIntoFault) {
        warnings.push_back({FaultWarningKind::EnergisedIntoFault, {}, {}, {}});
    }
    if (event.changeSeconds < event.inceptionSeconds - kOtherChangeCycles * period_) {
        warnings.push_back({event.prefaultClean ? FaultWarningKind::LoadChangeBefore
                                                : FaultWarningKind::LoadChangeNoCleanCycle,
                            event.changeSeconds,
                            {},
                            {}});
    }
    // What cut the fault's windows short, and what its figures then are.
    const bool poleFirst = firstOpening && finding.clearingSeconds &&
                           *firstOpening < *finding.clearingSeconds - 0.1 * period_;
    const bool afterSaturation =
        event.saturationSeconds && event.fault.seconds > *event.saturationSeconds;
    if (poleFirst) {
        for (const PoleOpening& opening : finding.poleOpenings) {
            opened[opening.phase] = opening.seconds <= *firstOpening;
        }
        warnings.push_back({shortWindow(event.window) ? FaultWarningKind::NoWindowBeforeOpening
                                                      : FaultWarningKind::PoleOpened,
                            firstOpening,
                            {},
                            namesOf(group, opened)});
    }
    if (event.saturationSeconds) {
        warnings.push_back({shortWindow(event.window) || afterSaturation
                                ? FaultWarningKind::NoWindowBeforeSaturation
                                : FaultWarningKind::CtSaturation,
                            event.saturationSeconds,
                            {},
                            namesOf(group, event.saturated)});
    }
    if (!poleFirst && !event.saturationSeconds) {
        if (event.window == FaultWindow::Whole) {
            warnings.push_back({FaultWarningKind::FirstCycleFigures, {}, {}, {}});
        } else if (shortWindow(event.window)) {
            warnings.push_back({FaultWarningKind::ShorterThanWindow, {}, {}, {}});
        }
    }
    if (verdict.phaseFromVoltages && !verdict.outsideObject && finding.kind &&
        finding.voltageGroup) {
        warnings.push_back({FaultWarningKind::PhaseFromVoltages,
                            {},
                            {},
                            namesOf(*finding.voltageGroup, finding.kind->phases)});
    }
    if (verdict.outsideObject) {
        warnings.push_back({FaultWarningKind::OutsideObject, {}, {}, {}});
    }
    if (!finding.voltageGroup) {
        warnings.push_back({FaultWarningKind::CurrentsOnly, {}, {}, {}});
    }
    if (verdict.balancedWithoutVoltages) {
        warnings.push_back({FaultWarningKind::BalancedWithoutVoltages, {}, {}, {}});
    }
    locate(finding);
    return finding;
}

void EventSummaryBuilder::locate(FaultFinding& finding) const {
    const comtrade::RecordConfig& config = analysis_.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    finding.location.reset();
    if (!settings_.line) {
        finding.noLocation = NoLocation::NoLine;
        return;
    }
    if (finding.fromVoltages) {
        finding.noLocation = NoLocation::FromVoltages;
        return;
    }
    if (finding.outsideObject) {
        finding.noLocation = NoLocation::OutsideObject;
        return;
    }
    if (!finding.voltageGroup) {
        const bool anyVoltages =
            std::any_of(groups.begin(), groups.end(), [](const recording::ChannelGroup& g) {
                return g.quantity == recording::Quantity::Voltage;
            });
        finding.noLocation = anyVoltages ? NoLocation::NoVoltageGroup : NoLocation::NoVoltages;
        return;
    }
    if (!finding.kind) {
        finding.noLocation = NoLocation::UnknownLoop;
        return;
    }
    const DetectedEvent& event = finding.detection;
    if (shortWindow(event.window) ||
        (event.saturationSeconds && event.fault.seconds > *event.saturationSeconds)) {
        finding.noLocation = NoLocation::NoWindow;
        return;
    }
    const std::size_t group = finding.group;
    const std::size_t pair = *finding.voltageGroup;
    const double floor = floors_[pair];
    const bool deadNow = !(largestOf(phasesOf(event.fault, pair, 1.0)) > floor);
    const std::optional<WindowSnapshot>& other = event.prefault ? event.prefault : event.after;
    const bool deadOther = !other || !(largestOf(phasesOf(*other, pair, 1.0)) > floor);
    if (deadNow && deadOther) {
        finding.noLocation = NoLocation::VoltagesDead;
        return;
    }
    const double amperes = unitScale(config.analog[groups[group].channels[0]].unit);
    const double volts = unitScale(config.analog[groups[pair].channels[0]].unit);
    LocationInputs inputs;
    inputs.voltages = phasesOf(event.fault, pair, volts);
    inputs.currents = phasesOf(event.fault, group, amperes);
    if (event.start == EventStart::Seen && event.prefault && event.prefaultClean &&
        !finding.presentAtStart) {
        std::array<std::complex<double>, 3> superimposed;
        for (std::size_t p = 0; p < 3; ++p) {
            superimposed[p] = event.superimposed[p] * amperes;
        }
        inputs.superimposed = superimposed;
    } else {
        inputs.zeroSequence = finding.kind->ground && phaseCount(*finding.kind) == 1;
    }
    finding.location = locateFault(*finding.kind, inputs, *settings_.line);
    if (!finding.location) {
        finding.noLocation = NoLocation::ZeroLoop;
        return;
    }
    if (finding.location->perUnit > 1.0) {
        finding.warnings.push_back(
            {FaultWarningKind::BeyondFarEnd, {}, finding.location->perUnit, {}});
    } else if (finding.location->perUnit < 0.0) {
        finding.warnings.push_back(
            {FaultWarningKind::BehindRelay, {}, finding.location->perUnit, {}});
    }
}

// Ground faults the voltages show where no current group saw them.
void EventSummaryBuilder::addVoltageFaults(EventSummary& summary) {
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    for (VoltageWatch& watch : voltageWatches_) {
        std::optional<std::size_t> currents;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (pairs_[g] == watch.group) {
                currents = g;
                break;
            }
        }
        std::vector<VoltageEarthFault> earthFaults;
        for (const auto& [group, earth] : segmentEarthFaults_) {
            if (group == watch.group) {
                earthFaults.push_back(earth);
            }
        }
        for (const VoltageEarthFault& earth : watch.earth.finish()) {
            earthFaults.push_back(earth);
        }
        for (const VoltageEarthFault& earth : earthFaults) {
            const double end = earth.endSeconds.value_or(1e300);
            const bool seen = std::any_of(
                summary.faults.begin(), summary.faults.end(), [&](const FaultFinding& f) {
                    const double from = f.inceptionSeconds.value_or(firstSeconds_);
                    const double to = f.clearingSeconds.value_or(1e300);
                    return f.voltageGroup == watch.group && from <= end && to >= earth.startSeconds;
                });
            if (seen) {
                continue;
            }
            FaultFinding finding;
            finding.group = watch.group;
            finding.groups = {watch.group};
            finding.fromVoltages = true;
            finding.kind = FaultKind{};
            finding.kind->phases[earth.phase] = true;
            finding.kind->ground = true;
            finding.inceptionSeconds = earth.startSeconds;
            finding.clearingSeconds = earth.endSeconds;
            finding.stages = {{finding.kind, earth.startSeconds}};
            finding.detection.inceptionSeconds = earth.startSeconds;
            finding.detection.changeSeconds = earth.startSeconds;
            finding.detection.clearingSeconds = earth.endSeconds;
            finding.detection.fault = earth.window;
            finding.fault = valuesOf(earth.window, watch.group);
            finding.voltageGroup = watch.group;
            std::optional<double> residual;
            if (currents) {
                const Phases i = phasesOf(earth.window, *currents, 1.0);
                residual = std::abs(i[0] + i[1] + i[2]);
                finding.residualCurrent = residual;
            }
            finding.warnings.push_back({FaultWarningKind::EarthCarriesLittle, {}, residual, {}});
            locate(finding);
            summary.faults.push_back(std::move(finding));
        }
    }
}

// One fault seen by several groups is one fault: its figures and place come
// from a group measured with its voltages where there is one.
void EventSummaryBuilder::mergeGroups(EventSummary& summary) const {
    const auto startOf = [this](const FaultFinding& f) {
        return f.inceptionSeconds.value_or(firstSeconds_);
    };
    std::stable_sort(
        summary.faults.begin(), summary.faults.end(),
        [&](const FaultFinding& a, const FaultFinding& b) { return startOf(a) < startOf(b); });
    const double near = kSameEventCycles * period_;
    std::vector<FaultFinding> merged;
    for (FaultFinding& fault : summary.faults) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const FaultFinding& m) {
            const bool otherGroup =
                std::find(m.groups.begin(), m.groups.end(), fault.group) == m.groups.end();
            return otherGroup && m.fromVoltages == fault.fromVoltages &&
                   std::abs(startOf(m) - startOf(fault)) <= near &&
                   startOf(fault) <= m.clearingSeconds.value_or(1e300) + near;
        });
        if (same == merged.end()) {
            merged.push_back(std::move(fault));
            continue;
        }
        const auto score = [](const FaultFinding& f) {
            return (f.location ? 2 : 0) + (f.voltageGroup ? 1 : 0);
        };
        std::vector<std::size_t> groups = same->groups;
        groups.push_back(fault.group);
        const std::optional<double> inception =
            same->inceptionSeconds && fault.inceptionSeconds
                ? std::optional(std::min(*same->inceptionSeconds, *fault.inceptionSeconds))
                : std::nullopt;
        if (score(fault) > score(*same)) {
            *same = std::move(fault);
        }
        // The primary group first, the others in the order they saw it.
        std::stable_partition(groups.begin(), groups.end(),
                              [&](std::size_t g) { return g == same->group; });
        same->groups = groups;
        if (inception && !same->presentAtStart) {
            same->inceptionSeconds = inception;
            if (!same->stages.empty()) {
                same->stages.front().fromSeconds =
                    std::min(same->stages.front().fromSeconds, *inception);
            }
        }
    }
    summary.faults = std::move(merged);

    std::stable_sort(summary.disturbances.begin(), summary.disturbances.end(),
                     [](const auto& a, const auto& b) { return a.startSeconds < b.startSeconds; });
    std::vector<DisturbanceFinding> changes;
    for (DisturbanceFinding& d : summary.disturbances) {
        // A change in another group at the fault's inception is that fault
        // seen there.
        auto fault =
            std::find_if(summary.faults.begin(), summary.faults.end(), [&](const FaultFinding& f) {
                return f.inceptionSeconds && !f.fromVoltages &&
                       std::abs(*f.inceptionSeconds - d.startSeconds) <= near &&
                       std::find(f.groups.begin(), f.groups.end(), d.group) == f.groups.end();
            });
        if (fault != summary.faults.end()) {
            fault->groups.push_back(d.group);
            continue;
        }
        auto same = std::find_if(changes.begin(), changes.end(), [&](const DisturbanceFinding& m) {
            return m.kind == d.kind && std::abs(m.startSeconds - d.startSeconds) <= near &&
                   std::find(m.groups.begin(), m.groups.end(), d.group) == m.groups.end();
        });
        if (same == changes.end()) {
            changes.push_back(d);
        } else {
            same->groups.push_back(d.group);
        }
    }
    summary.disturbances = std::move(changes);
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    for (FaultFinding& fault : summary.faults) {
        if (fault.groups.size() < 2) {
            continue;
        }
        std::string seen;
        std::string unlocated;
        for (std::size_t i = 1; i < fault.groups.size(); ++i) {
            const std::size_t g = fault.groups[i];
            seen += (seen.empty() ? "" : ", ") + groups[g].name;
            if (!pairs_[g]) {
                unlocated += (unlocated.empty() ? "" : ", ") + groups[g].name;
            }
        }
        fault.warnings.push_back({FaultWarningKind::SeenInOtherGroups, {}, {}, seen});
        if (settings_.line && !unlocated.empty()) {
            fault.warnings.push_back({FaultWarningKind::OtherGroupsNotLocated, {}, {}, unlocated});
        }
    }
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
            } else if (!(*before > floors_[watch.group]) ||
                       *before < kDeadReferenceShare * watch.largest ||
                       !(watch.first.value_or(0.0) >
                         std::max(floors_[watch.group], kDeadReferenceShare * watch.largest))) {
                reference.problem = PreEventProblem::DeadBefore;
            }
            if (reference.problem == PreEventProblem::None) {
                reference.value = before;
                reference.source = ReferenceSource::PreEvent;
                measured = &watch.fromBefore;
            } else if (reference.problem != PreEventProblem::NoSignal && watch.fixed) {
                reference.value = nominals_[watch.group];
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
    summary.triggerSeconds = triggerSeconds(analysis_.source().config);
    summary.searchedFromSeconds = armedFrom_;
    for (const auto& [group, event] : segmentEvents_) {
        judge(group, event, summary);
    }
    for (auto& [group, detector] : faultDetectors_) {
        for (const DetectedEvent& event : detector.finish(ring_)) {
            judge(group, event, summary);
        }
        if (const auto from = detector.armedFrom()) {
            summary.searchedFromSeconds =
                std::min(summary.searchedFromSeconds.value_or(*from), *from);
        }
    }
    addVoltageFaults(summary);
    mergeGroups(summary);
    chooseReferences(summary);
    summary.rotation = rotation_;
    return summary;
}

EventSummary summariseEvents(const recording::EstimateRun& analysis,
                             const EventSummarySettings& settings) {
    EventSummaryBuilder builder(analysis, settings);
    comtrade::RecordReader reader(analysis.source(), analysis.settings().basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(builder.channels().size());
    while (reader.readChannels(block, builder.channels(), 4096)) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            columns[k] = block.values[k].data();
        }
        builder.append(block.seconds.data(), columns.data(), block.count);
    }
    return builder.finish();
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
