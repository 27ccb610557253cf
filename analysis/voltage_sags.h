// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <vector>

// Voltage sags (dips) and swells of one three-phase voltage group, as power-
// quality instruments define them (IEC 61000-4-30): from Urms(1/2), the RMS
// over one cycle refreshed every half cycle. A sag starts when any phase
// falls below 90 % of the reference and ends when every phase is back at
// 92 % (2 % hysteresis); a swell starts above 110 % and ends when every
// phase is at or below 108 %. The start is the start of the cycle whose value
// crossed, the end the end of the cycle whose value ended the event, so a
// duration may read up to a cycle longer than the disturbance itself.
//
// The reference is the one given, else the mean of every phase's values
// before the first event, less the last value before it, which overlaps the
// event's start (values of a group with no signal, below the floor, are left
// out), frozen from the first event on: a record holds seconds, and
// what follows a fault is not the system's normal voltage. A group dead from
// the first sample (under a tenth of the reference) is followed only from
// when it is energised.

namespace trivane::analysis {

inline constexpr double kSagThreshold = 0.90;
inline constexpr double kSwellThreshold = 1.10;
inline constexpr double kHysteresis = 0.02;
/// Share of the reference a phase must reach for a group dead from the start
/// to count as energised: until then no event is followed.
inline constexpr double kEnergisedShare = 0.1;

struct VoltageEvent {
    enum class Kind { Sag, Swell };
    Kind kind = Kind::Sag;
    double startSeconds = 0.0;
    /// Empty where the event has not ended within the record.
    std::optional<double> endSeconds;
    /// The end of the last value seen, for an event that has not ended.
    double lastSeconds = 0.0;
    /// The lowest value of a sag (its residual voltage), the highest of a swell.
    double extreme = 0.0;
    double reference = 0.0;
    /// The phases (A, B, C) whose values crossed the threshold.
    std::array<bool, 3> phases{};
};

class SagDetector {
public:
    /// `reference` fixes the reference; `floor` is the no-signal level of
    /// the group (RMS).
    SagDetector(std::optional<double> reference, double floor);

    /// The phases' Urms(1/2) over [windowStart, windowEnd]; NaN where a
    /// window touches missing data, which neither starts nor ends an event.
    void add(double windowStart, double windowEnd, const std::array<double, 3>& rms);

    /// Closes what is still open as not ended within the record.
    std::vector<VoltageEvent> finish();

    /// The reference in use; empty until one is known.
    std::optional<double> reference() const;

private:
    struct Open {
        bool active = false;
        VoltageEvent event;
    };
    void follow(Open& open, VoltageEvent::Kind kind, double windowStart, double windowEnd,
                const std::array<double, 3>& rms);

    std::optional<double> given_;
    double floor_;
    double sum_ = 0.0;
    std::size_t values_ = 0;
    std::deque<std::array<double, 3>> waiting_;
    bool frozen_ = false;
    bool energised_ = false;
    Open sag_;
    Open swell_;
    std::vector<VoltageEvent> events_;
};

}  // namespace trivane::analysis
