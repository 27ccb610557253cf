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
/// Each phase's values may follow a label that names it ("IA = 10∠0",
/// "Vb: 10 -120"), in any order; and the window's own Copy Results table
/// gives its phase rows.
PastedPhasors readPastedPhasors(const QString& text, const QLocale& locale);

}  // namespace trivane::app
