#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trivane::cli {

enum class NumberStatus { Ok, NotANumber, NotFinite, OutOfRange };

struct NumberRead {
    double value = 0.0;
    NumberStatus status = NumberStatus::NotANumber;
};

/// Reads all of `text` as one number: an optional "+", then a decimal number
/// as std::from_chars takes it ("-12.5", "1e-3", ".5"). No blanks, no locale.
NumberRead readNumber(std::string_view text);

/// "is not a number", "is not finite" or "is out of range".
std::string_view describeProblem(NumberStatus status);

/// `text` in double quotes for an error message, with control and non-ASCII
/// bytes escaped as \xNN and cut after `maxLength` bytes, so that a crafted
/// input cannot drive the terminal the message is shown on.
std::string quoteForMessage(std::string_view text, std::size_t maxLength = 40);

}  // namespace trivane::cli
