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

}  // namespace trivane::recording
