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

#include "engine/phasor_text.h"
#include "engine/sequence_components.h"

namespace trivane::cli {

// Numbers and phasors are read as the engine reads them for every front end
// (polar with @, ∠ or <, rectangular with j or i, "−" as a minus), so that an
// argument, a batch field and a pasted value mean the same.
using trivane::describeProblem;
using trivane::NumberRead;
using trivane::NumberStatus;
using trivane::parsePhasor;
using trivane::PhasorSyntaxError;
using trivane::quoteForMessage;
using trivane::readNumber;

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
