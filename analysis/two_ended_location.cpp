// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/two_ended_location.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "comtrade/record.h"
#include "comtrade/record_error.h"

namespace trivane::analysis {
namespace {

using Complex = std::complex<double>;

// A root this far beyond either end still counts as on the line: the
// estimates at two ends never agree to the last digit.
constexpr double kLineSlack = 0.05;

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// Within (−180, 180].
double wrapped(double angleDegrees) {
    double a = std::remainder(angleDegrees, 360.0);
    return a <= -180.0 ? a + 360.0 : a;
}

bool finite(Complex z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

bool onLine(double m) {
    return m >= -kLineSlack && m <= 1.0 + kLineSlack;
}

TwoEndedLocation located(TwoEndedMethod method, double m, const LineModel& line,
                         std::optional<double> angle) {
    return {method, m, m * line.length, angle, std::nullopt};
}

// One record as the location reads it: its analysis, the order of the
// phasors its summary's windows hold, and its samples' times.
struct EndRecord {
    const recording::EstimateRun& run;
    std::vector<std::size_t> channels;
    std::vector<double> times;
};

std::vector<double> sampleTimes(const comtrade::RecordSource& source, comtrade::ValueBasis basis) {
    std::vector<double> times;
    comtrade::RecordReader reader(source, basis);
    comtrade::ChannelBlock block;
    try {
        while (reader.readChannels(block, {}, 16384)) {
            times.insert(times.end(), block.seconds.begin(),
                         block.seconds.begin() + static_cast<std::ptrdiff_t>(block.count));
        }
    } catch (const comtrade::RecordError&) {
        if (times.empty()) {
            throw;
        }
        // The summary was made from the samples before the break, as these are.
    }
    return times;
}

EndRecord endOf(const recording::EstimateRun& run) {
    return {run, EventSummaryBuilder(run, {}).channels(),
            sampleTimes(run.source(), run.settings().basis)};
}

// e^(jωτ), where τ is the instant the window ending at `end` takes its
// angles from: what the estimator makes of cos(ωt) on the record's own
// sample times there. A window's phasor times its conjugate is the phasor
// with angles from the record's first sample.
std::optional<Complex> windowPhase(const EndRecord& end, double endSeconds) {
    const recording::EstimateRun& run = end.run;
    const double omega = 2.0 * std::numbers::pi * run.frequencyHz();
    const auto& t = end.times;
    const auto last = std::upper_bound(t.begin(), t.end(), endSeconds + 1e-9 / run.frequencyHz());
    auto first = std::lower_bound(
        t.begin(), last,
        endSeconds - recording::PhasorEstimator::historySeconds(run.frequencyHz()));
    first -=
        std::min<std::ptrdiff_t>(first - t.begin(), recording::SampleHistory::kNodesBefore + 4);
    recording::PhasorEstimator estimator(run.settings().filter, run.frequencyHz(), 1,
                                         run.samplesPerCycle());
    for (auto it = first; it != last; ++it) {
        const double value = std::cos(omega * *it);
        estimator.push(*it, &value);
    }
    if (!estimator.ready()) {
        return std::nullopt;
    }
    const Complex x = estimator.estimate(0);
    if (!(std::abs(x) > 0.0) || !finite(x)) {
        return std::nullopt;
    }
    return x / std::abs(x);
}

// The positive-sequence voltage and current of a window, in volts and
// amperes, with angles from the record's first sample.
std::optional<EndQuantities> quantitiesOf(const EndRecord& end, const WindowSnapshot& window,
                                          std::size_t currentGroup, std::size_t voltageGroup) {
    const auto phase = windowPhase(end, window.seconds);
    if (!phase) {
        return std::nullopt;
    }
    const auto& groups = end.run.groups();
    const auto& analog = end.run.source().config.analog;
    const Complex a = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);
    const bool acb = end.run.settings().rotation == PhaseRotation::ACB;
    const auto positive = [&](std::size_t group) {
        std::array<Complex, 3> p;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t channel = groups[group].channels[k];
            const auto slot = static_cast<std::size_t>(
                std::find(end.channels.begin(), end.channels.end(), channel) -
                end.channels.begin());
            p[k] = window.phasors[slot] * unitScale(analog[channel].unit);
        }
        return (p[0] + (acb ? a * a : a) * p[1] + (acb ? a : a * a) * p[2]) / 3.0 *
               std::conj(*phase);
    };
    EndQuantities q{positive(voltageGroup), positive(currentGroup)};
    if (!finite(q.voltage) || !finite(q.current)) {
        return std::nullopt;
    }
    return q;
}

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

std::string_view twoEndedMethodName(TwoEndedMethod method) {
    return method == TwoEndedMethod::Synchronised ? "synchronised" : "unsynchronised";
}

std::optional<TwoEndedLocation> locateSynchronised(const EndQuantities& local,
                                                   const EndQuantities& remote,
                                                   const LineModel& line) {
    const Complex through = line.z1 * (local.current + remote.current);
    const double weight = std::norm(through);
    if (!(weight > 0.0)) {
        return std::nullopt;
    }
    const Complex rest = local.voltage - remote.voltage + line.z1 * remote.current;
    const double m = (rest * std::conj(through)).real() / weight;
    if (!std::isfinite(m)) {
        return std::nullopt;
    }
    return located(TwoEndedMethod::Synchronised, m, line, 0.0);
}

std::optional<TwoEndedLocation> locateUnsynchronised(const EndQuantities& local,
                                                     const EndQuantities& remote,
                                                     const LineModel& line,
                                                     std::optional<double> expectedAngleDegrees) {
    // |a − m·b| = |c + m·d|
    const Complex a = local.voltage;
    const Complex b = line.z1 * local.current;
    const Complex c = remote.voltage - line.z1 * remote.current;
    const Complex d = line.z1 * remote.current;
    const double qa = std::norm(b) - std::norm(d);
    const double qb = -2.0 * ((a * std::conj(b)).real() + (c * std::conj(d)).real());
    const double qc = std::norm(a) - std::norm(c);
    std::vector<double> roots;
    const double scale = std::norm(b) + std::norm(d);
    if (!(scale > 0.0)) {
        return std::nullopt;
    }
    if (std::abs(qa) <= 1e-12 * scale) {
        if (qb != 0.0) {
            roots.push_back(-qc / qb);
        }
    } else {
        // Estimates may leave the discriminant a rounding below zero, where
        // the two sides come nearest at the double root.
        const double discriminant = std::max(0.0, qb * qb - 4.0 * qa * qc);
        const double root = std::sqrt(discriminant);
        // The form that loses no digits to cancellation.
        const double q = -0.5 * (qb + (qb >= 0.0 ? root : -root));
        roots.push_back(q / qa);
        if (q != 0.0) {
            roots.push_back(qc / q);
        }
    }
    // The fault's voltage seen from each end; where it is all but nothing
    // (a bolted three-phase fault), it has no angle to compare.
    const double voltages = std::max(std::abs(a), std::abs(c));
    const auto angleAt = [&](double m) -> std::optional<double> {
        const Complex here = a - m * b;
        const Complex there = c + m * d;
        if (!(std::min(std::abs(here), std::abs(there)) > 1e-6 * voltages)) {
            return std::nullopt;
        }
        return degrees(std::arg(here / there));
    };
    std::vector<TwoEndedLocation> found;
    for (const double m : roots) {
        if (std::isfinite(m)) {
            found.push_back(located(TwoEndedMethod::Unsynchronised, m, line, angleAt(m)));
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    // On the line first; of two there, the one the pre-fault angle points to;
    // else the one nearer the line's middle.
    const auto rank = [&](const TwoEndedLocation& x) {
        const double off = std::max({0.0, -x.perUnit, x.perUnit - 1.0});
        const double angle =
            expectedAngleDegrees && x.synchronisationAngleDegrees
                ? std::abs(wrapped(*x.synchronisationAngleDegrees - *expectedAngleDegrees))
                : std::abs(x.perUnit - 0.5);
        return std::pair{onLine(x.perUnit) ? 0.0 : off + 1.0, angle};
    };
    std::sort(found.begin(), found.end(),
              [&](const auto& x, const auto& y) { return rank(x) < rank(y); });
    TwoEndedLocation best = found.front();
    if (found.size() > 1 && onLine(found[1].perUnit)) {
        best.otherPerUnit = found[1].perUnit;
    }
    return best;
}

std::optional<double> prefaultSynchronisationAngle(const EndQuantities& local,
                                                   const EndQuantities& remote,
                                                   const LineModel& line) {
    const Complex predicted = local.voltage - line.z1 * local.current;
    if (!(std::abs(local.current) > 0.0) || !(std::abs(remote.voltage) > 0.0) ||
        !finite(predicted)) {
        return std::nullopt;
    }
    return degrees(std::arg(predicted / remote.voltage));
}

const std::optional<TwoEndedLocation>& TwoEndedFinding::preferred() const {
    if (synchronisedStands || !unsynchronised) {
        return synchronised;
    }
    return unsynchronised;
}

std::vector<TwoEndedFinding> locateFromBothEnds(const recording::EstimateRun& local,
                                                const EventSummary& localSummary,
                                                const recording::EstimateRun& remote,
                                                const EventSummary& remoteSummary,
                                                const RecordAlignment& alignment,
                                                const LineModel& line) {
    std::vector<TwoEndedFinding> findings;
    const double frequency = local.frequencyHz();
    const double period = 1.0 / frequency;
    const EndRecord localEnd = endOf(local);
    const EndRecord remoteEnd = endOf(remote);
    const bool sameFrequency = std::abs(remote.frequencyHz() - frequency) <= 1e-9 * frequency;
    // The remote's angles from its first sample, onto the local's.
    const Complex shift =
        std::polar(1.0, -2.0 * std::numbers::pi * frequency * alignment.offsetSeconds);
    for (std::size_t i = 0; i < localSummary.faults.size(); ++i) {
        const FaultFinding& here = localSummary.faults[i];
        if (!here.kind) {
            continue;
        }
        TwoEndedFinding finding;
        finding.localFault = i;
        const double inception = here.detection.inceptionSeconds;
        for (std::size_t j = 0; j < remoteSummary.faults.size(); ++j) {
            const double there =
                remoteSummary.faults[j].detection.inceptionSeconds + alignment.offsetSeconds;
            if (std::abs(there - inception) <= period) {
                finding.remoteFault = j;
                break;
            }
        }
        if (!finding.remoteFault) {
            finding.caveat =
                "the remote record shows no fault within a cycle of this one on the "
                "local record's time";
            findings.push_back(finding);
            continue;
        }
        const FaultFinding& far = remoteSummary.faults[*finding.remoteFault];
        if (!here.voltageGroup || !far.voltageGroup) {
            finding.caveat = "both ends need their voltages";
            findings.push_back(finding);
            continue;
        }
        if (!sameFrequency) {
            finding.caveat = "the two records are estimated at different frequencies";
            findings.push_back(finding);
            continue;
        }
        const auto near =
            quantitiesOf(localEnd, here.detection.fault, here.group, *here.voltageGroup);
        auto away = quantitiesOf(remoteEnd, far.detection.fault, far.group, *far.voltageGroup);
        if (!near || !away) {
            finding.caveat = "a fault window is a gap";
            findings.push_back(finding);
            continue;
        }
        away->voltage *= shift;
        away->current *= shift;
        if (here.detection.prefault && far.detection.prefault) {
            const auto nearBefore =
                quantitiesOf(localEnd, *here.detection.prefault, here.group, *here.voltageGroup);
            auto awayBefore =
                quantitiesOf(remoteEnd, *far.detection.prefault, far.group, *far.voltageGroup);
            if (nearBefore && awayBefore) {
                awayBefore->voltage *= shift;
                awayBefore->current *= shift;
                finding.prefaultAngleDegrees =
                    prefaultSynchronisationAngle(*nearBefore, *awayBefore, line);
            }
        }
        finding.synchronised = locateSynchronised(*near, *away, line);
        finding.unsynchronised =
            locateUnsynchronised(*near, *away, line, finding.prefaultAngleDegrees);
        const bool oneTimeBase =
            alignment.by == AlignmentBasis::Clocks || alignment.by == AlignmentBasis::Given;
        // Where the fault leaves no angle, the load before it tells.
        const std::optional<double> angle =
            finding.unsynchronised && finding.unsynchronised->synchronisationAngleDegrees
                ? finding.unsynchronised->synchronisationAngleDegrees
                : finding.prefaultAngleDegrees;
        const double apart = angle ? wrapped(*angle) : 0.0;
        finding.synchronisedStands =
            finding.synchronised && oneTimeBase && angle && std::abs(apart) <= kSynchronisedDegrees;
        if (!finding.synchronised || !finding.unsynchronised) {
            finding.caveat = "the ends' currents give no solution for one method";
        } else if (!oneTimeBase) {
            finding.caveat =
                "the ends are aligned on the fault's inception, which holds to about a sample (" +
                fixed(360.0 * frequency * alignment.toleranceSeconds / 2.0, 0) +
                " deg): the synchronised result may be off by as much, the unsynchronised one "
                "does not depend on it";
        } else if (!angle) {
            finding.caveat =
                "the fault leaves no voltage and no load flowed before it: nothing "
                "shows whether the ends share a time base";
        } else if (!finding.synchronisedStands) {
            finding.caveat =
                std::string(alignment.by == AlignmentBasis::Clocks ? "on the clocks' time base"
                                                                   : "with the offset given") +
                " the ends' phasors stand " + fixed(apart, 1) +
                " deg apart, as if the time base were " + fixed(apart / 360.0 / frequency, 6) +
                " s off: the synchronised result does not stand";
        }
        if (finding.unsynchronised && finding.unsynchronised->otherPerUnit) {
            finding.caveat +=
                std::string(finding.caveat.empty() ? "" : "; ") + "the magnitudes fit at " +
                fixed(*finding.unsynchronised->otherPerUnit * line.length, 2) + " too" +
                (finding.prefaultAngleDegrees
                     ? ", and the load before the fault chose between them"
                     : ", and no load before the fault chooses between them");
        }
        findings.push_back(finding);
    }
    return findings;
}

}  // namespace trivane::analysis
