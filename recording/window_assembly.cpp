// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/window_assembly.h"

#include <algorithm>

namespace trivane::recording {
namespace {

std::size_t slotOf(const std::vector<std::size_t>& channels, std::size_t analog) {
    return static_cast<std::size_t>(std::find(channels.begin(), channels.end(), analog) -
                                    channels.begin());
}

// The reference first, then each group's phases, every channel once.
std::vector<std::size_t> channelsOf(const RecordingAnalysis& analysis) {
    std::vector<std::size_t> channels{analysis.referenceChannel()};
    for (const ChannelGroup& group : analysis.groups()) {
        for (const std::size_t analog : group.channels) {
            if (slotOf(channels, analog) == channels.size()) {
                channels.push_back(analog);
            }
        }
    }
    return channels;
}

}  // namespace

WindowAssembly::WindowAssembly(const RecordingAnalysis& analysis)
    : analysis_(analysis),
      channels_(channelsOf(analysis)),
      estimator_(analysis.settings().filter, analysis.frequencyHz(), channels_.size(),
                 analysis.samplesPerCycle()),
      phasors_(channels_.size()),
      windows_(analysis.groups().size()) {
    referenceSlot_ = slotOf(channels_, analysis.referenceChannel());
    for (const ChannelGroup& group : analysis.groups()) {
        groupSlots_.push_back({slotOf(channels_, group.channels[0]),
                               slotOf(channels_, group.channels[1]),
                               slotOf(channels_, group.channels[2])});
    }
    for (std::size_t g = 0; g < windows_.size(); ++g) {
        windows_[g].group = g;
    }
}

const std::vector<GroupWindow>& WindowAssembly::windowsAt(double seconds) {
    const bool ready = estimator_.ready();
    if (ready) {
        for (std::size_t s = 0; s < channels_.size(); ++s) {
            phasors_[s] = estimator_.estimate(s);
        }
    }
    const std::complex<double> reference = phasors_[referenceSlot_];
    for (std::size_t g = 0; g < windows_.size(); ++g) {
        GroupWindow& window = windows_[g];
        window.seconds = seconds;
        window.values.reset();
        if (ready) {
            const auto& slots = groupSlots_[g];
            window.values = windowValuesOf(
                {phasors_[slots[0]], phasors_[slots[1]], phasors_[slots[2]]}, reference,
                referencePhaseOf(slots, referenceSlot_), analysis_.settings().rotation);
        }
    }
    return windows_;
}

}  // namespace trivane::recording
