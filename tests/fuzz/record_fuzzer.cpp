// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target over the configuration parser and the sample decoders.
// An input is configuration text, the line "--- data ---", then the data
// bytes; scripts/fuzz makes the seeds from the sample records that way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "comtrade/config.h"
#include "comtrade/record_error.h"
#include "comtrade/samples.h"
#include "comtrade/text_fields.h"
#include "recording/estimation.h"
#include "recording/groups.h"

using namespace trivane::comtrade;
using namespace trivane::recording;

namespace {

// A message may quote the file, but never pass on what would drive the
// terminal that shows it: no C0 or C1 control, DEL, or bytes that are not
// UTF-8.
void requireShowable(const RecordError& error) {
    const std::string_view message = error.what();
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        const bool c1 = byte == 0xC2 && i + 1 < message.size() &&
                        static_cast<unsigned char>(message[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1) {
            std::abort();
        }
    }
    if (!isValidUtf8(message)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    constexpr std::string_view separator = "\n--- data ---\n";
    const auto at = input.find(separator);
    const std::string_view cfg = input.substr(0, at);
    const std::string data(at == std::string_view::npos ? std::string_view()
                                                        : input.substr(at + separator.size()));
    try {
        const RecordConfig config = parseConfig(cfg, "fuzz.cfg");
        try {
            findGroups(config, "fuzz.cfg");
        } catch (const RecordError& error) {
            requireShowable(error);
        }
        const ValueBasis basis = size % 3 == 0   ? ValueBasis::Primary
                                 : size % 3 == 1 ? ValueBasis::Secondary
                                                 : ValueBasis::AsRecorded;
        // The channel-major path the analysis takes, with runs appended to
        // the estimator at once.
        try {
            std::istringstream in(data);
            SampleDecoder decoder(config, in, "fuzz.dat", data.size(), basis);
            std::vector<std::size_t> channels;
            for (std::size_t c = config.analog.size(); c-- > 0;) {
                channels.push_back(c);
            }
            PhasorEstimator estimator(PhasorFilter::FullCycle, 50.0, channels.empty() ? 0 : 1,
                                      20.0);
            ChannelBlock block;
            while (decoder.readChannels(block, channels, 5)) {
                if (!channels.empty()) {
                    const double* first = block.values[0].data();
                    estimator.append(block.seconds.data(), &first, block.count);
                    if (estimator.ready()) {
                        (void)estimator.check();
                        (void)estimator.estimate(0);
                    }
                }
            }
        } catch (const RecordError& error) {
            requireShowable(error);
        }
        std::istringstream in(data);
        SampleDecoder decoder(config, in, "fuzz.dat", data.size(), basis);
        // The estimator sees whatever times and values the decoder lets through.
        PhasorEstimator estimator(PhasorFilter::Cosine, 50.0, 1, 20.0);
        SampleBlock block;
        while (decoder.read(block, 5)) {
            for (std::size_t i = 0; i < block.count; ++i) {
                const double value = block.analogCount > 0 ? block.analogRow(i)[0] : 0.0;
                estimator.push(block.seconds[i], &value);
                if (estimator.ready()) {
                    (void)estimator.check();
                    (void)estimator.estimate(0);
                }
            }
        }
    } catch (const RecordError& error) {
        // A damaged record is an expected outcome; crashes, sanitizer
        // reports and messages that would drive the terminal are findings.
        requireShowable(error);
    }
    return 0;
}
