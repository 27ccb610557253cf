// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/held_record.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "recording/record_error.h"

namespace trivane::recording {

HeldSamples holdSamples(const RecordSource& source, ValueBasis basis, std::uint64_t maxValues) {
    const RecordConfig& config = source.config;
    const std::uint64_t perSample = config.analog.size() + 1;
    if (config.sampleCount > maxValues / perSample) {
        throw RecordError::inFile(source.configFile,
                                  std::to_string(config.sampleCount) + " samples of " +
                                      std::to_string(config.analog.size()) +
                                      " channels are more than a window can hold; the command "
                                      "line reads records of any size");
    }
    HeldSamples held;
    held.basis = basis;
    const auto count = static_cast<std::size_t>(config.sampleCount);
    held.seconds.reserve(count);
    held.analog.assign(config.analog.size(), {});
    for (std::vector<double>& channel : held.analog) {
        channel.reserve(count);
    }
    RecordReader reader(source, basis);
    std::vector<std::size_t> channels(held.analog.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        channels[c] = c;
    }
    ChannelBlock block;
    // The reader stops at the declared count, so the reservations hold.
    while (reader.readChannels(block, channels, 16384)) {
        held.seconds.insert(held.seconds.end(), block.seconds.begin(),
                            block.seconds.begin() + static_cast<std::ptrdiff_t>(block.count));
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const std::vector<double>& column = block.values[c];
            held.analog[c].insert(held.analog[c].end(), column.begin(),
                                  column.begin() + static_cast<std::ptrdiff_t>(block.count));
        }
    }
    return held;
}

HeldWindows::HeldWindows(const HeldSamples& samples, const RecordingAnalysis& analysis)
    : samples_(samples), analysis_(analysis) {
    const auto slotOf = [this](std::size_t analog) {
        const auto it = std::find(channels_.begin(), channels_.end(), analog);
        if (it != channels_.end()) {
            return static_cast<std::size_t>(it - channels_.begin());
        }
        channels_.push_back(analog);
        return channels_.size() - 1;
    };
    referenceSlot_ = slotOf(analysis.referenceChannel());
    for (const ChannelGroup& group : analysis.groups()) {
        groupSlots_.push_back(
            {slotOf(group.channels[0]), slotOf(group.channels[1]), slotOf(group.channels[2])});
    }
}

PhasorEstimator HeldWindows::makeEstimator() const {
    return PhasorEstimator(analysis_.settings().filter, analysis_.frequencyHz(), channels_.size(),
                           analysis_.samplesPerCycle());
}

double HeldWindows::windowSeconds() const {
    return makeEstimator().windowSeconds();
}

std::vector<GroupWindow> HeldWindows::windowsOf(PhasorEstimator& estimator, double seconds) const {
    std::vector<GroupWindow> windows(groupSlots_.size());
    for (std::size_t g = 0; g < windows.size(); ++g) {
        windows[g].seconds = seconds;
        windows[g].group = g;
    }
    if (!estimator.ready()) {
        return windows;
    }
    std::vector<std::complex<double>> phasors(channels_.size());
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        phasors[s] = estimator.estimate(s);
    }
    for (std::size_t g = 0; g < windows.size(); ++g) {
        const auto& slots = groupSlots_[g];
        windows[g].values = windowValuesOf(
            {phasors[slots[0]], phasors[slots[1]], phasors[slots[2]]}, phasors[referenceSlot_],
            referencePhaseOf(slots, referenceSlot_), analysis_.settings().rotation);
    }
    return windows;
}

std::vector<GroupWindow> HeldWindows::at(std::size_t index) const {
    if (index >= samples_.size()) {
        return {};
    }
    const std::vector<double>& t = samples_.seconds;
    PhasorEstimator estimator = makeEstimator();
    // The estimator keeps two cycles and a few interpolation nodes before
    // them: that much history gives the window the streaming pass gives.
    const double keep = 2.0 / analysis_.frequencyHz();
    const auto from = std::lower_bound(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(index),
                                       t[index] - keep);
    std::size_t first = static_cast<std::size_t>(from - t.begin());
    first = first >= 8 ? first - 8 : 0;
    std::vector<double> row(channels_.size());
    for (std::size_t i = first; i <= index; ++i) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            row[s] = samples_.analog[channels_[s]][i];
        }
        estimator.push(t[i], row.data());
    }
    return windowsOf(estimator, t[index]);
}

void HeldWindows::every(std::size_t stride,
                        const std::function<void(std::size_t, const GroupWindow&)>& sink) const {
    stride = std::max<std::size_t>(stride, 1);
    PhasorEstimator estimator = makeEstimator();
    std::vector<double> row(channels_.size());
    std::size_t since = 0;
    bool started = false;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            row[s] = samples_.analog[channels_[s]][i];
        }
        estimator.push(samples_.seconds[i], row.data());
        if (!started) {
            started = estimator.ready();
            if (!started) {
                continue;
            }
        } else if (++since % stride != 0) {
            continue;
        }
        for (const GroupWindow& window : windowsOf(estimator, samples_.seconds[i])) {
            sink(i, window);
        }
    }
}

}  // namespace trivane::recording
