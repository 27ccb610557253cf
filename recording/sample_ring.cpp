// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/sample_ring.h"

#include <cmath>

namespace trivane::recording {

// Keeps the recent samples of several channels in a ring addressed by each sample's running
// number. The capacity is a power of two, so `number & mask_` is the slot. push() overwrites the
// oldest sample or doubles the room, valueAt() and rms() find their samples through atOrBefore(),
// and times must be pushed in ascending order for that search to work. time() and value() do not
// check their index, which must lie between oldest() and newest(). The vectors are sized from
// capacity_, so capacity_ has to stay declared before them.
SampleRing::SampleRing(std::size_t channels, double keepSeconds)
    : channels_(channels),
      keepSeconds_(keepSeconds),
      times_(capacity_),
      values_(capacity_ * channels) {}

void SampleRing::push(double seconds, const double* values) {
    // A full ring grows only while its oldest sample is still wanted. Keeping 0.1 s at time 1.0,
    // an oldest sample at 0.95 makes it grow; one at 0.85 is overwritten.
    if (held_ == capacity_ && time(oldest()) >= seconds - keepSeconds_) {
        grow();
    }
    const std::size_t at = count_ & mask_;
    times_[at] = seconds;
    for (std::size_t c = 0; c < channels_; ++c) {
        values_[at * channels_ + c] = values[c];
    }
    ++count_;
    if (held_ < capacity_) {
        ++held_;
    }
}

// A number's slot depends on the mask: sample 70 sits in slot 6 of 64 but in slot 70 of 128. So
// the samples are copied one by one, and the members change only afterwards, because time() and
// value() still read through the old mask.
void SampleRing::grow() {
    std::vector<double> times(capacity_ * 2);
    std::vector<double> values(capacity_ * 2 * channels_);
    const std::size_t mask = capacity_ * 2 - 1;
    for (std::uint64_t i = oldest(); i < count_; ++i) {
        times[i & mask] = time(i);
        for (std::size_t c = 0; c < channels_; ++c) {
            values[(i & mask) * channels_ + c] = value(c, i);
        }
    }
    times_ = std::move(times);
    values_ = std::move(values);
    capacity_ *= 2;
    mask_ = mask;
}

std::optional<std::uint64_t> SampleRing::atOrBefore(double seconds) const {
    if (empty() || time(oldest()) > seconds) {
        return std::nullopt;
    }
    // Evenly spaced samples put it where the newest spacing says; a search
    // finds it otherwise.
    const std::uint64_t last = newest();
    if (seconds >= time(last)) {
        return last;
    }
    if (held_ >= 2) {
        const double spacing = time(last) - time(last - 1);
        const double back = (time(last) - seconds) / spacing;
        // With the newest sample 100 at 1.00 s and a spacing of 0.01 s, 0.975 s lies 2.5 spacings
        // back, so the guess is 97. The limit on `back` keeps the guess within the held samples,
        // and the times around it must confirm it. Two newest samples at the same time leave it to
        // the search.
        if (spacing > 0.0 && back < static_cast<double>(held_ - 1)) {
            const auto guess = last - static_cast<std::uint64_t>(std::ceil(back));
            if (time(guess) <= seconds && time(guess + 1) > seconds) {
                return guess;
            }
        }
    }
    std::uint64_t low = oldest();
    std::uint64_t high = last;
    while (low < high) {
        // Rounded up so that `low = middle` always makes progress: with 4 and 5 left, rounding
        // down would try 4 for ever.
        const std::uint64_t middle = low + (high - low + 1) / 2;
        if (time(middle) <= seconds) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

std::optional<double> SampleRing::valueAt(std::size_t channel, double seconds) const {
    const auto k = atOrBefore(seconds);
    if (!k) {
        return std::nullopt;
    }
    const double t0 = time(*k);
    // An exact hit does not touch the next sample, which may be missing or NaN.
    if (seconds == t0) {
        return value(channel, *k);
    }
    if (*k == newest()) {
        return std::nullopt;
    }
    // atOrBefore() returns the last sample not after `seconds`, so t1 is later than t0 and the
    // division is sound.
    const double t1 = time(*k + 1);
    const double w = (seconds - t0) / (t1 - t0);
    return value(channel, *k) * (1.0 - w) + value(channel, *k + 1) * w;
}

std::optional<double> SampleRing::rms(std::size_t channel, double from, double to) const {
    const auto first = atOrBefore(from);
    const auto last = atOrBefore(to);
    if (!first || !last || !(to > from) || (*last == newest() && time(*last) < to)) {
        return std::nullopt;
    }
    // Evenly spaced samples that fill (from, to] exactly: their mean square.
    const std::uint64_t inside = *last - *first;
    if (inside >= 2) {
        const double spacing = time(*last) - time(*last - 1);
        const double span = static_cast<double>(inside) * spacing;
        const double slack = 1e-6 * spacing;
        // Spacing 1 ms over a 20 ms span: 20 samples inside, and both ends fall on samples. The
        // slack of a millionth of a spacing absorbs rounding in the times.
        if (std::abs(time(*last) - to) <= slack && std::abs(time(*first) - from) <= slack &&
            std::abs(span - (to - from)) <= slack &&
            std::abs((time(*first + 1) - time(*first)) - spacing) <= slack) {
            double sum = 0.0;
            for (std::uint64_t k = *first + 1; k <= *last; ++k) {
                const double x = value(channel, k);
                sum += x * x;
            }
            return std::sqrt(sum / static_cast<double>(inside));
        }
    }
    // x² at the span's ends, linear between the samples around them.
    const auto squareAt = [&](std::uint64_t k, double t) {
        const double x0 = value(channel, k);
        if (t == time(k) || k == newest()) {
            return x0 * x0;
        }
        const double x1 = value(channel, k + 1);
        const double w = (t - time(k)) / (time(k + 1) - time(k));
        return x0 * x0 * (1.0 - w) + x1 * x1 * w;
    };
    double sum = 0.0;
    double previousTime = from;
    double previousSquare = squareAt(*first, from);
    for (std::uint64_t k = *first + 1; k <= *last; ++k) {
        const double x = value(channel, k);
        sum += 0.5 * (previousSquare + x * x) * (time(k) - previousTime);
        previousTime = time(k);
        previousSquare = x * x;
    }
    // The piece after the last sample; where the span lies between two neighbouring samples the
    // loop did not run and this is all of it.
    if (to > previousTime) {
        sum += 0.5 * (previousSquare + squareAt(*last, to)) * (to - previousTime);
    }
    return std::sqrt(sum / (to - from));
}

}  // namespace trivane::recording
