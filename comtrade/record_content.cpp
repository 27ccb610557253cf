// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/record_content.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "comtrade/calendar.h"
#include "comtrade/companion_texts.h"
#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

template <typename T>
std::vector<T> slice(const std::vector<T>& values, std::size_t first, std::size_t count) {
    const auto begin = values.begin() + static_cast<std::ptrdiff_t>(first);
    return std::vector<T>(begin, begin + static_cast<std::ptrdiff_t>(count));
}

// The rate sections of samples first..first + count - 1 (0-based), counted
// from 1 again.
std::vector<RateSection> sectionsOf(const std::vector<RateSection>& rates, std::uint64_t first,
                                    std::uint64_t count) {
    std::vector<RateSection> kept;
    const std::uint64_t last = first + count;  // 1-based number of the last sample kept
    std::uint64_t sectionFirst = 1;
    for (const RateSection& section : rates) {
        const std::uint64_t from = std::max(sectionFirst, first + 1);
        const std::uint64_t to = std::min(section.lastSample, last);
        if (from <= to) {
            kept.push_back({section.rateHz, to - first});
        }
        sectionFirst = section.lastSample + 1;
    }
    return kept;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

RecordContent readRecordContent(const RecordSource& source, std::uint64_t maxValues) {
    const RecordConfig& config = source.config;
    const std::uint64_t perSample = config.analog.size() + config.status.size() + 2;
    const std::uint64_t samples = samplesTheDataCanHold(source);
    if (samples > maxValues / perSample) {
        throw RecordError::inFile(source.configFile,
                                  std::to_string(samples) + " samples of " +
                                      std::to_string(config.analog.size() + config.status.size()) +
                                      " channels are more than can be held to be written again");
    }
    RecordContent content;
    content.config = config;
    const auto count = static_cast<std::size_t>(samples);
    content.seconds.reserve(count);
    content.timestamps.reserve(count);
    content.analog.assign(config.analog.size(), {});
    for (auto& channel : content.analog) {
        channel.reserve(count);
    }
    content.status.assign(config.status.size(), {});
    for (auto& channel : content.status) {
        channel.reserve(count);
    }
    RecordReader reader(source, ValueBasis::AsRecorded);
    SampleBlock block;
    try {
        while (reader.read(block, 16384)) {
            for (std::size_t i = 0; i < block.count; ++i) {
                content.seconds.push_back(block.seconds[i]);
                content.timestamps.push_back(block.timestamps[i]);
                const double* row = block.analogRow(i);
                for (std::size_t c = 0; c < content.analog.size(); ++c) {
                    content.analog[c].push_back(row[c]);
                }
                for (std::size_t s = 0; s < content.status.size(); ++s) {
                    content.status[s].push_back(block.statusBit(i, s) ? 1 : 0);
                }
            }
        }
    } catch (const RecordError& error) {
        if (content.seconds.empty()) {
            throw;
        }
        content.breaksOff = error.what();
    }
    if (content.size() < config.sampleCount) {
        content.config.sampleCount = content.size();
        content.config.rates = sectionsOf(config.rates, 0, content.size());
    }
    content.sourceFiles = {source.configFile};
    if (source.dataFile != source.configFile) {
        content.sourceFiles.push_back(source.dataFile);
    }
    for (CompanionText& text : companionBytes(source.configFile)) {
        if (text.file != source.configFile) {
            content.sourceFiles.push_back(text.file);
        }
        if (text.cut) {
            content.textsCut.push_back(text.kind);
        }
        (text.kind == "Header" ? content.header : content.information) = std::move(text.text);
    }
    return content;
}

RecordContent samplesBetween(const RecordContent& content, std::optional<double> fromSeconds,
                             std::optional<double> toSeconds, const std::string& file) {
    // A time formed from a rate may fall a rounding short of the one asked for.
    const double slack = 1e-9;
    const auto& t = content.seconds;
    const auto firstIt =
        fromSeconds ? std::lower_bound(t.begin(), t.end(), *fromSeconds - slack) : t.begin();
    const auto endIt =
        toSeconds ? std::upper_bound(t.begin(), t.end(), *toSeconds + slack) : t.end();
    if (firstIt >= endIt) {
        throw RecordError::inFile(
            file, "no sample lies between " + numberText(fromSeconds.value_or(0.0)) + " s and " +
                      (toSeconds ? numberText(*toSeconds) + " s" : std::string("the end")) +
                      " (the samples run from 0 to " + numberText(t.empty() ? 0.0 : t.back()) +
                      " s)");
    }
    const auto first = static_cast<std::size_t>(firstIt - t.begin());
    const auto count = static_cast<std::size_t>(endIt - firstIt);
    if (first == 0 && count == content.size()) {
        return content;
    }
    RecordContent cut;
    cut.config = content.config;
    cut.config.sampleCount = count;
    cut.config.rates = sectionsOf(content.config.rates, first, count);
    cut.seconds = slice(t, first, count);
    const double start = t[first];
    cut.cutFromSeconds = content.cutFromSeconds + start;
    for (double& s : cut.seconds) {
        s -= start;
    }
    cut.timestamps = slice(content.timestamps, first, count);
    // Counted from where the first stamp of the whole record counted from.
    const std::int64_t origin = content.timestamps.front();
    const std::int64_t firstKept = content.timestamps[first];
    if (origin != kMissingTimestamp && firstKept != kMissingTimestamp) {
        for (std::int64_t& stamp : cut.timestamps) {
            if (stamp != kMissingTimestamp) {
                stamp -= firstKept - origin;
            }
        }
    }
    for (const auto& channel : content.analog) {
        cut.analog.push_back(slice(channel, first, count));
    }
    for (const auto& channel : content.status) {
        cut.status.push_back(slice(channel, first, count));
    }
    if (const auto at = nanosecondsOf(content.config.start)) {
        cut.config.start = dateTimeAt(*at + std::llround(start * 1e9),
                                      std::max(content.config.start.fractionDigits, 6));
    }
    cut.header = content.header;
    cut.information = content.information;
    cut.textsCut = content.textsCut;
    cut.sourceFiles = content.sourceFiles;
    if (first + count == content.size()) {
        cut.breaksOff = content.breaksOff;
    }
    return cut;
}

RecordContent channelsNamed(const RecordContent& content, const std::vector<std::string>& names,
                            const std::string& file) {
    const RecordConfig& config = content.config;
    std::vector<bool> keepAnalog(config.analog.size(), false);
    std::vector<bool> keepStatus(config.status.size(), false);
    for (const std::string& wanted : names) {
        const std::string_view name = trimmed(wanted);
        const auto mark = [&](auto matches) {
            std::size_t found = 0;
            for (std::size_t c = 0; c < config.analog.size(); ++c) {
                if (matches(config.analog[c].name)) {
                    keepAnalog[c] = true;
                    ++found;
                }
            }
            for (std::size_t s = 0; s < config.status.size(); ++s) {
                if (matches(config.status[s].name)) {
                    keepStatus[s] = true;
                    ++found;
                }
            }
            return found;
        };
        if (mark([&](const std::string& n) { return trimmed(n) == name; }) > 0) {
            continue;
        }
        // Letter case decides nothing only where one channel answers.
        const auto alikeName = [&](const std::string& n) {
            return lowerCase(trimmed(n)) == lowerCase(name);
        };
        std::size_t alike = 0;
        for (const AnalogChannel& c : config.analog) {
            alike += alikeName(c.name) ? 1 : 0;
        }
        for (const StatusChannel& c : config.status) {
            alike += alikeName(c.name) ? 1 : 0;
        }
        if (alike > 1) {
            throw RecordError::inFile(file, "the channel name " + quoteForMessage(name) +
                                                " matches " + std::to_string(alike) +
                                                " channels but for letter case; give it exactly");
        }
        if (alike == 0) {
            throw RecordError::inFile(file, "no channel is called " + quoteForMessage(name));
        }
        mark(alikeName);
    }
    RecordContent picked = content;
    picked.config.analog.clear();
    picked.config.status.clear();
    picked.analog.clear();
    picked.status.clear();
    for (std::size_t c = 0; c < config.analog.size(); ++c) {
        if (keepAnalog[c]) {
            picked.config.analog.push_back(config.analog[c]);
            picked.analog.push_back(content.analog[c]);
        }
    }
    for (std::size_t s = 0; s < config.status.size(); ++s) {
        if (keepStatus[s]) {
            picked.config.status.push_back(config.status[s]);
            picked.status.push_back(content.status[s]);
        }
    }
    return picked;
}

}  // namespace trivane::comtrade
