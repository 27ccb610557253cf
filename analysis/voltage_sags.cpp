// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/voltage_sags.h"

#include <algorithm>
#include <cmath>

namespace trivane::analysis {

SagDetector::SagDetector(std::optional<double> reference, double floor)
    : given_(reference), floor_(floor) {}

std::optional<double> SagDetector::reference() const {
    if (given_) {
        return given_;
    }
    if (values_ == 0) {
        return std::nullopt;
    }
    return sum_ / static_cast<double>(values_);
}

void SagDetector::add(double windowStart, double windowEnd, const std::array<double, 3>& rms) {
    if (!std::isfinite(rms[0]) || !std::isfinite(rms[1]) || !std::isfinite(rms[2])) {
        return;
    }
    const std::optional<double> ref = reference();
    // A group dead from the first sample is not sagging: it is not yet
    // energised.
    if (ref && !energised_ && std::max({rms[0], rms[1], rms[2]}) <= kEnergisedShare * *ref) {
        return;
    }
    energised_ = true;
    if (ref && *ref > floor_) {
        follow(sag_, VoltageEvent::Kind::Sag, windowStart, windowEnd, rms);
        follow(swell_, VoltageEvent::Kind::Swell, windowStart, windowEnd, rms);
        frozen_ = frozen_ || sag_.active || swell_.active;
    }
    if (given_ || frozen_) {
        return;
    }
    // A value joins the reference only once the next one has come without an
    // event: the two overlap, and the one before an event may hold its start.
    if (std::max({rms[0], rms[1], rms[2]}) > floor_) {
        waiting_.push_back(rms);
    }
    while (waiting_.size() > 2) {
        sum_ += waiting_.front()[0] + waiting_.front()[1] + waiting_.front()[2];
        values_ += 3;
        waiting_.pop_front();
    }
}

void SagDetector::follow(Open& open, VoltageEvent::Kind kind, double windowStart, double windowEnd,
                         const std::array<double, 3>& rms) {
    const double ref = *reference();
    const bool sag = kind == VoltageEvent::Kind::Sag;
    const double threshold = (sag ? kSagThreshold : kSwellThreshold) * ref;
    const double release =
        (sag ? kSagThreshold + kHysteresis : kSwellThreshold - kHysteresis) * ref;
    const auto beyond = [&](double x) { return sag ? x < threshold : x > threshold; };
    const auto back = [&](double x) { return sag ? x >= release : x <= release; };
    if (!open.active) {
        if (!beyond(rms[0]) && !beyond(rms[1]) && !beyond(rms[2])) {
            return;
        }
        open.active = true;
        open.event = {};
        open.event.kind = kind;
        open.event.startSeconds = windowStart;
        open.event.reference = ref;
        open.event.extreme = rms[0];
    }
    VoltageEvent& event = open.event;
    for (std::size_t p = 0; p < 3; ++p) {
        event.phases[p] = event.phases[p] || beyond(rms[p]);
        event.extreme = sag ? std::min(event.extreme, rms[p]) : std::max(event.extreme, rms[p]);
    }
    event.lastSeconds = windowEnd;
    if (back(rms[0]) && back(rms[1]) && back(rms[2])) {
        event.endSeconds = windowEnd;
        events_.push_back(event);
        open.active = false;
    }
}

std::vector<VoltageEvent> SagDetector::finish() {
    for (Open* open : {&sag_, &swell_}) {
        if (open->active) {
            events_.push_back(open->event);
            open->active = false;
        }
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const auto& a, const auto& b) { return a.startSeconds < b.startSeconds; });
    return events_;
}

}  // namespace trivane::analysis
