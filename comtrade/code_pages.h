// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The text of a record's files in the code page its writer used. A 2013
// record is UTF-8; older writers used whatever code page their system had,
// and say nothing of it. Text that is valid UTF-8 is taken as UTF-8 (ASCII
// is); other text is read in the code page the user names, else in the one
// its bytes fit, by a rule on the bytes alone:
//  - GBK (Chinese) where every byte above ASCII begins a pair that GBK maps,
//    and at least three in four of those pairs are the common characters and
//    symbols of GB2312 (first-level hanzi, rows 0xB0-0xD7; symbols, rows
//    0xA1-0xA9), as Chinese names are: Cyrillic and Latin text read as GBK
//    breaks a pair, or gives rare characters;
//  - Windows-1251 (Cyrillic) where the bytes above ASCII are Cyrillic letters
//    that form words of their own: at most one in two of them stands next to
//    an ASCII letter, where a Latin-1 accented letter sits inside a Latin word;
//  - Latin-1 otherwise, which every byte fits.

namespace trivane::comtrade {

enum class CodePage { Utf8, Latin1, Windows1251, Gbk };

/// The code page called `name`, in any letter case and with or without its
/// dashes: utf-8, latin-1 (iso-8859-1), windows-1251 (cp1251), gbk (cp936,
/// gb2312); empty for any other name.
std::optional<CodePage> codePageNamed(std::string_view name);

/// "UTF-8", "Latin-1", "Windows-1251" or "GBK".
std::string_view codePageName(CodePage page);

/// The names codePageNamed takes, for a message: "utf-8, latin-1, ...".
std::string_view codePageNames();

/// `bytes` read in `page`, as UTF-8. A byte the page does not map is written
/// as the four characters \xNN, never as a character it is not; `unmapped`
/// counts them.
std::string decodeAs(std::string_view bytes, CodePage page, std::size_t& unmapped);

/// The code page the rule above finds for text that is not UTF-8.
CodePage detectCodePage(std::string_view bytes);

/// How one file's text was read.
struct DecodedText {
    std::string text;  ///< UTF-8
    CodePage page = CodePage::Utf8;
    bool named = false;        ///< the page the user named, not one found
    std::size_t unmapped = 0;  ///< bytes the page does not map, written \xNN
};

/// `bytes` as UTF-8: as they are where they are UTF-8, else in `named`
/// where given, else in the page detectCodePage finds.
DecodedText decodeText(std::string_view bytes, std::optional<CodePage> named);

/// What a warning says of a file's text that was not UTF-8, one sentence
/// without the file's name ("the text is not UTF-8; read as GBK, ...");
/// empty for UTF-8 text. `shouldBeUtf8` where the revision says it is.
std::string decodingNote(const DecodedText& decoded, bool shouldBeUtf8);

}  // namespace trivane::comtrade
