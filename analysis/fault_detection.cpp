// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/fault_detection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trivane::analysis {
namespace {

constexpr double kLoadShare = 0.25;          // of the load's peak, for a phase
constexpr double kResidualLoadShare = 0.10;  // of the load's peak, for the residual
constexpr double kNoiseMargin = 3.0;         // times the quiet cycle's largest value
constexpr double kTraceBackShare = 0.25;     // of the threshold, tracing inception back
constexpr double kFaultShare = 0.05;         // of the fault's current: dead, or the same
constexpr double kBackShare = 0.10;          // of the load: back at the pre-fault value
constexpr double kReclosureShare = 1.5;      // of the load before: a sound line again
constexpr std::size_t kRecentWindows = 12;   // three cycles of quarter-cycle windows
constexpr std::size_t kLoadWindows = 3;
constexpr double kOffsetShare = 1e-3;  // of a cycle's samples, an offset worth removing
constexpr double kOffsetGone = 1e-6;   // of a phasor: an offset that no longer shows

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

}  // namespace

FaultDetector::FaultDetector(std::array<std::size_t, 3> slots, double frequencyHz,
                             double windowSeconds, double floor, bool removeOffset,
                             WindowAt windowAt)
    : slots_(slots),
      removeOffset_(removeOffset),
      period_(1.0 / frequencyHz),
      omega_(2.0 * std::numbers::pi * frequencyHz),
      windowSeconds_(windowSeconds),
      floor_(floor),
      tolerance_(1e-6 / frequencyHz),
      windowAt_(std::move(windowAt)) {}

double FaultDetector::largestOf(const WindowSnapshot& window) const {
    return std::sqrt(
        std::max({std::norm(window.phasors[slots_[0]]), std::norm(window.phasors[slots_[1]]),
                  std::norm(window.phasors[slots_[2]])}));
}

// The largest superimposed phase value and the superimposed residual of a
// sample already passed.
std::array<double, 2> FaultDetector::superimposedAt(const recording::SampleRing& ring,
                                                    std::uint64_t index) const {
    const double t = ring.time(index);
    double largest = 0.0;
    double residual = 0.0;
    for (const std::size_t s : slots_) {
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

void FaultDetector::addSample(const recording::SampleRing& ring, std::uint64_t index,
                              const CycleBack& back) {
    if (state_ == State::Faulted || !back.valid) {
        return;
    }
    if (ring.time(index) < holdoffUntil_) {
        return;
    }
    double largest = 0.0;
    double residual = 0.0;
    for (const std::size_t s : slots_) {
        const double before = ring.value(s, back.index) * (1.0 - back.weight) +
                              ring.value(s, back.index + 1) * back.weight;
        const double d = ring.value(s, index) - before;
        largest = std::max(largest, std::abs(d));
        residual += d;
    }
    residual = std::abs(residual);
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
        candidate_ = index;
        confirmUntil_ = ring.time(index) + period_ / 2;
        seen_ = 0;
        exceeded_ = 0;
    }
    ++seen_;
    exceeded_ += beyond ? 1 : 0;
    if (ring.time(index) >= confirmUntil_) {
        if (2 * exceeded_ >= seen_) {
            confirm(ring);
        } else {
            state_ = State::Idle;
        }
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
    const double load = loadPeaks_.empty() ? 0.0 : loadPeaks_.front();
    const double floorPeak = std::numbers::sqrt2 * floor_;
    threshold_ = std::max({floorPeak, kLoadShare * load, kNoiseMargin * noise_[0]});
    residualThreshold_ = std::max({floorPeak, kResidualLoadShare * load, kNoiseMargin * noise_[1]});
}

void FaultDetector::confirm(const recording::SampleRing& ring) {
    const double traceLimit = ring.time(candidate_) - period_ / 4;
    const double phaseLevel =
        std::max(kTraceBackShare * threshold_, 0.5 * kNoiseMargin * noise_[0]);
    const double residualLevel =
        std::max(kTraceBackShare * residualThreshold_, 0.5 * kNoiseMargin * noise_[1]);
    std::uint64_t first = candidate_;
    while (first > ring.oldest() && ring.time(first - 1) >= traceLimit) {
        const auto [largest, residual] = superimposedAt(ring, first - 1);
        if (!(largest > phaseLevel || residual > residualLevel)) {
            break;
        }
        --first;
    }
    inception_ = ring.time(first);
    prefault_.reset();
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if (it->seconds < inception_) {
            prefault_ = *it;
            break;
        }
    }
    pending_.clear();
    steady_.reset();
    whole_.reset();
    partial_.reset();
    faultPeak_ = 0.0;
    clearSeen_ = false;
    offsetGone_ = false;
    state_ = State::Faulted;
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
    if (window != nullptr && finiteWindow(*window, slots_)) {
        recent_.push_back(*window);
        if (recent_.size() > kRecentWindows) {
            recent_.pop_front();
        }
        if (state_ == State::Idle) {
            const double largest = largestOf(*window);
            loadPeaks_.push_back(std::numbers::sqrt2 * largest);
            if (loadPeaks_.size() > kLoadWindows) {
                loadPeaks_.pop_front();
            }
            loadSeen_ = std::max(loadSeen_, largest);
        }
    }
    if (state_ == State::Idle) {
        updateThresholds();
        if (armed() && !armedFrom_) {
            armedFrom_ = seconds;
        }
    }
}

// Where the window ending at `seconds` is a whole number of evenly spaced
// samples, the fault's currents in it without their decaying offset.
bool FaultDetector::removeOffsets(const recording::SampleRing& ring, WindowSnapshot& window) const {
    const auto end = ring.atOrBefore(window.seconds);
    if (!removeOffset_ || offsetGone_ || !end || *end <= ring.oldest()) {
        return false;
    }
    const double perCycle = period_ / (ring.time(*end) - ring.time(*end - 1));
    const auto n = static_cast<std::size_t>(std::llround(perCycle));
    if (!(std::abs(perCycle - static_cast<double>(n)) <= 1e-6 * perCycle) || n % 2 != 0 || n < 4 ||
        *end < ring.oldest() + n) {
        return false;
    }
    const std::uint64_t start = *end + 1 - n;
    const double span = ring.time(*end) - ring.time(start);
    if (std::abs(span - period_ * static_cast<double>(n - 1) / static_cast<double>(n)) >
        1e-6 * period_) {
        return false;
    }
    bool changed = false;
    for (const std::size_t s : slots_) {
        const std::complex<double> before = window.phasors[s];
        window.phasors[s] = withoutDecayingOffset(ring, s, *end, n, before);
        changed = changed || std::abs(window.phasors[s] - before) > kOffsetGone * std::abs(before);
    }
    return changed;
}

FaultDetector::Candidate FaultDetector::candidateOf(const recording::SampleRing& ring,
                                                    const WindowSnapshot& window) {
    const double start = window.seconds - windowSeconds_;
    Candidate candidate{window, FaultWindow::Partial, 0.0};
    if (start >= inception_ + period_ - tolerance_) {
        candidate.kind = FaultWindow::Steady;
    } else if (start >= inception_ - tolerance_) {
        candidate.kind = FaultWindow::Whole;
    }
    const bool changed = removeOffsets(ring, candidate.window);
    // An offset only decays: once a window wholly within the fault no longer
    // shows one, the later windows need no search.
    offsetGone_ = candidate.kind != FaultWindow::Partial && !changed;
    candidate.largest = largestOf(candidate.window);
    return candidate;
}

void FaultDetector::followFault(const recording::SampleRing& ring, double seconds,
                                const WindowSnapshot* window) {
    if (window != nullptr && finiteWindow(*window, slots_) && window->seconds >= inception_) {
        Candidate candidate = candidateOf(ring, *window);
        faultPeak_ = std::max(faultPeak_, candidate.largest);
        pending_.push_back(std::move(candidate));
    }
    // A window this old ended before any clearing still to be found.
    while (!pending_.empty() && pending_.front().window.seconds < seconds - 3 * period_) {
        commit(pending_.front());
        pending_.pop_front();
    }
    if (window == nullptr || seconds < inception_ + period_ - tolerance_) {
        return;
    }
    const double dead = std::max(floor_, kFaultShare * faultPeak_);
    const double preLargest = prefault_ ? largestOf(*prefault_) : 0.0;
    const double back = std::max({floor_, kBackShare * preLargest, kFaultShare * faultPeak_});
    bool cleared = true;
    for (std::size_t p = 0; p < 3 && cleared; ++p) {
        const auto rms = ring.rms(slots_[p], seconds - period_, seconds);
        if (!rms || !std::isfinite(*rms)) {
            cleared = false;
            break;
        }
        const bool isDead = *rms <= dead;
        const bool isBack =
            prefault_ && std::abs(*rms - std::abs(prefault_->phasors[slots_[p]])) <= back;
        cleared = isDead || isBack;
    }
    if (!cleared) {
        clearSeen_ = false;
    } else if (!clearSeen_) {
        clearSeen_ = true;
        clearSince_ = seconds;
    } else if (seconds >= clearSince_ + period_ - tolerance_) {
        findClearing(ring);
    }
}

void FaultDetector::commit(const Candidate& candidate) {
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
            partial_ = candidate;
            break;
    }
}

void FaultDetector::findClearing(const recording::SampleRing& ring) {
    const double level = std::max(threshold_, kFaultShare * std::numbers::sqrt2 * faultPeak_);
    const double limit = std::max(inception_, clearSince_ - 2 * period_);
    std::optional<double> clearing;
    const auto from = ring.atOrBefore(clearSince_);
    if (from) {
        for (std::uint64_t n = *from; ring.time(n) >= limit; --n) {
            const double t = ring.time(n);
            double largest = 0.0;
            for (const std::size_t s : slots_) {
                const auto later = ring.valueAt(s, t + period_);
                if (later) {
                    const double d = std::abs(ring.value(s, n) - *later);
                    largest = d > largest ? d : largest;
                }
            }
            if (largest > level) {
                clearing = ring.time(n + 1);
                break;
            }
            if (n == ring.oldest()) {
                break;
            }
        }
    }
    close(ring, clearing.value_or(limit));
}

void FaultDetector::close(const recording::SampleRing& ring, std::optional<double> clearing) {
    for (const Candidate& candidate : pending_) {
        if (!clearing || candidate.window.seconds < *clearing) {
            commit(candidate);
        }
    }
    pending_.clear();
    // The windows come every half cycle: the one ending at the fault's last
    // sample may be closer to its end, or the only one within it.
    const auto cleared = clearing ? ring.atOrBefore(*clearing) : std::nullopt;
    const bool clearedAtSample = cleared && ring.time(*cleared) >= *clearing;
    const auto last = !clearing                         ? std::optional(ring.newest())
                      : clearedAtSample && *cleared > 0 ? std::optional(*cleared - 1)
                                                        : cleared;
    if (last && ring.time(*last) >= inception_) {
        const auto window = windowAt_(ring.time(*last));
        // Windows past the clearing showed no offset; this one may.
        offsetGone_ = false;
        if (window && window->seconds >= inception_ && finiteWindow(*window, slots_)) {
            commit(candidateOf(ring, *window));
        }
    }
    const std::optional<Candidate>& chosen = steady_ ? steady_ : whole_ ? whole_ : partial_;
    if (chosen) {
        DetectedFault fault;
        fault.inceptionSeconds = inception_;
        fault.clearingSeconds = clearing;
        fault.prefault = prefault_;
        fault.fault = chosen->window;
        fault.window = chosen->kind;
        fault.thresholdRms = threshold_ / std::numbers::sqrt2;
        std::complex<double> sum;
        double superimposed = 0.0;
        for (std::size_t p = 0; p < 3; ++p) {
            std::complex<double> load;
            if (prefault_) {
                // The load as it would have gone on, turned to the fault window's time.
                load = prefault_->phasors[slots_[p]] *
                       std::polar(1.0, omega_ * (chosen->window.seconds - prefault_->seconds));
            }
            fault.superimposed[p] = chosen->window.phasors[slots_[p]] - load;
            sum += fault.superimposed[p];
            superimposed = std::max(superimposed, std::abs(fault.superimposed[p]));
        }
        superimposed = std::max(superimposed, std::abs(sum));
        const double before = prefault_ ? largestOf(*prefault_) : 0.0;
        const bool deadBefore = before <= std::max(floor_, kBackShare * loadSeen_);
        const bool reclosure =
            deadBefore && loadSeen_ > 0.0 && chosen->largest <= kReclosureShare * loadSeen_;
        if (chosen->largest >= before && superimposed >= threshold_ / 2 && !reclosure) {
            faults_.push_back(std::move(fault));
        }
    }
    state_ = State::Idle;
    holdoffUntil_ = clearing ? *clearing + period_ : 1e300;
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
}

std::vector<DetectedFault> FaultDetector::finish(const recording::SampleRing& ring) {
    if (state_ == State::Faulted) {
        close(ring, std::nullopt);
    }
    state_ = State::Idle;
    return faults_;
}

}  // namespace trivane::analysis
