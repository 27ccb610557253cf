// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>

// Floating-point numbers to and from text, the same on every platform: in the
// C locale's form whatever the user's locale, and with std::to_chars's and
// std::from_chars's results. Every conversion of a floating-point number in the
// program goes through here, so that a standard library without those
// overloads (libc++ before 17, as the WebAssembly toolchain has it) changes
// nothing but which routine does the work.

namespace trivane {

/// The shortest text that reads back as `value`, as std::to_chars(first,
/// last, value) writes it: 50, 4800, 7678.48, 1e+20.
std::to_chars_result numberToChars(char* first, char* last, double value);

/// `value` with `precision` digits in fixed, scientific or general form (as
/// printf's %f, %e and %g), as std::to_chars writes it: rounded correctly
/// from the exact binary value, ties to even.
std::to_chars_result numberToChars(char* first, char* last, double value, std::chars_format format,
                                   int precision);
std::to_chars_result numberToChars(char* first, char* last, long double value,
                                   std::chars_format format, int precision);

/// Reads a number as std::from_chars(first, last, value) does: an optional
/// "-", digits with an optional point and exponent, "inf", "infinity" or
/// "nan"; no "+", no blanks, no hexadecimal. Out of the double range (in
/// either direction) gives std::errc::result_out_of_range.
std::from_chars_result numberFromChars(const char* first, const char* last, double& value);

/// The routines that stand in where the standard library lacks the
/// floating-point overloads, built on the C library's correctly rounded
/// printf and strtod. Built everywhere, so that the tests can hold them to the
/// standard library where it has the overloads.
namespace fallback {

std::to_chars_result numberToChars(char* first, char* last, double value);
std::to_chars_result numberToChars(char* first, char* last, double value, std::chars_format format,
                                   int precision);
std::to_chars_result numberToChars(char* first, char* last, long double value,
                                   std::chars_format format, int precision);
std::from_chars_result numberFromChars(const char* first, const char* last, double& value);

}  // namespace fallback

}  // namespace trivane
