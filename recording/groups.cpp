// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/groups.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "comtrade/text_fields.h"
#include "recording/channel_reading.h"

namespace trivane::recording {
namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The keys the three phases of one group share, strictest first: the name and
// the circuit; the name alone, for circuit fields that number or repeat each
// channel; then both again with the names' numbers set aside, for devices
// that name channels by their numbered inputs (F1-IA, F2-IB, F3-IC).
constexpr int kKeyLevels = 4;

std::string keyAt(const ChannelReading& reading, int level) {
    std::string key(1, reading.quantity == Quantity::Current ? 'i' : 'v');
    key += static_cast<char>('0' + reading.alphabet);
    key += '|';
    key += level < 2 ? reading.nameKey : reading.numberedKey;
    if (level % 2 == 0) {
        key += '|';
        key += lowerCase(reading.circuit);
    }
    return key;
}

using Triple = std::array<std::size_t, 3>;  ///< readings of phases A, B, C

// Where the names differ only in their numbers, in one number each: three
// inputs in a row, not three channels of different circuits.
bool numberedAlike(const std::vector<ChannelReading>& readings, const Triple& triple) {
    const auto& a = readings[triple[0]].numbers;
    const auto& b = readings[triple[1]].numbers;
    const auto& c = readings[triple[2]].numbers;
    if (a.size() != b.size() || a.size() != c.size()) {
        return false;
    }
    std::optional<std::size_t> differing;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i] && b[i] == c[i]) {
            continue;
        }
        if (differing) {
            return false;
        }
        differing = i;
    }
    return differing && a[*differing] != b[*differing] && b[*differing] != c[*differing] &&
           a[*differing] != c[*differing];
}

// The groups the channels of one key make: one where each phase is there
// once; where each is there k times, the k runs of three in record order,
// if every run holds each phase; none otherwise, for nothing would tell which
// channels go together.
std::vector<Triple> triplesOf(const std::vector<ChannelReading>& readings,
                              const std::vector<std::size_t>& members) {
    std::array<std::size_t, 3> counts{};
    for (const std::size_t m : members) {
        ++counts[static_cast<std::size_t>(readings[m].phase)];
    }
    if (counts[0] == 0 || counts[0] != counts[1] || counts[1] != counts[2]) {
        return {};
    }
    std::vector<Triple> triples;
    for (std::size_t run = 0; run < members.size(); run += 3) {
        Triple triple{};
        std::array<bool, 3> seen{};
        for (std::size_t m = run; m < run + 3; ++m) {
            const auto phase = static_cast<std::size_t>(readings[members[m]].phase);
            if (seen[phase]) {
                return {};
            }
            seen[phase] = true;
            triple[phase] = members[m];
        }
        triples.push_back(triple);
    }
    return triples;
}

struct Formed {
    Triple triple;
    int level = 0;
};

std::vector<Formed> formGroups(const std::vector<ChannelReading>& readings,
                               std::vector<bool>& grouped) {
    std::vector<Formed> formed;
    for (int level = 0; level < kKeyLevels; ++level) {
        // Keys in the order of their first channels, members in record order.
        std::vector<std::string> order;
        std::map<std::string, std::vector<std::size_t>> members;
        for (std::size_t r = 0; r < readings.size(); ++r) {
            if (grouped[r] || readings[r].standing != ChannelStanding::Phase) {
                continue;
            }
            std::string key = keyAt(readings[r], level);
            auto& list = members[key];
            if (list.empty()) {
                order.push_back(std::move(key));
            }
            list.push_back(r);
        }
        for (const std::string& key : order) {
            for (const Triple& triple : triplesOf(readings, members[key])) {
                if (level >= 2 && !numberedAlike(readings, triple)) {
                    continue;
                }
                formed.push_back({triple, level});
                for (const std::size_t r : triple) {
                    grouped[r] = true;
                }
            }
        }
    }
    return formed;
}

std::string sharedCircuit(const comtrade::RecordConfig& config,
                          const std::array<std::size_t, 3>& channels) {
    const std::string_view first = comtrade::trimmed(config.analog[channels[0]].circuit);
    for (const std::size_t c : channels) {
        if (comtrade::trimmed(config.analog[c].circuit) != first) {
            return {};
        }
    }
    return std::string(first);
}

// The name its first channel gives a group ("Line1 I" for "Line1 IA"), or,
// where the names say no more than the phase or differ in their input
// numbers, the quantity's letter and the circuit ("V BUS").
std::string groupName(const std::vector<ChannelReading>& readings, const Formed& formed,
                      const std::string& circuit) {
    const ChannelReading* first = &readings[formed.triple[0]];
    for (const std::size_t r : formed.triple) {
        if (readings[r].channel < first->channel) {
            first = &readings[r];
        }
    }
    if (formed.level < 2 && !first->shownName.empty()) {
        return first->shownName;
    }
    return std::string(comtrade::trimmed(std::string(1, first->letter) + " " + circuit));
}

// Groups named alike take their circuit, then their place among the alike,
// so that no two share a name.
void nameApart(std::vector<ChannelGroup>& groups) {
    std::map<std::string, int> named;
    for (const ChannelGroup& group : groups) {
        ++named[group.name];
    }
    for (ChannelGroup& group : groups) {
        if (named[group.name] > 1 && !group.circuit.empty()) {
            group.name += " " + group.circuit;
        }
    }
    std::map<std::string, int> seen;
    for (ChannelGroup& group : groups) {
        const int count = ++seen[group.name];
        if (count > 1) {
            group.name += " (" + std::to_string(count) + ")";
        }
    }
}

std::vector<LeftOut> leftOutOf(const std::vector<ChannelReading>& readings,
                               const std::vector<bool>& grouped) {
    std::vector<LeftOut> leftOut;
    const std::pair<ChannelStanding, LeftOutReason> notPhases[] = {
        {ChannelStanding::ComputedValues, LeftOutReason::ComputedValues},
        {ChannelStanding::DirectCurrent, LeftOutReason::DirectCurrent},
        {ChannelStanding::PhaseFieldDisagrees, LeftOutReason::PhaseFieldDisagrees}};
    for (const auto& [standing, reason] : notPhases) {
        LeftOut out{reason, {}, std::nullopt, {}};
        for (const ChannelReading& reading : readings) {
            if (reading.standing == standing) {
                out.channels.push_back(reading.channel);
            }
        }
        if (!out.channels.empty()) {
            leftOut.push_back(std::move(out));
        }
    }
    // The phases in no group, gathered by the loosest key, say what their
    // set lacks.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::size_t>> sets;
    for (std::size_t r = 0; r < readings.size(); ++r) {
        if (grouped[r] || readings[r].standing != ChannelStanding::Phase) {
            continue;
        }
        const std::string key = keyAt(readings[r], kKeyLevels - 1);
        if (sets[key].empty()) {
            order.push_back(key);
        }
        sets[key].push_back(r);
    }
    for (const std::string& key : order) {
        const std::vector<std::size_t>& members = sets[key];
        const ChannelReading& first = readings[members.front()];
        if (members.size() == 1 && first.bareLetter) {
            continue;
        }
        std::array<int, 3> counts{};
        LeftOut out{LeftOutReason::IncompleteSet, {}, first.quantity, {}};
        for (const std::size_t m : members) {
            ++counts[static_cast<std::size_t>(readings[m].phase)];
            out.channels.push_back(readings[m].channel);
        }
        for (std::size_t p = 0; p < 3; ++p) {
            if (counts[p] == 0) {
                out.missingPhases.emplace_back(phaseNames(first.alphabet)[p]);
            }
        }
        if (out.missingPhases.empty()) {
            out.reason = std::any_of(counts.begin(), counts.end(), [](int n) { return n > 1; })
                             ? LeftOutReason::RepeatedPhase
                             : LeftOutReason::UnlikeNames;
        }
        leftOut.push_back(std::move(out));
    }
    std::stable_sort(leftOut.begin(), leftOut.end(), [](const LeftOut& a, const LeftOut& b) {
        return a.channels.front() < b.channels.front();
    });
    return leftOut;
}

std::string namesOf(const comtrade::RecordConfig& config,
                    const std::vector<std::size_t>& channels) {
    std::string names;
    for (const std::size_t c : channels) {
        names += (names.empty() ? "" : ", ") +
                 comtrade::visibleText(comtrade::trimmed(config.analog[c].name));
    }
    return names;
}

std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        out += (out.empty() ? "" : ", ") + item;
    }
    return out;
}

// Why `out` is left out, said of `subject`: its channels' names, or "it" or
// "they" where the sentence has named them already.
std::string clauseOf(const LeftOut& out, const std::string& subject) {
    const bool one = out.channels.size() == 1;
    const std::string& clause = subject;
    switch (out.reason) {
        case LeftOutReason::ComputedValues:
            return clause + (one ? " holds" : " hold") + " computed values, not samples";
        case LeftOutReason::DirectCurrent:
            return clause + (one ? " is a direct-current channel" : " are direct-current channels");
        case LeftOutReason::PhaseFieldDisagrees:
            return clause + (one ? " names one phase and its phase field another"
                                 : " name one phase and their phase fields another");
        case LeftOutReason::IncompleteSet:
            return clause + (one ? " lacks" : " lack") +
                   (out.missingPhases.size() == 1 ? " phase " : " phases ") +
                   listed(out.missingPhases);
        case LeftOutReason::RepeatedPhase:
            return clause + " repeat a phase, with nothing to tell which channels go together";
        case LeftOutReason::UnlikeNames:
            return clause + " are named too unlike to be one group";
    }
    return clause;
}

const char* phaseLetter(int phase) {
    static constexpr const char* letters[] = {"A", "B", "C"};
    return letters[phase];
}

}  // namespace

GroupSearch searchGroups(const comtrade::RecordConfig& config) {
    std::vector<ChannelReading> readings;
    for (std::size_t i = 0; i < config.analog.size(); ++i) {
        if (auto reading = readChannel(config.analog[i], i)) {
            readings.push_back(std::move(*reading));
        }
    }
    std::vector<bool> grouped(readings.size(), false);
    GroupSearch search;
    for (const Formed& formed : formGroups(readings, grouped)) {
        ChannelGroup& group = search.groups.emplace_back();
        group.quantity = readings[formed.triple[0]].quantity;
        for (std::size_t p = 0; p < 3; ++p) {
            group.channels[p] = readings[formed.triple[p]].channel;
        }
        group.circuit = sharedCircuit(config, group.channels);
        group.name = groupName(readings, formed, group.circuit);
    }
    std::sort(search.groups.begin(), search.groups.end(),
              [](const ChannelGroup& a, const ChannelGroup& b) {
                  return *std::min_element(a.channels.begin(), a.channels.end()) <
                         *std::min_element(b.channels.begin(), b.channels.end());
              });
    nameApart(search.groups);
    search.leftOut = leftOutOf(readings, grouped);
    for (const ChannelReading& reading : readings) {
        if (reading.standing == ChannelStanding::Phase) {
            search.phases.push_back({reading.channel, reading.quantity, reading.phase});
        }
    }
    return search;
}

comtrade::RecordError noGroupError(const comtrade::RecordConfig& config, const std::string& file,
                                   const GroupSearch& search) {
    std::string found;
    for (const PhaseChannel& phase : search.phases) {
        found += (found.empty() ? "" : ", ") +
                 comtrade::visibleText(comtrade::trimmed(config.analog[phase.channel].name)) +
                 " (" + (phase.quantity == Quantity::Current ? "current" : "voltage") + ", phase " +
                 phaseLetter(phase.phase) + ")";
    }
    std::string message = "no complete three-phase group of channels; found " +
                          (found.empty() ? std::string("no phase channels") : found);
    // The channels that name a phase but are none: the list above leaves them out.
    for (const LeftOut& out : search.leftOut) {
        if (!out.quantity) {
            message += "; " + clauseOf(out, namesOf(config, out.channels));
        }
    }
    return comtrade::RecordError::inFile(file, message);
}

std::vector<ChannelGroup> findGroups(const comtrade::RecordConfig& config,
                                     const std::string& file) {
    GroupSearch search = searchGroups(config);
    if (search.groups.empty()) {
        throw noGroupError(config, file, search);
    }
    return std::move(search.groups);
}

GroupSearch withNamedGroups(GroupSearch search, const std::vector<ChannelGroup>& named) {
    const auto isNamed = [&](Quantity quantity) {
        return std::any_of(named.begin(), named.end(),
                           [&](const ChannelGroup& g) { return g.quantity == quantity; });
    };
    const auto inNamed = [&](std::size_t channel) {
        return std::any_of(named.begin(), named.end(), [&](const ChannelGroup& g) {
            return std::find(g.channels.begin(), g.channels.end(), channel) != g.channels.end();
        });
    };
    std::vector<ChannelGroup> groups = named;
    for (ChannelGroup& found : search.groups) {
        if (!isNamed(found.quantity) &&
            std::none_of(found.channels.begin(), found.channels.end(), inNamed)) {
            groups.push_back(std::move(found));
        }
    }
    search.groups = std::move(groups);
    std::vector<LeftOut> leftOut;
    for (LeftOut& out : search.leftOut) {
        if (out.quantity && isNamed(*out.quantity)) {
            continue;
        }
        std::erase_if(out.channels, inNamed);
        if (!out.channels.empty()) {
            leftOut.push_back(std::move(out));
        }
    }
    search.leftOut = std::move(leftOut);
    return search;
}

std::string leftOutWarning(const comtrade::RecordConfig& config,
                           const std::vector<LeftOut>& leftOut) {
    std::vector<std::size_t> channels;
    for (const LeftOut& out : leftOut) {
        channels.insert(channels.end(), out.channels.begin(), out.channels.end());
    }
    if (channels.empty()) {
        return {};
    }
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    std::string sentence = (channels.size() == 1 ? "channel " : "channels ") +
                           namesOf(config, channels) + (channels.size() == 1 ? " was" : " were") +
                           " left out of every group: ";
    std::vector<const LeftOut*> reasons;
    for (const LeftOut& out : leftOut) {
        if (!out.channels.empty()) {
            reasons.push_back(&out);
        }
    }
    if (reasons.size() == 1) {
        return sentence + clauseOf(*reasons.front(), channels.size() == 1 ? "it" : "they");
    }
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        sentence +=
            (i > 0 ? "; " : "") + clauseOf(*reasons[i], namesOf(config, reasons[i]->channels));
    }
    return sentence;
}

std::size_t channelNamed(const comtrade::RecordConfig& config, const std::string& file,
                         const std::string& name) {
    const std::string_view wanted = comtrade::trimmed(name);
    std::optional<std::size_t> caseless;
    int caselessMatches = 0;
    for (std::size_t i = 0; i < config.analog.size(); ++i) {
        const std::string_view have = comtrade::trimmed(config.analog[i].name);
        if (have == wanted) {
            return i;
        }
        if (lowerCase(have) == lowerCase(wanted)) {
            caseless = i;
            ++caselessMatches;
        }
    }
    if (caseless && caselessMatches == 1) {
        return *caseless;
    }
    throw comtrade::RecordError::inFile(
        file, "no analog channel named " + comtrade::quoteForMessage(wanted));
}

ChannelGroup namedGroup(const comtrade::RecordConfig& config, const std::string& file,
                        Quantity quantity, const std::array<std::string, 3>& names) {
    ChannelGroup group;
    group.quantity = quantity;
    group.name.assign(1, quantity == Quantity::Current ? 'I' : 'V');
    for (std::size_t p = 0; p < 3; ++p) {
        group.channels[p] = channelNamed(config, file, names[p]);
    }
    group.circuit = sharedCircuit(config, group.channels);
    return group;
}

}  // namespace trivane::recording
