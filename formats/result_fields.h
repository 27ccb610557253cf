// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/decimal_format.h"
#include "engine/sequence_components.h"
#include "engine/set_figures.h"

// The figures every front end reports for one set of three phasors, under the
// field names their rows use, and how one cell of a row is written. Batch rows
// and a record's window rows share them, so that a column means the same
// thing in every file the program writes.

namespace trivane {

/// The names of the result fields, in row order (CSV columns, JSON members).
inline constexpr std::array<std::string_view, 16> kResultKeys = {
    "i0_magnitude",    "i0_angle_deg",  "i1_magnitude",      "i1_angle_deg",
    "i2_magnitude",    "i2_angle_deg",  "unbalance",         "unbalance_percent",
    "iec_vuf_percent", "i0_i1_percent", "nema_lvur_percent", "ieee_pvur_percent",
    "3i0_magnitude",   "3i0_angle_deg", "3i2_magnitude",     "3i2_angle_deg"};

/// Headings of a text table, in the order of kResultKeys.
inline constexpr std::array<std::string_view, kResultKeys.size()> kResultLabels = {
    "I0",    "I0 deg",  "I1",     "I1 deg", "I2",  "I2 deg",  "unbalance", "unbal %",
    "VUF %", "I0/I1 %", "LVUR %", "PVUR %", "3I0", "3I0 deg", "3I2",       "3I2 deg"};

/// The field that ends every CSV and JSON row: the phase rotation.
inline constexpr std::string_view kRotationKey = "rotation";

/// A value of a row as it is kept until it is written: a figure, or a ratio
/// shown as its percentage. Kept in double as computed, so that writing it
/// forms no long double unless the exact routine has to decide it.
struct ResultValue {
    double figure = 0.0;
    bool percent = false;

    /// What the row shows, to the last bit the exact routine reads.
    long double shown() const {
        return percent ? toPercent(figure) : static_cast<long double>(figure);
    }
};

/// The values of a row in the order of kResultKeys; an empty one is a ratio
/// that cannot be formed.
using ResultValues = std::array<std::optional<ResultValue>, kResultKeys.size()>;

ResultValues resultValuesOf(const SetFigures& figures);

/// "abc" or "acb", the rotation field's value.
std::string_view rotationKey(PhaseRotation rotation);

/// A number of a row: `decimals` places, rounded once from the exact value,
/// halves away from zero, "." as the point.
void appendResultNumber(std::string& out, long double value, int decimals);

/// Whether `text` would break a CSV row unquoted.
bool needsCsvQuotes(std::string_view text);

/// `text` as one CSV field, quoted as RFC 4180 does where it would break the
/// row.
void appendCsvField(std::string& out, std::string_view text);

/// One row's numbers and the short texts between them, gathered in a buffer
/// of its own and added to `out` in one append by flush(), which must come
/// before `out` is used again: each append of a few bytes to a string costs
/// as much as forming them.
class RowText {
public:
    explicit RowText(std::string& out) : out_(out) {}
    RowText(const RowText&) = delete;
    RowText& operator=(const RowText&) = delete;

    /// As appendResultNumber; inline, so that the value goes on in registers.
    void number(const ResultValue& value, int decimals) {
        if (room() < kShortDecimalRoom) {
            flush();
        }
        char* const end = value.percent ? writeShortPercent(cursor_, value.figure, decimals)
                                        : writeShortDecimal(cursor_, value.figure, decimals);
        if (end != nullptr) {
            cursor_ = end;
            return;
        }
        flush();
        appendResultNumber(out_, value.shown(), decimals);
    }

    /// As number, followed by `mark`, the two right-aligned in `width`.
    void alignedNumber(const ResultValue& value, int decimals, std::string_view mark,
                       std::size_t width) {
        std::array<char, kShortDecimalRoom> shortText;
        const char* const end = value.percent
                                    ? writeShortPercent(shortText.data(), value.figure, decimals)
                                    : writeShortDecimal(shortText.data(), value.figure, decimals);
        std::string longText;
        if (end == nullptr) {
            appendResultNumber(longText, value.shown(), decimals);
        }
        const std::string_view number =
            end != nullptr ? std::string_view(shortText.data(),
                                              static_cast<std::size_t>(end - shortText.data()))
                           : std::string_view(longText);
        pad(width, number.size() + mark.size());
        text(number);
        text(mark);
    }

    /// `piece` right-aligned in `width` bytes.
    void alignedText(std::string_view piece, std::size_t width) {
        pad(width, piece.size());
        text(piece);
    }

    void text(std::string_view piece) {
        if (piece.size() > room()) {
            flush();
            out_ += piece;
            return;
        }
        cursor_ = std::copy(piece.begin(), piece.end(), cursor_);
    }

    /// As appendCsvField.
    void csvField(std::string_view field) {
        if (needsCsvQuotes(field)) {
            flush();
            appendCsvField(out_, field);
        } else {
            text(field);
        }
    }

    void character(char c) {
        if (room() == 0) {
            flush();
        }
        *cursor_++ = c;
    }

    void flush() {
        out_.append(buffer_.data(), static_cast<std::size_t>(cursor_ - buffer_.data()));
        cursor_ = buffer_.data();
    }

private:
    // The blanks that right-align `length` bytes in `width`.
    void pad(std::size_t width, std::size_t length) {
        const std::size_t blanks = width > length ? width - length : 0;
        if (blanks > room()) {
            flush();
            out_.append(blanks, ' ');
        } else {
            cursor_ = std::fill_n(cursor_, blanks, ' ');
        }
    }

    std::size_t room() const {
        return static_cast<std::size_t>(buffer_.data() + buffer_.size() - cursor_);
    }

    std::string& out_;
    std::array<char, 1024> buffer_;
    char* cursor_ = buffer_.data();
};

/// `text` as a JSON string, quotes included; text that is not UTF-8 is read
/// as Latin-1.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace trivane
