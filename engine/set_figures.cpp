// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/set_figures.h"

#include "engine/unbalance_definitions.h"

namespace trivane {

SetFigures figuresOf(const Phasor& a, const Phasor& b, const Phasor& c,
                     const DecompositionRules& rules) {
    const PhaseSet phases = phaseSetOf(a, b, c);
    return figuresOf(phases, decompose(phases, rules));
}

SetFigures figuresOf(const std::array<Phasor, 3>& phases, const SequenceComponents& components) {
    const auto& [a, b, c] = phases;
    return figuresOf(phaseSetOf(a, b, c), components);
}

SetFigures figuresOf(const PhaseSet& phases, const SequenceComponents& components) {
    const auto& [a, b, c] = phases.polar;
    SetFigures figures;
    figures.components = components;
    figures.lineVoltageUnbalance = lineVoltageUnbalance(phases);
    figures.phaseVoltageUnbalance = phaseVoltageUnbalance(a, b, c);
    figures.threeI0 = threeI0(figures.components);
    figures.threeI2 = threeI2(figures.components);
    return figures;
}

}  // namespace trivane
