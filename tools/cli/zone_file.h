// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

#include "analysis/zones.h"

// The zones file of --zones: a relay's distance zones, as text (one
// characteristic a line) or as JSON.
//
// Text: blank lines and everything after "#" are ignored; each other line is
//     NAME LOOPS mho REACH ANGLE [OFFSET]
//     NAME LOOPS quad REACTIVE_REACH RESISTIVE_REACH LINE_ANGLE [TILT]
// with LOOPS ground, phase or both, ohms and degrees.
// JSON: {"zones": [...]} or the array alone, each zone an object with
// "name", "loops" (default "both"), "shape" ("mho" or "quad") and the
// numbers by name: "reach", "angle", "offset" (default 0) for a mho;
// "reactive_reach", "resistive_reach", "angle", "tilt" (default 0) for a
// quadrilateral.

namespace trivane::cli {

/// What is wrong with a zones file, naming the file and the line (text) or
/// the zone (JSON).
class ZoneFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The zones `text` holds, read from a file called `file`. Throws
/// ZoneFileError.
analysis::ZoneSettings parseZones(const std::string& text, const std::string& file);

/// The zones of the file at `path`. Throws StreamError where it cannot be
/// read, ZoneFileError where it is not a zones file.
analysis::ZoneSettings readZoneFile(const std::string& path);

}  // namespace trivane::cli
