// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/frequency_meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::recording {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Enough remembered cycles for windows a sample apart over two cycles of a
// fast recorder; slower steps take only the few they meet.
constexpr std::size_t kMostRemembered = 1 << 14;

bool finite(std::complex<double> x) {
    return std::isfinite(x.real()) && std::isfinite(x.imag());
}

// An angle into (−π, π].
double wrapped(double radians) {
    const double turns = std::round(radians / kTwoPi);
    return radians - turns * kTwoPi;
}

// atan2(y, x). Nearly every turn measured is within a few degrees of a whole
// cycle, where a short series is exact to the last bits that matter and
// several times cheaper than the library's routine.
double angleOf(double x, double y) {
    if (x > 0.0 && std::abs(y) <= 0.0625 * x) {
        const double u = y / x;
        const double u2 = u * u;
        // atan u = u − u³/3 + u⁵/5 − …; the first term left out is below
        // 0.0625¹⁵ / 15, some 1e-19.
        double sum = 1.0 / 13.0;
        for (const double k : {11.0, 9.0, 7.0, 5.0, 3.0}) {
            sum = 1.0 / k - u2 * sum;
        }
        return u * (1.0 - u2 * sum);
    }
    return std::atan2(y, x);
}

// The frequency near `hz` at which a phasor taken at `hz` turns from `older`
// to `newer` in `seconds`: the turn beyond a whole number of cycles of `hz`.
double frequencyBetween(std::complex<double> newer, std::complex<double> older, double seconds,
                        double hz) {
    // newer · conj(older), written out: the library's product guards against
    // infinities these never hold.
    const double x = newer.real() * older.real() + newer.imag() * older.imag();
    const double y = newer.imag() * older.real() - newer.real() * older.imag();
    return hz + wrapped(angleOf(x, y) - kTwoPi * hz * seconds) / (kTwoPi * seconds);
}

}  // namespace

std::string frequencyGapText(FrequencyGap gap) {
    switch (gap) {
        case FrequencyGap::TooEarly:
            return "fewer than the three cycles measured lie before them";
        case FrequencyGap::TooFewSamples:
            return "the samples lie too far apart to measure it";
        case FrequencyGap::MissingData:
            return "a sample of the three cycles measured is missing";
        case FrequencyGap::NoSignal:
            return "no group has a positive sequence strong enough to measure";
        case FrequencyGap::Unsteady:
            return "the signal changes within the three cycles measured";
        case FrequencyGap::OutOfRange:
            return "the signal runs further from the declared frequency than a system runs";
        case FrequencyGap::None:
            break;
    }
    return {};
}

struct FrequencyMeter::Cycles {
    std::array<std::complex<double>, 3> values;  ///< newest first
    std::array<std::size_t, 3> lags{};
    double newer = 0.0;  ///< seconds between the first two cycles' ends
    double older = 0.0;  ///< between the last two
    double least = 0.0;  ///< the smallest of the three magnitudes
    double most = 0.0;   ///< the largest
};

FrequencyMeter::FrequencyMeter(std::vector<MeteredGroup> groups, const MeterSettings& settings)
    : groups_(std::move(groups)), settings_(settings), remembered_(groups_.size()) {}

bool FrequencyMeter::inRange(double hz) const {
    return hz >= settings_.declaredHz / kRange && hz <= settings_.declaredHz * kRange;
}

std::complex<double> FrequencyMeter::positiveSequence(CycleSource& source, std::size_t candidate,
                                                      std::size_t lag, double frequencyHz) {
    const bool base = frequencyHz == settings_.baseHz;
    const std::uint64_t end = source.newest() + 1 - lag;
    std::vector<Remembered>& ring = remembered_[candidate];
    if (base && !ring.empty()) {
        const Remembered& held = ring[end % ring.size()];
        if (held.end == end) {
            return held.value;
        }
    }
    const std::array<std::size_t, 3>& phases = groups_[candidate].phases;
    const std::complex<double> pa = source.phasor(phases[0], lag, frequencyHz);
    std::complex<double> pb = source.phasor(phases[1], lag, frequencyHz);
    std::complex<double> pc = source.phasor(phases[2], lag, frequencyHz);
    if (settings_.rotation == PhaseRotation::ACB) {
        std::swap(pb, pc);
    }
    // (A + a·B + a²·C) / 3 with a = 1∠120°, written out: the library's
    // complex product guards against infinities this never holds.
    constexpr double kHalfRoot3 = std::numbers::sqrt3 / 2.0;
    const double sumRe = pb.real() + pc.real();
    const double sumIm = pb.imag() + pc.imag();
    const double diffRe = pb.real() - pc.real();
    const double diffIm = pb.imag() - pc.imag();
    const std::complex<double> value((pa.real() - 0.5 * sumRe - kHalfRoot3 * diffIm) / 3.0,
                                     (pa.imag() - 0.5 * sumIm + kHalfRoot3 * diffRe) / 3.0);
    if (base && !ring.empty()) {
        ring[end % ring.size()] = {end, value};
    }
    return value;
}

FrequencyGap FrequencyMeter::takeCycles(CycleSource& source, std::size_t candidate,
                                        double frequencyHz, Cycles& cycles) {
    const double period = 1.0 / frequencyHz;
    const std::size_t first = source.lagNearest(0, period);
    if (first == 0 || !source.holdsCycle(first, frequencyHz)) {
        return FrequencyGap::TooEarly;
    }
    const std::size_t second = source.lagNearest(first, period);
    if (second <= first || !source.holdsCycle(second, frequencyHz)) {
        return FrequencyGap::TooEarly;
    }
    if (frequencyHz == settings_.baseHz && remembered_[candidate].empty()) {
        // Two cycles of windows a sample apart, and a few over.
        remembered_[candidate].resize(std::min(second + 8, kMostRemembered));
    }
    cycles.lags = {0, first, second};
    for (const std::size_t lag : cycles.lags) {
        if (!source.resolvesCycle(lag, frequencyHz)) {
            return FrequencyGap::TooFewSamples;
        }
    }
    double least = INFINITY;
    double most = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        cycles.values[k] = positiveSequence(source, candidate, cycles.lags[k], frequencyHz);
        if (!finite(cycles.values[k])) {
            return FrequencyGap::MissingData;
        }
        const double norm = std::norm(cycles.values[k]);
        least = std::min(least, norm);
        most = std::max(most, norm);
    }
    cycles.least = std::sqrt(least);
    cycles.most = std::sqrt(most);
    cycles.newer = source.secondsBefore(first);
    cycles.older = source.secondsBefore(second) - cycles.newer;
    return FrequencyGap::None;
}

bool FrequencyMeter::live(const CycleSource& source, std::size_t group,
                          const Cycles& cycles) const {
    const double least = cycles.least;
    const double floor =
        std::max(source.noSignalFloor(group), kLiveShare * source.largestRms(group));
    if (!(least > floor)) {
        return false;
    }
    // A step's rounding is noise of step/√12 on each sample; over a cycle of
    // n samples of three phases it turns the positive sequence by
    // step / (6·|V1|·√n) radians (one sigma), and the reading, which weighs
    // three cycles' angles by 1.5, 2 and 0.5, by √6.5 times that over a cycle.
    const double step = source.stepOf(group);
    const double perCycle = static_cast<double>(cycles.lags[1]);
    const double spread =
        std::sqrt(6.5) * step / (6.0 * least * std::sqrt(perCycle)) * settings_.declaredHz / kTwoPi;
    return spread <= kResolvedShare * settings_.declaredHz;
}

FrequencyReading FrequencyMeter::readGroup(CycleSource& source, std::size_t candidate) {
    const std::size_t group = groups_[candidate].group;
    double hz = settings_.baseHz;
    Cycles cycles;
    double newer = 0.0;
    double older = 0.0;
    double reading = 0.0;
    for (int measured = 0;; ++measured) {
        Cycles again;
        const FrequencyGap gap = takeCycles(source, candidate, hz, measured == 0 ? cycles : again);
        if (gap == FrequencyGap::TooFewSamples && measured > 0) {
            // Too sparse for cycles off the record's own: the first stands.
            break;
        }
        if (gap != FrequencyGap::None) {
            return {std::nullopt, gap, group};
        }
        if (measured > 0) {
            cycles = again;
        }
        if (!live(source, group, cycles)) {
            return {std::nullopt, FrequencyGap::NoSignal, group};
        }
        newer = frequencyBetween(cycles.values[0], cycles.values[1], cycles.newer, hz);
        older = frequencyBetween(cycles.values[1], cycles.values[2], cycles.older, hz);
        if (measured == 0 && !inRange(newer)) {
            // A turn beyond half a cycle reads as one short of it: the
            // phasor half a cycle back tells which whole number of cycles
            // the signal turned.
            const std::size_t half = source.lagNearest(0, 0.5 / hz);
            if (half > 0 && half < cycles.lags[1]) {
                const std::complex<double> halfway = positiveSequence(source, candidate, half, hz);
                const double coarse =
                    frequencyBetween(cycles.values[0], halfway, source.secondsBefore(half), hz);
                if (std::isfinite(coarse)) {
                    newer += std::round((coarse - newer) * cycles.newer) / cycles.newer;
                    older += std::round((coarse - older) * cycles.older) / cycles.older;
                }
            }
        }
        reading = newer + (newer - older) * cycles.newer / (cycles.newer + cycles.older);
        if (!std::isfinite(reading) || !(reading > 0.0)) {
            return {std::nullopt, FrequencyGap::Unsteady, group};
        }
        const double moved = std::abs(reading - hz);
        if ((measured == 0 && moved <= settings_.band * hz) || moved <= kSettledShare * hz ||
            !inRange(reading)) {
            break;
        }
        if (measured == kMeasuredAgain) {
            return {std::nullopt, FrequencyGap::Unsteady, group};
        }
        hz = reading;
    }
    if (std::abs(newer - older) > kAgreementShare * settings_.declaredHz ||
        cycles.most > cycles.least * (1.0 + kSteadyShare)) {
        return {std::nullopt, FrequencyGap::Unsteady, group};
    }
    if (!inRange(reading)) {
        return {std::nullopt, FrequencyGap::OutOfRange, group, reading};
    }
    return {reading, FrequencyGap::None, group};
}

FrequencyReading FrequencyMeter::read(CycleSource& source) {
    FrequencyReading first;
    for (std::size_t c = 0; c < groups_.size(); ++c) {
        const FrequencyReading reading = readGroup(source, c);
        if (reading.hz) {
            return reading;
        }
        // What the first group says stands, unless a later one has more to
        // say than that it has no signal.
        if (c == 0 ||
            (first.gap == FrequencyGap::NoSignal && reading.gap != FrequencyGap::NoSignal &&
             reading.gap != FrequencyGap::TooEarly)) {
            first = reading;
        }
    }
    return first;
}

}  // namespace trivane::recording
