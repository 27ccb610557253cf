// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace trivane::recording {

/// What a three-phase group's channels measure.
enum class Quantity { Current, Voltage };

}  // namespace trivane::recording
