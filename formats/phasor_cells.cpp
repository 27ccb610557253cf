// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/phasor_cells.h"

#include "comtrade/text_fields.h"

namespace trivane {

using comtrade::quoteForMessage;
namespace {

constexpr std::array<std::string_view, 6> kPolarNames = {"magA", "angA", "magB",
                                                         "angB", "magC", "angC"};
constexpr std::array<std::string_view, 6> kRectangularNames = {"reA", "imA", "reB",
                                                               "imB", "reC", "imC"};
constexpr std::array<std::string_view, 3> kPhasorNames = {"phase A", "phase B", "phase C"};

// Plain loops: the generic find_first_not_of costs more than the rest of a
// cell's reading, and batch files bring millions of cells.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && isBlank(*first)) {
        ++first;
    }
    while (last != first && isBlank(last[-1])) {
        --last;
    }
    return {first, static_cast<std::size_t>(last - first)};
}

CellsRead refused(CellProblem::Kind kind, std::size_t cell, std::size_t phase, std::string text) {
    return {{}, CellProblem{kind, cell, phase, std::move(text)}};
}

}  // namespace

std::size_t cellCount(CellLayout layout) {
    return layout == CellLayout::Phasors ? 3 : 6;
}

std::string_view cellName(CellLayout layout, std::size_t index) {
    switch (layout) {
        case CellLayout::Phasors:
            return kPhasorNames[index];
        case CellLayout::Polar:
            return kPolarNames[index];
        case CellLayout::Rectangular:
            break;
    }
    return kRectangularNames[index];
}

std::string_view cellPart(CellLayout layout, std::size_t index) {
    switch (layout) {
        case CellLayout::Phasors:
            return "phasor";
        case CellLayout::Polar:
            return index % 2 == 0 ? "magnitude" : "angle";
        case CellLayout::Rectangular:
            break;
    }
    return index % 2 == 0 ? "real part" : "imaginary part";
}

CellsRead readPhasorCells(std::span<const std::string_view> cells, CellLayout layout,
                          NumberSyntax syntax) {
    CellsRead read;
    if (layout == CellLayout::Phasors) {
        for (std::size_t i = 0; i < 3; ++i) {
            try {
                read.phases[i] = parsePhasor(trimmed(cells[i]), syntax);
            } catch (const PhasorSyntaxError& error) {
                return refused(CellProblem::Kind::Unread, i, i, error.what());
            }
        }
        return read;
    }
    std::array<double, 6> values{};
    for (std::size_t i = 0; i < 6; ++i) {
        if (cells[i].empty()) {
            return refused(CellProblem::Kind::Empty, i, i / 2, {});
        }
        const NumberRead number = readNumber(trimmed(cells[i]), syntax);
        if (number.status != NumberStatus::Ok) {
            return refused(
                CellProblem::Kind::Unread, i, i / 2,
                quoteForMessage(cells[i]) + " " + std::string(describeProblem(number.status)));
        }
        values[i] = number.value;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (layout == CellLayout::Polar) {
            read.phases[i] = {values[2 * i], values[2 * i + 1]};
            continue;
        }
        const auto phasor = fromRectangular(values[2 * i], values[2 * i + 1]);
        if (!phasor) {
            return refused(CellProblem::Kind::Overflow, 2 * i, i, "the magnitude is out of range");
        }
        read.phases[i] = *phasor;
    }
    return read;
}

}  // namespace trivane
