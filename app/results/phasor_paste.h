// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

#include "engine/sequence_components.h"

namespace trivane::app {

/// What the clipboard's text gave: phases A, B and C, or why it gave none.
struct PastedPhasors {
    std::optional<std::array<Phasor, 3>> phases;
    QString problem;  ///< empty when `phases` holds a value
};

/// Reads three phasors as engineers copy them: six plain numbers (magnitude
/// and angle of A, B and C) or three phasors in any form the engine reads,
/// separated by tabs, line breaks, semicolons, blanks, or commas where the
/// locale's decimal point is not a comma (there a comma is a decimal point).
PastedPhasors readPastedPhasors(const QString& text, const QLocale& locale);

}  // namespace trivane::app
