// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/event_summary.h"
#include "analysis/fault_location.h"
#include "analysis/record_alignment.h"
#include "recording/estimate_run.h"

// Where on a line a fault is, from the records of both its ends. On a short
// line (no shunt capacitance) with Z1 over its whole length, the fault's
// positive-sequence voltage is the same seen from either end:
//     V_S − m·Z1·I_S = V_R − (1 − m)·Z1·I_R,
// with I_S and I_R flowing from each bus into the line. The fault resistance
// and the zero-sequence network take no part in it, so neither biases m, nor
// does the infeed from the other end.
//
// Synchronised: both ends' phasors on one time base, from clocks that agree
// (or an offset given); m by least squares over the equation's two parts:
//     m = Re[(V_S − V_R + Z1·I_R)·conj(Z1·(I_S + I_R))] / |Z1·(I_S + I_R)|².
// Unsynchronised (Novosel et al., 1996): the remote end's phasors carry an
// unknown angle δ; the equation's magnitudes alone,
//     |V_S − m·Z1·I_S| = |V_R − (1 − m)·Z1·I_R|,
// give a quadratic in m, whose root on the line is the place; δ is then the
// angle between the two sides. Where both roots lie on the line, the one
// whose δ is nearer the angle the pre-fault load gives (V_S − Z1·I_S against
// V_R) is taken.

namespace trivane::analysis {

/// One end's positive-sequence voltage and current, in volts and amperes,
/// the current flowing from its bus into the line.
struct EndQuantities {
    std::complex<double> voltage;
    std::complex<double> current;
};

enum class TwoEndedMethod { Synchronised, Unsynchronised };

/// "synchronised" or "unsynchronised".
std::string_view twoEndedMethodName(TwoEndedMethod method);

struct TwoEndedLocation {
    TwoEndedMethod method = TwoEndedMethod::Synchronised;
    double perUnit = 0.0;   ///< share of the line from the local end
    double distance = 0.0;  ///< in the line's unit, from the local end
    /// The angle the remote end's phasors are turned by onto the local end's
    /// time base: found by the unsynchronised method (empty where the fault
    /// leaves no voltage to compare, as a bolted three-phase fault does), 0
    /// for the synchronised, which takes them as they are.
    std::optional<double> synchronisationAngleDegrees;
    /// The quadratic's other root, where it too lies on the line.
    std::optional<double> otherPerUnit;
};

std::optional<TwoEndedLocation> locateSynchronised(const EndQuantities& local,
                                                   const EndQuantities& remote,
                                                   const LineModel& line);

/// `expectedAngleDegrees` picks between two roots that both lie on the line.
std::optional<TwoEndedLocation> locateUnsynchronised(
    const EndQuantities& local, const EndQuantities& remote, const LineModel& line,
    std::optional<double> expectedAngleDegrees = std::nullopt);

/// The remote end's angle onto the local's from the pre-fault load: the
/// remote bus voltage the local end's V − Z1·I predicts, against the one the
/// remote end measured. Empty where no current flows.
std::optional<double> prefaultSynchronisationAngle(const EndQuantities& local,
                                                   const EndQuantities& remote,
                                                   const LineModel& line);

/// Angles within this of each other count as one time base.
inline constexpr double kSynchronisedDegrees = 2.0;

/// A fault of the local record located from both ends.
struct TwoEndedFinding {
    std::size_t localFault = 0;              ///< index into the local summary's faults
    std::optional<std::size_t> remoteFault;  ///< the remote summary's fault it pairs with
    std::optional<TwoEndedLocation> synchronised;
    std::optional<TwoEndedLocation> unsynchronised;
    std::optional<double> prefaultAngleDegrees;
    /// Whether the synchronised result stands: the ends are on one time base
    /// by clocks that agree with the fault or by an offset given, and the
    /// unsynchronised method finds them within kSynchronisedDegrees of it.
    bool synchronisedStands = false;
    /// Why a result is missing or does not stand; empty where both stand.
    std::string caveat;

    /// The result to read first: the synchronised where it stands, else the
    /// unsynchronised, else the synchronised with its caveat.
    const std::optional<TwoEndedLocation>& preferred() const;
};

/// Every fault of the local summary with a fault type, paired with the remote
/// summary's fault that starts within a cycle of it on the local time base.
/// The remote's phasors are taken onto the local's time base through the
/// alignment; both records must be estimated at one frequency. Throws
/// RecordError where a record's times cannot be read.
std::vector<TwoEndedFinding> locateFromBothEnds(const recording::EstimateRun& local,
                                                const EventSummary& localSummary,
                                                const recording::EstimateRun& remote,
                                                const EventSummary& remoteSummary,
                                                const RecordAlignment& alignment,
                                                const LineModel& line);

}  // namespace trivane::analysis
