// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/groups.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"

namespace trivane::recording {
namespace {

bool isLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

/// What a channel's name or phase field says it is.
struct PhaseChannel {
    Quantity quantity = Quantity::Current;
    int phase = 0;    ///< 0, 1, 2 for A, B, C
    std::string key;  ///< the same for the three phases of one group
    std::string name;
};

// "IA (A)", "VA(kV)", "Line1 VA [kV]": the unit in brackets is not part of the name.
std::string_view withoutUnit(std::string_view name) {
    name = comtrade::trimmed(name);
    if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
        const char open = name.back() == ')' ? '(' : '[';
        const auto at = name.rfind(open);
        if (at != std::string_view::npos && at > 0) {
            name = comtrade::trimmed(name.substr(0, at));
        }
    }
    return name;
}

// The names phases go by: A, B, C; L1, L2, L3; R, S, T; U, V, W. Each set
// is an alphabet of its own, so that no group mixes them.
struct PhaseToken {
    int phase = 0;     ///< 0, 1, 2 for the first, second, third phase
    int alphabet = 0;  ///< 0 for A, B, C
    std::size_t length = 1;
};

std::optional<PhaseToken> phaseToken(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.size() >= 2 && upper(text[0]) == 'L' && text[1] >= '1' && text[1] <= '3') {
        return PhaseToken{text[1] - '1', 1, 2};
    }
    static constexpr std::string_view kAlphabets[] = {"ABC", "", "RST", "UVW"};
    const char c = upper(text[0]);
    for (int alphabet : {0, 2, 3}) {
        const auto at = kAlphabets[alphabet].find(c);
        if (at != std::string_view::npos) {
            return PhaseToken{static_cast<int>(at), alphabet, 1};
        }
    }
    return std::nullopt;
}

// "|L1" and the like: groups of other alphabets keyed apart from A, B, C.
std::string alphabetKey(int alphabet) {
    if (alphabet == 0) {
        return {};
    }
    std::string key = "|";
    key += std::to_string(alphabet);
    return key;
}

std::optional<Quantity> quantityOfUnit(std::string_view unitText) {
    const std::string unit = lowerCase(comtrade::trimmed(unitText));
    if (unit == "a" || unit == "ka" || unit == "ma") {
        return Quantity::Current;
    }
    if (unit == "v" || unit == "kv" || unit == "mv") {
        return Quantity::Voltage;
    }
    return std::nullopt;
}

// I or V (or U, as IEC writers name voltages), at a word start, then an
// optional separator and the phase: IA, Ia, I_A, VAY, "Line1 IB", IL1, UL2, IR.
std::optional<PhaseChannel> fromName(std::string_view name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const char q = upper(name[i]);
        if ((q != 'I' && q != 'V' && q != 'U') || (i > 0 && isLetter(name[i - 1]))) {
            continue;
        }
        std::size_t p = i + 1;
        if (name[p] == '_' || name[p] == '-' || name[p] == ' ') {
            ++p;
        }
        if (p >= name.size()) {
            continue;
        }
        const auto token = phaseToken(name.substr(p));
        if (!token) {
            continue;
        }
        PhaseChannel channel;
        channel.quantity = q == 'I' ? Quantity::Current : Quantity::Voltage;
        channel.phase = token->phase;
        const std::string prefix(name.substr(0, i));
        const std::string suffix(name.substr(p + token->length));
        channel.key = lowerCase(prefix);
        channel.key += q == 'I' ? "|i|" : "|v|";
        channel.key += lowerCase(suffix);
        channel.key += alphabetKey(token->alphabet);
        std::string shown = prefix;
        shown += q;
        shown += suffix;
        channel.name = std::string(comtrade::trimmed(shown));
        return channel;
    }
    return std::nullopt;
}

// A name that says nothing (or only the phase: "L1", "a", "R"), but a phase
// field or name that is a phase, and a unit of amperes or volts.
std::optional<PhaseChannel> fromPhaseAndUnit(const comtrade::AnalogChannel& analog) {
    const auto quantity = quantityOfUnit(analog.unit);
    if (!quantity) {
        return std::nullopt;
    }
    for (const std::string_view text :
         {comtrade::trimmed(analog.phase), withoutUnit(analog.name)}) {
        const auto token = phaseToken(text);
        if (!token || token->length != text.size()) {
            continue;
        }
        PhaseChannel channel;
        channel.phase = token->phase;
        channel.quantity = *quantity;
        const std::string letter = channel.quantity == Quantity::Current ? "I" : "V";
        channel.key =
            "circuit|" + letter + "|" + lowerCase(analog.circuit) + alphabetKey(token->alphabet);
        channel.name = std::string(comtrade::trimmed(letter + " " + analog.circuit));
        return channel;
    }
    return std::nullopt;
}

std::optional<PhaseChannel> classify(const comtrade::AnalogChannel& analog) {
    if (auto named = fromName(withoutUnit(analog.name))) {
        return named;
    }
    return fromPhaseAndUnit(analog);
}

const char* phaseLetter(int phase) {
    static constexpr const char* letters[] = {"A", "B", "C"};
    return letters[phase];
}

}  // namespace

std::vector<ChannelGroup> findGroups(const comtrade::RecordConfig& config,
                                     const std::string& file) {
    struct Candidate {
        std::string key;
        ChannelGroup group;
        std::array<bool, 3> seen{};
    };
    std::vector<Candidate> candidates;
    std::string found;
    for (std::size_t i = 0; i < config.analog.size(); ++i) {
        const auto channel = classify(config.analog[i]);
        if (!channel) {
            continue;
        }
        found += (found.empty() ? "" : ", ") +
                 comtrade::visibleText(comtrade::trimmed(config.analog[i].name)) + " (" +
                 (channel->quantity == Quantity::Current ? "current" : "voltage") + ", phase " +
                 phaseLetter(channel->phase) + ")";
        auto it = std::find_if(candidates.begin(), candidates.end(),
                               [&](const Candidate& c) { return c.key == channel->key; });
        if (it == candidates.end()) {
            candidates.push_back({channel->key, {channel->name, channel->quantity, {}}, {}});
            it = candidates.end() - 1;
        }
        if (!it->seen[channel->phase]) {
            it->seen[channel->phase] = true;
            it->group.channels[channel->phase] = i;
        }
    }
    std::vector<ChannelGroup> groups;
    for (const Candidate& candidate : candidates) {
        if (candidate.seen[0] && candidate.seen[1] && candidate.seen[2]) {
            groups.push_back(candidate.group);
        }
    }
    if (groups.empty()) {
        throw comtrade::RecordError::inFile(
            file, "no complete three-phase group of channels; found " +
                      (found.empty() ? std::string("no phase channels") : found));
    }
    return groups;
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
    return group;
}

}  // namespace trivane::recording
