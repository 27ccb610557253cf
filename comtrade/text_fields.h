// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small text rules a record's configuration lines share, and the one way
// any message shows bytes that came from a file or a user.

namespace trivane::comtrade {

std::string_view trimmed(std::string_view text);

/// Comma-separated fields, each trimmed of blanks.
std::vector<std::string_view> splitFields(std::string_view line);

/// The whole text as a number, or empty (blank, trailing junk, out of range,
/// not finite).
std::optional<double> parseReal(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

/// Length of the UTF-8 sequence at the start of `text`, with its code point,
/// or 0 where the bytes there are not UTF-8: a stray continuation byte, a
/// sequence cut short, an overlong form, a surrogate or a code point beyond
/// U+10FFFF. A byte below 0x80 is a sequence of its own.
std::size_t decodeUtf8(std::string_view text, char32_t& codePoint);

/// Whether every byte of `text` belongs to a sequence decodeUtf8 accepts.
bool isValidUtf8(std::string_view text);

/// Text known to be UTF-8 or, failing that, read as Latin-1, as UTF-8.
std::string toUtf8(std::string_view text);

/// `text` in double quotes for a message, cut after `maxLength` bytes (never
/// through a character) with "..." after it. Control characters, bytes that
/// are not UTF-8, the invisible characters that reorder or hide text, and the
/// quote and backslash themselves are written as \xNN, so that a crafted
/// file or argument cannot drive the terminal or disguise itself.
std::string quoteForMessage(std::string_view text, std::size_t maxLength = 40);

/// A name as a message shows it unquoted (a channel, a station): the same
/// escapes as quoteForMessage but for the quote and the backslash, and no cut.
std::string visibleText(std::string_view text);

/// A number for a message: six significant digits at most, so that a rate
/// of 1e300 does not become three hundred of them.
std::string numberText(double value);

}  // namespace trivane::comtrade
