// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The lines that divide a combined record (.cff) into its sections:
// "--- file type: DAT BINARY: 4214 ---". Writers vary them: two dashes or
// four, no colon, two spaces, "FILE TYPE", no format word or no size where
// the configuration gives them; each such line is still the marker it means.

namespace trivane::comtrade {

struct SectionMarker {
    std::string kind;                   ///< CFG, INF, HDR or DAT
    std::string format;                 ///< the data's format word, upper case; empty where none
    std::optional<std::uint64_t> size;  ///< the data's byte count, where written
    /// Written exactly "--- file type: KIND[ FORMAT][: SIZE] ---".
    bool standard = false;
};

/// The marker `line` is, or empty for any other line: dashes (two or more),
/// "file type" (any letter case, any spaces), an optional colon, the kind,
/// for DAT an optional format word, an optional colon and byte count, and
/// dashes again.
std::optional<SectionMarker> sectionMarker(std::string_view line);

}  // namespace trivane::comtrade
