// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_session.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recording/record_error.h"

namespace trivane::recording {
namespace {

// Enough points for a screen-wide plot of the whole record, few enough to
// compute while the window opens.
constexpr std::size_t kSeriesPoints = 6000;

}  // namespace

RecordingSession::RecordingSession(const std::string& path) : source_(openRecord(path)) {
    if (source_.config.sampleCount == 0) {
        throw RecordError::inFile(source_.configFile, "the record holds no samples");
    }
    status_ = readStatusHistory(source_);
    analyse();
    // Where an engineer looks first: the first whole window.
    setCursor(firstWhole_);
}

const HeldSamples& RecordingSession::samplesIn(ValueBasis basis) const {
    auto& held = held_[basis];
    if (!held) {
        held = std::make_unique<HeldSamples>(holdSamples(source_, basis));
    }
    return *held;
}

bool RecordingSession::offers(ValueBasis basis) const {
    return convertsTo(source_.config, basis);
}

void RecordingSession::analyse() {
    auto analysis = std::make_unique<RecordingAnalysis>(source_, settings_);
    const HeldSamples& samples = samplesIn(settings_.basis);
    if (samples.size() == 0) {
        throw RecordError::inFile(source_.configFile, "the record holds no samples");
    }
    auto windows = std::make_unique<HeldWindows>(samples, *analysis);
    std::vector<SequenceSeries> series(analysis->groups().size());
    const std::size_t stride = std::max<std::size_t>(1, samples.size() / kSeriesPoints);
    std::optional<std::size_t> firstWhole;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    windows->every(stride, [&](std::size_t index, const GroupWindow& window) {
        if (!firstWhole) {
            firstWhole = index;
        }
        SequenceSeries& s = series[window.group];
        s.seconds.push_back(window.seconds);
        if (window.values) {
            const SequenceComponents& c = window.values->figures.components;
            s.zero.push_back(c.zero.magnitude);
            s.positive.push_back(c.positive.magnitude);
            s.negative.push_back(c.negative.magnitude);
            s.unbalance.push_back(c.unbalance.value_or(nan));
        } else {
            for (auto* v : {&s.zero, &s.positive, &s.negative, &s.unbalance}) {
                v->push_back(nan);
            }
        }
    });
    EventSummary events = summariseEvents(*analysis, samples, eventSettings_);
    // Commit only when everything succeeded, so a failure leaves the session
    // as it was.
    events_ = std::move(events);
    analysis_ = std::move(analysis);
    samples_ = &samples;
    windows_ = std::move(windows);
    series_ = std::move(series);
    firstWhole_ = firstWhole.value_or(samples.size() - 1);
    setCursor(cursor_);
}

void RecordingSession::setLine(std::optional<LineModel> line) {
    EventSummarySettings changed = eventSettings_;
    changed.line = std::move(line);
    events_ = summariseEvents(*analysis_, *samples_, changed);
    eventSettings_ = std::move(changed);
}

void RecordingSession::setFilter(PhasorFilter filter) {
    AnalysisSettings changed = settings_;
    changed.filter = filter;
    analyseWith(changed);
}

void RecordingSession::setBasis(ValueBasis basis) {
    AnalysisSettings changed = settings_;
    changed.basis = basis;
    analyseWith(changed);
}

void RecordingSession::analyseWith(const AnalysisSettings& changed) {
    // A setting the record cannot take leaves the session as it was.
    const AnalysisSettings before = settings_;
    settings_ = changed;
    try {
        analyse();
    } catch (...) {
        settings_ = before;
        throw;
    }
}

void RecordingSession::setRmsScaled(bool rmsScaled) {
    AnalysisSettings changed = settings_;
    changed.rmsScaled = rmsScaled;
    analyseWith(changed);
}

void RecordingSession::setCursor(std::size_t index) {
    cursor_ = std::min(index, samples_->size() - 1);
    atCursor_ = windows_->at(cursor_);
}

std::size_t RecordingSession::sampleNearest(double seconds) const {
    const std::vector<double>& t = samples_->seconds;
    const auto after = std::lower_bound(t.begin(), t.end(), seconds);
    if (after == t.begin()) {
        return 0;
    }
    if (after == t.end()) {
        return t.size() - 1;
    }
    const auto index = static_cast<std::size_t>(after - t.begin());
    return seconds - t[index - 1] <= *after - seconds ? index - 1 : index;
}

std::size_t RecordingSession::cycleStep(int cycles) const {
    const double target = cursorSeconds() + cycles / analysis_->frequencyHz();
    std::size_t index = sampleNearest(target);
    // Always move, even where a cycle is shorter than the sample spacing.
    if (index == cursor_) {
        index = cycles > 0 ? std::min(cursor_ + 1, samples_->size() - 1)
                           : (cursor_ > 0 ? cursor_ - 1 : 0);
    }
    return index;
}

std::optional<WindowValues> RecordingSession::atCursorIn(ValueBasis basis,
                                                         std::size_t group) const {
    if (basis == settings_.basis) {
        return group < atCursor_.size() ? atCursor_[group].values : std::nullopt;
    }
    AnalysisSettings settings = settings_;
    settings.basis = basis;
    const RecordingAnalysis analysis(source_, settings);
    const HeldWindows windows(samplesIn(basis), analysis);
    const std::vector<GroupWindow> at = windows.at(cursor_);
    return group < at.size() ? at[group].values : std::nullopt;
}

}  // namespace trivane::recording
