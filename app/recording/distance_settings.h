// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "analysis/loop_impedance.h"
#include "analysis/zones.h"

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

// A distance relay's settings as the user enters them for a station's
// records: up to five zones, each a mho or a quadrilateral for the ground
// loops, the loops between phases or both, in the ohms of the values shown;
// and where the ground loops' k0 comes from. Kept as typed, so that the
// dialog shows them again as written.

/// One zone's characteristic as typed.
struct ZoneTexts {
    QString name;  ///< blank: "Z" and the row's number
    analysis::ZoneLoops loops = analysis::ZoneLoops::Both;
    bool quadrilateral = false;
    /// Ohms: along the angle for a mho, where the reactance line crosses the
    /// X axis for a quadrilateral.
    QString reach;
    /// Degrees: a mho's characteristic angle, a quadrilateral's line angle.
    QString angle;
    QString offset;          ///< a mho's, ohms; blank: none
    QString resistiveReach;  ///< a quadrilateral's, ohms
    QString tilt;            ///< a quadrilateral's, degrees; blank: none

    /// Nothing typed in its numbers: a row left unused.
    bool blank() const;
};

/// Where the ground loops' k0 comes from.
enum class K0Source { Line, Given, Separate };

struct K0Texts {
    K0Source source = K0Source::Line;
    QString k0;  ///< MAG@DEG or RE+jIM
    QString reRl;
    QString xeXl;
};

struct DistanceTexts {
    std::vector<ZoneTexts> zones;  ///< blank rows left out
    K0Texts k0;
};

/// What the texts say, or what is wrong with them.
struct DistanceReading {
    /// Empty where no zone was entered.
    std::optional<analysis::ZoneSettings> zones;
    /// The k0 given; empty where it is to come from the line.
    std::optional<analysis::GroundCompensation> given;
    /// What is wrong, naming the row and field; empty where all reads.
    QString problem;
};

DistanceReading readDistance(const DistanceTexts& texts);

/// The settings last entered for `station`'s records, from this run or an
/// earlier one; empty where none were.
std::optional<DistanceTexts> rememberedDistance(const platform::Desktop& desktop,
                                                const QString& station);
void rememberDistance(platform::Desktop& desktop, const QString& station,
                      const DistanceTexts& texts);

}  // namespace trivane::app
