// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The small text rules a record's configuration lines share.

namespace trivane::recording {

std::string_view trimmed(std::string_view text);

/// Comma-separated fields, each trimmed of blanks.
std::vector<std::string_view> splitFields(std::string_view line);

/// The whole text as a number, or empty (blank, trailing junk, out of range,
/// not finite).
std::optional<double> parseReal(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

bool isValidUtf8(std::string_view text);

/// Text known to be UTF-8 or, failing that, read as Latin-1, as UTF-8.
std::string toUtf8(std::string_view text);

/// `text` in double quotes for a message: as UTF-8, control bytes (NUL, CR,
/// ...) written as \xNN so that they neither cut the message short nor drive
/// a terminal, and text beyond `limit` bytes cut off with "...".
std::string quotedText(std::string_view text, std::size_t limit = 40);

/// A number for a message: six significant digits at most, so that a rate
/// of 1e300 does not become three hundred of them.
std::string numberText(double value);

}  // namespace trivane::recording
