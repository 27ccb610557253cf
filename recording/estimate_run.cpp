// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/estimate_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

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

// The share of its frequency a sine may run off it and a window of `filter`
// still meet the accuracy bound there.
double frequencyBand(PhasorFilter filter) {
    double within = 0.0;
    double beyond = 0.05;
    for (int i = 0; i < 40; ++i) {
        const double share = 0.5 * (within + beyond);
        (PhasorEstimator::offFrequencyError(filter, share) <= PhasorEstimator::kAccuracyBound
             ? within
             : beyond) = share;
    }
    return within;
}

// What the first seconds of a record say about its frequency: the readings
// of windows a cycle apart, and why the others have none.
struct FrequencySurvey {
    /// The seconds looked over, and the readings wanted, before the record
    /// is taken to run at what they say.
    static constexpr double kSeconds = 1.0;
    static constexpr std::size_t kReadings = 5;

    std::vector<FrequencyReading> readings;    ///< with a frequency
    std::vector<FrequencyReading> outOfRange;  ///< steady but not the system's
    std::array<std::size_t, 6> gaps{};         ///< counts by FrequencyGap
    double seconds = 0.0;                      ///< from the first sample to the last read

    void take(const FrequencyReading& reading) {
        ++gaps[static_cast<std::size_t>(reading.gap)];
        if (reading.hz) {
            readings.push_back(reading);
        } else if (reading.gap == FrequencyGap::OutOfRange) {
            outOfRange.push_back(reading);
        }
    }
    bool done() const { return readings.size() >= kReadings; }

    /// The middle one of `found`'s, and its group.
    static FrequencyReading median(std::vector<FrequencyReading> found) {
        const auto hz = [](const FrequencyReading& r) { return r.hz ? *r.hz : r.outOfRangeHz; };
        std::sort(found.begin(), found.end(),
                  [&](const auto& x, const auto& y) { return hz(x) < hz(y); });
        return found[found.size() / 2];
    }

    /// Why no window had a frequency: what most of those that could be
    /// measured at all said.
    FrequencyGap reason() const {
        FrequencyGap most = FrequencyGap::TooEarly;
        std::size_t count = 0;
        for (const FrequencyGap gap :
             {FrequencyGap::NoSignal, FrequencyGap::Unsteady, FrequencyGap::MissingData}) {
            if (gaps[static_cast<std::size_t>(gap)] > count) {
                count = gaps[static_cast<std::size_t>(gap)];
                most = gap;
            }
        }
        return most;
    }
};

}  // namespace

double EstimateRun::samplesPerCycle() const {
    return fastestPerCycle(source_.config, frequency_.usedHz);
}

double EstimateRun::historySeconds() const {
    return windowAssembly(0).historySeconds();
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
    frequency_.bandShare = frequencyBand(settings_.filter);
    measureFrequency(*frequency);
}

AssemblySettings EstimateRun::assemblySettings(double frequencyHz, bool follow,
                                               std::uint64_t mostSamples) const {
    AssemblySettings assembly;
    assembly.rotation = settings_.rotation;
    assembly.filter = settings_.filter;
    assembly.basis = settings_.basis;
    assembly.rmsScaled = settings_.rmsScaled;
    assembly.frequencyHz = frequencyHz;
    assembly.samplesPerCycle = fastestPerCycle(source_.config, frequencyHz);
    assembly.mostSamples = mostSamples;
    assembly.tracking.measure = true;
    assembly.tracking.follow = follow;
    assembly.tracking.declaredHz =
        settings_.frequencyHz.value_or(source_.config.nominalFrequency.value_or(frequencyHz));
    assembly.tracking.band = frequency_.bandShare;
    return assembly;
}

WindowAssembly EstimateRun::windowAssembly(std::uint64_t mostSamples) const {
    return WindowAssembly(source_.config, groups_, reference_,
                          assemblySettings(frequency_.usedHz, frequency_.follows, mostSamples));
}

// Reads the record's first second at `declaredHz` (the declared frequency or
// the one given) and settles what the windows are estimated at.
void EstimateRun::measureFrequency(double declaredHz) {
    const std::string& file = source_.configFile;
    const bool given = settings_.frequencyHz.has_value();
    FrequencySurvey survey;
    try {
        WindowAssembly assembly(
            source_.config, groups_, reference_,
            assemblySettings(declaredHz, false, comtrade::samplesTheDataCanHold(source_)));
        const std::vector<std::size_t>& channels = assembly.channels();
        comtrade::RecordReader reader(source_, settings_.basis);
        comtrade::ChannelBlock block;
        std::vector<const double*> columns(channels.size());
        const double period = 1.0 / declaredHz;
        std::optional<double> first;
        std::optional<double> nextDue;
        bool past = false;
        while (!past && !survey.done() && reader.readChannels(block, channels, 1024)) {
            for (std::size_t i = 0; i < block.count && !survey.done(); ++i) {
                const double now = block.seconds[i];
                first = first.value_or(now);
                past = now > *first + FrequencySurvey::kSeconds;
                if (past) {
                    break;
                }
                for (std::size_t s = 0; s < channels.size(); ++s) {
                    columns[s] = block.values[s].data() + i;
                }
                assembly.append(block.seconds.data() + i, columns.data(), 1);
                survey.seconds = now - *first;
                if (nextDue && now < *nextDue - 1e-7 * period) {
                    continue;
                }
                if (!assembly.ready()) {
                    continue;
                }
                nextDue = now + period;
                survey.take(assembly.frequencyReading());
            }
        }
    } catch (const comtrade::RecordError&) {
        // Damaged data is the run's to report; what was read before it counts.
    }

    frequency_.usedHz = declaredHz;
    frequency_.follows = !given;
    const std::string declared = comtrade::numberText(declaredHz) + " Hz";
    const std::string atDeclared =
        given ? "the " + declared + " given" : "the declared " + declared;
    const auto hzText = [](double hz) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", hz);
        return std::string(text) + " Hz";
    };
    if (!survey.readings.empty()) {
        const FrequencyReading median = FrequencySurvey::median(survey.readings);
        frequency_.measuredHz = *median.hz;
        frequency_.channel = groups_[median.group].name;
        const bool departs = std::abs(*median.hz - declaredHz) > frequency_.bandShare * declaredHz;
        if (departs && given) {
            warnings_.push_back("the signals run at " + hzText(*median.hz) + " (group " +
                                frequency_.channel + "), not at " + atDeclared +
                                ": the windows are estimated at the frequency given, as asked");
        } else if (departs) {
            frequency_.usedHz = *median.hz;
            warnings_.push_back(
                "the signals run at " + hzText(*median.hz) + " (group " + frequency_.channel +
                "), not at " + atDeclared +
                ": each window is estimated at the frequency measured in it (frequency "
                "tracking), and at " +
                hzText(*median.hz) + " where none is measured");
        }
        return;
    }
    if (survey.outOfRange.size() >= 3) {
        const FrequencyReading median = FrequencySurvey::median(survey.outOfRange);
        const std::string& group = groups_[median.group].name;
        const comtrade::RecordConfig& config = source_.config;
        const double rate = config.rates.empty() ? timestampedPerCycle(source_, 1.0).value_or(0.0)
                                                 : fastestPerCycle(config, 1.0);
        const std::string runs =
            "group " + group + " completes a cycle every " +
            comtrade::numberText(std::round(rate / median.outOfRangeHz * 10.0) / 10.0) +
            " samples: " + comtrade::numberText(std::round(median.outOfRangeHz * 10.0) / 10.0) +
            " Hz " +
            (config.rates.empty()
                 ? std::string("by its timestamps")
                 : "at the declared rate of " + comtrade::numberText(rate) + " Hz");
        if (!given) {
            throw comtrade::RecordError::inFile(
                file, runs + ", where the record declares " + declared +
                          ": the rate and the frequency it declares cannot both be right, so "
                          "no phasor is estimated unless a frequency is given");
        }
        frequency_.measuredHz = median.outOfRangeHz;
        frequency_.channel = group;
        warnings_.push_back(runs + ", far from " + atDeclared +
                            ": the windows are estimated at the frequency given, as asked");
        return;
    }
    const FrequencyGap reason = survey.reason();
    warnings_.push_back(
        "the frequency is not measured" +
        (reason == FrequencyGap::TooEarly
             ? std::string(": the record holds fewer than the three cycles a reading needs")
             : " in the first " + comtrade::numberText(survey.seconds) +
                   " s: " + frequencyGapText(reason)) +
        "; the windows are estimated at " + atDeclared);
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
