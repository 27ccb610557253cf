// SPDX-License-Identifier: GPL-3.0-or-later

// Prints the program's number text for a table of cases, one per line: what
// the native build and the WebAssembly build must write alike. The two
// outputs are compared line by line (compare_number_text.sh), so that a
// platform whose standard library, long double or floating-point flags differ
// cannot change a digit unnoticed.
//
// Text made from given values must match bit for bit. Results that pass
// through the C library's sin, cos, atan2 and hypot may differ in their last
// bit between C libraries (glibc and the WebAssembly one do), which shows only
// at 15 places or in every digit of a huge value; those are compared at the
// places people use.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/decimal_format.h"
#include "engine/number_conversion.h"
#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "engine/set_figures.h"
#include "formats/phasor_diagram.h"
#include "formats/phasor_text.h"
#include "formats/result_rows.h"

namespace {

using namespace trivane;

// Runs fixed cases through the number formatting and parsing, the phasor reader, the angle helpers
// and the row and diagram writers, and prints one labelled line for each result. The case
// functions hand their text to one printing helper, and doubles appear as their bit patterns where
// an exact match is wanted. A failure is written into the table as text and does not end the run,
// so errors are compared as well. main calls the groups in a fixed order, which a comparison line
// by line depends on.
std::string_view errorName(std::errc error) {
    if (error == std::errc{}) {
        return "ok";
    }
    if (error == std::errc::result_out_of_range) {
        return "out of range";
    }
    if (error == std::errc::invalid_argument) {
        return "invalid";
    }
    return error == std::errc::value_too_large ? "too large" : "other";
}

// The label, a tab, then the text. A string_view need not end in a null character, so both lengths
// are passed along. A text with a line break in it would spread over two lines, which is why
// resultText cuts its output up first.
void line(std::string_view label, std::string_view text) {
    std::printf("%.*s\t%.*s\n", static_cast<int>(label.size()), label.data(),
                static_cast<int>(text.size()), text.data());
}

std::string bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// No format and no precision is passed. The string ends at the returned pointer, and 64 characters
// leave ample room: the largest double needs 17 digits, a point and an exponent.
std::string shortest(double value) {
    char text[64];
    return std::string(text, numberToChars(text, text + sizeof text, value).ptr);
}

// Picked for where rounding is delicate. 0.125 is an exact tie at two places, whereas 1.005 and
// 2.675 are stored slightly below what is written. 19.999999999999996 and 4999.995 can carry into
// higher digits. Both zeros, the largest double and the smallest subnormal mark the ends of the
// range.
constexpr double kValues[] = {0.0,
                              -0.0,
                              0.005,
                              -0.005,
                              0.125,
                              1.005,
                              2.675,
                              -2.675,
                              1.0 / 3,
                              2.0 / 3,
                              8.333333333333334,
                              1.6666666666666667,
                              19.999999999999996,
                              123.456,
                              -120.00000000000001,
                              4999.995,
                              7678.48,
                              1e-7,
                              1e12,
                              123456789012.345,
                              9.999999999999999e15,
                              1e20,
                              1.7976931348623157e308,
                              5e-324};

// Formats 24 values at 7 numbers of decimals under 2 rounding rules, 336 lines in all, followed by
// the percentages.
void decimalText() {
    for (const double value : kValues) {
        for (const int decimals : {0, 1, 2, 3, 6, 9, 15}) {
            for (const Rounding rounding : {Rounding::LikeWindow, Rounding::Once}) {
                // The label identifies the value by its bits, because its decimal text is the very
                // thing under test and must not decide which line is which.
                const std::string label = "decimal " + bitsOf(value) + " " +
                                          std::to_string(decimals) +
                                          (rounding == Rounding::Once ? " once" : " window");
                line(label, formatDecimal(value, decimals, '.', rounding));
            }
        }
    }
    // Percentages are products in long double, whose expansion no double has.
    for (const double ratio : {0.2, 0.1, 1.0 / 3, 0.123456789, 0.0049999999999999, 2.675e-2}) {
        for (const int decimals : {2, 4, 15}) {
            // At 2 places a ratio of 0.2 reads as 20.00. At 15 places the rounding of the product
            // itself can show.
            line("percent " + bitsOf(ratio) + " " + std::to_string(decimals),
                 formatDecimal(toPercent(ratio), decimals, '.', Rounding::Once));
        }
    }
}

// Tests both directions: doubles to text, with and without a precision, and then text back to
// doubles.
void conversionText() {
    for (const double value : kValues) {
        line("shortest " + bitsOf(value), shortest(value));
        for (const auto format : {std::chars_format::fixed, std::chars_format::scientific,
                                  std::chars_format::general}) {
            for (const int precision : {0, 2, 6, 17}) {
                // Fixed notation needs the most room: the largest double has 309 digits before the
                // point, and with the point and 17 places that makes 327 characters.
                char text[400];
                const auto [end, error] =
                    numberToChars(text, text + sizeof text, value, format, precision);
                line("places " + bitsOf(value) + " " + std::to_string(static_cast<int>(format)) +
                         " " + std::to_string(precision),
                     error == std::errc{} ? std::string(text, end) : "too long");
            }
        }
    }
    // Texts at the edges of what a number reader takes: a missing digit beside the point, an
    // exponent without digits, a comma, a leading plus, a hex prefix, names for infinity.
    // 2.4703282292062328e-324 lies just above half the smallest subnormal, so correct rounding
    // goes up and not to zero. The last text is the exact value of the double 0.1.
    for (const std::string_view text :
         {"12.5",
          "-0",
          ".5",
          "5.",
          "1e-3",
          "2E+2",
          "3e",
          "7,5",
          "4.9e-324",
          "2.4703282292062328e-324",
          "1e400",
          "1e-400",
          "inf",
          "-Infinity",
          "nan",
          "+1",
          "",
          "0x10",
          "123456789012345678901234567890",
          "0.1000000000000000055511151231257827021181583404541015625"}) {
        double value = 0.0;
        const auto [end, error] = numberFromChars(text.data(), text.data() + text.size(), value);
        // Besides the error name, the line holds the number of characters consumed, so a reader
        // that stops elsewhere is noticed even when the value agrees. The value is printed on
        // success and replaced by a dash otherwise.
        line("read \"" + std::string(text) + "\"",
             std::string(errorName(error)) + " " + std::to_string(end - text.data()) + " " +
                 (error == std::errc{} ? bitsOf(value) : std::string("-")));
    }
}

// Polar forms are read bit for bit; rectangular ones go through atan2.
void phasorText() {
    // The flag selects how the result is printed, not how the text is read. The escapes are the
    // angle sign, the degree sign and the true minus sign. 1e308+j1e308 has a magnitude of about
    // 1.41e308, still below the largest double, although squaring its parts directly would
    // overflow.
    const struct {
        std::string_view text;
        bool polar;
    } forms[] = {{"10@-120", true},
                 {"10\u2220-120\u00B0", true},
                 {"10<120", true},
                 {"12+j24", false},
                 {"-4-j6", false},
                 {"j5", false},
                 {"-j2", false},
                 {"3", false},
                 {"1,5@30", true},
                 {"\u22125@0", true},
                 {"1e308+j1e308", false},
                 {"10@1e20", true},
                 {"abc", true}};
    for (const auto& [text, polar] : forms) {
        // Every form is read under both settings of the comma, so a text such as 1,5@30 is
        // recorded once for each.
        for (const bool comma : {false, true}) {
            std::string result;
            try {
                const Phasor p = parsePhasor(text, NumberSyntax{comma});
                // Twelve decimals hide a difference in the last bit of a rectangular form of
                // ordinary size. Polar forms are shown in full bits.
                result = polar ? bitsOf(p.magnitude) + " " + bitsOf(p.angleDegrees)
                               : formatDecimal(p.magnitude, 12) + " " +
                                     formatDecimal(p.angleDegrees, 12);
            } catch (const PhasorSyntaxError& error) {
                // The message becomes the result, so the two builds must also agree on which texts
                // are refused and in what words.
                result = error.what();
            }
            line("phasor \"" + std::string(text) + "\"" + (comma ? " comma" : ""), result);
        }
    }
}

// Angles on the boundaries of whole turns, where the number of turns taken
// off depends on how 1/360 is rounded.
void angleText() {
    // 719.9999999999999 and 720.0000000000001 sit on either side of two whole turns, where a tiny
    // error in the division changes the count by one. At 1e20 neighbouring doubles are much
    // further apart than a full turn.
    for (const double degrees :
         {360.0, 720.0, -720.0, 1080.0, 3600.0, -3600.0, 360.0 * 1e6, 180.0, -180.0, 540.0,
          719.9999999999999, 720.0000000000001, 1e20, -1e20, 359.75, 181.0}) {
        line("angle " + bitsOf(degrees),
             bitsOf(normalizeAngle(degrees)) + " " + bitsOf(radiansOf(degrees)));
    }
}

// Whole result rows and diagrams, as the files the program writes hold them.
void resultText() {
    // The label names a set by the magnitude of its first phasor, so those must differ from set to
    // set. The fourth set has angles of about two turns next to tiny magnitudes. In the last one
    // the plain sum, 3e308, is beyond the largest double.
    const Phasor sets[][3] = {
        {{10, 0}, {10, -120}, {5, 120}},
        {{63.5, 0}, {63.5, -120}, {63.5, 120}},
        {{1.003466, 0.1142}, {1.000008, -120.2292}, {0.996538, 120.115}},
        {{4999.995, 720}, {0.004, -719.5}, {1e-9, 33}},
        {{1e6, 10}, {2e6, -110}, {1.5e6, 130}},
        {{1e308, 0}, {1e308, 0}, {1e308, 0}},
    };
    for (const PhaseRotation rotation : {PhaseRotation::ABC, PhaseRotation::ACB}) {
        for (const int decimals : {2, 6}) {
            for (const auto& set : sets) {
                for (const RowFormat format : {RowFormat::Csv, RowFormat::Json, RowFormat::Text}) {
                    std::string out;
                    try {
                        const SetFigures figures =
                            figuresOf(set[0], set[1], set[2], {0.005, rotation});
                        const auto writer = makeRowWriter(format, {decimals, {}, rotation, {}});
                        writer->appendHeader(out);
                        writer->appendRow(out, {}, figures);
                        // The diagram does not depend on the row format, so it is added for one
                        // format at one number of decimals and appears once per set and rotation.
                        if (format == RowFormat::Csv && decimals == 2) {
                            out += phasorDiagramSvg({{set[0], set[1], set[2]},
                                                     {Phase::A, Phase::B, Phase::C},
                                                     figures.components,
                                                     DiagramReference::PhaseA,
                                                     decimals});
                        }
                    } catch (const ArithmeticFault& fault) {
                        // Assigned and not appended: whatever was already written for this set is
                        // dropped and the fault's text stands alone.
                        out = fault.what();
                    }
                    // Cuts the output into lines and numbers them from 0, which gives each line of
                    // a many-line report or diagram a label of its own.
                    std::size_t start = 0;
                    int part = 0;
                    while (start < out.size()) {
                        const auto end = out.find('\n', start);
                        line("result " + bitsOf(set[0].magnitude) + " " +
                                 std::to_string(static_cast<int>(rotation)) + " " +
                                 std::to_string(decimals) + " " +
                                 std::to_string(static_cast<int>(format)) + " " +
                                 std::to_string(part++),
                             out.substr(start, end - start));
                        // Without a final line break, find returns npos: substr has then taken the
                        // rest, and start is set to the end to stop the loop. Otherwise it moves
                        // past the break.
                        start = end == std::string::npos ? out.size() : end + 1;
                    }
                }
            }
        }
    }
}

}  // namespace

int main() {
    decimalText();
    conversionText();
    phasorText();
    angleText();
    resultText();
    return 0;
}
