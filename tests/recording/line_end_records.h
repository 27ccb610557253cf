// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "fault_network.h"

// Records of a fault made at either end of the tests' two-source line, by
// recorders that start at their own instants and keep their own clocks, for
// the tests that align two records and locate the fault from both.

namespace trivane::recording::testing {

/// The local recorder's fault inception, seconds from its first sample.
inline constexpr double kLineEndInception = 0.103;

/// How one end's recorder made its record.
struct LineRecorder {
    double startAfter = 0.0;  ///< its first sample, seconds after the local record's
    double clockError = 0.0;  ///< how far its clock is from the local one's
    double zone = 0.0;        ///< the time zone its clock keeps, seconds ahead of the local's
    std::string timeCode = "+1h";
    double rate = 1000.0;
    double frequency = 50.0;
};

/// Writes `stem`.cfg + .dat (BINARY32) into `dir`: 0.3 s of one end of
/// `network`, the fault from the local record's kLineEndInception on, its
/// phasors as the recorder's start turns them; returns the path.
std::string writeLineEnd(const std::string& dir, const std::string& stem, const Network& network,
                         const FaultCase& fault, End end, const LineRecorder& recorder = {});

}  // namespace trivane::recording::testing
