// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sequence_components.h"

// The frequency a record runs at, window by window, as a protection relay
// tracks it: from the angle by which a group's positive sequence turns from
// one cycle to the next.
//
// Three full-cycle phasors of the group's positive sequence, of the cycles
// ending at the window's end and one and two cycles before it, give two
// frequencies, each the turn between two of them over the time between them.
// A turn over a whole cycle cancels what a window off its frequency adds at
// twice the frequency (the image of the negative sequence) and at each
// harmonic's distance from it, so the harmonics that a balanced set carries
// leave the measurement alone. The two are extrapolated to the middle of the
// window's own cycle, which a steady ramp of the frequency leaves exact.
//
// The cycles are taken at the frequency the record is estimated at. Where
// the frequency found departs from it by more than the estimate's accuracy
// band, it is measured again on cycles of the frequency found, until it
// settles (twice more at most): each time the harmonics fall further into
// the nulls of the window. Where the samples lie too far apart for cycles
// off the record's own to meet the accuracy bound, the first reading stands.
//
// A frequency is given only where the signal supports it: the positive
// sequence live in all three cycles (above the group's no-signal floor, above
// a tenth of the largest the group has reached, as a relay blocks its
// frequency below a share of the voltage, and of enough steps of its channels
// to resolve a few millihertz), its magnitude steady across them, the two
// frequencies alike (no angle jumps between them, as at a fault's inception),
// settled, and within a quarter of the declared frequency either way (what
// lies further is not the system's: a record that says so is wrong about its
// rate or its frequency). Voltage groups are measured first, then current
// groups, each only where those before it give nothing, four groups at most.
//
// A reading uses the samples from three cycles before the window's end on
// only, so that a held record gives any window the reading a streamed one
// gives there.

namespace trivane::recording {

/// Why a window has no frequency.
enum class FrequencyGap {
    None,
    TooEarly,       ///< fewer than the three cycles measured lie before the window's end
    TooFewSamples,  ///< the samples lie too far apart for the accuracy bound
    MissingData,    ///< a sample of the three cycles is missing
    NoSignal,       ///< the positive sequence is dead, or too few steps to resolve
    Unsteady,       ///< the signal changes within the three cycles (or does not settle)
    OutOfRange,     ///< steady, but further from the declared frequency than a system runs
};

struct FrequencyReading {
    /// Hz, at the middle of the window's cycle; empty where gap says why not.
    std::optional<double> hz;
    FrequencyGap gap = FrequencyGap::TooEarly;
    /// The group measured (an index into the analysis' groups), where hz is
    /// given or gap is OutOfRange.
    std::size_t group = 0;
    /// Where gap is OutOfRange: the frequency the samples run at.
    double outOfRangeHz = 0.0;
};

/// Why a window has no frequency, as a report says it: "the signal changes
/// within the three cycles measured".
std::string frequencyGapText(FrequencyGap gap);

/// What a meter reads the samples through: full-cycle phasors (RMS,
/// complex, each channel's skew turned back) of the cycles ending some
/// samples (the lag) before the newest.
class CycleSource {
public:
    virtual ~CycleSource() = default;
    /// The newest sample's index from the record's first.
    virtual std::uint64_t newest() const = 0;
    virtual double secondsBefore(std::size_t lag) const = 0;
    /// The lag of the sample nearest `seconds` before the one at `fromLag`.
    virtual std::size_t lagNearest(std::size_t fromLag, double seconds) const = 0;
    /// Whether the cycle at `frequencyHz` ending at `lag` may be measured.
    virtual bool holdsCycle(std::size_t lag, double frequencyHz) const = 0;
    /// Whether its phasor meets the accuracy bound (see PhasorEstimator).
    virtual bool resolvesCycle(std::size_t lag, double frequencyHz) const = 0;
    /// Estimator slot `slot`'s phasor of that cycle.
    virtual std::complex<double> phasor(std::size_t slot, std::size_t lag, double frequencyHz) = 0;
    /// The magnitude (RMS) at or below which group `group` has no signal.
    virtual double noSignalFloor(std::size_t group) const = 0;
    /// The largest sample of the group's phases so far, as the RMS of a sine
    /// of that peak.
    virtual double largestRms(std::size_t group) const = 0;
    /// The largest step of the group's channels (0 where the format has none).
    virtual double stepOf(std::size_t group) const = 0;
};

/// A group a meter may measure: its index among the analysis' groups and
/// the estimator slots of its phases A, B, C.
struct MeteredGroup {
    std::size_t group = 0;
    std::array<std::size_t, 3> phases{};
};

struct MeterSettings {
    /// The frequency the first cycles are taken at: the one the record is
    /// estimated at.
    double baseHz = 50.0;
    /// The frequency the readings are held to: the declared (or given) one.
    double declaredHz = 50.0;
    /// The share of baseHz within which a first reading stands without being
    /// measured again: where a window at baseHz still meets the accuracy
    /// bound.
    double band = 0.002;
    PhaseRotation rotation = PhaseRotation::ABC;
};

class FrequencyMeter {
public:
    /// A reading's two frequencies may differ by this share of the declared
    /// frequency (0.05 Hz at 50 Hz): a steady ramp of 2.5 Hz/s.
    static constexpr double kAgreementShare = 1e-3;
    /// The positive sequence's magnitude may vary by this share over the
    /// three cycles.
    static constexpr double kSteadyShare = 0.1;
    /// A reading has settled when measuring again moves it by less than this
    /// share (0.5 mHz at 50 Hz).
    static constexpr double kSettledShare = 1e-5;
    static constexpr int kMeasuredAgain = 2;
    /// A system's frequency lies within this factor of its declared one
    /// either way: 60 Hz in a record that declares 50 Hz, and the reverse,
    /// but not 78 Hz.
    static constexpr double kRange = 1.25;
    /// Cycles a reading reaches back over, at the frequency it is taken at.
    static constexpr double kCycles = 3.0;
    /// The groups a meter tries at most, voltages first.
    static constexpr std::size_t kMostGroups = 4;
    /// A positive sequence below this share of the largest its group has
    /// reached is dead (a line opened, a voltage induced on it).
    static constexpr double kLiveShare = 0.1;
    /// The spread (one sigma) of a reading that its channels' steps alone
    /// would cause may be at most this share of the declared frequency
    /// (2.5 mHz at 50 Hz, half what a steady reading is held to).
    static constexpr double kResolvedShare = 5e-5;

    /// `groups`: those it may measure, in the order it tries them.
    FrequencyMeter(std::vector<MeteredGroup> groups, const MeterSettings& settings);

    const MeterSettings& settings() const { return settings_; }

    /// The reading of the window ending at the source's newest sample.
    FrequencyReading read(CycleSource& source);

private:
    struct Cycles;
    FrequencyReading readGroup(CycleSource& source, std::size_t candidate);
    FrequencyGap takeCycles(CycleSource& source, std::size_t candidate, double frequencyHz,
                            Cycles& cycles);
    std::complex<double> positiveSequence(CycleSource& source, std::size_t candidate,
                                          std::size_t lag, double frequencyHz);
    bool live(const CycleSource& source, std::size_t group, const Cycles& cycles) const;
    bool inRange(double hz) const;

    /// Positive sequences of cycles at the base frequency already taken, by
    /// the index of their last sample, so that a window a cycle after
    /// another takes its earlier cycles from there.
    struct Remembered {
        std::uint64_t end = 0;  ///< the cycle's last sample + 1; 0: none
        std::complex<double> value;
    };

    std::vector<MeteredGroup> groups_;
    MeterSettings settings_;
    std::vector<std::vector<Remembered>> remembered_;  ///< per candidate, a ring
};

}  // namespace trivane::recording
