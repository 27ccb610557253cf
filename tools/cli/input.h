// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the command line and batch files give as input: numbers, phasor
// arguments and batch lines. Every problem is named in one vocabulary: the
// offending text quoted, and what is wrong with it.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence_components.h"
#include "formats/phasor_text.h"
#include "recording/text_fields.h"

namespace trivane::cli {

// Numbers and phasors are read as the engine reads them for every front end
// (polar with @, ∠ or <, rectangular with j or i, "−" as a minus), so that an
// argument, a batch field and a pasted value mean the same.
using trivane::describeProblem;
using trivane::fromRectangular;
using trivane::NumberRead;
using trivane::NumberStatus;
using trivane::NumberSyntax;
using trivane::parsePhasor;
using trivane::PhasorSyntaxError;
using trivane::readNumber;
using trivane::recording::quoteForMessage;

/// Rewrites arguments such as "-j2" or "-.5@30", which an option parser takes
/// for short options, into the same phasor written with a leading digit
/// ("0-j2", "-0.5@30"). Every other argument is left as it is.
std::vector<std::string> shieldNegativePhasors(std::vector<std::string> arguments);

}  // namespace trivane::cli
