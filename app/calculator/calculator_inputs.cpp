// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/calculator/calculator_inputs.h"

#include <QLocale>
#include <QStringList>
#include <cstddef>

#include "app/calculator/GUI.h"

namespace trivane::app {
namespace {

// Checks three phasors against the bounds of the calculator's inputs and writes them there to run
// a calculation. Both jobs reach the controls through one table in phase order, so index 0, 1 or 2
// means phase A, B or C in the inputs and in the caller's array alike. The check changes nothing,
// and it has to come before the writing, which does not repeat it.
struct Input {
    TZemSpinEdit* magnitude;
    TZemSpinEdit* angle;
};

std::array<Input, 3> inputsOf(const TGUI_F& calculator) {
    return {{{calculator.mag1_E, calculator.phase1_E},
             {calculator.mag2_E, calculator.phase2_E},
             {calculator.mag3_E, calculator.phase3_E}}};
}

// Uses the fewest digits that read back as the same double, so 0.1 is written "0.1".
QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString calculatorBoundsProblem(const TGUI_F& calculator, const std::array<Phasor, 3>& phases,
                                const std::function<QString(double)>& valueText) {
    const auto text = [&](double value) { return valueText ? valueText(value) : number(value); };
    QStringList problems;
    const auto check = [&](const TZemSpinEdit& input, const QString& name, double value) {
        // The negated form also reports NaN, which a test for below or above the bounds would let
        // through.
        if (!(value >= input.GetMin() && value <= input.GetMax())) {
            problems << QStringLiteral("%1 %2 lies outside the input's range, %3 to %4.")
                            .arg(name, text(value), text(input.GetMin()), text(input.GetMax()));
        }
    };
    const std::array<Input, 3> inputs = inputsOf(calculator);
    for (std::size_t p = 0; p < inputs.size(); ++p) {
        // Index 1 gives u'A' + 1, hence "Phase B".
        const QString phase = QStringLiteral("Phase ") + QChar(u'A' + static_cast<char16_t>(p));
        check(*inputs[p].magnitude, phase + QStringLiteral("'s magnitude"), phases[p].magnitude);
        check(*inputs[p].angle, phase + QStringLiteral("'s angle"), phases[p].angleDegrees);
    }
    return problems.join(QLatin1Char('\n'));
}

QString inputsLeftAsTheyWere(const QString& why) {
    return why + QStringLiteral("\n\nThe inputs were left as they were.");
}

void calculateWith(TGUI_F& calculator, const std::array<Phasor, 3>& phases) {
    const std::array<Input, 3> inputs = inputsOf(calculator);
    for (std::size_t p = 0; p < inputs.size(); ++p) {
        inputs[p].magnitude->SetValue(phases[p].magnitude);
        inputs[p].angle->SetValue(phases[p].angleDegrees);
    }
    // Runs once, after all six values are in, so no mixture of old and new phasors is calculated.
    calculator.Calculate_BClick();
}

}  // namespace trivane::app
