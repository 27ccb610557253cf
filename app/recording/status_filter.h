// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace trivane::app {

/// Whether a status channel called `name` passes `filter`: a list of names
/// or patterns parted by commas or semicolons ("TRP, 52A", "*TRIP*; 52?"),
/// any of which it matches, in any letter case. A name without * or ? is
/// matched anywhere in the channel's name; a pattern, against the whole of
/// it. An empty filter passes every channel.
bool statusNameMatches(const QString& name, const QString& filter);

}  // namespace trivane::app
