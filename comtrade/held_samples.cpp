// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/held_samples.h"

#include <string>

#include "comtrade/record_error.h"

namespace trivane::comtrade {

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

}  // namespace trivane::comtrade
