// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/pasted_phasors.h"

#include <span>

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
    pasted.values = valuesOf(text, syntax.decimalComma);
    bool anyPhasor = false;
    for (const std::string& value : pasted.values) {
        anyPhasor = anyPhasor || looksLikePhasor(value);
    }
    pasted.layout = anyPhasor ? CellLayout::Phasors : CellLayout::Polar;
    const std::size_t count = cellCount(pasted.layout);
    if (pasted.values.size() != count) {
        pasted.problem =
            "The clipboard holds " + std::to_string(pasted.values.size()) +
            (anyPhasor ? " values where three phasors belong. " : " numbers where six belong. ") +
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
