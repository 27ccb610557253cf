// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/text_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The one UTF-8 check and the one way messages show foreign bytes: every
// front end and every record error relies on them to keep a crafted file
// from driving the terminal or passing a disguised sequence on.

namespace trivane::comtrade {
namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class Utf8Check : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Check, AcceptsOnlyShortestFormsOfScalarValues) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    // What is not UTF-8 is read as Latin-1, so what comes out always is.
    const std::string converted = toUtf8(c.bytes);
    EXPECT_TRUE(isValidUtf8(converted));
    EXPECT_EQ(converted == c.bytes, c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Check,
    ::testing::Values(
        Utf8Case{"ascii", "IA (kA)", true}, Utf8Case{"two_bytes", "\xC3\xA9", true},  // é
        Utf8Case{"three_bytes", "\xE2\x88\xA0", true},                                // ∠
        Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", true},                             // U+1F600
        Utf8Case{"last_before_surrogates", "\xED\x9F\xBF", true},
        Utf8Case{"first_after_surrogates", "\xEE\x80\x80", true},
        Utf8Case{"highest_code_point", "\xF4\x8F\xBF\xBF", true},
        Utf8Case{"latin1_byte", "Str\xF6m", false}, Utf8Case{"stray_continuation", "\x80", false},
        Utf8Case{"cut_short", "\xE2\x88", false}, Utf8Case{"overlong_two_bytes", "\xC0\xAF", false},
        Utf8Case{"overlong_three_bytes", "\xE0\x80\xAF", false},
        Utf8Case{"overlong_four_bytes", "\xF0\x80\x80\xAF", false},
        Utf8Case{"high_surrogate", "\xED\xA0\x80", false},
        Utf8Case{"low_surrogate", "\xED\xBF\xBF", false},
        Utf8Case{"beyond_highest", "\xF4\x90\x80\x80", false}),
    [](const auto& row) { return std::string(row.param.name); });

struct QuoteCase {
    const char* name;
    std::string text;
    std::size_t maxLength;
    std::string quoted;   ///< quoteForMessage
    std::string visible;  ///< visibleText, which neither cuts nor quotes
};

void PrintTo(const QuoteCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageText : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(MessageText, EscapesWhatCouldDriveTheTerminalOrHideItself) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(quoteForMessage(c.text, c.maxLength), c.quoted);
    EXPECT_EQ(visibleText(c.text), c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageText,
    ::testing::Values(
        QuoteCase{"plain", "IA", 40, R"("IA")", "IA"},
        QuoteCase{"escape_sequence", "12\x1B[2J", 40, R"("12\x1B[2J")", R"(12\x1B[2J)"},
        QuoteCase{"title_setting_sequence", "IA\x1B]0;x\x07", 40, R"("IA\x1B]0;x\x07")",
                  R"(IA\x1B]0;x\x07)"},
        QuoteCase{"delete", "a\x7F", 40, R"("a\x7F")", R"(a\x7F)"},
        // U+009B is the one-byte form of the escape sequence's introducer.
        QuoteCase{"c1_control", "a\xC2\x9B", 40, R"("a\xC2\x9B")", R"(a\xC2\x9B)"},
        QuoteCase{"not_utf8", "Str\xF6m", 40, R"("Str\xF6m")", R"(Str\xF6m)"},
        QuoteCase{"overlong_slash", "\xC0\xAF", 40, R"("\xC0\xAF")", R"(\xC0\xAF)"},
        QuoteCase{"surrogate", "\xED\xA0\x80", 40, R"("\xED\xA0\x80")", R"(\xED\xA0\x80)"},
        QuoteCase{"bidi_override", "\u202E01@0", 40, R"("\xE2\x80\xAE01@0")",
                  R"(\xE2\x80\xAE01@0)"},
        QuoteCase{"zero_width_space", "I\u200BA", 40, R"("I\xE2\x80\x8BA")", R"(I\xE2\x80\x8BA)"},
        // Within quotes, a quote or backslash of the text would be mistaken
        // for the message's own.
        QuoteCase{"quote_and_backslash", "a\"b\\c", 40, R"("a\x22b\x5Cc")", "a\"b\\c"},
        QuoteCase{"letters_beyond_ascii", "Str\xC3\xB6m \xE2\x88\xA0", 40,
                  "\"Str\xC3\xB6m \xE2\x88\xA0\"", "Str\xC3\xB6m \xE2\x88\xA0"},
        QuoteCase{"cut", "abcdef", 4, R"("abcd...")", "abcdef"},
        // "∠" is three bytes: cut before it rather than through it.
        QuoteCase{"cut_before_a_character", "10\u2220-120", 4, R"("10...")", "10\u2220-120"},
        QuoteCase{"cut_before_a_hidden_character", "ab\u202Ecd", 4, R"("ab...")",
                  R"(ab\xE2\x80\xAEcd)"},
        QuoteCase{"fits_exactly", "10\u2220-120", 9, "\"10\u2220-120\"", "10\u2220-120"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trivane::comtrade
