// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_session.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "comtrade/record_error.h"

namespace trivane::recording {
namespace {

// Enough points for a screen-wide plot of the whole record, few enough to
// compute while the window opens.
constexpr std::size_t kSeriesPoints = 6000;

}  // namespace

RecordingSession::RecordingSession(const std::string& path) : source_(comtrade::openRecord(path)) {
    if (source_.config.sampleCount == 0) {
        throw comtrade::RecordError::inFile(source_.configFile, "the record holds no samples");
    }
    givenRatio_.assign(source_.config.analog.size(), false);
    // A record whose channels form no group, or that is sampled too slowly
    // for phasors, still shows its channels.
    analyse(true);
    // Where an engineer looks first: the first whole window.
    setCursor(firstWhole_);
}

const comtrade::HeldSamples& RecordingSession::samplesIn(comtrade::ValueBasis basis) const {
    auto& held = held_[basis];
    if (!held) {
        held = std::make_unique<comtrade::HeldSamples>(comtrade::holdSamples(source_, basis));
    }
    return *held;
}

bool RecordingSession::offers(comtrade::ValueBasis basis) const {
    return comtrade::convertsTo(source_.config, basis);
}

const std::vector<ChannelGroup>& RecordingSession::groups() const {
    static const std::vector<ChannelGroup> none;
    return analysis_ ? analysis_->groups() : none;
}

void RecordingSession::analyse(bool tracesOnly) {
    const comtrade::HeldSamples& samples = samplesIn(settings_.basis);
    if (samples.size() == 0) {
        throw comtrade::RecordError::inFile(source_.configFile, "the record holds no samples");
    }
    std::unique_ptr<EstimateRun> analysis;
    try {
        analysis = std::make_unique<EstimateRun>(source_, settings_);
    } catch (const comtrade::RecordError& error) {
        if (!tracesOnly) {
            throw;
        }
        analysis_.reset();
        samples_ = &samples;
        windows_.reset();
        series_.clear();
        frequencySeries_ = {};
        firstWhole_ = 0;
        noPhasors_ = error.what();
        setCursor(cursor_);
        return;
    }
    auto windows = std::make_unique<HeldWindows>(samples, *analysis);
    std::vector<SequenceSeries> series(analysis->groups().size());
    FrequencySeries frequency;
    const std::size_t stride = std::max<std::size_t>(1, samples.size() / kSeriesPoints);
    std::optional<std::size_t> firstWhole;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    windows->every(stride, [&](std::size_t index, const GroupWindow& window) {
        if (!firstWhole) {
            firstWhole = index;
        }
        if (window.group == 0) {
            frequency.seconds.push_back(window.seconds);
            frequency.measuredHz.push_back(window.frequency.hz.value_or(nan));
            frequency.estimatedHz.push_back(window.estimatedHz > 0.0 ? window.estimatedHz : nan);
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
    // Commit only when everything succeeded, so a failure leaves the session
    // as it was.
    analysis_ = std::move(analysis);
    samples_ = &samples;
    windows_ = std::move(windows);
    series_ = std::move(series);
    frequencySeries_ = std::move(frequency);
    firstWhole_ = firstWhole.value_or(samples.size() - 1);
    noPhasors_.clear();
    setCursor(cursor_);
}

void RecordingSession::setFilter(PhasorFilter filter) {
    EstimateSettings changed = settings_;
    changed.filter = filter;
    analyseWith(changed);
}

void RecordingSession::setBasis(comtrade::ValueBasis basis) {
    EstimateSettings changed = settings_;
    changed.basis = basis;
    analyseWith(changed);
}

void RecordingSession::analyseWith(const EstimateSettings& changed) {
    // A setting the record cannot take leaves the session as it was; one
    // that shows only traces stays so while its reason lasts.
    const EstimateSettings before = settings_;
    settings_ = changed;
    try {
        analyse(!estimates());
    } catch (...) {
        settings_ = before;
        throw;
    }
}

void RecordingSession::setRmsScaled(bool rmsScaled) {
    EstimateSettings changed = settings_;
    changed.rmsScaled = rmsScaled;
    analyseWith(changed);
}

void RecordingSession::setRotation(PhaseRotation rotation) {
    EstimateSettings changed = settings_;
    changed.rotation = rotation;
    analyseWith(changed);
}

void RecordingSession::setGroups(const std::optional<std::array<std::string, 3>>& voltages,
                                 const std::optional<std::array<std::string, 3>>& currents) {
    EstimateSettings changed = settings_;
    changed.voltages = voltages;
    changed.currents = currents;
    // A reference named among groups no longer chosen would fail the change.
    changed.reference.reset();
    analyseWith(changed);
}

bool RecordingSession::takesRatio(std::size_t channel) const {
    const comtrade::AnalogChannel& c = source_.config.analog.at(channel);
    return givenRatio_.at(channel) || !c.primary || !c.secondary;
}

void RecordingSession::giveRatio(std::size_t channel, double primary, double secondary,
                                 comtrade::Scaling recordedAs) {
    if (!takesRatio(channel)) {
        throw comtrade::RecordError::inFile(source_.configFile,
                                            "channel " + source_.config.analog[channel].name +
                                                " has a transformer ratio of its own");
    }
    if (!(primary > 0.0) || !(secondary > 0.0) || !std::isfinite(primary) ||
        !std::isfinite(secondary)) {
        throw comtrade::RecordError::inFile(source_.configFile,
                                            "a transformer ratio needs two positive numbers");
    }
    comtrade::AnalogChannel& c = source_.config.analog[channel];
    const comtrade::AnalogChannel before = c;
    c.primary = primary;
    c.secondary = secondary;
    c.scaling = recordedAs;
    c.scalingGiven = true;
    // Values held in primary or secondary terms were converted with the old
    // ratio; they are kept aside until the new ones are read.
    std::map<comtrade::ValueBasis, std::unique_ptr<comtrade::HeldSamples>> stale;
    for (const comtrade::ValueBasis basis :
         {comtrade::ValueBasis::Primary, comtrade::ValueBasis::Secondary}) {
        if (auto found = held_.find(basis); found != held_.end()) {
            stale[basis] = std::move(found->second);
            held_.erase(found);
        }
    }
    try {
        analyse(!estimates());
    } catch (...) {
        c = before;
        held_.erase(comtrade::ValueBasis::Primary);
        held_.erase(comtrade::ValueBasis::Secondary);
        for (auto& [basis, held] : stale) {
            held_[basis] = std::move(held);
        }
        throw;
    }
    givenRatio_[channel] = true;
}

void RecordingSession::setCursor(std::size_t index) {
    cursor_ = std::min(index, samples_->size() - 1);
    if (windows_) {
        atCursor_ = windows_->at(cursor_);
    } else {
        atCursor_.clear();
    }
}

double RecordingSession::windowSeconds() const {
    return windows_ ? windows_->windowSeconds() : 0.0;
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
    const std::optional<double> frequency = analysis_
                                                ? std::optional<double>(analysis_->frequencyHz())
                                                : source_.config.nominalFrequency;
    // Without a frequency a cycle is no span of time: step by samples.
    const double target = cursorSeconds() + (frequency ? cycles / *frequency : 0.0);
    std::size_t index = sampleNearest(target);
    // Always move, even where a cycle is shorter than the sample spacing.
    if (index == cursor_) {
        index = cycles > 0 ? std::min(cursor_ + 1, samples_->size() - 1)
                           : (cursor_ > 0 ? cursor_ - 1 : 0);
    }
    return index;
}

std::optional<WindowValues> RecordingSession::atCursorIn(comtrade::ValueBasis basis,
                                                         std::size_t group) const {
    if (!analysis_) {
        return std::nullopt;
    }
    if (basis == settings_.basis) {
        return group < atCursor_.size() ? atCursor_[group].values : std::nullopt;
    }
    EstimateSettings settings = settings_;
    settings.basis = basis;
    const EstimateRun analysis(source_, settings);
    const HeldWindows windows(samplesIn(basis), analysis);
    const std::vector<GroupWindow> at = windows.at(cursor_);
    return group < at.size() ? at[group].values : std::nullopt;
}

}  // namespace trivane::recording
