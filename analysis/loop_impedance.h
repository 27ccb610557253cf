// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/fault_location.h"
#include "analysis/fault_type.h"
#include "recording/estimate_run.h"

// The six impedances a distance relay measures, window by window, from one
// current group and the voltage group measured at the same place.
//
// A ground loop (AG) takes V_A over I_A + k0·3I0, so that a bolted fault
// shows the positive-sequence impedance up to it whatever the earth return:
// k0 = (Z0 − Z1) / (3·Z1) from the line, or a k0 given as it is. Relays that
// compensate resistance and reactance apart (RE/RL and XE/XL) solve
//     V = R·(I + RE/RL·3I0) + X·j·(I + XE/XL·3I0)
// for the real R and X instead, which the same bolted fault also meets. A
// loop between phases (AB) takes (V_A − V_B) / (I_A − I_B).
//
// A loop whose current is not above its group's no-signal level has no
// impedance: the ratio would be that of noise.

namespace trivane::analysis {

enum class Loop { AG, BG, CG, AB, BC, CA };

inline constexpr std::array<Loop, 6> kLoops{Loop::AG, Loop::BG, Loop::CG,
                                            Loop::AB, Loop::BC, Loop::CA};

/// "AG", "BG", "CG", "AB", "BC" or "CA".
std::string_view loopName(Loop loop);
bool isGroundLoop(Loop loop);

/// The loops a fault of `kind` involves: its ground loops, and its loops
/// between phases (all three for ABC).
std::vector<Loop> faultedLoops(const FaultKind& kind);

/// How a ground loop's current is made up for the earth return.
class GroundCompensation {
public:
    /// k0 = (Z0 − Z1) / (3·Z1) of the line.
    static GroundCompensation ofLine(const LineModel& line);
    /// k0 as given (magnitude and angle).
    static GroundCompensation ofK0(std::complex<double> k0);
    /// Resistance and reactance compensated apart: RE/RL = (R0 − R1) / (3·R1)
    /// and XE/XL = (X0 − X1) / (3·X1).
    static GroundCompensation ofSeparate(double reRl, double xeXl);

    /// The loop's impedance from the phase's voltage and current and the
    /// residual 3I0; empty where the loop current is not above `floor` or
    /// the loop equation has no single solution.
    std::optional<std::complex<double>> groundLoop(std::complex<double> voltage,
                                                   std::complex<double> current,
                                                   std::complex<double> residual,
                                                   double floor) const;

    bool separate() const { return separate_; }
    std::complex<double> k0() const { return k0_; }  ///< when not separate
    double reRl() const { return k0_.real(); }       ///< when separate
    double xeXl() const { return k0_.imag(); }       ///< when separate

private:
    GroundCompensation(std::complex<double> k0, bool separate) : k0_(k0), separate_(separate) {}
    std::complex<double> k0_;  // RE/RL and XE/XL as real and imaginary parts when separate
    bool separate_;
};

/// Impedances by Loop; empty where a loop has none in that window.
using LoopValues = std::array<std::optional<std::complex<double>>, 6>;

/// The six loops of one window's phasors (one frame, any unit): without a
/// compensation the ground loops are empty.
LoopValues loopImpedances(const std::array<std::complex<double>, 3>& voltages,
                          const std::array<std::complex<double>, 3>& currents,
                          const std::optional<GroundCompensation>& compensation,
                          double currentFloor);

/// A current group whose loops are measured, with its voltage group.
struct LoopSource {
    std::size_t currentGroup = 0;
    std::size_t voltageGroup = 0;
    /// Ohms per unit of the voltages' unit over one of the currents': 1000
    /// for kV over A, 1 for kV over kA.
    double ohmsPerRatio = 1.0;
    /// Whether the units are volts over amperes (with any prefix); where
    /// not, the impedances are the ratio of the record's own units.
    bool inOhms = true;
};

/// Every current group with a voltage group measured at the same place
/// (pairedVoltageGroup), in the groups' order.
std::vector<LoopSource> loopSources(const recording::EstimateRun& analysis);

/// What one window says of one source's loops.
struct LoopWindow {
    double seconds = 0.0;    ///< the window's end
    std::size_t source = 0;  ///< index into the sources
    LoopValues impedances;   ///< ohms (or the units' ratio, see LoopSource)
};

/// The loops of every source, from the groups' windows as EstimateRun::run
/// gives them (a window's groups one after another).
class LoopImpedances {
public:
    LoopImpedances(const recording::EstimateRun& analysis,
                   std::optional<GroundCompensation> compensation);

    const std::vector<LoopSource>& sources() const { return sources_; }

    /// Takes one group's window. Once a window's last group is in, calls
    /// `sink` for each source, in their order.
    void take(const recording::GroupWindow& window,
              const std::function<void(const LoopWindow&)>& sink);

private:
    std::vector<LoopSource> sources_;
    std::optional<GroundCompensation> compensation_;
    std::size_t lastGroup_ = 0;
    /// Per group: the phasors of the window being gathered, empty in a gap.
    std::vector<std::optional<std::array<std::complex<double>, 3>>> phasors_;
    std::vector<double> floors_;
    LoopWindow out_;
};

/// Streams the record of `analysis` and calls `sink` for every window and
/// source, in time order. Throws RecordError.
void runLoopImpedances(const recording::EstimateRun& analysis,
                       const std::optional<GroundCompensation>& compensation,
                       const std::function<void(const LoopWindow&)>& sink);

}  // namespace trivane::analysis
