// SPDX-License-Identifier: GPL-3.0-or-later
#include "fault_network.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace trivane::recording::testing {
namespace {

const Complex kA = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);

Complex power(Complex x, int n) {
    Complex out = 1.0;
    for (int i = 0; i < ((n % 3) + 3) % 3; ++i) {
        out *= x;
    }
    return out;
}

Phasor polar(Complex x) {
    return {std::abs(x), std::arg(x) * 180.0 / std::numbers::pi};
}

struct Sequences {
    Complex zero;
    Complex positive;
    Complex negative;
};

std::array<Phasor, 3> phasesOf(const Sequences& s) {
    return {polar(s.zero + s.positive + s.negative),
            polar(s.zero + kA * kA * s.positive + kA * s.negative),
            polar(s.zero + kA * s.positive + kA * kA * s.negative)};
}

Complex sendingEmf(const Network& n) {
    return std::polar(n.sourceKv, n.loadAngleDegrees * std::numbers::pi / 180.0);
}

Complex loadCurrent(const Network& n) {
    const Complex receiving =
        std::polar(n.sourceKv, n.receivingAngleDegrees * std::numbers::pi / 180.0);
    return (sendingEmf(n) - receiving) / (n.sendingZ1 + n.lineZ1 + n.receivingZ1);
}

}  // namespace

EndPhasors beforeFault(const Network& n, End end) {
    const Complex load = loadCurrent(n);
    if (end == End::Receiving) {
        const Complex bus = Complex(n.sourceKv, 0.0) + n.receivingZ1 * load;
        return {phasesOf({0.0, bus, 0.0}), phasesOf({0.0, -load, 0.0})};
    }
    return {phasesOf({0.0, sendingEmf(n) - n.sendingZ1 * load, 0.0}), phasesOf({0.0, load, 0.0})};
}

EndPhasors duringFault(const Network& n, const FaultCase& fault, End end) {
    const double m = fault.distance;
    const Complex load = loadCurrent(n);
    const Complex sendingBus = sendingEmf(n) - n.sendingZ1 * load;
    const Complex atFault = sendingBus - m * n.lineZ1 * load;  // phase A, before the fault

    const auto thevenin = [m](Complex sending, Complex line, Complex receiving) {
        return (sending + m * line) * (receiving + (1.0 - m) * line) / (sending + line + receiving);
    };
    const Complex z1 = thevenin(n.sendingZ1, n.lineZ1, n.receivingZ1);
    const Complex z0 = thevenin(n.sendingZ0, n.lineZ0, n.receivingZ0);

    std::array<bool, 3> phases{};
    bool ground = false;
    for (const char c : fault.type) {
        if (c == 'G') {
            ground = true;
        } else {
            phases[static_cast<std::size_t>(c - 'A')] = true;
        }
    }
    const int count = phases[0] + phases[1] + phases[2];
    // The phase the sequence quantities are taken from: the faulted one of a
    // single-phase fault, the sound one of a two-phase fault.
    int r = 0;
    for (int p = 0; p < 3; ++p) {
        if ((count == 1 && phases[p]) || (count == 2 && !phases[p])) {
            r = p;
        }
    }
    const Complex v = atFault * power(kA, -r);
    const double rf = fault.resistance;
    Sequences f;
    if (count == 1 && ground) {
        f.positive = f.negative = f.zero = v / (2.0 * z1 + z0 + 3.0 * rf);
    } else if (count == 2 && !ground) {
        f.positive = v / (2.0 * z1 + rf);
        f.negative = -f.positive;
    } else if (count == 2) {
        const Complex zp = z0 + 3.0 * rf;
        f.positive = v / (z1 + z1 * zp / (z1 + zp));
        f.negative = -f.positive * zp / (z1 + zp);
        f.zero = -f.positive * z1 / (z1 + zp);
    } else if (count == 3) {
        f.positive = v / (z1 + rf);
    } else {
        throw std::invalid_argument("no fault type " + fault.type);
    }
    // Back to phase A's sequences.
    f.positive *= power(kA, r);
    f.negative *= power(kA, -r);

    // The share of the fault's current that comes in from this end.
    const auto share = [m, end](Complex sending, Complex line, Complex receiving) {
        return end == End::Sending ? (receiving + (1.0 - m) * line) / (sending + line + receiving)
                                   : (sending + m * line) / (sending + line + receiving);
    };
    const Sequences current{f.zero * share(n.sendingZ0, n.lineZ0, n.receivingZ0),
                            f.positive * share(n.sendingZ1, n.lineZ1, n.receivingZ1),
                            f.negative * share(n.sendingZ1, n.lineZ1, n.receivingZ1)};
    if (end == End::Receiving) {
        const Complex receivingBus = Complex(n.sourceKv, 0.0) + n.receivingZ1 * load;
        const Sequences voltage{-n.receivingZ0 * current.zero,
                                receivingBus - n.receivingZ1 * current.positive,
                                -n.receivingZ1 * current.negative};
        return {phasesOf(voltage),
                phasesOf({current.zero, -load + current.positive, current.negative})};
    }
    const Sequences voltage{-n.sendingZ0 * current.zero,
                            sendingBus - n.sendingZ1 * current.positive,
                            -n.sendingZ1 * current.negative};
    return {phasesOf(voltage), phasesOf({current.zero, load + current.positive, current.negative})};
}

}  // namespace trivane::recording::testing
