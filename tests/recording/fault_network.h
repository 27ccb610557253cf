// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <string>

#include "engine/sequence_components.h"

// A line between two sources, and what each of its ends sees before and
// during a fault on it: solved with the sequence networks, so that the tests
// know the answer the recording library must find from the samples alone.

namespace trivane::recording::testing {

using Complex = std::complex<double>;

struct Network {
    double sourceKv = 66.4;  ///< each source's phase-to-neutral EMF, RMS
    /// How far the sending source leads the receiving one: the load.
    double loadAngleDegrees = 0.0;
    /// The receiving source's own angle, which moves the load without
    /// turning the sending source (as a load changing at the far end does).
    double receivingAngleDegrees = 0.0;
    Complex sendingZ1{1.0, 10.0};
    Complex sendingZ0{2.0, 25.0};
    Complex lineZ1{4.0, 40.0};  ///< the whole line
    Complex lineZ0{12.0, 120.0};
    Complex receivingZ1{1.5, 15.0};
    Complex receivingZ0{3.0, 30.0};
};

/// The line's end a record is made at: the sending end (the fault's distance
/// is counted from it) or the receiving end.
enum class End { Sending, Receiving };

/// Phasors (kV and kA, RMS) at one end, the currents flowing from its bus
/// into the line.
struct EndPhasors {
    std::array<Phasor, 3> voltage;
    std::array<Phasor, 3> current;
};

struct FaultCase {
    std::string type;       ///< AG ... ABC
    double distance = 0.5;  ///< share of the line from the sending end
    double resistance = 0.0;
};

EndPhasors beforeFault(const Network& network, End end = End::Sending);
EndPhasors duringFault(const Network& network, const FaultCase& fault, End end = End::Sending);

}  // namespace trivane::recording::testing
