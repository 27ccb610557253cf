// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/channel_reading.h"

#include <algorithm>

#include "comtrade/text_fields.h"

namespace trivane::recording {
namespace {

// The key marks stand where a name's phase and numbers were; no channel name
// holds these control bytes as text.
constexpr char kPhaseMark = '\x01';
constexpr char kNumberMark = '\x02';

// Only ASCII letters and digits make words: the bytes of other scripts
// separate them, as in "Ia对侧" or "A相电压".
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool sameWord(std::string_view text, std::string_view lower) {
    return lowerCase(text) == lower;
}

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
constexpr std::string_view kLetters[] = {"ABC", "", "RST", "UVW"};
constexpr std::array<std::array<std::string_view, 3>, 4> kPhaseNames{
    {{"A", "B", "C"}, {"L1", "L2", "L3"}, {"R", "S", "T"}, {"U", "V", "W"}}};

struct PhaseToken {
    int phase = 0;
    int alphabet = 0;
    std::size_t length = 1;
};

// The phase `text` starts with. U, V and W only where `withUvw`: as words of
// their own, V and U are the quantity's letters.
std::optional<PhaseToken> phaseToken(std::string_view text, bool withUvw) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.size() >= 2 && upper(text[0]) == 'L' && text[1] >= '1' && text[1] <= '3') {
        return PhaseToken{text[1] - '1', 1, 2};
    }
    const char c = upper(text[0]);
    for (const int alphabet : {0, 2, 3}) {
        if (alphabet == 3 && !withUvw) {
            continue;
        }
        const auto at = kLetters[alphabet].find(c);
        if (at != std::string_view::npos) {
            return PhaseToken{static_cast<int>(at), alphabet, 1};
        }
    }
    return std::nullopt;
}

// VAB, UL1L2, UL12: a phase followed by another of its alphabet names the
// voltage between the two, which is no phase of a phase-to-neutral group.
bool betweenPhases(const PhaseToken& token, std::string_view rest) {
    if (rest.empty()) {
        return false;
    }
    if (token.alphabet == 1 && rest[0] >= '1' && rest[0] <= '3') {
        return true;
    }
    const auto next = phaseToken(rest, true);
    return next && next->alphabet == token.alphabet && next->phase != token.phase;
}

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// Where a name says a phase.
struct PhaseSign {
    PhaseToken token;
    Span span;
    char letter = 0;  ///< the quantity's letter written with it (IA), 0 where none
};

// I, V or U at a word's start, a separator or none, the phase, and at most
// one letter more: IA, Ia, I_A, IAW, VAN, "Line1 IB", IL1, "V L1E", Ia1. More
// letters make a word (I-branch, VBus, U_Adj), not a phase.
std::vector<PhaseSign> fusedSigns(std::string_view text) {
    std::vector<PhaseSign> signs;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char q = upper(text[i]);
        if ((q != 'I' && q != 'V' && q != 'U') || (i > 0 && isAsciiLetter(text[i - 1]))) {
            continue;
        }
        std::size_t p = i + 1;
        if (text[p] == '_' || text[p] == '-' || text[p] == ' ') {
            ++p;
        }
        const auto token = phaseToken(text.substr(p), true);
        if (!token) {
            continue;
        }
        const std::string_view rest = text.substr(p + token->length);
        if (betweenPhases(*token, rest)) {
            continue;
        }
        std::size_t letters = 0;
        while (letters < rest.size() && isAsciiLetter(rest[letters])) {
            ++letters;
        }
        if (letters > 1) {
            continue;
        }
        signs.push_back({*token, {i, p + token->length}, q});
    }
    return signs;
}

std::vector<Span> wordsOf(std::string_view text) {
    std::vector<Span> words;
    for (std::size_t i = 0; i < text.size();) {
        if (!isAsciiLetter(text[i]) && !isAsciiDigit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && (isAsciiLetter(text[i]) || isAsciiDigit(text[i]))) {
            ++i;
        }
        words.push_back({begin, i});
    }
    return words;
}

std::string_view textOf(std::string_view text, const Span& span) {
    return text.substr(span.begin, span.end - span.begin);
}

bool overlaps(const Span& a, const Span& b) {
    return a.begin < b.end && b.begin < a.end;
}

bool onlySeparators(std::string_view text) {
    return !text.empty() && text.find_first_not_of(" _-.:") == std::string_view::npos;
}

// A phase written as a word of its own: "SBUS A 25   A", "I Phase A" (the
// word Phase goes with it), "A相电压", or a name that is only the phase.
std::vector<PhaseSign> wordSigns(std::string_view text, const std::vector<Span>& words,
                                 const std::vector<PhaseSign>& fused) {
    std::vector<PhaseSign> signs;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const Span& word = words[w];
        if (std::any_of(fused.begin(), fused.end(),
                        [&](const PhaseSign& s) { return overlaps(s.span, word); })) {
            continue;
        }
        const std::string_view part = textOf(text, word);
        const bool wholeName = word.begin == 0 && word.end == text.size();
        const auto token = phaseToken(part, wholeName);
        if (!token || token->length != part.size()) {
            continue;
        }
        Span span = word;
        if (w > 0) {
            const std::string_view before = textOf(text, words[w - 1]);
            if ((sameWord(before, "phase") || sameWord(before, "ph")) &&
                onlySeparators(text.substr(words[w - 1].end, word.begin - words[w - 1].end))) {
                span.begin = words[w - 1].begin;
            }
        }
        signs.push_back({*token, span, 0});
    }
    return signs;
}

// I, V or U as a word of its own: "I Phase A", "SBUS A 25   A I-branch".
char quantityWord(std::string_view text, const std::vector<Span>& words,
                  const std::vector<PhaseSign>& signs) {
    for (const Span& word : words) {
        const char q = word.end - word.begin == 1 ? upper(text[word.begin]) : 0;
        if ((q == 'I' || q == 'V' || q == 'U') &&
            std::none_of(signs.begin(), signs.end(),
                         [&](const PhaseSign& s) { return overlaps(s.span, word); })) {
            return q;
        }
    }
    return 0;
}

// What a device worked out from the samples rather than sampled: "SRC 1
// Vag Mag", "Ia Angle", "FREQ", "VA rms".
bool namesComputedValues(std::string_view text, const std::vector<Span>& words) {
    static constexpr std::string_view kWords[] = {
        "mag", "magn", "magnitude", "ang", "angle", "arg", "freq", "frequency", "rms", "hz", "pu"};
    return std::any_of(words.begin(), words.end(), [&](const Span& word) {
        const std::string lower = lowerCase(textOf(text, word));
        return std::find(std::begin(kWords), std::end(kWords), lower) != std::end(kWords);
    });
}

// "VDC", "V DC", "IDC2", "直流1+": a direct current has no phases.
bool namesDirectCurrent(std::string_view text, const std::vector<Span>& words) {
    if (text.find("\xe7\x9b\xb4\xe6\xb5\x81") != std::string_view::npos) {
        return true;
    }
    return std::any_of(words.begin(), words.end(), [&](const Span& word) {
        const std::string lower = lowerCase(textOf(text, word));
        return lower == "dc" || (lower.size() >= 3 && lower.compare(1, 2, "dc") == 0 &&
                                 (lower[0] == 'i' || lower[0] == 'v' || lower[0] == 'u'));
    });
}

enum class UnitKind { Current, Voltage, NotSamples, Unknown };

UnitKind unitKind(std::string_view unitText) {
    const std::string unit = lowerCase(comtrade::trimmed(unitText));
    static constexpr std::string_view kCurrent[] = {"a", "ka", "ma", "amp", "amps"};
    static constexpr std::string_view kVoltage[] = {"v", "kv", "mv", "volt", "volts"};
    // Angles, frequencies, per-unit and percent values, powers, impedances.
    static constexpr std::string_view kNotSamples[] = {
        "deg",  "degree", "degrees", "rad",  "hz",  "khz",  "mhz",     "pu",
        "p.u.", "p.u",    "%",       "w",    "kw",  "mw",   "var",     "kvar",
        "va",   "kva",    "mva",     "mvar", "ohm", "ohms", "\xce\xa9"};
    const auto among = [&](const auto& list) {
        return std::find(std::begin(list), std::end(list), unit) != std::end(list);
    };
    if (among(kCurrent)) {
        return UnitKind::Current;
    }
    if (among(kVoltage)) {
        return UnitKind::Voltage;
    }
    // A degree sign, in UTF-8 or as the one Latin-1 byte.
    if (among(kNotSamples) || unit.find("\xc2\xb0") != std::string::npos ||
        (!unit.empty() && static_cast<unsigned char>(unit.front()) == 0xB0)) {
        return UnitKind::NotSamples;
    }
    return UnitKind::Unknown;
}

/// What a phase field says: nothing (blank, or a number some devices write),
/// a phase (A, b, L2, AN), or no phase (N, a pair of phases).
struct FieldSays {
    enum class Kind { Nothing, Phase, NoPhase };
    Kind kind = Kind::Nothing;
    PhaseToken token;
};

FieldSays phaseField(std::string_view text) {
    text = comtrade::trimmed(text);
    if (text.empty()) {
        return {};
    }
    for (const std::string_view neutral : {"n", "g", "e", "gnd", "neutral"}) {
        if (sameWord(text, neutral)) {
            return {FieldSays::Kind::NoPhase, {}};
        }
    }
    // U, V and W are left out: in a phase field they may as well say the
    // channel is a voltage.
    const auto token = phaseToken(text, false);
    if (!token) {
        return {};
    }
    const std::string_view rest = text.substr(token->length);
    if (rest.empty() || sameWord(rest, "n") || sameWord(rest, "g") || sameWord(rest, "e")) {
        return {FieldSays::Kind::Phase, *token};
    }
    if (betweenPhases(*token, rest)) {
        return {FieldSays::Kind::NoPhase, {}};
    }
    return {};
}

// Blanks gathered and separators trimmed where words were taken out:
// "SBUS  25    I-branch" reads "SBUS 25 I-branch".
std::string tidied(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += c;
    }
    const auto first = out.find_first_not_of(" _-.:");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = out.find_last_not_of(" _-.:");
    return out.substr(first, last - first + 1);
}

bool samePhase(const PhaseSign& sign, const PhaseToken& token) {
    return sign.token.phase == token.phase && sign.token.alphabet == token.alphabet;
}

/// The phase a channel is, and the places its name says it.
struct ChosenPhase {
    PhaseToken token;
    std::vector<PhaseSign> signs;  ///< in the order they stand
    bool disagrees = false;        ///< the name says another phase than the field
};

std::optional<ChosenPhase> choosePhase(const FieldSays& field, const std::vector<PhaseSign>& fused,
                                       const std::vector<PhaseSign>& wordPhases) {
    ChosenPhase chosen;
    if (field.kind == FieldSays::Kind::Phase) {
        // The field says the phase; the name is read for the places that
        // agree with it, so that a word such as I-branch is not taken for B.
        // A phase written with its letter (IA) outweighs one written as a
        // word: in "L1 IA", L1 is the line.
        chosen.token = field.token;
        const std::vector<PhaseSign>& read = fused.empty() ? wordPhases : fused;
        for (const PhaseSign& sign : read) {
            if (sign.token.phase == field.token.phase) {
                chosen.signs.push_back(sign);
            }
        }
        if (!chosen.signs.empty() && fused.empty()) {
            // Words in one alphabet only, the field's where it can be.
            PhaseToken kept = chosen.signs.front().token;
            if (std::any_of(chosen.signs.begin(), chosen.signs.end(),
                            [&](const PhaseSign& s) { return samePhase(s, field.token); })) {
                kept = field.token;
            }
            std::erase_if(chosen.signs, [&](const PhaseSign& s) { return !samePhase(s, kept); });
        }
        chosen.disagrees = chosen.signs.empty() && !read.empty();
    } else if (!fused.empty()) {
        chosen.signs.push_back(fused.front());
    } else if (!wordPhases.empty()) {
        const PhaseToken& first = wordPhases.front().token;
        if (!std::all_of(wordPhases.begin(), wordPhases.end(),
                         [&](const PhaseSign& s) { return samePhase(s, first); })) {
            return std::nullopt;
        }
        chosen.signs = wordPhases;
    } else {
        return std::nullopt;
    }
    if (field.kind != FieldSays::Kind::Phase) {
        chosen.token = chosen.signs.front().token;
    }
    std::sort(chosen.signs.begin(), chosen.signs.end(),
              [](const PhaseSign& a, const PhaseSign& b) { return a.span.begin < b.span.begin; });
    return chosen;
}

// I, V or U, as the name writes it or as the unit says; 0 where neither does.
// The name's letter comes first: a current through a shunt may be recorded
// in volts.
char quantityLetter(std::string_view text, const std::vector<Span>& words,
                    const std::vector<PhaseSign>& signs, UnitKind unit) {
    for (const PhaseSign& sign : signs) {
        if (sign.letter != 0) {
            return sign.letter;
        }
    }
    if (const char word = quantityWord(text, words, signs); word != 0) {
        return word;
    }
    if (unit == UnitKind::Current || unit == UnitKind::Voltage) {
        return unit == UnitKind::Current ? 'I' : 'V';
    }
    return 0;
}

// The name with its phase marked (the key) and taken out (the name shown),
// then the key's numbers marked.
void markName(ChannelReading& reading, std::string_view text, const std::vector<PhaseSign>& signs) {
    std::string shown;
    std::size_t at = 0;
    bool wordTaken = false;
    for (const PhaseSign& sign : signs) {
        if (sign.span.begin < at) {
            continue;
        }
        const std::string_view before = text.substr(at, sign.span.begin - at);
        reading.nameKey += lowerCase(before);
        reading.nameKey += kPhaseMark;
        shown += before;
        if (sign.letter != 0) {
            shown += sign.letter;
        } else {
            wordTaken = true;
        }
        at = sign.span.end;
    }
    reading.nameKey += lowerCase(text.substr(at));
    shown += text.substr(at);
    if (!signs.empty()) {
        reading.shownName = wordTaken ? tidied(shown) : std::string(comtrade::trimmed(shown));
    }
    for (std::size_t i = 0; i < reading.nameKey.size();) {
        if (!isAsciiDigit(reading.nameKey[i])) {
            reading.numberedKey += reading.nameKey[i++];
            continue;
        }
        const std::size_t begin = i;
        while (i < reading.nameKey.size() && isAsciiDigit(reading.nameKey[i])) {
            ++i;
        }
        reading.numbers.push_back(reading.nameKey.substr(begin, i - begin));
        reading.numberedKey += kNumberMark;
    }
}

}  // namespace

const std::array<std::string_view, 3>& phaseNames(int alphabet) {
    return kPhaseNames.at(static_cast<std::size_t>(alphabet));
}

std::optional<ChannelReading> readChannel(const comtrade::AnalogChannel& analog,
                                          std::size_t index) {
    const FieldSays field = phaseField(analog.phase);
    if (field.kind == FieldSays::Kind::NoPhase) {
        return std::nullopt;
    }
    const std::string_view text = withoutUnit(analog.name);
    const std::vector<Span> words = wordsOf(text);
    const std::vector<PhaseSign> fused = fusedSigns(text);
    const std::vector<PhaseSign> wordPhases = wordSigns(text, words, fused);
    const std::optional<ChosenPhase> chosen = choosePhase(field, fused, wordPhases);
    if (!chosen) {
        return std::nullopt;
    }
    std::vector<PhaseSign> signs = fused;
    signs.insert(signs.end(), wordPhases.begin(), wordPhases.end());
    const UnitKind unit = unitKind(analog.unit);
    const char letter =
        quantityLetter(text, words, chosen->disagrees ? signs : chosen->signs, unit);
    if (letter == 0) {
        return std::nullopt;
    }

    ChannelReading reading;
    reading.channel = index;
    reading.phase = chosen->token.phase;
    reading.alphabet = chosen->token.alphabet;
    reading.letter = letter;
    reading.quantity = letter == 'I' ? Quantity::Current : Quantity::Voltage;
    if (unit == UnitKind::NotSamples || namesComputedValues(text, words)) {
        reading.standing = ChannelStanding::ComputedValues;
    } else if (namesDirectCurrent(text, words)) {
        reading.standing = ChannelStanding::DirectCurrent;
    } else if (chosen->disagrees) {
        reading.standing = ChannelStanding::PhaseFieldDisagrees;
    }
    reading.bareLetter = field.kind != FieldSays::Kind::Phase && text.size() == 1 &&
                         (reading.alphabet == 2 || reading.alphabet == 3);
    markName(reading, text, chosen->signs);
    reading.circuit = std::string(comtrade::trimmed(analog.circuit));
    return reading;
}

}  // namespace trivane::recording
