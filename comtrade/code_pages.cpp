// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/code_pages.h"

#include <array>
#include <cctype>

#include "comtrade/code_page_tables.h"
#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUnmapped(std::string& out, unsigned char byte, std::size_t& unmapped) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    ++unmapped;
}

bool isAsciiLetter(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The character of a GBK pair, or 0 where the bytes make none.
char16_t gbkPair(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail == 0x7F || trail > 0xFE) {
        return 0;
    }
    const int place = trail < 0x7F ? trail - 0x40 : trail - 0x41;
    return tables::kGbk[(lead - 0x81) * 190 + place];
}

// GB2312's first-level hanzi and its symbol rows: what Chinese names are
// nearly all made of.
bool commonGb2312(unsigned char lead, unsigned char trail) {
    const bool row = (lead >= 0xB0 && lead <= 0xD7) || (lead >= 0xA1 && lead <= 0xA9);
    return row && trail >= 0xA1 && trail <= 0xFE;
}

bool fitsGbk(std::string_view bytes) {
    std::size_t pairs = 0;
    std::size_t common = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            continue;
        }
        if (i + 1 == bytes.size()) {
            return false;
        }
        const auto trail = static_cast<unsigned char>(bytes[i + 1]);
        if (gbkPair(lead, trail) == 0) {
            return false;
        }
        ++pairs;
        common += commonGb2312(lead, trail) ? 1 : 0;
        ++i;
    }
    return pairs > 0 && 4 * common >= 3 * pairs;
}

// Cyrillic letters of Windows-1251: А-я, and Ё ё, Є є, І і, Ї ї, Ў ў, Ґ ґ.
bool cyrillicLetter(unsigned char byte) {
    constexpr std::array<unsigned char, 12> kOthers{0xA8, 0xB8, 0xAA, 0xBA, 0xB2, 0xB3,
                                                    0xAF, 0xBF, 0xA1, 0xA2, 0xA5, 0xB4};
    if (byte >= 0xC0) {
        return true;
    }
    for (const unsigned char other : kOthers) {
        if (byte == other) {
            return true;
        }
    }
    return false;
}

bool fitsWindows1251(std::string_view bytes) {
    std::size_t letters = 0;
    std::size_t others = 0;
    std::size_t insideLatinWords = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            continue;
        }
        if (tables::kWindows1251[byte - 0x80] == 0) {
            return false;
        }
        if (!cyrillicLetter(byte)) {
            ++others;
            continue;
        }
        ++letters;
        const bool before = i > 0 && isAsciiLetter(static_cast<unsigned char>(bytes[i - 1]));
        const bool after =
            i + 1 < bytes.size() && isAsciiLetter(static_cast<unsigned char>(bytes[i + 1]));
        insideLatinWords += before || after ? 1 : 0;
    }
    return letters > 0 && others <= letters && 2 * insideLatinWords <= letters;
}

std::string lettersOnly(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

}  // namespace

std::optional<CodePage> codePageNamed(std::string_view name) {
    const std::string key = lettersOnly(name);
    if (key == "utf8") {
        return CodePage::Utf8;
    }
    if (key == "latin1" || key == "iso88591" || key == "l1") {
        return CodePage::Latin1;
    }
    if (key == "windows1251" || key == "cp1251") {
        return CodePage::Windows1251;
    }
    if (key == "gbk" || key == "cp936" || key == "gb2312") {
        return CodePage::Gbk;
    }
    return std::nullopt;
}

std::string_view codePageName(CodePage page) {
    switch (page) {
        case CodePage::Utf8:
            return "UTF-8";
        case CodePage::Latin1:
            return "Latin-1";
        case CodePage::Windows1251:
            return "Windows-1251";
        case CodePage::Gbk:
            return "GBK";
    }
    return "UTF-8";
}

std::string_view codePageNames() {
    return "utf-8, latin-1, windows-1251, gbk";
}

std::string decodeAs(std::string_view bytes, CodePage page, std::size_t& unmapped) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        switch (page) {
            case CodePage::Utf8: {
                char32_t codePoint = 0;
                const std::size_t length = decodeUtf8(bytes.substr(i), codePoint);
                if (length == 0) {
                    appendUnmapped(out, byte, unmapped);
                } else {
                    out.append(bytes.substr(i, length));
                    i += length - 1;
                }
                break;
            }
            case CodePage::Latin1:
                appendUtf8(out, byte);
                break;
            case CodePage::Windows1251:
                if (const char16_t c = tables::kWindows1251[byte - 0x80]; c != 0) {
                    appendUtf8(out, c);
                } else {
                    appendUnmapped(out, byte, unmapped);
                }
                break;
            case CodePage::Gbk: {
                const char16_t c = byte == 0x80 ? tables::kGbkSingle80
                                   : i + 1 < bytes.size()
                                       ? gbkPair(byte, static_cast<unsigned char>(bytes[i + 1]))
                                       : char16_t{0};
                if (c == 0) {
                    appendUnmapped(out, byte, unmapped);
                } else {
                    appendUtf8(out, c);
                    i += byte == 0x80 ? 0 : 1;
                }
                break;
            }
        }
    }
    return out;
}

CodePage detectCodePage(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return CodePage::Utf8;
    }
    if (fitsGbk(bytes)) {
        return CodePage::Gbk;
    }
    if (fitsWindows1251(bytes)) {
        return CodePage::Windows1251;
    }
    return CodePage::Latin1;
}

DecodedText decodeText(std::string_view bytes, std::optional<CodePage> named) {
    DecodedText decoded;
    if (isValidUtf8(bytes)) {
        decoded.text = std::string(bytes);
        return decoded;
    }
    decoded.named = named.has_value();
    decoded.page = named ? *named : detectCodePage(bytes);
    decoded.text = decodeAs(bytes, decoded.page, decoded.unmapped);
    return decoded;
}

std::string decodingNote(const DecodedText& decoded, bool shouldBeUtf8) {
    if (decoded.page == CodePage::Utf8 && !decoded.named) {
        return {};
    }
    std::string note = shouldBeUtf8 ? "the text is not UTF-8, as the revision says it is; "
                                    : "the text is not UTF-8; ";
    const std::string page(codePageName(decoded.page));
    if (decoded.named) {
        note += "read as " + page + ", the code page named";
    } else if (decoded.page == CodePage::Latin1) {
        note +=
            "its bytes form neither Cyrillic words (Windows-1251) nor common Chinese characters "
            "(GBK), so it is read as Latin-1";
    } else {
        note += "read as " + page + ", whose " +
                (decoded.page == CodePage::Gbk ? "common Chinese characters" : "Cyrillic words") +
                " its bytes form";
    }
    if (decoded.unmapped > 0) {
        note += ", with the " + std::to_string(decoded.unmapped) + " bytes " + page +
                " does not map shown as \\xNN";
    }
    return note;
}

}  // namespace trivane::comtrade
