// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fault_detection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace trivane::analysis {
namespace {

constexpr double kLoadShare = 0.25;           // of the load's peak, for a phase
constexpr double kResidualLoadShare = 0.10;   // of the load's peak, for the residual
constexpr double kVoltageShare = 0.08;        // of the voltage's peak: the fault's signature
constexpr double kNoiseMargin = 3.0;          // times the quiet cycle's largest value
constexpr double kTraceBackShare = 0.25;      // of the threshold, tracing inception back
constexpr double kVoltageTraceShare = 0.5;    // of the voltage's: what a load change moves
constexpr double kFaultShare = 0.05;          // of the event's current: dead, or the same
constexpr double kBackShare = 0.10;           // of the load: back at the pre-fault value
constexpr double kEndShare = 0.20;            // of a phase's level in the event: it has ended
constexpr double kFallAwayShare = 0.5;        // of a phase\'s level in a stage: falling away
constexpr double kSignatureLead = 0.25;       // of a cycle: a signature after another change
constexpr double kPendingPeriods = 4.5;       // windows held until no end can come before them
constexpr double kExamineCycles = 10.0;       // the cycles of an event fitted and measured
constexpr double kSoonCycles = 3.0;           // back within this many: a brief transient
constexpr double kSineShare = 0.5;            // fundamental over RMS: a cycle that is no noise
constexpr double kKinkShare = 0.25;           // of (ω·Δt)² times the change: a kink
constexpr double kCarryingShare = 0.25;       // of the largest phase: a phase carrying current
constexpr double kRepeatShare = 0.3;          // of a cycle's RMS: what changes in the next
constexpr std::size_t kSaturatedWindows = 3;  // running, to tell saturation from a change
constexpr double kSaturatedShare = 0.4;       // of the clean fundamental a saturated CT keeps
constexpr std::size_t kRecentWindows = 12;    // three cycles of quarter-cycle windows
constexpr std::size_t kLoadWindows = 3;
constexpr double kOffsetShare = 1e-3;  // of a cycle's samples, an offset worth removing
constexpr double kOffsetGone = 1e-6;   // of a phasor: an offset that no longer shows
constexpr double kNever = std::numeric_limits<double>::infinity();

bool finiteWindow(const WindowSnapshot& window, const std::array<std::size_t, 3>& slots) {
    for (const std::size_t s : slots) {
        const std::complex<double> x = window.phasors[s];
        if (!std::isfinite(x.real()) || !std::isfinite(x.imag())) {
            return false;
        }
    }
    return true;
}

// The full-cycle phasor `phasor` of the N samples ending at `end`, less what
// a decaying offset in them adds to it. The offset is found from the sums of
// the even and of the odd samples, in which a sine over a whole cycle
// cancels: their ratio is the offset's decay per sample, and either gives its
// size. Exact for one decaying exponential; a phasor without an offset, or
// with a constant one, is left as it is.
std::complex<double> withoutDecayingOffset(const recording::SampleRing& ring, std::size_t channel,
                                           std::uint64_t end, std::size_t n,
                                           std::complex<double> phasor) {
    double even = 0.0;
    double odd = 0.0;
    const std::uint64_t start = end + 1 - n;
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        even += ring.value(channel, start + k);
        odd += ring.value(channel, start + k + 1);
    }
    const double size = static_cast<double>(n) / 2.0 * std::abs(phasor);
    if (!(std::abs(even) > kOffsetShare * size)) {
        return phasor;
    }
    const double decay = odd / even;
    if (!(decay > 0.0 && decay < 1.0)) {
        return phasor;
    }
    const double whole = 1.0 - std::pow(decay, static_cast<double>(n));
    const double first = even * (1.0 - decay * decay) / whole;
    const std::complex<double> turn =
        std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(n));
    return phasor -
           std::numbers::sqrt2 / static_cast<double>(n) * first * whole / (1.0 - decay * turn);
}

bool sameKind(const std::optional<FaultKind>& a, const std::optional<FaultKind>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

FaultDetector::FaultDetector(const DetectorSettings& settings, WindowAt windowAt,
                             WindowAt halfWindowAt)
    : settings_(settings),
      period_(1.0 / settings.frequencyHz),
      omega_(2.0 * std::numbers::pi * settings.frequencyHz),
      tolerance_(1e-6 / settings.frequencyHz),
      windowAt_(std::move(windowAt)),
      halfWindowAt_(std::move(halfWindowAt)),
      voltageThreshold_(kNever) {}

double FaultDetector::largestOf(const WindowSnapshot& window) const {
    const auto& s = settings_.currentSlots;
    return std::sqrt(std::max({std::norm(window.phasors[s[0]]), std::norm(window.phasors[s[1]]),
                               std::norm(window.phasors[s[2]])}));
}

// The largest superimposed phase value and the superimposed residual of a
// sample already passed.
std::array<double, 2> FaultDetector::superimposedAt(const recording::SampleRing& ring,
                                                    std::uint64_t index) const {
    const double t = ring.time(index);
    double largest = 0.0;
    double residual = 0.0;
    for (const std::size_t s : settings_.currentSlots) {
        const auto before = ring.valueAt(s, t - period_);
        if (!before) {
            return {0.0, 0.0};
        }
        const double d = ring.value(s, index) - *before;
        largest = std::max(largest, std::abs(d));
        residual += d;
    }
    return {largest, std::abs(residual)};
}

// How far the voltages measured with the currents moved against a cycle
// earlier, at a sample already passed.
double FaultDetector::voltageChangeAt(const recording::SampleRing& ring,
                                      std::uint64_t index) const {
    if (!settings_.voltageSlots) {
        return 0.0;
    }
    const double t = ring.time(index);
    double largest = 0.0;
    for (const std::size_t s : *settings_.voltageSlots) {
        const auto before = ring.valueAt(s, t - period_);
        if (!before) {
            return 0.0;
        }
        const double d = std::abs(ring.value(s, index) - *before);
        largest = d > largest ? d : largest;
    }
    return largest;
}

bool FaultDetector::armed() const {
    return quarterPeaks_.size() >= kQuarters || (earlyWatch_ && !anyEvent_);
}

void FaultDetector::addSample(const recording::SampleRing& ring, std::uint64_t index,
                              const CycleBack& back) {
    if (!firstSeen_) {
        firstSeen_ = ring.time(index);
    }
    if (!back.valid) {
        // The first cycle: its peak is the load until a window gives it.
        for (const std::size_t s : settings_.currentSlots) {
            const double x = std::abs(ring.value(s, index));
            firstPeak_ = x > firstPeak_ ? x : firstPeak_;
        }
        return;
    }
    if (!earlyDecided_) {
        earlyDecided_ = true;
        firstBack_ = index;
        // A cycle of clean sine (or of nothing) is enough to see a change
        // against; noise is not.
        earlyWatch_ = true;
        const double t = ring.time(index);
        for (const std::size_t s : settings_.currentSlots) {
            const auto rms = ring.rms(s, t - period_, t);
            std::complex<double> sum;
            double span = 0.0;
            const auto from = ring.atOrBefore(t - period_);
            for (std::uint64_t n = from ? *from + 1 : ring.oldest() + 1; n <= index; ++n) {
                const double dt = ring.time(n) - ring.time(n - 1);
                sum += ring.value(s, n) * std::polar(dt, -omega_ * ring.time(n));
                span += dt;
            }
            const double fundamental =
                span > 0.0 ? std::abs(sum) * std::numbers::sqrt2 / span : 0.0;
            if (!rms || !std::isfinite(*rms) ||
                (*rms > settings_.floor && !(fundamental >= kSineShare * *rms))) {
                earlyWatch_ = false;
            }
        }
        if (settings_.voltageSlots) {
            for (const std::size_t s : *settings_.voltageSlots) {
                const auto rms = ring.rms(s, t - period_, t);
                if (rms && std::isfinite(*rms)) {
                    voltagePeak_ = std::max(voltagePeak_, std::numbers::sqrt2 * *rms);
                }
            }
        }
        updateThresholds();
        if (earlyWatch_ && !armedFrom_) {
            armedFrom_ = t;
        }
    }
    double largest = 0.0;
    double residual = 0.0;
    for (const std::size_t s : settings_.currentSlots) {
        const double before = ring.value(s, back.index) * (1.0 - back.weight) +
                              ring.value(s, back.index + 1) * back.weight;
        const double d = ring.value(s, index) - before;
        largest = std::max(largest, std::abs(d));
        residual += d;
    }
    residual = std::abs(residual);
    if (state_ == State::Faulted) {
        if (!signatureFound_) {
            watchSignature(ring, index, residual, back);
        }
        return;
    }
    if (ring.time(index) < holdoffUntil_) {
        return;
    }
    const bool beyond = largest > threshold_ || residual > residualThreshold_;
    if (state_ == State::Idle) {
        if (!armed() || !beyond) {
            // A missing value (NaN) leaves the quiet level as it was.
            quarterPeak_ = largest > quarterPeak_ ? largest : quarterPeak_;
            quarterResidualPeak_ =
                residual > quarterResidualPeak_ ? residual : quarterResidualPeak_;
            ++quarterSamples_;
            return;
        }
        state_ = State::Confirming;
        trigger_ = {true, index, ring.time(index) + period_ / 2, 0, 0};
    }
    ++trigger_.seen;
    trigger_.exceeded += beyond ? 1 : 0;
    if (ring.time(index) >= trigger_.until) {
        if (2 * trigger_.exceeded >= trigger_.seen) {
            confirm(ring);
        } else {
            state_ = State::Idle;
        }
        trigger_.active = false;
    }
}

void FaultDetector::updateThresholds() {
    noise_ = {0.0, 0.0};
    // The newest quarter may already hold the start of a fault that has not
    // yet crossed the threshold; the cycle before it is the quiet one.
    for (std::size_t q = 0; q + 1 < quarterPeaks_.size(); ++q) {
        noise_[0] = std::max(noise_[0], quarterPeaks_[q][0]);
        noise_[1] = std::max(noise_[1], quarterPeaks_[q][1]);
    }
    const double load = loadPeaks_.empty() ? firstPeak_ : loadPeaks_.front();
    const double floorPeak = std::numbers::sqrt2 * settings_.floor;
    threshold_ = std::max({floorPeak, kLoadShare * load, kNoiseMargin * noise_[0]});
    residualThreshold_ = std::max({floorPeak, kResidualLoadShare * load, kNoiseMargin * noise_[1]});
    voltageThreshold_ = voltagePeak_ > 0.0 ? kVoltageShare * voltagePeak_ : kNever;
}

std::uint64_t FaultDetector::traceBack(const recording::SampleRing& ring, std::uint64_t from,
                                       double limit, double phaseLevel, double residualLevel,
                                       double voltageLevel) const {
    std::uint64_t first = from;
    while (first > ring.oldest() && ring.time(first - 1) >= limit) {
        const auto [largest, residual] = superimposedAt(ring, first - 1);
        if (!(largest > phaseLevel || residual > residualLevel ||
              voltageChangeAt(ring, first - 1) > voltageLevel)) {
            break;
        }
        --first;
    }
    return first;
}

// The first sample, from the record's start up to `to`, where the waveform
// bends more than a sine of the frequency can: a change of `size` (peak)
// bends it by at least (ω·Δt)² of itself. Empty where the first sample that
// can be judged already bends: the change was there from the start.
std::optional<double> FaultDetector::firstKink(const recording::SampleRing& ring, std::uint64_t to,
                                               double size) const {
    const std::uint64_t start = ring.oldest();
    for (std::uint64_t n = start + 2; n <= to; ++n) {
        const double dt = ring.time(n) - ring.time(n - 1);
        const double turn = 2.0 * std::cos(omega_ * dt);
        double bend = 0.0;
        for (const std::size_t s : settings_.currentSlots) {
            const double e =
                std::abs(ring.value(s, n) - turn * ring.value(s, n - 1) + ring.value(s, n - 2));
            bend = e > bend ? e : bend;
        }
        if (bend > kKinkShare * (omega_ * dt) * (omega_ * dt) * size) {
            if (n == start + 2) {
                return std::nullopt;
            }
            return ring.time(n);
        }
    }
    return std::nullopt;
}

void FaultDetector::confirm(const recording::SampleRing& ring) {
    const std::uint64_t candidate = trigger_.candidate;
    const double traceLimit = ring.time(candidate) - period_ / 4;
    const double phaseLevel =
        std::max(kTraceBackShare * threshold_, 0.5 * kNoiseMargin * noise_[0]);
    const double residualLevel =
        std::max(kTraceBackShare * residualThreshold_, 0.5 * kNoiseMargin * noise_[1]);
    const std::uint64_t first =
        traceBack(ring, candidate, traceLimit, phaseLevel, residualLevel, kNever);
    inception_ = ring.time(first);
    start_ = EventStart::Seen;
    if (!anyEvent_ && firstBack_ && first <= *firstBack_) {
        // Under way when it could first be seen: into the first cycle.
        const auto [size, residual] = superimposedAt(ring, candidate);
        const auto kink = firstKink(ring, first, std::max(size, residual));
        start_ = kink ? EventStart::FirstCycle : EventStart::AtFirstSample;
        inception_ = kink ? *kink : ring.time(ring.oldest());
    }
    anyEvent_ = true;
    change_ = inception_;
    stageFrom_ = inception_;
    prefault_.reset();
    prefaultClean_ = true;
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if (it->seconds < inception_) {
            prefault_ = *it;
            break;
        }
    }
    // Whether the fault's signature is there from the start of the change.
    std::size_t seen = 0;
    std::size_t exceeded = 0;
    for (std::uint64_t n = first; n <= ring.newest(); ++n) {
        const auto [largest, residual] = superimposedAt(ring, n);
        ++seen;
        exceeded +=
            residual > residualThreshold_ || voltageChangeAt(ring, n) > voltageThreshold_ ? 1 : 0;
    }
    signatureFound_ = 2 * exceeded >= seen;
    signature_ = {};
    pending_.clear();
    steady_.reset();
    whole_.reset();
    partial_.reset();
    firstInside_.reset();
    faultPeak_ = 0.0;
    phaseLevels_ = {};
    clearSeen_ = false;
    offsetGone_ = false;
    windowLimit_ = kNever;
    secondHarmonic_ = 0.0;
    saturation_.reset();
    saturated_ = {};
    fits_ = {};
    saturationSeen_ = {};
    saturationAt_ = {kNever, kNever, kNever};
    stages_.clear();
    previous_.reset();
    pendingKind_.reset();
    stageKnown_ = false;
    phaseEnds_ = {};
    poleOpened_ = {};
    deadAfter_ = {};
    after_.reset();
    state_ = State::Faulted;
}

void FaultDetector::watchSignature(const recording::SampleRing& ring, std::uint64_t index,
                                   double residual, const CycleBack& back) {
    double voltage = 0.0;
    if (settings_.voltageSlots) {
        for (const std::size_t s : *settings_.voltageSlots) {
            const double before = ring.value(s, back.index) * (1.0 - back.weight) +
                                  ring.value(s, back.index + 1) * back.weight;
            const double d = std::abs(ring.value(s, index) - before);
            voltage = d > voltage ? d : voltage;
        }
    }
    const bool beyond = residual > residualThreshold_ || voltage > voltageThreshold_;
    if (!signature_.active) {
        if (!beyond) {
            return;
        }
        signature_ = {true, index, ring.time(index) + period_ / 2, 0, 0};
    }
    ++signature_.seen;
    signature_.exceeded += beyond ? 1 : 0;
    if (ring.time(index) >= signature_.until) {
        if (2 * signature_.exceeded >= signature_.seen) {
            signatureSeen(ring, signature_.candidate);
        }
        signature_.active = false;
    }
}

// A fault's signature after a change that had none: the fault starts here.
void FaultDetector::signatureSeen(const recording::SampleRing& ring, std::uint64_t candidate) {
    signatureFound_ = true;
    const double limit = std::max(change_, ring.time(candidate) - period_ / 4);
    const std::uint64_t first =
        traceBack(ring, candidate, limit, kNever, kTraceBackShare * residualThreshold_,
                  kVoltageTraceShare * voltageThreshold_);
    const double at = ring.time(first);
    if (at - change_ < kSignatureLead * period_ || first <= ring.oldest()) {
        return;
    }
    inception_ = at;
    // The cycle just before the fault, where it holds no other change.
    const auto window = windowAt_(ring.time(first - 1));
    // Its first sample is a sample after the window's span begins.
    const double spacing = ring.time(first) - ring.time(first - 1);
    if (window && window->seconds - settings_.windowSeconds + spacing >= change_ - tolerance_ &&
        finiteWindow(*window, settings_.currentSlots)) {
        prefault_ = *window;
        prefaultClean_ = true;
    } else {
        prefaultClean_ = false;
    }
    stages_.clear();
    stageKnown_ = false;
    pendingKind_.reset();
    fits_ = {};
    saturationSeen_ = {};
    saturationAt_ = {kNever, kNever, kNever};
    saturation_.reset();
    saturated_ = {};
    windowLimit_ = kNever;
    secondHarmonic_ = 0.0;
    phaseLevels_ = {};
    clearSeen_ = false;
    restartWindows(at, false);
}

void FaultDetector::addTick(const recording::SampleRing& ring, double seconds,
                            const WindowSnapshot* window) {
    if (state_ == State::Faulted) {
        followFault(ring, seconds, window);
        return;
    }
    if (quarterSamples_ > 0) {
        quarterPeaks_.push_back({quarterPeak_, quarterResidualPeak_});
        if (quarterPeaks_.size() > kQuarters) {
            quarterPeaks_.pop_front();
        }
    }
    quarterPeak_ = 0.0;
    quarterResidualPeak_ = 0.0;
    quarterSamples_ = 0;
    if (window != nullptr && finiteWindow(*window, settings_.currentSlots)) {
        recent_.push_back(*window);
        if (recent_.size() > kRecentWindows) {
            recent_.pop_front();
        }
        if (state_ == State::Idle) {
            loadPeaks_.push_back(std::numbers::sqrt2 * largestOf(*window));
            if (loadPeaks_.size() > kLoadWindows) {
                loadPeaks_.pop_front();
            }
            if (settings_.voltageSlots) {
                double peak = 0.0;
                for (const std::size_t s : *settings_.voltageSlots) {
                    peak = std::max(peak, std::numbers::sqrt2 * std::abs(window->phasors[s]));
                }
                if (std::isfinite(peak)) {
                    voltagePeak_ = peak;
                }
            }
        }
    }
    if (state_ == State::Idle) {
        updateThresholds();
        if (armed() && !armedFrom_) {
            armedFrom_ = seconds;
        }
    }
}

// Whether the `n` samples ending at `end` make one cycle of evenly spaced
// samples (`n` even).
bool FaultDetector::evenCycle(const recording::SampleRing& ring, std::uint64_t end,
                              std::size_t& n) const {
    if (end <= ring.oldest()) {
        return false;
    }
    const double perCycle = period_ / (ring.time(end) - ring.time(end - 1));
    n = static_cast<std::size_t>(std::llround(perCycle));
    if (!(std::abs(perCycle - static_cast<double>(n)) <= 1e-6 * perCycle) || n % 2 != 0 || n < 4 ||
        end < ring.oldest() + n) {
        return false;
    }
    const double span = ring.time(end) - ring.time(end + 1 - n);
    return std::abs(span - period_ * static_cast<double>(n - 1) / static_cast<double>(n)) <=
           1e-6 * period_;
}

// Where the window ending at `seconds` is a whole number of evenly spaced
// samples, the fault's currents in it without their decaying offset.
bool FaultDetector::removeOffsets(const recording::SampleRing& ring, WindowSnapshot& window) const {
    const auto end = ring.atOrBefore(window.seconds);
    std::size_t n = 0;
    if (!settings_.removeOffset || offsetGone_ || !end || !evenCycle(ring, *end, n)) {
        return false;
    }
    bool changed = false;
    for (const std::size_t s : settings_.currentSlots) {
        const std::complex<double> before = window.phasors[s];
        window.phasors[s] = withoutDecayingOffset(ring, s, *end, n, before);
        changed = changed || std::abs(window.phasors[s] - before) > kOffsetGone * std::abs(before);
    }
    return changed;
}

FaultWindow FaultDetector::categoryOf(const WindowSnapshot& window) const {
    const double start = window.seconds - settings_.windowSeconds;
    return start >= stageFrom_ + period_ - tolerance_ ? FaultWindow::Steady
           : start >= stageFrom_ - tolerance_         ? FaultWindow::Whole
                                                      : FaultWindow::Partial;
}

FaultDetector::Candidate FaultDetector::candidateOf(const recording::SampleRing& ring,
                                                    const WindowSnapshot& window) {
    Candidate candidate{window, categoryOf(window), 0.0};
    const bool changed = removeOffsets(ring, candidate.window);
    // An offset only decays: once a window wholly within the fault no longer
    // shows one, the later windows need no search.
    offsetGone_ = candidate.kind != FaultWindow::Partial && !changed;
    candidate.largest = largestOf(candidate.window);
    return candidate;
}

std::array<std::complex<double>, 3> FaultDetector::superimposedOf(
    const WindowSnapshot& window) const {
    std::array<std::complex<double>, 3> delta;
    for (std::size_t p = 0; p < 3; ++p) {
        std::complex<double> load;
        if (prefault_) {
            // The load as it would have gone on, turned to the window's time.
            load = prefault_->phasors[settings_.currentSlots[p]] *
                   std::polar(1.0, omega_ * (window.seconds - prefault_->seconds));
        }
        delta[p] = window.phasors[settings_.currentSlots[p]] - load;
    }
    return delta;
}

// The second harmonic and the CT's fit of a window wholly within the event.
void FaultDetector::examine(const recording::SampleRing& ring, Candidate& candidate) {
    if (candidate.kind == FaultWindow::Partial ||
        candidate.window.seconds > stageFrom_ + kExamineCycles * period_) {
        return;
    }
    const auto end = ring.atOrBefore(candidate.window.seconds);
    std::size_t n = 0;
    if (!end || !evenCycle(ring, *end, n)) {
        return;
    }
    const std::uint64_t first = *end + 1 - n;
    cycle_.resize(n);
    for (std::size_t p = 0; p < 3; ++p) {
        const std::size_t s = settings_.currentSlots[p];
        if (!(std::abs(candidate.window.phasors[s]) >= kCarryingShare * candidate.largest) ||
            !(candidate.largest > settings_.floor)) {
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            cycle_[k] = ring.value(s, first + k);
        }
        const auto fit = fitCycle(cycle_.data(), n);
        if (!fit) {
            continue;
        }
        // An inrush repeats itself cycle after cycle, decaying slowly; a
        // waveform that does not (a ramp) has no second harmonic to speak of.
        if (candidate.kind == FaultWindow::Steady && repeats(ring, s, first, n)) {
            candidate.secondHarmonic = std::max(candidate.secondHarmonic, fit->secondHarmonicShare);
        }
        if (saturation_ || candidate.window.seconds > windowLimit_) {
            continue;
        }
        if (fit->residualShare <= kSaturationShare) {
            // The stage's first clean cycle: what the CT passed before any
            // saturation, a sine and an offset that go on as they were.
            if (!fits_[p]) {
                fits_[p] = PhaseFit{*fit, first, n};
            }
            saturationSeen_[p] = 0;
            saturationAt_[p] = kNever;
            continue;
        }
        if (!fits_[p]) {
            // Not one clean cycle since the stage began: a CT saturated
            // within it, if the windows stay so.
            saturationAt_[p] = std::min(saturationAt_[p], stageFrom_);
            confirmSaturation(p);
            continue;
        }
        const PhaseFit& clean = *fits_[p];
        // A current that has all but gone has ended, not saturated its CT.
        if (!(std::abs(candidate.window.phasors[s]) >=
              kSaturatedShare * std::abs(clean.fit.phasor))) {
            continue;
        }
        const std::uint64_t from = std::max(clean.first + clean.count, ring.oldest());
        if (from > *end) {
            continue;
        }
        cycle_.resize(static_cast<std::size_t>(*end - from + 1));
        for (std::uint64_t k = from; k <= *end; ++k) {
            cycle_[static_cast<std::size_t>(k - from)] = ring.value(s, k);
        }
        const auto departs =
            firstDeparture(clean.fit, clean.count, static_cast<std::size_t>(from - clean.first),
                           cycle_.data(), cycle_.size(), kSaturationShare);
        cycle_.resize(n);
        if (!departs) {
            continue;
        }
        const std::uint64_t at = from + *departs;
        const double predicted =
            clean.fit.predicted(static_cast<std::size_t>(at - clean.first), clean.count);
        if (!(std::abs(ring.value(s, at)) < std::abs(predicted))) {
            continue;
        }
        saturationAt_[p] = std::min(saturationAt_[p], ring.time(at));
        confirmSaturation(p);
    }
}

// Saturation lasts; a change of the fault spoils two windows and is clean
// after: only windows running that show it confirm it.
void FaultDetector::confirmSaturation(std::size_t phase) {
    saturationSeen_[phase] = saturationSeen_[phase] + 1;
    if (saturationSeen_[phase] >= kSaturatedWindows) {
        saturation_ = saturationAt_[phase];
        saturated_[phase] = true;
        windowLimit_ = std::min(windowLimit_, *saturation_ - tolerance_);
    }
}

// Whether the `n` samples from `first` are much the cycle before them again.
bool FaultDetector::repeats(const recording::SampleRing& ring, std::size_t slot,
                            std::uint64_t first, std::size_t n) const {
    if (first < ring.oldest() + n) {
        return false;
    }
    double changed = 0.0;
    double whole = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = ring.value(slot, first + k);
        const double d = x - ring.value(slot, first + k - n);
        changed += d * d;
        whole += x * x;
    }
    return changed <= kRepeatShare * kRepeatShare * whole;
}

// A different fault in two windows running, with a newly involved phase (or
// the residual) rising in the samples between, starts a new stage.
void FaultDetector::followStage(const recording::SampleRing& ring, const Candidate& candidate) {
    if (candidate.kind == FaultWindow::Partial || candidate.window.seconds > windowLimit_) {
        return;
    }
    const auto kind =
        classifyFault(superimposedOf(candidate.window), settings_.rotation, settings_.floor);
    const auto levelsOf = [this](const WindowSnapshot& window) {
        std::array<double, 4> levels{};
        std::complex<double> sum;
        for (std::size_t p = 0; p < 3; ++p) {
            const std::complex<double> x = window.phasors[settings_.currentSlots[p]];
            levels[p] = std::abs(x);
            sum += x;
        }
        levels[3] = std::abs(sum);
        return levels;
    };
    if (!stageKnown_) {
        stages_ = {{kind, stageFrom_}};
        stageKnown_ = true;
        lastStageWindow_ = candidate.window.seconds;
        stageLevels_ = levelsOf(candidate.window);
        return;
    }
    const std::optional<FaultKind>& now = stages_.back().kind;
    if (sameKind(kind, now)) {
        pendingKind_.reset();
        lastStageWindow_ = candidate.window.seconds;
        stageLevels_ = levelsOf(candidate.window);
        return;
    }
    if (!kind || !sameKind(pendingKind_, kind)) {
        pendingKind_ = kind;
        return;
    }
    pendingKind_.reset();
    // A new stage draws more current: in a newly involved phase, or in the
    // residual where ground is newly involved. A fault that ends draws less.
    const std::array<double, 4> levels = levelsOf(candidate.window);
    const double rise = threshold_ / std::numbers::sqrt2;
    for (std::size_t p = 0; p < 3; ++p) {
        // A phase that falls away is a pole opening, not a new stage.
        if (levels[p] < kFallAwayShare * stageLevels_[p] && stageLevels_[p] > rise) {
            return;
        }
    }
    std::array<bool, 3> added{};
    bool anyRise = false;
    for (std::size_t p = 0; p < 3; ++p) {
        added[p] = kind->phases[p] && (!now || !now->phases[p]);
        anyRise = anyRise || (added[p] && levels[p] > stageLevels_[p] + rise);
    }
    const bool groundAdded = kind->ground && (!now || !now->ground);
    anyRise = anyRise || (groundAdded &&
                          levels[3] > stageLevels_[3] + residualThreshold_ / std::numbers::sqrt2);
    if (!anyRise) {
        return;
    }
    const double lo = std::max(lastStageWindow_ - period_, stageFrom_ + period_);
    const auto from = ring.atOrBefore(lo);
    const auto to = ring.atOrBefore(candidate.window.seconds);
    if (!to) {
        return;
    }
    for (std::uint64_t n = from ? *from : ring.oldest(); n <= *to; ++n) {
        const double t = ring.time(n);
        double residual = 0.0;
        bool rises = false;
        for (std::size_t p = 0; p < 3; ++p) {
            const std::size_t s = settings_.currentSlots[p];
            const auto before = ring.valueAt(s, t - period_);
            if (!before) {
                break;
            }
            const double d = ring.value(s, n) - *before;
            residual += d;
            rises = rises || (added[p] && std::abs(d) > threshold_);
        }
        rises = rises || (groundAdded && std::abs(residual) > residualThreshold_);
        if (rises) {
            stages_.push_back({kind, t});
            restartWindows(t, true);
            lastStageWindow_ = candidate.window.seconds;
            return;
        }
    }
}

// Windows are judged anew from `from`, where the fault (or its stage) began.
void FaultDetector::restartWindows(double from, bool newStage) {
    if (newStage) {
        // The stage before keeps its windows: a pole opening found later
        // may show this one to be no stage.
        for (const Candidate& c : pending_) {
            if (c.window.seconds < from) {
                commit(c);
            }
        }
        previous_ = StageWindows{stageFrom_, steady_, whole_, partial_, firstInside_};
    }
    stageFrom_ = from;
    steady_.reset();
    whole_.reset();
    partial_.reset();
    firstInside_.reset();
    offsetGone_ = false;
    std::deque<Candidate> kept;
    for (Candidate& c : pending_) {
        if (c.window.seconds < from) {
            continue;
        }
        c.kind = categoryOf(c.window);
        kept.push_back(std::move(c));
    }
    pending_ = std::move(kept);
}

void FaultDetector::followFault(const recording::SampleRing& ring, double seconds,
                                const WindowSnapshot* window) {
    if (window != nullptr && finiteWindow(*window, settings_.currentSlots) &&
        window->seconds >= inception_) {
        Candidate candidate = candidateOf(ring, *window);
        examine(ring, candidate);
        followStage(ring, candidate);
        // A stage this window began is the one it is judged in.
        candidate.kind = categoryOf(candidate.window);
        faultPeak_ = std::max(faultPeak_, candidate.largest);
        for (std::size_t p = 0; p < 3; ++p) {
            phaseLevels_[p] = std::max(
                phaseLevels_[p], std::abs(candidate.window.phasors[settings_.currentSlots[p]]));
        }
        if (candidate.window.seconds >= stageFrom_) {
            if (!firstInside_ && candidate.kind != FaultWindow::Partial) {
                firstInside_ = candidate;
            }
            pending_.push_back(std::move(candidate));
        }
    }
    // A window this old ended before any end still to be found.
    while (!pending_.empty() &&
           pending_.front().window.seconds < seconds - kPendingPeriods * period_) {
        commit(pending_.front());
        pending_.pop_front();
    }
    if (window == nullptr || seconds < inception_ + period_ - tolerance_) {
        return;
    }
    const double dead = std::max(settings_.floor, kFaultShare * faultPeak_);
    watchPoles(ring, seconds, dead);
    const double preLargest = prefault_ ? largestOf(*prefault_) : 0.0;
    const double back =
        std::max({settings_.floor, kBackShare * preLargest, kFaultShare * faultPeak_});
    bool cleared = true;
    for (std::size_t p = 0; p < 3 && cleared; ++p) {
        const std::size_t s = settings_.currentSlots[p];
        const auto rms = ring.rms(s, seconds - period_, seconds);
        if (!rms || !std::isfinite(*rms)) {
            cleared = false;
            break;
        }
        const bool isDead = *rms <= dead;
        const bool isBack = prefault_ && std::abs(*rms - std::abs(prefault_->phasors[s])) <= back;
        const bool isDown = phaseLevels_[p] > dead && *rms <= kEndShare * phaseLevels_[p];
        cleared = isDead || isBack || isDown;
    }
    if (!cleared) {
        clearSeen_ = false;
    } else if (!clearSeen_) {
        clearSeen_ = true;
        clearSince_ = seconds;
    } else if (seconds >= clearSince_ + period_ - tolerance_) {
        findEnd(ring, *window);
    }
}

// A phase that carried the fault's current and has gone dead while the
// event goes on: its pole has opened, at the sample after its last one
// above the dead level, and no later window is the fault's.
void FaultDetector::watchPoles(const recording::SampleRing& ring, double seconds, double dead) {
    for (std::size_t p = 0; p < 3; ++p) {
        const std::size_t s = settings_.currentSlots[p];
        if (poleOpened_[p] || !(phaseLevels_[p] > 2.0 * dead)) {
            continue;
        }
        const auto rms = ring.rms(s, seconds - period_, seconds);
        if (!rms || !std::isfinite(*rms) || *rms > dead) {
            continue;
        }
        const double peak = std::numbers::sqrt2 * dead;
        const auto to = ring.atOrBefore(seconds);
        const auto from = ring.atOrBefore(seconds - 1.5 * period_);
        double at = seconds - period_;
        for (std::uint64_t n = to.value_or(ring.newest()); from && n > *from; --n) {
            if (std::abs(ring.value(s, n)) > peak) {
                at = ring.time(std::min(n + 1, ring.newest()));
                break;
            }
        }
        poleOpened_[p] = at;
        windowLimit_ = std::min(windowLimit_, at - tolerance_);
    }
}

void FaultDetector::commit(const Candidate& candidate) {
    if (candidate.window.seconds < stageFrom_) {
        return;
    }
    // Whatever cut the figures' windows short, the harmonic is the event's.
    if (candidate.kind == FaultWindow::Steady || candidate.kind == FaultWindow::Whole) {
        secondHarmonic_ = std::max(secondHarmonic_, candidate.secondHarmonic);
    }
    if (candidate.window.seconds > windowLimit_) {
        return;
    }
    switch (candidate.kind) {
        case FaultWindow::Steady:
            if (!steady_ || candidate.largest > steady_->largest) {
                steady_ = candidate;
            }
            break;
        case FaultWindow::Whole:
            whole_ = candidate;
            break;
        case FaultWindow::Partial:
        case FaultWindow::HalfCycle:
            partial_ = candidate;
            break;
    }
}

void FaultDetector::findEnd(const recording::SampleRing& ring, const WindowSnapshot& now) {
    const double level = std::max(threshold_, kFaultShare * std::numbers::sqrt2 * faultPeak_);
    const double limit = std::max(inception_, clearSince_ - 3 * period_);
    std::optional<double> clearing;
    const auto from = ring.atOrBefore(clearSince_);
    if (from) {
        for (std::uint64_t n = *from; ring.time(n) >= limit; --n) {
            const double t = ring.time(n);
            for (std::size_t p = 0; p < 3; ++p) {
                if (phaseEnds_[p]) {
                    continue;
                }
                const std::size_t s = settings_.currentSlots[p];
                const auto later = ring.valueAt(s, t + period_);
                if (later && std::abs(ring.value(s, n) - *later) > level) {
                    phaseEnds_[p] = ring.time(n + 1);
                    clearing = std::max(clearing.value_or(*phaseEnds_[p]), *phaseEnds_[p]);
                }
            }
            if (n == ring.oldest()) {
                break;
            }
        }
    }
    const double dead = std::max(settings_.floor, kFaultShare * faultPeak_);
    for (std::size_t p = 0; p < 3; ++p) {
        if (poleOpened_[p] && (!phaseEnds_[p] || *phaseEnds_[p] > *poleOpened_[p])) {
            phaseEnds_[p] = poleOpened_[p];
        }
        deadAfter_[p] = std::abs(now.phasors[settings_.currentSlots[p]]) <= dead;
        if (deadAfter_[p] && phaseEnds_[p]) {
            // No window after a pole opened is the fault's.
            windowLimit_ = std::min(windowLimit_, *phaseEnds_[p] - tolerance_);
        }
    }
    after_ = now;
    close(ring, clearing.value_or(limit));
}

void FaultDetector::close(const recording::SampleRing& ring, std::optional<double> clearing) {
    for (const Candidate& candidate : pending_) {
        if (!clearing || candidate.window.seconds < *clearing) {
            commit(candidate);
        }
    }
    pending_.clear();
    // The windows come every half cycle: the one ending at the last sample
    // before the end (or before a pole opened, or the CT saturated) may be
    // closer to it, or the only one within the fault.
    std::optional<double> endAt = clearing;
    if (windowLimit_ < kNever) {
        endAt = std::min(endAt.value_or(kNever), windowLimit_ + tolerance_);
    }
    const auto before = endAt ? ring.atOrBefore(*endAt) : std::optional(ring.newest());
    const bool atSample = endAt && before && ring.time(*before) >= *endAt - tolerance_;
    const auto last = !endAt                    ? before
                      : atSample && *before > 0 ? std::optional(*before - 1)
                                                : before;
    if (last && ring.time(*last) >= stageFrom_) {
        const auto window = windowAt_(ring.time(*last));
        // Windows past the end showed no offset; this one may.
        offsetGone_ = false;
        if (window && window->seconds >= stageFrom_ &&
            finiteWindow(*window, settings_.currentSlots)) {
            commit(candidateOf(ring, *window));
        }
    }
    // A stage that began where a pole opened (or the CT saturated) was that,
    // not a change of the fault: the stage before is the fault's last.
    if (stages_.size() > 1 && previous_ &&
        stages_.back().fromSeconds >= windowLimit_ - period_ / 2) {
        stages_.pop_back();
        stageFrom_ = previous_->from;
        const auto kept = [this](const std::optional<Candidate>& c) {
            return c && c->window.seconds <= windowLimit_ ? c : std::nullopt;
        };
        steady_ = kept(previous_->steady);
        whole_ = kept(previous_->whole);
        partial_ = kept(previous_->partial);
        firstInside_ = previous_->firstInside;
    }
    // A CT saturated before any clean window: the first window within the
    // fault still tells what the fault is, though not where.
    if (!steady_ && !whole_ && saturation_ && firstInside_) {
        whole_ = firstInside_;
    }
    // Shorter than a whole window: its last half cycle, where it lasts one.
    const auto carries = [this](const WindowSnapshot& window) {
        std::complex<double> sum;
        double largest = 0.0;
        for (const std::complex<double>& d : superimposedOf(window)) {
            sum += d;
            largest = std::max(largest, std::abs(d));
        }
        return std::max(largest, std::abs(sum)) >= threshold_ / 2;
    };
    if (!steady_ && !whole_ && partial_ && carries(partial_->window) && last && halfWindowAt_ &&
        ring.time(*last) - stageFrom_ >= period_ / 2 - tolerance_) {
        const auto half = halfWindowAt_(ring.time(*last));
        if (half && finiteWindow(*half, settings_.currentSlots)) {
            partial_ = Candidate{*half, FaultWindow::HalfCycle, largestOf(*half)};
        }
    }
    // A change that was its own end (the currents fell at once) left only
    // the state after it.
    if (!steady_ && !whole_ && !partial_ && after_) {
        steady_ = Candidate{*after_, FaultWindow::Steady, largestOf(*after_)};
    }
    const std::optional<Candidate>& chosen = steady_ ? steady_ : whole_ ? whole_ : partial_;
    if (chosen) {
        DetectedEvent event;
        event.inceptionSeconds = inception_;
        event.changeSeconds = change_;
        event.start = start_;
        event.clearingSeconds = clearing;
        event.phaseEnds = phaseEnds_;
        event.deadAfter = deadAfter_;
        event.prefault = prefault_;
        event.prefaultClean = prefaultClean_;
        event.after = after_;
        event.fault = chosen->window;
        event.window = chosen->kind;
        event.thresholdRms = threshold_ / std::numbers::sqrt2;
        event.secondHarmonic = secondHarmonic_;
        event.saturationSeconds = saturation_;
        event.saturated = saturated_;
        for (const FaultStage& stage : stages_) {
            if (stage.fromSeconds < windowLimit_ || event.stages.empty()) {
                event.stages.push_back(stage);
            }
        }
        event.superimposed = superimposedOf(chosen->window);
        std::complex<double> sum;
        double superimposed = 0.0;
        for (const std::complex<double>& d : event.superimposed) {
            sum += d;
            superimposed = std::max(superimposed, std::abs(d));
        }
        superimposed = std::max(superimposed, std::abs(sum));
        const double beforeLargest = prefault_ ? largestOf(*prefault_) : 0.0;
        const bool anyDead = deadAfter_[0] || deadAfter_[1] || deadAfter_[2];
        event.returnedSoon = clearing && !anyDead && *clearing - change_ <= kSoonCycles * period_;
        // A dip that came back is no fall.
        event.fell = chosen->largest < beforeLargest && !event.returnedSoon;
        event.firstInGroup = events_.empty() && closed_ == 0;
        event.firstSampleSeconds = firstSeen_.value_or(inception_);
        event.transient = superimposed < threshold_ / 2;
        if (!event.transient || event.returnedSoon) {
            events_.push_back(std::move(event));
        }
    }
    ++closed_;
    state_ = State::Idle;
    holdoffUntil_ = clearing ? *clearing + period_ : kNever;
    resetQuiet();
}

void FaultDetector::resetQuiet() {
    quarterPeaks_.clear();
    loadPeaks_.clear();
    recent_.clear();
    quarterPeak_ = 0.0;
    quarterResidualPeak_ = 0.0;
    quarterSamples_ = 0;
    prefault_.reset();
    steady_.reset();
    whole_.reset();
    partial_.reset();
    clearSeen_ = false;
    saturationSeen_ = {};
    saturationAt_ = {kNever, kNever, kNever};
}

std::vector<DetectedEvent> FaultDetector::finish(const recording::SampleRing& ring) {
    if (state_ == State::Faulted) {
        close(ring, std::nullopt);
    }
    state_ = State::Idle;
    return events_;
}

}  // namespace trivane::analysis
