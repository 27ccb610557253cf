// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/figure_list.h"

namespace trivane {

std::optional<long double> RatioFigure::percent() const {
    if (!ratio) {
        return std::nullopt;
    }
    return toPercent(*ratio);
}

std::string componentOwnerText(Phase leading) {
    if (leading == Phase::A) {
        return {};
    }
    const char letter = letterOf(leading);
    return std::string("Components of phase ") + letter + ", which leads";
}

FigureList figureListOf(const SetFigures& f) {
    const SequenceComponents& c = f.components;
    return {{{
                {"I0", "I0  zero", c.zero, c.snapped.zero},
                {"I1", "I1  positive", c.positive, c.snapped.positive},
                {"I2", "I2  negative", c.negative, c.snapped.negative},
                {"3I0", "3I0 relays' residual", f.threeI0},
                {"3I2", "3I2 relays' negative sequence", f.threeI2},
            }},
            {{
                {"Unbalance", "Unbalance, min(|I1|,|I2|) / max(|I1|,|I2|)", c.unbalance},
                {"IEC factor |I2|/|I1|", "IEC voltage unbalance factor, |I2| / |I1|",
                 c.voltageUnbalance},
                {"|I0|/|I1|", "Zero-sequence ratio, |I0| / |I1|", c.zeroToPositive},
                {"NEMA LVUR", "NEMA line-voltage unbalance (LVUR)", f.lineVoltageUnbalance},
                {"IEEE PVUR", "IEEE phase-voltage unbalance (PVUR)", f.phaseVoltageUnbalance},
            }}};
}

}  // namespace trivane
