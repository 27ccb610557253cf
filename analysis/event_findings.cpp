// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/event_findings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/group_channels.h"

namespace trivane::analysis {
namespace {

// Changes in two groups this close (and overlapping) are one event.
constexpr double kSameEventCycles = 2.0;
// A change this long before the fault's signature is another change.
constexpr double kOtherChangeCycles = 0.25;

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

EventFindings::EventFindings(const recording::EstimateRun& analysis,
                             const EventSummarySettings& settings, const GroupLayout& layout,
                             PhaseRotation rotation)
    : analysis_(analysis),
      settings_(settings),
      layout_(layout),
      rotation_(rotation),
      period_(1.0 / analysis.frequencyHz()) {}

std::optional<recording::WindowValues> EventFindings::valuesOf(const WindowSnapshot& window,
                                                               std::size_t group) const {
    const auto& slots = layout_.phaseSlots[group];
    return recording::windowValuesOf(
        {window.phasors[slots[0]], window.phasors[slots[1]], window.phasors[slots[2]]},
        window.phasors[layout_.referenceSlot],
        recording::referencePhaseOf(slots, layout_.referenceSlot), rotation_);
}

Phases EventFindings::phasesOf(const WindowSnapshot& window, std::size_t group,
                               double scale) const {
    const auto& slots = layout_.phaseSlots[group];
    return {window.phasors[slots[0]] * scale, window.phasors[slots[1]] * scale,
            window.phasors[slots[2]] * scale};
}

void EventFindings::add(std::size_t group, const DetectedEvent& event,
                        EventSummary& summary) const {
    const comtrade::RecordConfig& config = analysis_.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    const double omega = 2.0 * std::numbers::pi * analysis_.frequencyHz();
    const double amperes = unitScale(config.analog[groups[group].channels[0]].unit);
    const std::optional<std::size_t> pair = layout_.pairs[group];
    const double volts = pair ? unitScale(config.analog[groups[*pair].channels[0]].unit) : 1.0;

    EventEvidence evidence;
    evidence.floor = layout_.floors[group] * amperes;
    evidence.secondHarmonic = event.secondHarmonic;
    evidence.returnedSoon = event.returnedSoon;
    evidence.line = settings_.line;
    if (pair && layout_.nominals[*pair]) {
        evidence.nominalVoltage = *layout_.nominals[*pair] * volts;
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
            const double floor = layout_.floors[*pair] * volts;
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
            const EventVerdict verdict = judgeEvent(evidence, rotation_);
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
    const EventVerdict verdict = judgeEvent(evidence, rotation_);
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

FaultFinding EventFindings::findingOf(std::size_t group, const DetectedEvent& event,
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
    finding.voltageGroup = layout_.pairs[group];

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

void EventFindings::locate(FaultFinding& finding) const {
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
    const double floor = layout_.floors[pair];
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
void EventFindings::addVoltageFaults(std::size_t group,
                                     const std::vector<VoltageEarthFault>& faults,
                                     double firstSeconds, EventSummary& summary) const {
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    std::optional<std::size_t> currents;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (layout_.pairs[g] == group) {
            currents = g;
            break;
        }
    }
    for (const VoltageEarthFault& earth : faults) {
        const double end = earth.endSeconds.value_or(1e300);
        const bool seen =
            std::any_of(summary.faults.begin(), summary.faults.end(), [&](const FaultFinding& f) {
                const double from = f.inceptionSeconds.value_or(firstSeconds);
                const double to = f.clearingSeconds.value_or(1e300);
                return f.voltageGroup == group && from <= end && to >= earth.startSeconds;
            });
        if (seen) {
            continue;
        }
        FaultFinding finding;
        finding.group = group;
        finding.groups = {group};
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
        finding.fault = valuesOf(earth.window, group);
        finding.voltageGroup = group;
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

// One fault seen by several groups is one fault: its figures and place come
// from a group measured with its voltages where there is one.
void EventFindings::merge(EventSummary& summary, double firstSeconds) const {
    const auto startOf = [firstSeconds](const FaultFinding& f) {
        return f.inceptionSeconds.value_or(firstSeconds);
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
            if (!layout_.pairs[g]) {
                unlocated += (unlocated.empty() ? "" : ", ") + groups[g].name;
            }
        }
        fault.warnings.push_back({FaultWarningKind::SeenInOtherGroups, {}, {}, seen});
        if (settings_.line && !unlocated.empty()) {
            fault.warnings.push_back({FaultWarningKind::OtherGroupsNotLocated, {}, {}, unlocated});
        }
    }
}

}  // namespace trivane::analysis
