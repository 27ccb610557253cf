// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/estimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "comtrade/record_error.h"

namespace trivane::recording {
namespace {

// Far beyond any real recorder's samples per cycle; keeps a record with
// absurd timestamps from growing one window without bound.
constexpr std::size_t kMaxWindowSamples = std::size_t{1} << 24;
constexpr double kMaxSamplesPerCycle = 1 << 20;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double cyclesSpanned(PhasorFilter filter) {
    switch (filter) {
        case PhasorFilter::HalfCycle:
            return 0.5;
        case PhasorFilter::Cosine:
            return 1.25;
        case PhasorFilter::FullCycle:
            break;
    }
    return 1.0;
}

// Σ x[i]·w[i] in four interleaved partial sums: four independent chains of
// additions instead of one, which the processor can overlap. NaN anywhere
// still makes the sum NaN.
double weightedSum(const double* x, const double* w, int n) {
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int j = 0; j < 4; ++j) {
            sum[j] += x[i + j] * w[i + j];
        }
    }
    for (; i < n; ++i) {
        sum[0] += x[i] * w[i];
    }
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// A window's phasor (RMS, complex) from its points on an even grid of
// `perCycle` points a cycle, the first at x[0].
std::complex<double> combine(PhasorFilter filter, const double* c, const double* s, int perCycle,
                             const double* x) {
    const int m = perCycle;
    switch (filter) {
        // 0 − Σ rather than −Σ, so that an all-zero window gives +0, not −0.
        case PhasorFilter::FullCycle:
            return std::complex<double>(weightedSum(x, c, m), 0.0 - weightedSum(x, s, m)) *
                   (std::numbers::sqrt2 / m);
        case PhasorFilter::HalfCycle:
            return std::complex<double>(weightedSum(x, c, m / 2), 0.0 - weightedSum(x, s, m / 2)) *
                   (2.0 * std::numbers::sqrt2 / m);
        case PhasorFilter::Cosine: {
            const int quarter = m / 4;
            return std::complex<double>(weightedSum(x + quarter, c, m), weightedSum(x, c, m)) *
                   (2.0 / m / std::numbers::sqrt2);
        }
    }
    return {kNaN, kNaN};
}

int pointsOf(PhasorFilter filter, int perCycle) {
    switch (filter) {
        case PhasorFilter::HalfCycle:
            return perCycle / 2;
        case PhasorFilter::Cosine:
            return perCycle + perCycle / 4;
        case PhasorFilter::FullCycle:
            break;
    }
    return perCycle;
}

}  // namespace

SampleHistory::SampleHistory(std::size_t channels, double keepSeconds, std::size_t initialCapacity)
    : keepSeconds_(keepSeconds),
      capacity_(std::max<std::size_t>(initialCapacity, 16)),
      times_(capacity_),
      values_(channels, std::vector<double>(capacity_)) {}

void SampleHistory::push(double seconds, const double* values) {
    if (end_ == capacity_) {
        makeRoom();
    }
    times_[end_] = seconds;
    for (std::size_t c = 0; c < values_.size(); ++c) {
        values_[c][end_] = values[c];
    }
    ++end_;
    ++pushed_;
}

void SampleHistory::append(const double* seconds, const double* const* values, std::size_t count) {
    // Room is made exactly where pushing one by one would make it.
    std::size_t done = 0;
    while (done < count) {
        if (end_ == capacity_) {
            makeRoom();
        }
        const std::size_t n = std::min(count - done, capacity_ - end_);
        const auto at = static_cast<std::ptrdiff_t>(end_);
        std::copy_n(seconds + done, n, times_.begin() + at);
        for (std::size_t c = 0; c < values_.size(); ++c) {
            std::copy_n(values[c] + done, n, values_[c].begin() + at);
        }
        end_ += n;
        pushed_ += n;
        done += n;
    }
}

// Drops what no later window can reach and moves the rest to the front; grows
// only when what must stay fills half the room, so the copying stays a small
// share of the pushing.
void SampleHistory::makeRoom() {
    const double newest = times_[end_ - 1];
    std::size_t first = begin_;
    while (first < end_ && times_[first] < newest - keepSeconds_) {
        ++first;
    }
    first = first >= begin_ + kNodesBefore ? first - kNodesBefore : begin_;
    const std::size_t kept = end_ - first;
    std::copy(times_.begin() + static_cast<std::ptrdiff_t>(first),
              times_.begin() + static_cast<std::ptrdiff_t>(end_), times_.begin());
    for (auto& channel : values_) {
        std::copy(channel.begin() + static_cast<std::ptrdiff_t>(first),
                  channel.begin() + static_cast<std::ptrdiff_t>(end_), channel.begin());
    }
    begin_ = 0;
    end_ = kept;
    if (kept * 2 > capacity_) {
        if (capacity_ >= kMaxWindowSamples) {
            throw comtrade::RecordError("one window of the record holds more than " +
                                        std::to_string(kMaxWindowSamples) + " samples");
        }
        capacity_ *= 2;
        times_.resize(capacity_);
        for (auto& channel : values_) {
            channel.resize(capacity_);
        }
    }
}

PhasorEstimator::PhasorEstimator(PhasorFilter filter, double frequencyHz, std::size_t channels,
                                 double samplesPerCycle, std::uint64_t mostSamples,
                                 double keepSeconds)
    : filter_(filter),
      frequencyHz_(frequencyHz),
      period_(1.0 / frequencyHz),
      samplesPerCycle_(samplesPerCycle),
      keepSeconds_(std::max(keepSeconds, historySeconds(frequencyHz))),
      history_(channels, keepSeconds_,
               static_cast<std::size_t>(std::min<std::uint64_t>(
                   4096 +
                       static_cast<std::size_t>(
                           std::ceil(8.0 * std::ceil(keepSeconds_ * frequencyHz) *
                                     (std::isfinite(samplesPerCycle)
                                          ? std::clamp(samplesPerCycle, 4.0, kMaxSamplesPerCycle)
                                          : 4.0))) +
                       16,
                   mostSamples))),
      sliding_(channels, filter == PhasorFilter::Cosine ? 2 : 1) {}

double PhasorEstimator::historySeconds(double frequencyHz) {
    // The longest window, the cosine filter's, spans a cycle and a quarter;
    // two cycles leave room for the interpolation around its ends.
    return 2.0 / frequencyHz;
}

void PhasorEstimator::push(double seconds, const double* values) {
    if (history_.size() > 0) {
        noteSpacing(history_.times()[history_.size() - 1], seconds);
    } else {
        uniformRun_ = 1;
    }
    history_.push(seconds, values);
}

void PhasorEstimator::append(const double* seconds, const double* const* values,
                             std::size_t count) {
    if (count == 0) {
        return;
    }
    if (history_.size() > 0) {
        noteSpacing(history_.times()[history_.size() - 1], seconds[0]);
    } else {
        uniformRun_ = 1;
    }
    std::size_t i = 1;
    while (i < count) {
        if (uniformRun_ >= 2) {
            // The common case, an even run going on, in a tight loop.
            const double spacing = runSpacing_;
            const double slack = 1e-6 * runSpacing_;
            const std::size_t from = i;
            while (i < count) {
                const double step = seconds[i] - seconds[i - 1];
                if (!(step > 0.0 && std::abs(step - spacing) <= slack)) {
                    break;
                }
                ++i;
            }
            uniformRun_ += i - from;
            if (i == count) {
                break;
            }
        }
        noteSpacing(seconds[i - 1], seconds[i]);
        ++i;
    }
    history_.append(seconds, values, count);
}

// Follows the run of evenly spaced samples that the newest one extends.
void PhasorEstimator::noteSpacing(double previous, double seconds) {
    const double spacing = seconds - previous;
    if (!(spacing > 0.0)) {
        uniformRun_ = 1;
    } else if (uniformRun_ >= 2 && std::abs(spacing - runSpacing_) <= 1e-6 * runSpacing_) {
        ++uniformRun_;
    } else {
        runSpacing_ = spacing;
        uniformRun_ = 2;
        runGrid_ = nullptr;
        const double perCycle = period_ / runSpacing_;
        const long long whole = std::llround(perCycle);
        if (std::abs(perCycle - static_cast<double>(whole)) <= 1e-7 * perCycle &&
            filterFits(whole) && perCycle <= kMaxSamplesPerCycle) {
            runGrid_ = &gridFor(static_cast<int>(whole));
        }
    }
}

int PhasorEstimator::gridPoints(int perCycle) const {
    return pointsOf(filter_, perCycle);
}

bool PhasorEstimator::filterFits(long long perCycle) const {
    if (perCycle < 4) {
        return false;
    }
    switch (filter_) {
        case PhasorFilter::HalfCycle:
            return perCycle % 2 == 0;
        case PhasorFilter::Cosine:
            return perCycle % 4 == 0;
        case PhasorFilter::FullCycle:
            break;
    }
    return true;
}

const PhasorEstimator::Grid& PhasorEstimator::gridFor(int perCycle) const {
    auto it = grids_.find(perCycle);
    if (it != grids_.end()) {
        return it->second;
    }
    Grid grid;
    grid.perCycle = perCycle;
    grid.points = gridPoints(perCycle);
    grid.cosines.resize(static_cast<std::size_t>(perCycle));
    grid.sines.resize(static_cast<std::size_t>(perCycle));
    for (int m = 0; m < perCycle; ++m) {
        const double angle = 2.0 * std::numbers::pi * m / perCycle;
        grid.cosines[static_cast<std::size_t>(m)] = std::cos(angle);
        grid.sines[static_cast<std::size_t>(m)] = std::sin(angle);
    }
    return grids_.emplace(perCycle, std::move(grid)).first->second;
}

PhasorEstimator::Plan PhasorEstimator::plan() const {
    if (runGrid_ != nullptr && uniformRun_ >= static_cast<std::size_t>(runGrid_->points)) {
        return {runGrid_, false, period_};
    }
    return {interpolatedGrid(period_), true, period_};
}

// An even grid of its own; at least 8 points, a multiple of 4 so that every
// filter's window falls on it.
const PhasorEstimator::Grid* PhasorEstimator::interpolatedGrid(double period) const {
    double perCycle = samplesPerCycle_ * (period / period_);
    if (!(perCycle > 0.0) && runSpacing_ > 0.0) {
        perCycle = period / runSpacing_;
    }
    if (!(perCycle > 0.0)) {
        return nullptr;
    }
    const int points = static_cast<int>(std::min<double>(
        std::ceil(std::max(perCycle, 8.0) / 4.0) * 4.0, static_cast<double>(kMaxWindowSamples)));
    return &gridFor(points);
}

PhasorEstimator::Plan PhasorEstimator::planAt(double frequencyHz) const {
    if (frequencyHz == frequencyHz_) {
        return plan();
    }
    const double period = 1.0 / frequencyHz;
    return {interpolatedGrid(period), true, period};
}

double PhasorEstimator::windowSeconds() const {
    return cyclesSpanned(filter_) * period_;
}

bool PhasorEstimator::ready() const {
    return readyFor(plan());
}

bool PhasorEstimator::ready(double frequencyHz) const {
    return readyFor(planAt(frequencyHz));
}

bool PhasorEstimator::readyFor(const Plan& p) const {
    const std::size_t n = history_.size();
    if (n < 4) {
        return false;
    }
    if (p.grid == nullptr) {
        return false;
    }
    if (!p.interpolated) {
        return true;
    }
    const double step = p.period / p.grid->perCycle;
    const double first = history_.times()[n - 1] - (p.grid->points - 1) * step;
    return history_.times()[0] <= first + 1e-6 * step;
}

WindowCheck PhasorEstimator::check() const {
    return checkFor(plan());
}

WindowCheck PhasorEstimator::check(double frequencyHz) const {
    return checkFor(planAt(frequencyHz));
}

WindowCheck PhasorEstimator::checkFor(const Plan& p) const {
    if (!p.interpolated) {
        return {WindowFit::Good, static_cast<double>(p.grid->perCycle)};
    }
    // The samples the interpolation draws on: from the node before the
    // window's first grid point to the newest.
    const std::size_t n = history_.size();
    const double* t = history_.times();
    const double first = t[n - 1] - (p.grid->points - 1) * (p.period / p.grid->perCycle);
    const auto after = static_cast<std::size_t>(std::upper_bound(t, t + n, first) - t);
    const std::size_t from = std::min(after >= 2 ? after - 2 : 0, n - 4);
    double widest = 0.0;
    for (std::size_t i = from; i + 1 < n; ++i) {
        const double spacing = t[i + 1] - t[i];
        if (!(spacing > 0.0)) {
            return {WindowFit::SharedInstant, 0.0};
        }
        widest = std::max(widest, spacing);
    }
    // A spacing formed as a difference of times may fall a rounding short.
    const double perCycle = p.period / widest;
    const bool enough = perCycle >= kInterpolatedSamplesPerCycle * (1.0 - 1e-9);
    return {enough ? WindowFit::Good : WindowFit::TooFewSamples, perCycle};
}

// Cubic (four-node) Lagrange interpolation on the actual sample times, so that
// uneven spacing and rate changes are handled alike. Its error on a sampled
// sine falls with the fourth power of the samples per cycle.
void PhasorEstimator::prepareInterpolation(const Grid& grid, int gridPoints, double period,
                                           std::size_t lag) {
    if (preparedFor_ == history_.pushed() && preparedPeriod_ == period && preparedLag_ == lag &&
        nodes_.size() == static_cast<std::size_t>(gridPoints)) {
        return;
    }
    // Nodes are looked for among the samples up to the window's end.
    const std::size_t n = history_.size() - lag;
    const double* t = history_.times();
    const double step = period / grid.perCycle;
    const auto points = static_cast<std::size_t>(gridPoints);
    nodes_.resize(points);
    weights_.resize(points * 4);
    std::size_t k = 0;
    for (std::size_t g = 0; g < points; ++g) {
        const double at = t[n - 1] - static_cast<double>(points - 1 - g) * step;
        while (k + 1 < n && t[k + 1] <= at) {
            ++k;
        }
        const std::size_t first = std::min(k > 0 ? k - 1 : 0, n - 4);
        nodes_[g] = first;
        double* w = weights_.data() + g * 4;
        if (std::abs(at - t[k]) <= 1e-9 * step) {
            for (int i = 0; i < 4; ++i) {
                w[i] = first + static_cast<std::size_t>(i) == k ? 1.0 : 0.0;
            }
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            double weight = 1.0;
            for (int m = 0; m < 4; ++m) {
                if (m != i) {
                    const double span = t[first + static_cast<std::size_t>(i)] -
                                        t[first + static_cast<std::size_t>(m)];
                    // Two samples at one instant give no waveform between them.
                    weight = span == 0.0
                                 ? kNaN
                                 : weight * (at - t[first + static_cast<std::size_t>(m)]) / span;
                }
            }
            w[i] = weight;
        }
    }
    preparedFor_ = history_.pushed();
    preparedPeriod_ = period;
    preparedLag_ = lag;
}

const double* PhasorEstimator::resample(std::size_t channel) {
    const double* values = history_.values(channel);
    resampled_.resize(nodes_.size());
    for (std::size_t g = 0; g < nodes_.size(); ++g) {
        const double* v = values + nodes_[g];
        const double* w = weights_.data() + g * 4;
        // A zero weight must not hide a missing node: NaN·0 is NaN, as wanted.
        resampled_[g] = w[0] * v[0] + w[1] * v[1] + w[2] * v[2] + w[3] * v[3];
    }
    return resampled_.data();
}

// The same sums as combine() over the newest samples, slid along from the
// last window rather than taken afresh. Windows that need interpolation
// (uneven or fractional spacing) are still summed directly: their grid points
// move against the samples, so there is nothing to slide.
std::complex<double> PhasorEstimator::slidingEstimate(std::size_t channel, const Grid& grid) {
    const std::uint64_t newest = history_.pushed() - 1;
    const std::uint64_t first = history_.pushed() - history_.size();
    const int m = grid.perCycle;
    const auto sum = [&](std::size_t term, int length, int lag) {
        return sliding_.windowSum(channel, term, {length, lag}, m, grid.cosines.data(),
                                  grid.sines.data(), history_.values(channel), first, newest);
    };
    switch (filter_) {
        case PhasorFilter::FullCycle:
            return sum(0, m, 0) * (std::numbers::sqrt2 / m);
        case PhasorFilter::HalfCycle:
            return sum(0, m / 2, 0) * (2.0 * std::numbers::sqrt2 / m);
        case PhasorFilter::Cosine:
            return std::complex<double>(sum(0, m, 0).real(), sum(1, m, m / 4).real()) *
                   (2.0 / m / std::numbers::sqrt2);
    }
    return {kNaN, kNaN};
}

std::complex<double> PhasorEstimator::estimate(std::size_t channel) {
    return estimateFor(channel, plan());
}

std::complex<double> PhasorEstimator::estimate(std::size_t channel, double frequencyHz) {
    return estimateFor(channel, planAt(frequencyHz));
}

std::complex<double> PhasorEstimator::estimateFor(std::size_t channel, const Plan& p) {
    if (!p.interpolated) {
        return slidingEstimate(channel, *p.grid);
    }
    prepareInterpolation(*p.grid, p.grid->points, p.period, 0);
    return combine(filter_, p.grid->cosines.data(), p.grid->sines.data(), p.grid->perCycle,
                   resample(channel));
}

double PhasorEstimator::secondsBefore(std::size_t lag) const {
    const double* t = history_.times();
    const std::size_t newest = history_.size() - 1;
    return t[newest] - t[newest - lag];
}

std::size_t PhasorEstimator::lagNearest(std::size_t fromLag, double seconds) const {
    const double* t = history_.times();
    const std::size_t from = history_.size() - 1 - fromLag;
    const double target = t[from] - seconds;
    // On an even run the spacing says where; the neighbours confirm it.
    if (uniformRun_ >= 2 && runSpacing_ > 0.0) {
        const double steps = std::round(seconds / runSpacing_);
        if (steps >= 1.0 && steps + 1.0 + static_cast<double>(fromLag) <
                                static_cast<double>(std::min(uniformRun_, history_.size()))) {
            const auto k = static_cast<std::size_t>(steps);
            const std::size_t at = from - k;
            // Of two as near, the later, as the search below takes it.
            if (std::abs(t[at] - target) <= std::abs(t[at - 1] - target) &&
                std::abs(t[at] - target) < std::abs(t[at + 1] - target)) {
                return fromLag + k;
            }
        }
    }
    // The first sample at or after the target, and the one before it.
    const auto after = static_cast<std::size_t>(std::lower_bound(t, t + from + 1, target) - t);
    std::size_t nearest = std::min(after, from);
    if (after > 0 && (after > from || target - t[after - 1] < t[after] - target)) {
        nearest = after - 1;
    }
    return history_.size() - 1 - nearest;
}

bool PhasorEstimator::holdsCycle(std::size_t lag, double frequencyHz) const {
    const std::size_t n = history_.size();
    if (n < 4 || lag + 4 > n) {
        return false;
    }
    const double* t = history_.times();
    const double start = t[n - 1 - lag] - 1.0 / frequencyHz;
    // Within what is kept, and not before the first sample: there the
    // interpolation would reach past what a held record is given.
    return start >= t[n - 1] - keepSeconds_ && start >= t[0];
}

bool PhasorEstimator::resolvesCycle(std::size_t lag, double frequencyHz) const {
    if (frequencyHz == frequencyHz_ && runGrid_ != nullptr &&
        uniformRun_ >= lag + static_cast<std::size_t>(runGrid_->perCycle)) {
        return true;
    }
    const std::size_t end = history_.size() - 1 - lag;
    const double* t = history_.times();
    const double period = 1.0 / frequencyHz;
    const auto after =
        static_cast<std::size_t>(std::upper_bound(t, t + end + 1, t[end] - period) - t);
    double widest = 0.0;
    for (std::size_t i = after > 0 ? after - 1 : 0; i < end; ++i) {
        const double spacing = t[i + 1] - t[i];
        if (!(spacing > 0.0)) {
            return false;
        }
        widest = std::max(widest, spacing);
    }
    return widest > 0.0 && period / widest >= kInterpolatedSamplesPerCycle * (1.0 - 1e-9);
}

std::complex<double> PhasorEstimator::cycleAt(std::size_t channel, std::size_t lag,
                                              double frequencyHz) {
    if (frequencyHz == frequencyHz_ && runGrid_ != nullptr &&
        uniformRun_ >= lag + static_cast<std::size_t>(runGrid_->perCycle)) {
        const Grid& grid = *runGrid_;
        const double* x = history_.values(channel) + (history_.size() - lag - grid.perCycle);
        return combine(PhasorFilter::FullCycle, grid.cosines.data(), grid.sines.data(),
                       grid.perCycle, x);
    }
    const double period = frequencyHz == frequencyHz_ ? period_ : 1.0 / frequencyHz;
    const Grid* grid = interpolatedGrid(period);
    if (grid == nullptr) {
        return {kNaN, kNaN};
    }
    prepareInterpolation(*grid, grid->perCycle, period, lag);
    return combine(PhasorFilter::FullCycle, grid->cosines.data(), grid->sines.data(),
                   grid->perCycle, resample(channel));
}

double PhasorEstimator::offFrequencyError(PhasorFilter filter, double share) {
    // The window's response to cos(ωt + φ) is a·e^(jφ) + b·e^(−jφ); at the
    // worst φ its error is ||a| − 1| + |b|. Sampled finely enough to stand
    // for any rate.
    constexpr int kPerCycle = 64;
    constexpr int kPhases = 8;
    std::vector<double> cosines(kPerCycle);
    std::vector<double> sines(kPerCycle);
    for (int m = 0; m < kPerCycle; ++m) {
        cosines[static_cast<std::size_t>(m)] = std::cos(2.0 * std::numbers::pi * m / kPerCycle);
        sines[static_cast<std::size_t>(m)] = std::sin(2.0 * std::numbers::pi * m / kPerCycle);
    }
    const int points = pointsOf(filter, kPerCycle);
    std::vector<double> x(static_cast<std::size_t>(points));
    std::complex<double> a;
    std::complex<double> b;
    for (int k = 0; k < kPhases; ++k) {
        const double phase = 2.0 * std::numbers::pi * k / kPhases;
        for (int m = 0; m < points; ++m) {
            x[static_cast<std::size_t>(m)] =
                std::numbers::sqrt2 *
                std::cos(2.0 * std::numbers::pi * (1.0 + share) * (m - (points - 1)) / kPerCycle +
                         phase);
        }
        const std::complex<double> response =
            combine(filter, cosines.data(), sines.data(), kPerCycle, x.data());
        a += response * std::polar(1.0 / kPhases, -phase);
        b += response * std::polar(1.0 / kPhases, phase);
    }
    return std::abs(std::abs(a) - 1.0) + std::abs(b);
}

}  // namespace trivane::recording
