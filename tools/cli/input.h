// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the command line and batch files give as input: numbers, phasor
// arguments and batch lines. Every problem is named in one vocabulary: the
// offending text quoted, and what is wrong with it.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"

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

/// A phasor argument in none of the accepted forms; the message names the
/// argument and what is wrong with it.
class PhasorSyntaxError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Reads one phasor: polar "10@-120" (magnitude@degrees) or rectangular
/// "12+j24", "-4-j6", "3", "j5", "-j2". Throws PhasorSyntaxError.
Phasor parsePhasor(std::string_view text);

/// Rewrites arguments such as "-j2" or "-.5@30", which an option parser takes
/// for short options, into the same phasor written with a leading digit
/// ("0-j2", "-0.5@30"). Every other argument is left as it is.
std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments);

/// What one line of a batch file holds.
struct BatchLine {
    enum class Kind {
        Skipped,  ///< blank, or a "#" comment
        Header,   ///< the first content line, none of whose fields is a number
        Set,      ///< six numbers: magA, angA, magB, angB, magC, angC
        Bad,      ///< anything else; `problem` says why
    };
    Kind kind = Kind::Skipped;
    std::array<Phasor, 3> phases{};
    std::string problem;
};

/// Classifies the lines of one batch file, in order (the header is only
/// recognised on the first line that has content).
class BatchLineParser {
public:
    static constexpr std::size_t kFieldCount = 6;

    BatchLine parse(std::string_view line);

private:
    bool seenContent_ = false;
};

}  // namespace trivane::cli
