// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "comtrade/config.h"

// The parts of a record that are for people: the header (a recorder's own
// summary of the event and its settings) and the information file. Beside a
// .cfg they are the .hdr and .inf of the same name; in a .cff they are its
// HDR and INF sections. Their bytes are the recorder's: any encoding, any
// control bytes, any size, so they are read bounded and made safe to show.

namespace trivane::comtrade {

/// Most bytes of one text that are read; the rest is left out and said.
inline constexpr std::size_t kCompanionLimit = std::size_t{1024} * 1024;

struct CompanionText {
    std::string kind;  ///< "Header" or "Information"
    std::string file;  ///< the file it was read from
    std::string text;  ///< UTF-8, safe to show; a note at its end where it was cut
    bool cut = false;  ///< more followed the first kCompanionLimit bytes
};

/// The header and information texts of the record whose configuration is
/// `configPath`, in that order, each where present. Each is decoded by its
/// own bytes (a header may be UTF-8 beside a configuration that is not), as
/// `options` and code_pages.h say. A file that cannot be read gives a text
/// that says so, never an exception: the record itself was read.
std::vector<CompanionText> companionTexts(const std::string& configPath,
                                          const TextOptions& options = {});

/// The same texts as the record holds them, for a writer that keeps them:
/// `text` is the bytes themselves (at most kCompanionLimit), not made safe.
std::vector<CompanionText> companionBytes(const std::string& configPath);

/// `bytes` as text to show: UTF-8 kept, other text decoded as `options` and
/// code_pages.h say, line ends made "\n", tabs expanded to every eighth
/// column, and every other control or invisible reordering character written
/// as \xNN. Lines stay whole where `bytes` was cut at `limit`; `cut` adds a
/// note saying so.
std::string shownCompanionText(std::string_view bytes, bool cut, const TextOptions& options = {});

}  // namespace trivane::comtrade
