// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/set_figures.h"

#include "engine/unbalance_definitions.h"

namespace trivane {

SetFigures figuresOf(const Phasor& a, const Phasor& b, const Phasor& c,
                     const DecompositionRules& rules) {
    SetFigures figures;
    figures.components = decompose(a, b, c, rules);
    figures.lineVoltageUnbalance = lineVoltageUnbalance(a, b, c);
    figures.phaseVoltageUnbalance = phaseVoltageUnbalance(a, b, c);
    figures.threeI0 = threeI0(figures.components);
    figures.threeI2 = threeI2(figures.components);
    return figures;
}

}  // namespace trivane
