// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/event_summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "analysis/status_events.h"
#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "recording/window_assembly.h"

namespace trivane::analysis {
namespace {

// The ring reaches a cycle back from a point two cycles back (the clearing
// search), up to two cycles after that point, and a window before the
// clearing found so, with room for the ends between samples.
constexpr double kRingCycles = 6.0;

// The ratio the sample decoder applies to reach `basis` from what a channel
// records.
double ratioTo(const comtrade::AnalogChannel& channel, comtrade::ValueBasis basis) {
    if (basis == comtrade::ValueBasis::AsRecorded || !channel.primary || !channel.secondary) {
        return 1.0;
    }
    const bool wantPrimary = basis == comtrade::ValueBasis::Primary;
    if ((channel.scaling == comtrade::Scaling::Primary) == wantPrimary) {
        return 1.0;
    }
    return wantPrimary ? *channel.primary / *channel.secondary
                       : *channel.secondary / *channel.primary;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// "I" for "V", "Line1 I" for "Line1 V": the current group's name with one of
// its I's in the voltage's letter.
bool namedAlike(const std::string& current, const std::string& voltage) {
    if (current.size() != voltage.size()) {
        return false;
    }
    const std::string c = lowerCase(current);
    const std::string v = lowerCase(voltage);
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == 'i' && (v[i] == 'v' || v[i] == 'u') && c.substr(0, i) == v.substr(0, i) &&
            c.substr(i + 1) == v.substr(i + 1)) {
            return true;
        }
    }
    return false;
}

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

}  // namespace

double resolutionFloor(const comtrade::RecordConfig& config, const recording::ChannelGroup& group,
                       comtrade::ValueBasis basis, double sampleScale) {
    if (config.format == comtrade::DataFormat::Float32) {
        return 0.0;
    }
    double step = 0.0;
    for (const std::size_t c : group.channels) {
        const comtrade::AnalogChannel& channel = config.analog[c];
        step = std::max(step, std::abs(channel.multiplier) * ratioTo(channel, basis));
    }
    return recording::WindowAssembly::kNoSignalSteps * step * std::abs(sampleScale);
}

std::optional<std::size_t> pairedVoltageGroup(const std::vector<recording::ChannelGroup>& groups,
                                              std::size_t current) {
    std::optional<std::size_t> first;
    std::optional<std::size_t> sameCircuit;
    // Only a circuit the group's channels share names a place: a field that
    // numbers or repeats each channel pairs nothing.
    const std::string& circuit = groups[current].circuit;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity != recording::Quantity::Voltage) {
            continue;
        }
        if (namedAlike(groups[current].name, groups[g].name)) {
            return g;
        }
        if (!first) {
            first = g;
        }
        if (!sameCircuit && !circuit.empty() && groups[g].circuit == circuit) {
            sameCircuit = g;
        }
    }
    return sameCircuit ? sameCircuit : first;
}

double unitScale(std::string_view unit) {
    unit = comtrade::trimmed(unit);
    if (unit.size() < 2) {
        return 1.0;
    }
    switch (unit.front()) {
        case 'k':
        case 'K':
            return 1e3;
        case 'M':
            return 1e6;
        case 'm':
            return 1e-3;
        default:
            return 1.0;
    }
}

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
    const std::vector<recording::ChannelGroup>& groups = analysis.groups();
    const comtrade::RecordConfig& config = analysis.source().config;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const recording::ChannelGroup& group = groups[g];
        groupSlots_.push_back(
            {slotOf(group.channels[0]), slotOf(group.channels[1]), slotOf(group.channels[2])});
        floors_.push_back(
            g < settings_.floors.size()
                ? settings_.floors[g]
                : resolutionFloor(config, group, analysis.settings().basis, sampleScale_));
    }
    startDetectors();
    row_.resize(channels_.size());
    scaled_.resize(channels_.size());
    columns_.resize(channels_.size());
    run_.resize(channels_.size());
    snapshot_.phasors.resize(channels_.size());
}

// Each segment of a record is watched as a record of its own: what came
// before a gap in its times is no quiet current or voltage for what follows.
void EventSummaryBuilder::startDetectors() {
    faultDetectors_.clear();
    sagDetectors_.clear();
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].quantity == recording::Quantity::Current) {
            faultDetectors_.emplace_back(
                g, FaultDetector(groupSlots_[g], analysis_.frequencyHz(),
                                 estimator_.windowSeconds(), floors_[g],
                                 analysis_.settings().filter == recording::PhasorFilter::FullCycle,
                                 [this](double seconds) { return windowEndingAt(seconds); }));
        } else {
            sagDetectors_.emplace_back(g, SagDetector(settings_.referenceVoltage, floors_[g]));
        }
    }
}

void EventSummaryBuilder::finishDetectors() {
    for (auto& [group, detector] : faultDetectors_) {
        for (const DetectedFault& fault : detector.finish(ring_)) {
            found_.faults.push_back(findingOf(group, fault));
        }
        if (const auto from = detector.armedFrom()) {
            found_.searchedFromSeconds =
                std::min(found_.searchedFromSeconds.value_or(*from), *from);
        }
    }
    for (auto& [group, detector] : sagDetectors_) {
        for (const VoltageEvent& event : detector.finish()) {
            found_.sags.push_back({group, event});
        }
    }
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
        for (std::size_t k = 0; k < channels_.size(); ++k) {
            row_[k] = columns_[k][i];
        }
        ring_.push(t, row_.data());
        const std::uint64_t index = ring_.newest();
        if (!started_) {
            started_ = true;
            nextTick_ = t + period_;
            backIndex_ = index;
            firstSeconds_ = t;
        } else if (t - lastSeconds_ > period_ / 2) {
            // Further apart than any record's samples that the run takes:
            // the stamps jump between segments.
            gapEnds_.push_back(t);
            finishDetectors();
            startDetectors();
        }
        lastSeconds_ = t;
        // The sample a cycle earlier: a cursor that only moves forward.
        CycleBack back;
        const double target = t - period_;
        backIndex_ = std::max(backIndex_, ring_.oldest());
        if (ring_.time(backIndex_) <= target && !spansGap(target, t)) {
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

void EventSummaryBuilder::tick(double seconds) {
    const bool halfCycle = ticks_++ % 2 == 0;
    // Windows every half cycle are enough for the load, the pre-fault window
    // and the fault's largest current; the quiet level is followed every
    // quarter.
    const WindowSnapshot* window = nullptr;
    windowed_ = windowed_ || estimator_.ready();
    const double reach = std::max(estimator_.windowSeconds(), period_) + period_ / 4;
    if (halfCycle && estimator_.ready() && !spansGap(seconds - reach, seconds)) {
        snapshot_.seconds = seconds;
        for (std::size_t k = 0; k < channels_.size(); ++k) {
            snapshot_.phasors[k] = estimator_.estimate(k);
        }
        window = &snapshot_;
    }
    for (auto& [group, detector] : faultDetectors_) {
        detector.addTick(ring_, seconds, window);
    }
    // Urms(1/2): a cycle's RMS, every half cycle.
    if (halfCycle && !spansGap(seconds - period_, seconds)) {
        for (auto& [group, detector] : sagDetectors_) {
            std::array<double, 3> rms{};
            bool whole = true;
            for (std::size_t p = 0; p < 3; ++p) {
                const auto value = ring_.rms(groupSlots_[group][p], seconds - period_, seconds);
                whole = whole && value.has_value();
                rms[p] = value.value_or(0.0);
            }
            if (whole) {
                detector.add(seconds - period_, seconds, rms);
            }
        }
    }
}

// A window of the estimator's kind ending at a passed sample, from the
// samples the ring still holds: two cycles and the interpolation's nodes, as
// much history as the streaming estimator keeps.
std::optional<WindowSnapshot> EventSummaryBuilder::windowEndingAt(double seconds) const {
    const auto end = ring_.atOrBefore(seconds);
    if (!end) {
        return std::nullopt;
    }
    const auto from = ring_.atOrBefore(ring_.time(*end) - 2.0 * period_);
    std::uint64_t first = from ? *from : ring_.oldest();
    first = first >= ring_.oldest() + 8 ? first - 8 : ring_.oldest();
    recording::PhasorEstimator estimator(analysis_.settings().filter, analysis_.frequencyHz(),
                                         channels_.size(), analysis_.samplesPerCycle());
    std::vector<double> row(channels_.size());
    for (std::uint64_t i = first; i <= *end; ++i) {
        for (std::size_t k = 0; k < channels_.size(); ++k) {
            row[k] = ring_.value(k, i);
        }
        estimator.push(ring_.time(i), row.data());
    }
    if (!estimator.ready() || spansGap(ring_.time(first), ring_.time(*end))) {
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
        analysis_.settings().rotation);
}

FaultFinding EventSummaryBuilder::findingOf(std::size_t group, const DetectedFault& fault) const {
    const comtrade::RecordConfig& config = analysis_.source().config;
    const std::vector<recording::ChannelGroup>& groups = analysis_.groups();
    FaultFinding finding;
    finding.group = group;
    finding.detection = fault;
    finding.kind = classifyFault(fault.superimposed, analysis_.settings().rotation, floors_[group]);
    if (fault.prefault) {
        finding.prefault = valuesOf(*fault.prefault, group);
    }
    finding.fault = valuesOf(fault.fault, group);
    finding.voltageGroup = pairedVoltageGroup(groups, group);
    if (!settings_.line || !finding.kind || !finding.voltageGroup) {
        return finding;
    }
    const auto& currentSlots = groupSlots_[group];
    const auto& voltageSlots = groupSlots_[*finding.voltageGroup];
    const double amperes = unitScale(config.analog[groups[group].channels[0]].unit);
    const double volts = unitScale(config.analog[groups[*finding.voltageGroup].channels[0]].unit);
    LocationInputs inputs;
    double faultLargest = 0.0;
    for (std::size_t p = 0; p < 3; ++p) {
        inputs.voltages[p] = fault.fault.phasors[voltageSlots[p]] * volts;
        inputs.currents[p] = fault.fault.phasors[currentSlots[p]] * amperes;
        faultLargest = std::max(faultLargest, std::abs(fault.fault.phasors[currentSlots[p]]));
    }
    if (fault.prefault) {
        double loadLargest = 0.0;
        for (const std::size_t s : currentSlots) {
            loadLargest = std::max(loadLargest, std::abs(fault.prefault->phasors[s]));
        }
        if (loadLargest > std::max(floors_[group], kTakagiLoadShare * faultLargest)) {
            std::array<std::complex<double>, 3> superimposed;
            for (std::size_t p = 0; p < 3; ++p) {
                superimposed[p] = fault.superimposed[p] * amperes;
            }
            inputs.superimposed = superimposed;
        }
    }
    finding.location = locateFault(*finding.kind, inputs, *settings_.line);
    return finding;
}

bool EventSummaryBuilder::spansGap(double from, double to) const {
    // Newest last: only the last few can lie within a window's reach.
    for (auto g = gapEnds_.rbegin(); g != gapEnds_.rend() && *g > from; ++g) {
        if (*g <= to) {
            return true;
        }
    }
    return false;
}

EventSummary EventSummaryBuilder::finish() {
    finishDetectors();
    EventSummary summary = std::move(found_);
    found_ = {};
    summary.triggerSeconds = analysis_.source().triggerSeconds;
    std::stable_sort(summary.faults.begin(), summary.faults.end(),
                     [](const auto& a, const auto& b) {
                         return a.detection.inceptionSeconds < b.detection.inceptionSeconds;
                     });
    std::stable_sort(summary.sags.begin(), summary.sags.end(), [](const auto& a, const auto& b) {
        return a.event.startSeconds < b.event.startSeconds;
    });
    if (!windowed_) {
        summary.warnings.push_back(
            "the samples read span " + comtrade::numberText(lastSeconds_ - firstSeconds_) +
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
