// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "comtrade/code_pages.h"
#include "comtrade/config.h"
#include "engine/sequence_components.h"
#include "recording/groups.h"

namespace trivane::platform {
class Desktop;
}

// What the user set for a record that outlasts its window: the phase rotation
// of the station's system, and the group formed from channels their names do
// not group. Transformer ratios are not remembered: a ratio read back for a
// later record would put a number on it that nobody entered for it.

namespace trivane::app {

/// A three-phase group the user formed, and the neutral shown beside it.
struct FormedGroup {
    recording::Quantity quantity = recording::Quantity::Current;
    std::array<QString, 3> phases;
    QString neutral;  ///< empty: none
};

std::optional<PhaseRotation> rememberedRotation(const platform::Desktop& desktop,
                                                const QString& station);
void rememberRotation(platform::Desktop& desktop, const QString& station, PhaseRotation rotation);

/// The code page the station's records are read in where their text is not
/// UTF-8; empty: found from the bytes. `station` as it reads so.
std::optional<comtrade::CodePage> rememberedCodePage(const platform::Desktop& desktop,
                                                     const QString& station);
void rememberCodePage(platform::Desktop& desktop, const QString& station,
                      std::optional<comtrade::CodePage> page);

/// The group formed for records of `station` with exactly these analog
/// channels, in this run or an earlier one.
std::optional<FormedGroup> rememberedGroup(const platform::Desktop& desktop,
                                           const comtrade::RecordConfig& config);
void rememberGroup(platform::Desktop& desktop, const comtrade::RecordConfig& config,
                   const FormedGroup& group);

}  // namespace trivane::app
