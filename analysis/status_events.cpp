// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/status_events.h"

#include <algorithm>
#include <cctype>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"

namespace trivane::analysis {
namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

StatusTracker::StatusTracker(std::size_t channels) : channels_(channels) {}

void StatusTracker::add(const comtrade::SampleBlock& block) {
    const std::size_t words = block.statusWords;
    if (channels_ == 0 || words == 0) {
        return;
    }
    std::size_t i = 0;
    if (initial_.empty() && block.count > 0) {
        initial_.resize(channels_);
        for (std::size_t k = 0; k < channels_; ++k) {
            initial_[k] = block.statusBit(0, k);
        }
        current_ = initial_;
        lastWords_.assign(block.status.begin(),
                          block.status.begin() + static_cast<std::ptrdiff_t>(words));
        i = 1;
    }
    for (; i < block.count; ++i) {
        const std::uint16_t* row = block.status.data() + i * words;
        // Most samples change nothing: compare whole words first.
        if (std::equal(row, row + words, lastWords_.begin())) {
            continue;
        }
        for (std::size_t w = 0; w < words; ++w) {
            const unsigned changed = static_cast<unsigned>(row[w] ^ lastWords_[w]);
            for (std::size_t bit = 0; bit < 16; ++bit) {
                const std::size_t k = w * 16 + bit;
                if (k >= channels_ || ((changed >> bit) & 1U) == 0) {
                    continue;
                }
                const bool value = ((row[w] >> bit) & 1U) != 0;
                current_[k] = value;
                changes_.push_back({block.seconds[i], block.firstSample + i, k, value});
            }
            lastWords_[w] = row[w];
        }
    }
}

StatusHistory readStatusHistory(const comtrade::RecordSource& source, std::string* breaksOff) {
    StatusTracker tracker(source.config.status.size());
    if (source.config.status.empty()) {
        return {};
    }
    comtrade::RecordReader reader(source, comtrade::ValueBasis::AsRecorded);
    comtrade::SampleBlock block;
    try {
        while (reader.read(block, 8192)) {
            tracker.add(block);
        }
    } catch (const comtrade::RecordError& error) {
        if (breaksOff == nullptr || tracker.initial().empty()) {
            throw;
        }
        *breaksOff = error.what();
    }
    return {tracker.initial(), tracker.changes()};
}

std::vector<StatusChange> readStatusChanges(const comtrade::RecordSource& source) {
    return readStatusHistory(source).changes;
}

std::vector<std::size_t> statusChannelsNamed(const comtrade::RecordConfig& config,
                                             const std::string& file,
                                             const std::vector<std::string>& names) {
    std::vector<std::size_t> found;
    for (const std::string& name : names) {
        const std::string_view wanted = comtrade::trimmed(name);
        std::optional<std::size_t> exact;
        std::optional<std::size_t> caseless;
        int caselessMatches = 0;
        for (std::size_t k = 0; k < config.status.size() && !exact; ++k) {
            const std::string_view have = comtrade::trimmed(config.status[k].name);
            if (have == wanted) {
                exact = k;
            } else if (lowerCase(have) == lowerCase(wanted)) {
                caseless = k;
                ++caselessMatches;
            }
        }
        if (!exact && (!caseless || caselessMatches != 1)) {
            throw comtrade::RecordError::inFile(
                file, "no status channel named \"" + std::string(wanted) + "\"");
        }
        found.push_back(exact ? *exact : *caseless);
    }
    return found;
}

}  // namespace trivane::analysis
