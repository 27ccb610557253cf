// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/phasor_paste.h"

#include "formats/pasted_phasors.h"
#include "formats/phasor_text.h"

namespace trivane::app {

// The locale decides only whether a comma is a decimal point; the engine's reader does the
// parsing, and its problem text is passed on unchanged.
PastedPhasors readPastedPhasors(const QString& text, const QLocale& locale) {
    const bool decimalComma = locale.decimalPoint() == QStringLiteral(",");
    // The qualifier picks the engine's type and function over this namespace's own of the same
    // names.
    const trivane::PastedPhasors pasted =
        trivane::readPastedPhasors(text.toStdString(), NumberSyntax{.decimalComma = decimalComma});
    return {pasted.phases, QString::fromStdString(pasted.problem)};
}

}  // namespace trivane::app
