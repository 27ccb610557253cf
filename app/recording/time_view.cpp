// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/time_view.h"

#include <algorithm>

namespace trivane::app {
namespace {
constexpr double kNarrowestSeconds = 1e-5;
}

TimeView::TimeView(double firstSeconds, double lastSeconds, QObject* parent)
    : QObject(parent),
      first_(firstSeconds),
      last_(std::max(lastSeconds, firstSeconds + kNarrowestSeconds)),
      start_(first_),
      end_(last_) {}

void TimeView::setRange(double start, double end) {
    double width = std::clamp(end - start, kNarrowestSeconds, last_ - first_);
    start = std::clamp(start, first_, last_ - width);
    if (start == start_ && start + width == end_) {
        return;
    }
    start_ = start;
    end_ = start + width;
    emit rangeChanged();
}

void TimeView::reset() {
    setRange(first_, last_);
}

void TimeView::zoom(double factor, double centre) {
    setRange(centre - (centre - start_) * factor, centre + (end_ - centre) * factor);
}

void TimeView::pan(double seconds) {
    setRange(start_ + seconds, end_ + seconds);
}

void TimeView::follow(double seconds) {
    if (seconds >= start_ && seconds <= end_) {
        return;
    }
    const double width = end_ - start_;
    setRange(seconds - width / 2, seconds + width / 2);
}

void TimeView::setCursor(double seconds, double windowSeconds) {
    if (seconds == cursor_ && windowSeconds == windowSeconds_) {
        return;
    }
    cursor_ = seconds;
    windowSeconds_ = windowSeconds;
    emit cursorChanged();
}

void TimeView::setTrigger(std::optional<double> seconds) {
    trigger_ = seconds;
    emit rangeChanged();
}

void TimeView::setReference(std::optional<double> seconds) {
    reference_ = seconds;
    emit cursorChanged();
}

void TimeView::setOrigin(double seconds) {
    if (seconds == origin_) {
        return;
    }
    origin_ = seconds;
    // The axes' labels change with it.
    emit rangeChanged();
}

}  // namespace trivane::app
