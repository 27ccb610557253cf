// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/pasted_phasors.h"

#include <optional>
#include <span>
#include <utility>

namespace trivane {
namespace {

// Far beyond six numbers of any length; a whole document pasted by mistake
// is named as such instead of being split into thousands of words.
constexpr std::size_t kMaxPastedLength = 4096;

constexpr std::string_view kWhatToPaste =
    "Copy three phasors (as 10@-120, 10\u2220-120 or 12+j24) or six numbers (magnitude and "
    "angle of phases A, B and C), separated by tabs, line breaks, semicolons or blanks.";

constexpr char32_t kAngleSign = 0x2220;

// One character of UTF-8 text and the bytes it takes; a byte that starts no
// valid sequence stands for itself, so that it is kept in the value it is in.
struct Character {
    char32_t code;
    std::size_t size;
};

Character characterAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    const std::size_t size = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
    if (size <= 1 || at + size > text.size()) {
        return {lead, 1};
    }
    char32_t code = lead & (0x7FU >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) {
            return {lead, 1};
        }
        code = (code << 6) | (byte(i) & 0x3FU);
    }
    return {code, size};
}

// What Unicode calls white space: the ASCII blanks and line breaks, the
// no-break spaces a report or a word processor writes, and the typographic
// spaces.
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isFieldSeparator(char32_t c, bool decimalComma) {
    return c == '\t' || c == '\n' || c == '\r' || c == ';' || (c == ',' && !decimalComma);
}

bool isPolarSign(char32_t c) {
    return c == '@' || c == '<' || c == kAngleSign;
}

bool isLoneSign(std::string_view word) {
    return word == "+" || word == "-" || word == "\u2212";
}

char32_t firstOf(std::string_view word) {
    return characterAt(word, 0).code;
}

char32_t lastOf(std::string_view word) {
    std::size_t at = word.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(word[at]) & 0xC0U) == 0x80U) {
        --at;
    }
    const Character last = characterAt(word, at);
    return at + last.size == word.size() ? last.code : static_cast<unsigned char>(word.back());
}

// The words of one field, split at blanks, where a word that is a lone sign,
// or that a polar sign begins or ends, joins its neighbours.
void appendWords(std::vector<std::string>& values, const std::vector<std::string>& words) {
    bool joinNext = false;
    bool any = false;
    for (const std::string& word : words) {
        const bool joinsPrevious = isLoneSign(word) || isPolarSign(firstOf(word));
        if (any && (joinNext || joinsPrevious)) {
            values.back() += word;
        } else {
            values.push_back(word);
            any = true;
        }
        joinNext = isLoneSign(word) || isPolarSign(lastOf(word));
    }
}

std::vector<std::string> valuesOf(std::string_view text, bool decimalComma) {
    std::vector<std::string> values;
    std::vector<std::string> words;
    std::string word;
    const auto endWord = [&] {
        if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    };
    for (std::size_t at = 0; at <= text.size();) {
        const Character c = at < text.size() ? characterAt(text, at) : Character{'\n', 1};
        if (isFieldSeparator(c.code, decimalComma)) {
            endWord();
            appendWords(values, words);
            words.clear();
        } else if (isSpace(c.code)) {
            endWord();
        } else {
            word.append(text.substr(at, c.size));
        }
        at += c.size;
    }
    return values;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits as the engine reads them; a value without one cannot be a number.
bool holdsDigit(const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        for (const char c : value) {
            if (isAsciiDigit(c)) {
                return true;
            }
        }
    }
    return false;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isWordStart(char c) {
    const char lower = lowerAscii(c);
    return (lower >= 'a' && lower <= 'z') || c == '_';
}

bool isWordCharacter(char c) {
    return isWordStart(c) || isAsciiDigit(c);
}

// The blanks at `at`, in bytes; none where no blank stands there.
std::size_t blanksAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size()) {
        const Character c = characterAt(text, end);
        if (!isSpace(c.code)) {
            break;
        }
        end += c.size;
    }
    return end - at;
}

// "phase" and at least one blank at `at`, in any case: the length of both,
// or none.
std::size_t phaseWordAt(std::string_view text, std::size_t at) {
    constexpr std::string_view kPhase = "phase";
    if (text.size() - at < kPhase.size()) {
        return 0;
    }
    for (std::size_t i = 0; i < kPhase.size(); ++i) {
        if (lowerAscii(text[at + i]) != kPhase[i]) {
            return 0;
        }
    }
    const std::size_t blanks = blanksAt(text, at + kPhase.size());
    return blanks == 0 ? 0 : kPhase.size() + blanks;
}

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(blanksAt(text, 0));
    while (!text.empty()) {
        std::size_t at = text.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U) {
            --at;
        }
        if (!isSpace(characterAt(text, at).code)) {
            break;
        }
        text.remove_suffix(text.size() - at);
    }
    return text;
}

// The phase a label names, as engineers write them: "A", "IA", "Ia", "I_a",
// "Va", "Phase A"; none for a label such as "Vab" or "I1".
std::optional<std::size_t> phaseNamed(std::string_view label) {
    label = trimmed(label);
    if (const std::size_t phaseWord = phaseWordAt(label, 0); phaseWord > 0) {
        label.remove_prefix(phaseWord);
    } else if (label.size() >= 2 &&
               std::string_view("ivue").find(lowerAscii(label[0])) != std::string_view::npos) {
        label.remove_prefix(label[1] == '_' && label.size() >= 3 ? 2 : 1);
    }
    if (label.size() != 1) {
        return std::nullopt;
    }
    const char letter = lowerAscii(label[0]);
    if (letter < 'a' || letter > 'c') {
        return std::nullopt;
    }
    return static_cast<std::size_t>(letter - 'a');
}

char phaseLetter(std::size_t phase) {
    return static_cast<char>('A' + phase);
}

// The values of the text in the order A, B, C, or why they cannot be put in
// that order.
struct OrderedValues {
    std::vector<std::string> values;
    std::string problem;
};

OrderedValues refusedOrder(std::string problem) {
    return {{}, std::move(problem)};
}

// Each phase's values, joined in the order A, B, C.
OrderedValues joinedByPhase(const std::array<std::optional<std::vector<std::string>>, 3>& phases) {
    OrderedValues ordered;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (!phases[i]) {
            return refusedOrder(std::string("No value is labelled as phase ") + phaseLetter(i) +
                                ".");
        }
        ordered.values.insert(ordered.values.end(), phases[i]->begin(), phases[i]->end());
    }
    return ordered;
}

// The window's own Copy Results table: a row per phase, its name in the
// first cell ("Phase A"), magnitude and angle in the next two; the rows of
// the components and ratios below are no inputs. None where no line of the
// text begins with a phase's name and a tab.
std::optional<OrderedValues> valuesOfTable(std::string_view text, bool decimalComma) {
    std::array<std::optional<std::vector<std::string>>, 3> phases;
    bool anyRow = false;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            continue;
        }
        const std::optional<std::size_t> phase = phaseNamed(line.substr(0, tab));
        if (!phase) {
            continue;
        }
        anyRow = true;
        if (phases[*phase]) {
            return refusedOrder(std::string("Phase ") + phaseLetter(*phase) + " has two rows.");
        }
        phases[*phase] = valuesOf(line.substr(tab + 1), decimalComma);
    }
    if (!anyRow) {
        return std::nullopt;
    }
    return joinedByPhase(phases);
}

// Where a label ("IA =", "Phase b:") stands in the text.
struct Label {
    std::size_t start = 0;  ///< its first byte
    std::size_t end = 0;    ///< the byte after its "=" or ":"
    std::string_view name;  ///< without the "=" or ":" and the blanks before it
};

// A name at `at` followed by blanks and "=" or ":". A name is a letter or
// "_", then letters, digits and "_"; "phase" and blanks may stand before it.
std::optional<Label> labelAt(std::string_view text, std::size_t at) {
    for (const std::size_t prefix : {phaseWordAt(text, at), std::size_t{0}}) {
        std::size_t end = at + prefix;
        if (end >= text.size() || !isWordStart(text[end])) {
            continue;
        }
        while (end < text.size() && isWordCharacter(text[end])) {
            ++end;
        }
        const std::size_t sign = end + blanksAt(text, end);
        if (sign < text.size() && (text[sign] == '=' || text[sign] == ':')) {
            return Label{at, sign + 1, text.substr(at, end - at)};
        }
    }
    return std::nullopt;
}

// Every label in the text, left to right; none begins within a word or a
// number ("1e5", "x.a").
std::vector<Label> labelsOf(std::string_view text) {
    std::vector<Label> labels;
    for (std::size_t at = 0; at < text.size();) {
        const bool withinWord = at > 0 && (isWordCharacter(text[at - 1]) || text[at - 1] == '.');
        if (!withinWord) {
            if (const std::optional<Label> label = labelAt(text, at)) {
                labels.push_back(*label);
                at = label->end;
                continue;
            }
        }
        ++at;
    }
    return labels;
}

// Values that each follow a label ("IA = 10∠0, IB = 10∠-120, IC = 5∠120",
// "Va: 10 0"): each label's values are the text up to the next label. A
// label that nothing follows is a heading ("Currents:"). None where the text
// has no label.
std::optional<OrderedValues> valuesOfLabels(std::string_view text, bool decimalComma) {
    const std::vector<Label> labels = labelsOf(text);
    if (labels.empty()) {
        return std::nullopt;
    }
    if (const std::vector<std::string> before =
            valuesOf(text.substr(0, labels.front().start), decimalComma);
        !before.empty()) {
        return refusedOrder("\"" + before.front() +
                            "\" stands before the first label: label every phase or none.");
    }
    std::array<std::optional<std::vector<std::string>>, 3> phases;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::size_t end = i + 1 < labels.size() ? labels[i + 1].start : text.size();
        std::vector<std::string> values =
            valuesOf(text.substr(labels[i].end, end - labels[i].end), decimalComma);
        if (values.empty()) {
            continue;
        }
        const std::optional<std::size_t> phase = phaseNamed(labels[i].name);
        if (!phase) {
            return refusedOrder("The label \"" + std::string(labels[i].name) +
                                "\" names no phase: label them A, B and C (as IA, Vb or "
                                "Phase C).");
        }
        if (phases[*phase]) {
            return refusedOrder(std::string("Phase ") + phaseLetter(*phase) +
                                " is labelled twice.");
        }
        phases[*phase] = std::move(values);
    }
    return joinedByPhase(phases);
}

OrderedValues orderedValuesOf(std::string_view text, bool decimalComma) {
    if (std::optional<OrderedValues> table = valuesOfTable(text, decimalComma)) {
        return std::move(*table);
    }
    if (std::optional<OrderedValues> labelled = valuesOfLabels(text, decimalComma)) {
        return std::move(*labelled);
    }
    return {valuesOf(text, decimalComma), {}};
}

bool looksLikePhasor(std::string_view value) {
    for (std::size_t at = 0; at < value.size();) {
        const Character c = characterAt(value, at);
        if (isPolarSign(c.code) || c.code == 'j' || c.code == 'i' || c.code == 'J' ||
            c.code == 'I') {
            return true;
        }
        at += c.size;
    }
    return false;
}

bool isBlankText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Character c = characterAt(text, at);
        if (!isSpace(c.code)) {
            return false;
        }
        at += c.size;
    }
    return true;
}

// The text's length as the clipboard counts it, in UTF-16 code units.
std::size_t clipboardLength(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = characterAt(text, at);
        length += c.code >= 0x10000 ? 2 : 1;
        at += c.size;
    }
    return length;
}

std::string problemOf(const CellProblem& problem, CellLayout layout) {
    std::string phase = "Phase ";
    phase += static_cast<char>('A' + problem.phase);
    if (layout == CellLayout::Phasors || problem.kind == CellProblem::Kind::Overflow) {
        return phase + ": " + problem.text + ".";
    }
    const std::string part(cellPart(layout, problem.cell));
    if (problem.kind == CellProblem::Kind::Empty) {
        return phase + "'s " + part + " is empty.";
    }
    return phase + "'s " + part + " " + problem.text + ".";
}

}  // namespace

PastedPhasors readPastedPhasors(std::string_view text, NumberSyntax syntax) {
    PastedPhasors pasted;
    if (isBlankText(text)) {
        pasted.problem = "The clipboard holds no text. " + std::string(kWhatToPaste);
        return pasted;
    }
    if (const std::size_t length = clipboardLength(text); length > kMaxPastedLength) {
        pasted.problem = "The clipboard holds " + std::to_string(length) +
                         " characters, far more than three phasors take. " +
                         std::string(kWhatToPaste);
        return pasted;
    }
    OrderedValues ordered = orderedValuesOf(text, syntax.decimalComma);
    if (!ordered.problem.empty()) {
        // What the page counts to tell a paste of all phases from one typed
        // value: the text's words, labels and all.
        pasted.values = valuesOf(text, syntax.decimalComma);
        pasted.problem = std::move(ordered.problem);
        return pasted;
    }
    pasted.values = std::move(ordered.values);
    if (!holdsDigit(pasted.values)) {
        pasted.problem = "No numbers were found on the clipboard. " + std::string(kWhatToPaste);
        return pasted;
    }
    bool anyPhasor = false;
    for (const std::string& value : pasted.values) {
        anyPhasor = anyPhasor || looksLikePhasor(value);
    }
    pasted.layout = anyPhasor ? CellLayout::Phasors : CellLayout::Polar;
    const std::size_t count = cellCount(pasted.layout);
    if (pasted.values.size() != count) {
        const bool one = pasted.values.size() == 1;
        const std::string_view held =
            anyPhasor ? (one ? "value" : "values") : (one ? "number" : "numbers");
        const std::string_view wanted = anyPhasor ? "three phasors" : "six";
        pasted.problem = "The clipboard holds " + std::to_string(pasted.values.size()) + " " +
                         std::string(held) + " where " + std::string(wanted) + " belong. " +
                         std::string(kWhatToPaste);
        return pasted;
    }
    std::array<std::string_view, 6> cells;
    for (std::size_t i = 0; i < count; ++i) {
        cells[i] = pasted.values[i];
    }
    const CellsRead read = readPhasorCells(std::span(cells.data(), count), pasted.layout, syntax);
    if (read.problem) {
        pasted.problem = problemOf(*read.problem, pasted.layout);
    } else {
        pasted.phases = read.phases;
    }
    return pasted;
}

}  // namespace trivane
