// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording_session.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"

namespace trivane::recording {
namespace {

// Enough points for a screen-wide plot of the whole record, few enough to
// compute while the window opens.
constexpr std::size_t kSeriesPoints = 6000;

// A unit of volts or amperes written with a prefix, and what the prefix
// multiplies by: "kV" is 1000 V. Lower-case "m" is milli, and stays.
struct PrefixedUnit {
    double factor = 1.0;
    std::string base;
};

std::optional<PrefixedUnit> prefixedUnit(const std::string& unit) {
    const std::string_view text = comtrade::trimmed(unit);
    if (text.size() != 2) {
        return std::nullopt;
    }
    const char base = text[1] == 'v' || text[1] == 'V'   ? 'V'
                      : text[1] == 'a' || text[1] == 'A' ? 'A'
                                                         : '\0';
    const double factor = text[0] == 'k' || text[0] == 'K' ? 1e3 : text[0] == 'M' ? 1e6 : 0.0;
    if (base == '\0' || factor == 0.0) {
        return std::nullopt;
    }
    return PrefixedUnit{factor, std::string(1, base)};
}

// Secondary values are read against a relay's settings, which are in volts
// and amperes.
double unitFactor(const comtrade::AnalogChannel& channel, comtrade::ValueBasis basis) {
    if (basis != comtrade::ValueBasis::Secondary) {
        return 1.0;
    }
    const std::optional<PrefixedUnit> prefixed = prefixedUnit(channel.unit);
    return prefixed ? prefixed->factor : 1.0;
}

// Throws the reader's own error where a channel of `run`'s groups was kept
// as recorded for want of values in `basis`.
void refuseKeptGroups(const EstimateRun& run, const comtrade::RecordConfig& read,
                      const std::vector<bool>& kept, comtrade::ValueBasis basis) {
    comtrade::RecordConfig lacking;
    for (const ChannelGroup& group : run.groups()) {
        for (const std::size_t channel : group.channels) {
            if (kept[channel]) {
                lacking.analog.push_back(read.analog[channel]);
            }
        }
    }
    if (!lacking.analog.empty()) {
        comtrade::checkConvertible(lacking, basis, run.source().configFile);
    }
}

}  // namespace

RecordingSession::RecordingSession(const std::string& path, const comtrade::TextOptions& text)
    : source_(comtrade::openRecord(path, text)), text_(text) {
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

const RecordingSession::Shown& RecordingSession::shownIn(comtrade::ValueBasis basis) const {
    std::unique_ptr<Shown>& made = shownIn_[basis];
    if (made) {
        return *made;
    }
    auto shown = std::make_unique<Shown>(Shown{source_, {}});
    shown->kept.assign(source_.config.analog.size(), false);
    for (std::size_t c = 0;
         basis != comtrade::ValueBasis::AsRecorded && c < shown->source.config.analog.size(); ++c) {
        comtrade::AnalogChannel& channel = shown->source.config.analog[c];
        if (!comtrade::basisFactor(channel, basis)) {
            // A 1:1 ratio on the side it is recorded on: its values as they are.
            channel.primary = 1.0;
            channel.secondary = 1.0;
            channel.scalingGiven = true;
            shown->kept[c] = true;
            continue;
        }
        if (const double factor = unitFactor(channel, basis); factor != 1.0) {
            channel.multiplier *= factor;
            channel.offset *= factor;
            channel.unit = prefixedUnit(channel.unit)->base;
        }
    }
    made = std::move(shown);
    return *made;
}

const comtrade::HeldSamples& RecordingSession::samplesIn(comtrade::ValueBasis basis,
                                                         const comtrade::RecordSource& shown,
                                                         const std::vector<bool>& scaled) const {
    auto& held = held_[{basis, false}];
    if (!held) {
        held = std::make_unique<comtrade::HeldSamples>(comtrade::holdSamples(shown, basis));
    }
    if (std::none_of(scaled.begin(), scaled.end(), [](bool s) { return s; })) {
        return *held;
    }
    // The estimates multiply as they read; the samples shown are multiplied
    // here, apart from those the windows are estimated from.
    auto& multiplied = held_[{basis, true}];
    if (!multiplied) {
        multiplied = std::make_unique<comtrade::HeldSamples>(*held);
        for (std::size_t c = 0; c < scaled.size(); ++c) {
            if (scaled[c]) {
                for (double& value : multiplied->analog[c]) {
                    value *= std::numbers::sqrt2;
                }
            }
        }
    }
    return *multiplied;
}

bool RecordingSession::offers(comtrade::ValueBasis basis) const {
    if (!analysis_) {
        return comtrade::convertsTo(source_.config, basis);
    }
    return std::all_of(groups().begin(), groups().end(), [&](const ChannelGroup& group) {
        return std::all_of(group.channels.begin(), group.channels.end(), [&](std::size_t c) {
            return comtrade::basisFactor(source_.config.analog[c], basis).has_value();
        });
    });
}

bool RecordingSession::keptAsRecorded(std::size_t channel) const {
    return shown_->kept.at(channel);
}

bool RecordingSession::scalesChannel(std::size_t channel) const {
    return scaled_.at(channel);
}

std::optional<double> RecordingSession::valueFactor(std::size_t channel,
                                                    comtrade::ValueBasis basis) const {
    const comtrade::AnalogChannel& read = source_.config.analog.at(channel);
    const std::optional<double> ratio = comtrade::basisFactor(read, basis);
    if (!ratio) {
        return std::nullopt;
    }
    return *ratio * unitFactor(read, basis);
}

double RecordingSession::resolution(std::size_t channel) const {
    if (source_.config.format == comtrade::DataFormat::Float32) {
        return 0.0;
    }
    const comtrade::AnalogChannel& shown = shown_->source.config.analog.at(channel);
    return std::abs(shown.multiplier) *
           comtrade::basisFactor(shown, settings_.basis).value_or(1.0) *
           (scaled_.at(channel) ? std::numbers::sqrt2 : 1.0);
}

const std::vector<ChannelGroup>& RecordingSession::groups() const {
    static const std::vector<ChannelGroup> none;
    return analysis_ ? analysis_->groups() : none;
}

void RecordingSession::analyse(bool tracesOnly) {
    const Shown& shown = shownIn(settings_.basis);
    const std::vector<bool> unscaled(source_.config.analog.size(), false);
    const comtrade::HeldSamples& base = samplesIn(settings_.basis, shown.source, unscaled);
    if (base.size() == 0) {
        throw comtrade::RecordError::inFile(source_.configFile, "the record holds no samples");
    }
    std::unique_ptr<EstimateRun> analysis;
    try {
        analysis = std::make_unique<EstimateRun>(shown.source, settings_);
        refuseKeptGroups(*analysis, source_.config, shown.kept, settings_.basis);
    } catch (const comtrade::RecordError& error) {
        if (!tracesOnly) {
            throw;
        }
        windows_.reset();
        analysis_.reset();
        shown_ = &shown;
        scaled_ = unscaled;
        samples_ = &base;
        base_ = &base;
        series_.clear();
        frequencySeries_ = {};
        firstWhole_ = 0;
        noPhasors_ = error.what();
        setCursor(cursor_);
        return;
    }
    std::vector<bool> scaled = unscaled;
    if (settings_.rmsScaled) {
        for (const ChannelGroup& group : analysis->groups()) {
            for (const std::size_t channel : group.channels) {
                scaled[channel] = true;
            }
        }
    }
    const comtrade::HeldSamples& samples = samplesIn(settings_.basis, shown.source, scaled);
    auto windows = std::make_unique<HeldWindows>(base, *analysis);
    std::vector<SequenceSeries> series(analysis->groups().size());
    FrequencySeries frequency;
    const std::size_t stride = std::max<std::size_t>(1, base.size() / kSeriesPoints);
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
    // as it was; what refers to the record as shown goes before it.
    windows_ = std::move(windows);
    analysis_ = std::move(analysis);
    shown_ = &shown;
    scaled_ = std::move(scaled);
    samples_ = &samples;
    base_ = &base;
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

void RecordingSession::analyseAfresh(const std::function<bool(const HeldKey&)>& stale,
                                     bool ratiosChanged) {
    // Kept aside until the new ones are made: what is shown now may be among
    // them, and a failure leaves the session as it was.
    std::map<HeldKey, std::unique_ptr<comtrade::HeldSamples>> aside;
    for (auto held = held_.begin(); held != held_.end();) {
        if (stale(held->first)) {
            aside.insert(std::move(*held));
            held = held_.erase(held);
        } else {
            ++held;
        }
    }
    std::map<comtrade::ValueBasis, std::unique_ptr<Shown>> shownAside;
    for (auto shown = shownIn_.begin(); ratiosChanged && shown != shownIn_.end();) {
        if (shown->first != comtrade::ValueBasis::AsRecorded) {
            shownAside.insert(std::move(*shown));
            shown = shownIn_.erase(shown);
        } else {
            ++shown;
        }
    }
    try {
        analyse(!estimates());
    } catch (...) {
        for (auto& [key, held] : aside) {
            held_[key] = std::move(held);
        }
        for (auto& [basis, shown] : shownAside) {
            shownIn_[basis] = std::move(shown);
        }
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

void RecordingSession::setFrequency(std::optional<double> hz) {
    EstimateSettings changed = settings_;
    changed.frequencyHz = hz;
    analyseWith(changed);
}

void RecordingSession::setGroups(const std::optional<std::array<std::string, 3>>& voltages,
                                 const std::optional<std::array<std::string, 3>>& currents) {
    EstimateSettings changed = settings_;
    changed.voltages = voltages;
    changed.currents = currents;
    // A reference named among groups no longer chosen would fail the change.
    changed.reference.reset();
    const EstimateSettings before = settings_;
    settings_ = changed;
    try {
        // The samples multiplied by √2 are those of the groups.
        analyseAfresh([](const HeldKey& key) { return key.second; }, false);
    } catch (...) {
        settings_ = before;
        throw;
    }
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
    try {
        // Values held in primary or secondary terms were converted with the
        // old ratio.
        analyseAfresh(
            [](const HeldKey& key) { return key.first != comtrade::ValueBasis::AsRecorded; }, true);
    } catch (...) {
        c = before;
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
    const Shown& shown = shownIn(basis);
    const EstimateRun analysis(shown.source, settings);
    refuseKeptGroups(analysis, source_.config, shown.kept, basis);
    const HeldWindows windows(
        samplesIn(basis, shown.source, std::vector<bool>(source_.config.analog.size(), false)),
        analysis);
    const std::vector<GroupWindow> at = windows.at(cursor_);
    return group < at.size() ? at[group].values : std::nullopt;
}

}  // namespace trivane::recording
