// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/sequence_components.h"

// Phasors as engineers write them, read the same way by every front end: the
// command line's arguments and files and the window's paste. Text arrives as
// UTF-8; "−" (U+2212) is a minus wherever "-" is.

namespace trivane {

/// How numbers in the text are written.
struct NumberSyntax {
    /// Also read "," as the decimal point (the user's locale writes 1,5).
    bool decimalComma = false;
};

enum class NumberStatus { Ok, NotANumber, NotFinite, OutOfRange };

struct NumberRead {
    double value = 0.0;
    NumberStatus status = NumberStatus::NotANumber;
};

/// Reads all of `text` as one number: an optional sign ("+", "-" or "−"), then
/// a decimal number as std::from_chars takes it ("-12.5", "1e-3", ".5"). No
/// blanks, no grouping.
NumberRead readNumber(std::string_view text, NumberSyntax syntax = {});

/// "is not a number", "is not finite" or "is out of range".
std::string_view describeProblem(NumberStatus status);

/// Text in none of the accepted phasor forms; the message quotes the text and
/// says what is wrong with it.
class PhasorSyntaxError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The polar form of re + j·im; empty when its magnitude exceeds the double
/// range. Zero is 0 at 0°.
std::optional<Phasor> fromRectangular(double re, double im);

/// Reads one phasor, polar "10@-120", "10∠-120", "10<-120" (an angle may end
/// in "°") or rectangular "12+j24", "12+24i", "-4-j6", "3", "j5", "-j2". A
/// negative polar magnitude is kept as written. Throws PhasorSyntaxError.
Phasor parsePhasor(std::string_view text, NumberSyntax syntax = {});

}  // namespace trivane
