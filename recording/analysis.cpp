// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "recording/record_error.h"
#include "recording/text_fields.h"
#include "recording/window_rules.h"

namespace trivane::recording {
namespace {

// The engine cleans results below 0.005 to zero, a band made for the window's
// inputs. Records come in kV and kA, so the phases are scaled until that band
// is 1e-9 of the largest phase, and the magnitudes scaled back afterwards.
constexpr double kEngineBand = 0.005;
constexpr double kZeroShare = 1e-9;
constexpr double kMinSamplesPerCycle = 4.0;
constexpr double kMaxSamplesPerCycle = 1 << 20;

double degreesBetween(std::complex<double> phasor, std::complex<double> reference) {
    // The quotient's argument is the difference, already in (-180, 180].
    double degrees = std::arg(phasor / reference) * 180.0 / std::numbers::pi;
    if (degrees <= -180.0) {
        degrees += 360.0;
    }
    return degrees;
}

// Samples per cycle of a record timed by its timestamps, from the usual
// spacing of its first samples, so that such a record is held to the rule a
// rated one is; empty where they do not tell (damage is for the run to say).
std::optional<double> timestampedPerCycle(const RecordSource& source, double frequency) {
    constexpr std::size_t kLooked = 64;
    std::vector<double> spacings;
    try {
        RecordReader reader(source, ValueBasis::AsRecorded);
        ChannelBlock block;
        if (reader.readChannels(block, {}, kLooked)) {
            for (std::size_t i = 1; i < block.count; ++i) {
                if (block.seconds[i] > block.seconds[i - 1]) {
                    spacings.push_back(block.seconds[i] - block.seconds[i - 1]);
                }
            }
        }
    } catch (const RecordError&) {
        return std::nullopt;
    }
    if (spacings.empty()) {
        return std::nullopt;
    }
    const auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
    std::nth_element(spacings.begin(), middle, spacings.end());
    return 1.0 / (frequency * *middle);
}

double fastestPerCycle(const RecordConfig& config, double frequency) {
    double rate = 0.0;
    for (const RateSection& section : config.rates) {
        rate = std::max(rate, section.rateHz);
    }
    return rate / frequency;
}

}  // namespace

WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation,
                          std::optional<double> noSignalFloor) {
    WindowValues values;
    values.phases = phases;
    const double largest =
        std::max({phases[0].magnitude, phases[1].magnitude, phases[2].magnitude});
    values.noSignal = noSignalFloor && !(largest > *noSignalFloor);
    const double scale = kEngineBand / (kZeroShare * largest);
    if (!(largest > 0.0) || !std::isfinite(scale)) {
        return values;  // no current or voltage to speak of: components 0, no ratios
    }
    const auto scaled = [scale](const Phasor& p) {
        return Phasor{p.magnitude * scale, p.angleDegrees};
    };
    SetFigures figures =
        figuresOf(scaled(phases[0]), scaled(phases[1]), scaled(phases[2]), {kEngineBand, rotation});
    SequenceComponents& c = figures.components;
    for (Phasor* p : {&c.zero, &c.positive, &c.negative, &figures.threeI0, &figures.threeI2}) {
        p->magnitude /= scale;
    }
    // What the relative rule set to zero is no snap the user chose to see.
    c.snapped = {};
    if (values.noSignal) {
        c.unbalance.reset();
        c.voltageUnbalance.reset();
        c.zeroToPositive.reset();
        figures.lineVoltageUnbalance.reset();
        figures.phaseVoltageUnbalance.reset();
    }
    values.figures = figures;
    return values;
}

std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation,
                                           std::optional<double> noSignalFloor) {
    const auto finite = [](std::complex<double> x) {
        return std::isfinite(x.real()) && std::isfinite(x.imag());
    };
    // Magnitudes and components never depend on the reference; without one
    // the angles are all 0.
    const bool angles = finite(reference) && std::abs(reference) > 0.0;
    std::array<Phasor, 3> polar;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::complex<double> x = phases[p];
        if (!finite(x)) {
            return std::nullopt;
        }
        // The reference is at 0 by definition: x / x need not round to
        // exactly 1, and "-0.000000" would puzzle.
        const bool measured = angles && p != referencePhase && std::abs(x) > 0.0;
        polar[p] = {std::abs(x), measured ? degreesBetween(x, reference) : 0.0};
    }
    return componentsOf(polar, rotation, noSignalFloor);
}

std::string gapReasonText(const GroupWindow& window, PhasorFilter filter, double frequencyHz) {
    switch (window.gap) {
        case GapReason::TooFewSamples: {
            const char* name = filter == PhasorFilter::HalfCycle ? "half-cycle"
                               : filter == PhasorFilter::Cosine  ? "cosine"
                                                                 : "full-cycle";
            return "their samples lie up to " +
                   numberText(1e3 / (frequencyHz * window.samplesPerCycle)) + " ms apart, " +
                   numberText(window.samplesPerCycle) + " samples per cycle at " +
                   numberText(frequencyHz) + " Hz; the " + name + " estimate holds to " +
                   numberText(PhasorEstimator::kAccuracyBound * 100) + " % from " +
                   numberText(PhasorEstimator::kInterpolatedSamplesPerCycle) +
                   " samples per cycle, or at a whole number of them the filter fits";
        }
        case GapReason::SharedInstant:
            return "two of their samples share one timestamp, so the timestamps cannot place "
                   "the samples";
        case GapReason::MissingData:
        case GapReason::None:
            break;
    }
    return {};
}

std::optional<std::size_t> referencePhaseOf(const std::array<std::size_t, 3>& groupChannels,
                                            std::size_t referenceChannel) {
    for (std::size_t p = 0; p < 3; ++p) {
        if (groupChannels[p] == referenceChannel) {
            return p;
        }
    }
    return std::nullopt;
}

double RecordingAnalysis::samplesPerCycle() const {
    return fastestPerCycle(source_.config, frequency_);
}

RecordingAnalysis::RecordingAnalysis(const RecordSource& source, AnalysisSettings settings)
    : source_(source), settings_(std::move(settings)) {
    const RecordConfig& config = source.config;
    const std::string& file = source.configFile;
    if (settings_.currents || settings_.voltages) {
        if (settings_.voltages) {
            groups_.push_back(namedGroup(config, file, Quantity::Voltage, *settings_.voltages));
        }
        if (settings_.currents) {
            groups_.push_back(namedGroup(config, file, Quantity::Current, *settings_.currents));
        }
    } else {
        groups_ = findGroups(config, file);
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
        throw RecordError::inFile(file,
                                  "the record gives no nominal frequency, and none was given");
    }
    if (!(*frequency > 0.0) || !std::isfinite(*frequency)) {
        throw RecordError::inFile(file, "the frequency must be a positive number of hertz");
    }
    frequency_ = *frequency;
    // Checked here so that no window is sized from an absurd rate.
    const std::optional<double> perCycle = config.rates.empty()
                                               ? timestampedPerCycle(source, frequency_)
                                               : std::optional<double>(samplesPerCycle());
    if (perCycle && (*perCycle < kMinSamplesPerCycle || *perCycle > kMaxSamplesPerCycle)) {
        throw RecordError::inFile(file, numberText(*perCycle) + " samples per cycle at " +
                                            numberText(frequency_) + " Hz" +
                                            (config.rates.empty() ? " (from the timestamps)" : "") +
                                            ": phasors need between 4 and " +
                                            std::to_string(static_cast<int>(kMaxSamplesPerCycle)));
    }
    if (settings_.step.kind == WindowStep::Kind::Samples && settings_.step.samples == 0) {
        throw RecordError::inFile(file, "the window step must be at least one sample");
    }
}

void RecordingAnalysis::run(const std::function<void(const GroupWindow&)>& sink) const {
    const WindowRules rules(*this);
    const std::vector<std::size_t>& channels = rules.channels();
    WindowRules::Peaks peaks = rules.noPeaks();
    std::vector<GroupWindow> windows;

    PhasorEstimator estimator(settings_.filter, frequency_, channels.size(), samplesPerCycle(),
                              samplesTheDataCanHold(source_));
    RecordReader reader(source_, settings_.basis);
    ChannelBlock block;
    std::vector<const double*> columns(channels.size());

    const double period = 1.0 / frequency_;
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
                WindowRules::notePeaks(peaks, s, columns[s], last + 1 - pushed);
            }
            estimator.append(block.seconds.data() + pushed, columns.data(), last + 1 - pushed);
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
                    if (estimator.ready()) {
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
                    ready = estimator.ready();
                }
                if (sinceLast > 0 || ready) {
                    due = onStep && ready;
                    ++sinceLast;
                }
            }
            if (!due || now < from) {
                continue;
            }
            rules.windows(now, estimator, peaks, windows);
            for (const GroupWindow& window : windows) {
                sink(window);
            }
        }
        if (pushed < block.count) {
            pushThrough(block.count - 1);
        }
    }
}

}  // namespace trivane::recording
