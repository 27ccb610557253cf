// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "analysis/loop_impedance.h"

// The zones of a distance relay as its user enters them, in the ohms of the
// values shown, and when each loop's impedance first came into each.
//
// A mho zone is the circle whose diameter runs from the reach along the
// characteristic angle back through the origin to the offset behind it (no
// offset: the circle through the origin).
//
// A quadrilateral zone lies below its reactance line, which crosses the X
// axis at the reactive reach and is tilted by the tilt (negative: down
// towards +R, against overreach on a fault fed from both ends); between two
// resistive blinders parallel to the line angle, which cross the R axis at
// plus and minus the resistive reach; and above the directional line through
// the origin at kDirectionalDegrees below the R axis, which keeps it forward.

namespace trivane::analysis {

/// The angle of a quadrilateral's directional line below the R axis.
inline constexpr double kDirectionalDegrees = 15.0;
/// Most zones a relay's settings hold.
inline constexpr std::size_t kMostZones = 5;

struct MhoShape {
    double reach = 0.0;  ///< ohms, along the angle
    double angleDegrees = 0.0;
    double offset = 0.0;  ///< ohms behind the origin, along the same angle
};

struct QuadrilateralShape {
    double reactiveReach = 0.0;   ///< ohms, where the reactance line crosses the X axis
    double resistiveReach = 0.0;  ///< ohms, where the blinders cross the R axis
    double lineAngleDegrees = 0.0;
    double tiltDegrees = 0.0;
};

/// The corners of a quadrilateral's outline in order around it: the region
/// ZoneCharacteristic::contains holds, so that a picture draws what is
/// tested. Empty where the edges enclose nothing.
std::vector<std::complex<double>> outlineOf(const QuadrilateralShape& shape);

/// Which loops a characteristic is for.
enum class ZoneLoops { Ground, Phase, Both };

struct ZoneCharacteristic {
    std::string zone;  ///< what the user calls the zone: "Z1"
    ZoneLoops loops = ZoneLoops::Both;
    std::variant<MhoShape, QuadrilateralShape> shape;

    bool appliesTo(Loop loop) const;
    /// Whether `z` lies inside (or on) the characteristic.
    bool contains(std::complex<double> z) const;
};

/// A characteristic's edges worked out once, for the many windows held to
/// it: a circle, or the half-planes a·R + b·X + c ≥ 0 of a quadrilateral.
class ZoneRegion {
public:
    explicit ZoneRegion(const ZoneCharacteristic& characteristic);
    bool contains(std::complex<double> z) const;

private:
    struct Edge {
        double a, b, c;
    };
    bool circle_ = true;
    std::complex<double> centre_;
    double radius_ = 0.0;
    std::array<Edge, 4> edges_{};
};

/// A setting that no relay could hold: its message says which and why.
class ZoneError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The characteristics of up to kMostZones zones, each zone holding at
/// most one characteristic per loop: checked, in the order given.
class ZoneSettings {
public:
    /// Throws ZoneError for a reach that is not a positive number, an angle
    /// outside (0, 180) degrees (the line angle and mho angle) or a tilt
    /// outside (-90, 90) degrees, a negative offset, a zone with two
    /// characteristics for one loop, or more than kMostZones zones.
    explicit ZoneSettings(std::vector<ZoneCharacteristic> characteristics);

    const std::vector<ZoneCharacteristic>& characteristics() const { return characteristics_; }
    /// The zones' names in the order they first appear.
    const std::vector<std::string>& zones() const { return zones_; }
    /// Characteristic i's region, and the index of its zone in zones().
    const ZoneRegion& region(std::size_t i) const { return regions_[i]; }
    std::size_t zoneOf(std::size_t i) const { return zoneIndices_[i]; }

private:
    std::vector<ZoneCharacteristic> characteristics_;
    std::vector<std::string> zones_;
    std::vector<ZoneRegion> regions_;
    std::vector<std::size_t> zoneIndices_;
};

/// The first time one loop's impedance came into one zone.
struct ZoneEntry {
    std::size_t source = 0;  ///< index into the loop sources
    Loop loop = Loop::AG;
    std::string zone;
    double enteredSeconds = 0.0;  ///< the end of the first window inside
    /// The end of the first window after that not inside (outside, or no
    /// impedance); empty where the record ends with the loop still inside.
    std::optional<double> leftSeconds;
};

/// Follows every source's loops through the windows and keeps each loop's
/// first entry into each zone that applies to it. The settings must outlive
/// the timer.
class ZoneTimer {
public:
    ZoneTimer(const ZoneSettings& settings, std::size_t sources);

    void take(const LoopWindow& window);

    /// The entries, by time of entry (then source, loop and zone order).
    std::vector<ZoneEntry> entries() const;

private:
    struct Track {
        std::optional<double> entered;
        std::optional<double> left;
    };
    std::size_t trackOf(std::size_t source, std::size_t loop, std::size_t zone) const;

    const ZoneSettings& settings_;
    std::size_t sources_;
    std::vector<Track> tracks_;
};

}  // namespace trivane::analysis
