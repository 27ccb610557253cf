// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target over the phasor and number reader that the command line's
// arguments, batch cells and the window's paste share. Besides crashes and
// sanitizer reports, a finding is a value read as good that is not finite,
// or a message that lets a control byte, a byte that is not UTF-8 or a text
// reordering character through to the terminal or box that shows it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comtrade/text_fields.h"
#include "formats/phasor_cells.h"
#include "formats/phasor_text.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isSafeForDisplay(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F) {
                return false;
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07U;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0U) != 0x80U) {
                return false;
            }
            code = (code << 6) | (next & 0x3FU);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        const bool hidden = code < 0xA0 || (code >= 0x200B && code <= 0x200F) ||
                            (code >= 0x2028 && code <= 0x202E) ||
                            (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || hidden) {
            return false;
        }
        i += length;
    }
    return true;
}

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void checkPhasor(const trivane::Phasor& p) {
    require(std::isfinite(p.magnitude) && std::isfinite(p.angleDegrees));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    for (const bool decimalComma : {false, true}) {
        const trivane::NumberSyntax syntax{.decimalComma = decimalComma};
        try {
            checkPhasor(trivane::parsePhasor(text, syntax));
        } catch (const trivane::PhasorSyntaxError& error) {
            require(isSafeForDisplay(error.what()));
        }
        const trivane::NumberRead number = trivane::readNumber(text, syntax);
        if (number.status == trivane::NumberStatus::Ok) {
            require(std::isfinite(number.value));
        }

        // The same text as a row of cells, split at ";", in every layout
        // that takes that many.
        std::vector<std::string_view> cells;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find(';', start);
            cells.push_back(text.substr(start, end - start));
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
        for (const auto layout : {trivane::CellLayout::Phasors, trivane::CellLayout::Polar,
                                  trivane::CellLayout::Rectangular}) {
            if (cells.size() != trivane::cellCount(layout)) {
                continue;
            }
            const trivane::CellsRead read = trivane::readPhasorCells(cells, layout, syntax);
            if (read.problem) {
                require(read.problem->cell < cells.size() && read.problem->phase < 3);
                require(isSafeForDisplay(read.problem->text));
            } else {
                for (const trivane::Phasor& p : read.phases) {
                    checkPhasor(p);
                }
            }
        }
    }
    const std::string quoted = trivane::comtrade::quoteForMessage(text, size % 64);
    require(isSafeForDisplay(quoted));
    return 0;
}
