// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "recording/record_error.h"
#include "recording/window_assembly.h"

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

double fastestPerCycle(const RecordConfig& config, double frequency) {
    double rate = 0.0;
    for (const RateSection& section : config.rates) {
        rate = std::max(rate, section.rateHz);
    }
    return rate / frequency;
}

}  // namespace

WindowValues componentsOf(const std::array<Phasor, 3>& phases, PhaseRotation rotation) {
    WindowValues values;
    values.phases = phases;
    const double largest =
        std::max({phases[0].magnitude, phases[1].magnitude, phases[2].magnitude});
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
    values.figures = figures;
    return values;
}

std::optional<WindowValues> windowValuesOf(const std::array<std::complex<double>, 3>& phases,
                                           std::complex<double> reference,
                                           std::optional<std::size_t> referencePhase,
                                           PhaseRotation rotation) {
    const auto finite = [](std::complex<double> x) {
        return std::isfinite(x.real()) && std::isfinite(x.imag());
    };
    if (!finite(reference) || !(std::abs(reference) > 0.0)) {
        return std::nullopt;
    }
    std::array<Phasor, 3> polar;
    for (std::size_t p = 0; p < 3; ++p) {
        const std::complex<double> x = phases[p];
        if (!finite(x)) {
            return std::nullopt;
        }
        // The reference is at 0 by definition: x / x need not round to
        // exactly 1, and "-0.000000" would puzzle.
        const bool measured = p != referencePhase && std::abs(x) > 0.0;
        polar[p] = {std::abs(x), measured ? degreesBetween(x, reference) : 0.0};
    }
    return componentsOf(polar, rotation);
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
    const double perCycle = fastestPerCycle(config, frequency_);
    if (!config.rates.empty() &&
        (perCycle < kMinSamplesPerCycle || perCycle > kMaxSamplesPerCycle)) {
        throw RecordError::inFile(file, std::to_string(perCycle) +
                                            " samples per cycle: phasors need between 4 and " +
                                            std::to_string(static_cast<int>(kMaxSamplesPerCycle)));
    }
    if (settings_.step.kind == WindowStep::Kind::Samples && settings_.step.samples == 0) {
        throw RecordError::inFile(file, "the window step must be at least one sample");
    }
}

void RecordingAnalysis::run(const std::function<void(const GroupWindow&)>& sink) const {
    WindowAssembly assembly(*this);
    const std::vector<std::size_t>& channels = assembly.channels();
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
