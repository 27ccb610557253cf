// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The code pages' tables, which the build generates from the C library's
// iconv (scripts/generate-code-page-tables); only code_pages.cpp reads them.

namespace trivane::comtrade::tables {

/// GBK's pairs: index (lead - 0x81) * 190 + the trail's place among
/// 0x40-0x7E and 0x80-0xFE; 0 where the pair maps to nothing.
extern const char16_t kGbk[126 * 190];
/// GBK's one single byte above ASCII, 0x80.
extern const char16_t kGbkSingle80;
/// Windows-1251: index byte - 0x80; 0 where the byte maps to nothing.
extern const char16_t kWindows1251[128];

}  // namespace trivane::comtrade::tables
