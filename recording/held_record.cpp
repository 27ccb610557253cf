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
    // Sized by what the data can hold: a count the file cannot back takes
    // no memory.
    const std::uint64_t samples = samplesTheDataCanHold(source);
    if (samples > maxValues / perSample) {
        throw RecordError::inFile(source.configFile,
                                  std::to_string(samples) + " samples of " +
                                      std::to_string(config.analog.size()) +
                                      " channels are more than a window can hold; the command "
                                      "line reads records of any size");
    }
    HeldSamples held;
    held.basis = basis;
    const auto count = static_cast<std::size_t>(samples);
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
    try {
        while (reader.readChannels(block, channels, 16384)) {
            held.seconds.insert(held.seconds.end(), block.seconds.begin(),
                                block.seconds.begin() + static_cast<std::ptrdiff_t>(block.count));
            for (std::size_t c = 0; c < channels.size(); ++c) {
                const std::vector<double>& column = block.values[c];
                held.analog[c].insert(held.analog[c].end(), column.begin(),
                                      column.begin() + static_cast<std::ptrdiff_t>(block.count));
            }
        }
    } catch (const RecordError& error) {
        // What came before the break is shown; the break is said.
        if (held.seconds.empty()) {
            throw;
        }
        held.breaksOff = error.what();
    }
    return held;
}

HeldWindows::HeldWindows(const HeldSamples& samples, const RecordingAnalysis& analysis)
    : samples_(samples), analysis_(analysis), rules_(analysis) {
    WindowRules::Peaks peaks = rules_.noPeaks();
    const std::vector<std::size_t>& channels = rules_.channels();
    for (std::size_t from = 0; from < samples.size(); from += kCheckpoint) {
        checkpoints_.push_back(peaks);
        const std::size_t count = std::min(kCheckpoint, samples.size() - from);
        for (std::size_t s = 0; s < channels.size(); ++s) {
            WindowRules::notePeaks(peaks, s, samples.analog[channels[s]].data() + from, count);
        }
    }
}

WindowRules::Peaks HeldWindows::peaksBefore(std::size_t end) const {
    if (checkpoints_.empty()) {
        return rules_.noPeaks();
    }
    const std::size_t mark = std::min(end / kCheckpoint, checkpoints_.size() - 1);
    WindowRules::Peaks peaks = checkpoints_[mark];
    const std::vector<std::size_t>& channels = rules_.channels();
    const std::size_t from = mark * kCheckpoint;
    for (std::size_t s = 0; s < channels.size(); ++s) {
        WindowRules::notePeaks(peaks, s, samples_.analog[channels[s]].data() + from, end - from);
    }
    return peaks;
}

PhasorEstimator HeldWindows::makeEstimator() const {
    return PhasorEstimator(analysis_.settings().filter, analysis_.frequencyHz(),
                           rules_.channels().size(), analysis_.samplesPerCycle(), samples_.size());
}

double HeldWindows::windowSeconds() const {
    return makeEstimator().windowSeconds();
}

std::vector<GroupWindow> HeldWindows::at(std::size_t index) const {
    if (index >= samples_.size()) {
        return {};
    }
    const std::vector<double>& t = samples_.seconds;
    const std::vector<std::size_t>& channels = rules_.channels();
    PhasorEstimator estimator = makeEstimator();
    // The estimator keeps two cycles and a few interpolation nodes before
    // them: that much history gives the window the streaming pass gives.
    const double keep = 2.0 / analysis_.frequencyHz();
    const auto from = std::lower_bound(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(index),
                                       t[index] - keep);
    std::size_t first = static_cast<std::size_t>(from - t.begin());
    first = first >= 8 ? first - 8 : 0;
    std::vector<double> row(channels.size());
    for (std::size_t i = first; i <= index; ++i) {
        for (std::size_t s = 0; s < channels.size(); ++s) {
            row[s] = samples_.analog[channels[s]][i];
        }
        estimator.push(t[i], row.data());
    }
    std::vector<GroupWindow> windows(analysis_.groups().size());
    for (std::size_t g = 0; g < windows.size(); ++g) {
        windows[g].seconds = t[index];
        windows[g].group = g;
        windows[g].reference = analysis_.referenceChannel();
    }
    if (estimator.ready()) {
        rules_.windows(t[index], estimator, peaksBefore(index + 1), windows);
    }
    return windows;
}

void HeldWindows::every(std::size_t stride,
                        const std::function<void(std::size_t, const GroupWindow&)>& sink) const {
    stride = std::max<std::size_t>(stride, 1);
    const std::vector<std::size_t>& channels = rules_.channels();
    PhasorEstimator estimator = makeEstimator();
    WindowRules::Peaks peaks = rules_.noPeaks();
    std::vector<GroupWindow> windows;
    std::vector<double> row(channels.size());
    std::size_t since = 0;
    bool started = false;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        for (std::size_t s = 0; s < channels.size(); ++s) {
            row[s] = samples_.analog[channels[s]][i];
            WindowRules::notePeaks(peaks, s, &row[s], 1);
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
        rules_.windows(samples_.seconds[i], estimator, peaks, windows);
        for (const GroupWindow& window : windows) {
            sink(i, window);
        }
    }
}

}  // namespace trivane::recording
