// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/estimate_run.h"

#include <algorithm>
#include <cmath>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"

namespace trivane::recording {
namespace {

constexpr double kMinSamplesPerCycle = 4.0;
constexpr double kMaxSamplesPerCycle = 1 << 20;

// Samples per cycle of a record timed by its timestamps, from the usual
// spacing of its first samples, so that such a record is held to the rule a
// rated one is; empty where they do not tell (damage is for the run to say).
std::optional<double> timestampedPerCycle(const comtrade::RecordSource& source, double frequency) {
    constexpr std::size_t kLooked = 64;
    std::vector<double> spacings;
    try {
        comtrade::RecordReader reader(source, comtrade::ValueBasis::AsRecorded);
        comtrade::ChannelBlock block;
        if (reader.readChannels(block, {}, kLooked)) {
            for (std::size_t i = 1; i < block.count; ++i) {
                if (block.seconds[i] > block.seconds[i - 1]) {
                    spacings.push_back(block.seconds[i] - block.seconds[i - 1]);
                }
            }
        }
    } catch (const comtrade::RecordError&) {
        return std::nullopt;
    }
    if (spacings.empty()) {
        return std::nullopt;
    }
    const auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
    std::nth_element(spacings.begin(), middle, spacings.end());
    return 1.0 / (frequency * *middle);
}

double fastestPerCycle(const comtrade::RecordConfig& config, double frequency) {
    double rate = 0.0;
    for (const comtrade::RateSection& section : config.rates) {
        rate = std::max(rate, section.rateHz);
    }
    return rate / frequency;
}

}  // namespace

double EstimateRun::samplesPerCycle() const {
    return fastestPerCycle(source_.config, frequency_.usedHz);
}

EstimateRun::EstimateRun(const comtrade::RecordSource& source, EstimateSettings settings)
    : source_(source), settings_(std::move(settings)) {
    const comtrade::RecordConfig& config = source.config;
    const std::string& file = source.configFile;
    std::vector<ChannelGroup> named;
    if (settings_.voltages) {
        named.push_back(namedGroup(config, file, Quantity::Voltage, *settings_.voltages));
    }
    if (settings_.currents) {
        named.push_back(namedGroup(config, file, Quantity::Current, *settings_.currents));
    }
    GroupSearch search = withNamedGroups(searchGroups(config), named);
    if (search.groups.empty()) {
        throw noGroupError(config, file, search);
    }
    groups_ = std::move(search.groups);
    if (std::string leftOut = leftOutWarning(config, search.leftOut); !leftOut.empty()) {
        warnings_.push_back(std::move(leftOut));
    }
    if (settings_.reference) {
        reference_ = channelNamed(config, file, *settings_.reference);
    } else {
        const auto voltage = std::find_if(groups_.begin(), groups_.end(), [](const auto& g) {
            return g.quantity == Quantity::Voltage;
        });
        reference_ = (voltage != groups_.end() ? *voltage : groups_.front()).channels[0];
    }
    const auto frequency = settings_.frequencyHz ? settings_.frequencyHz : config.nominalFrequency;
    if (!frequency) {
        throw comtrade::RecordError::inFile(
            file, "the record gives no nominal frequency, and none was given");
    }
    if (!(*frequency > 0.0) || !std::isfinite(*frequency)) {
        throw comtrade::RecordError::inFile(file,
                                            "the frequency must be a positive number of hertz");
    }
    frequency_.nominalHz = config.nominalFrequency;
    frequency_.usedHz = *frequency;
    // Checked here so that no window is sized from an absurd rate.
    const std::optional<double> perCycle = config.rates.empty()
                                               ? timestampedPerCycle(source, frequency_.usedHz)
                                               : std::optional<double>(samplesPerCycle());
    if (perCycle && (*perCycle < kMinSamplesPerCycle || *perCycle > kMaxSamplesPerCycle)) {
        throw comtrade::RecordError::inFile(
            file, comtrade::numberText(*perCycle) + " samples per cycle at " +
                      comtrade::numberText(frequency_.usedHz) + " Hz" +
                      (config.rates.empty() ? " (from the timestamps)" : "") +
                      ": phasors need between 4 and " +
                      std::to_string(static_cast<int>(kMaxSamplesPerCycle)));
    }
    if (settings_.step.kind == WindowStep::Kind::Samples && settings_.step.samples == 0) {
        throw comtrade::RecordError::inFile(file, "the window step must be at least one sample");
    }
}

WindowAssembly EstimateRun::windowAssembly(std::uint64_t mostSamples) const {
    AssemblySettings assembly;
    assembly.rotation = settings_.rotation;
    assembly.filter = settings_.filter;
    assembly.basis = settings_.basis;
    assembly.rmsScaled = settings_.rmsScaled;
    assembly.frequencyHz = frequency_.usedHz;
    assembly.samplesPerCycle = samplesPerCycle();
    assembly.mostSamples = mostSamples;
    return WindowAssembly(source_.config, groups_, reference_, assembly);
}

void EstimateRun::run(const std::function<void(const GroupWindow&)>& sink) const {
    WindowAssembly assembly = windowAssembly(comtrade::samplesTheDataCanHold(source_));
    const std::vector<std::size_t>& channels = assembly.channels();
    comtrade::RecordReader reader(source_, settings_.basis);
    comtrade::ChannelBlock block;
    std::vector<const double*> columns(channels.size());

    const double period = 1.0 / frequency_.usedHz;
    const double stepSeconds =
        settings_.step.kind == WindowStep::Kind::HalfCycle ? period / 2 : period;
    const bool timedSteps = settings_.step.kind != WindowStep::Kind::Samples;
    std::optional<double> nextDue;
    std::uint64_t sinceLast = 0;
    const double from = settings_.fromSeconds.value_or(-INFINITY);
    const double to = settings_.toSeconds.value_or(INFINITY);

    // A small tolerance, so that times formed as n / rate still meet a due
    // time formed by adding periods.
    const double tolerance = 1e-7 * stepSeconds;
    while (reader.readChannels(block, channels, 4096)) {
        // The block goes to the estimator in runs that end where a window may
        // be due, so that each window still ends at its own sample.
        std::size_t pushed = 0;
        const auto pushThrough = [&](std::size_t last) {
            for (std::size_t s = 0; s < channels.size(); ++s) {
                columns[s] = block.values[s].data() + pushed;
            }
            assembly.append(block.seconds.data() + pushed, columns.data(), last + 1 - pushed);
            pushed = last + 1;
        };
        for (std::size_t i = 0; i < block.count; ++i) {
            if (timedSteps && nextDue) {
                // Between windows nothing is asked of a sample: skip to the
                // next one due (or past the end of the range).
                const double dueFrom = *nextDue - tolerance;
                const double* times = block.seconds.data();
                while (i < block.count && times[i] < dueFrom && times[i] <= to) {
                    ++i;
                }
                if (i == block.count) {
                    break;
                }
            }
            const double now = block.seconds[i];
            if (now > to) {
                return;
            }
            // Readiness is asked only when a window could be due: once the
            // first window is out, that is once per step, not per sample.
            bool due = false;
            if (timedSteps) {
                if (!nextDue || now >= *nextDue - tolerance) {
                    pushThrough(i);
                    if (assembly.ready()) {
                        due = true;
                        nextDue = nextDue ? *nextDue + stepSeconds : now + stepSeconds;
                        while (*nextDue < now + tolerance) {
                            *nextDue += stepSeconds;
                        }
                    }
                }
            } else {
                const bool onStep = sinceLast % settings_.step.samples == 0;
                bool ready = false;
                if (onStep) {
                    pushThrough(i);
                    ready = assembly.ready();
                }
                if (sinceLast > 0 || ready) {
                    due = onStep && ready;
                    ++sinceLast;
                }
            }
            if (!due || now < from) {
                continue;
            }
            for (const GroupWindow& window : assembly.windowsAt(now)) {
                sink(window);
            }
        }
        if (pushed < block.count) {
            pushThrough(block.count - 1);
        }
    }
}

}  // namespace trivane::recording
