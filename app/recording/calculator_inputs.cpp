// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/calculator_inputs.h"

#include <QLocale>
#include <QStringList>

#include "app/calculator/GUI.h"

namespace trivane::app {
namespace {

struct Input {
    const TZemSpinEdit* edit;
    const char* name;
};

QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString calculatorBoundsProblem(const TGUI_F& calculator, const std::array<Phasor, 3>& phases) {
    const std::array<Input, 3> magnitudes{{{calculator.mag1_E, "Phase A magnitude"},
                                           {calculator.mag2_E, "Phase B magnitude"},
                                           {calculator.mag3_E, "Phase C magnitude"}}};
    const std::array<Input, 3> angles{{{calculator.phase1_E, "Phase A angle"},
                                       {calculator.phase2_E, "Phase B angle"},
                                       {calculator.phase3_E, "Phase C angle"}}};
    QStringList problems;
    const auto check = [&](const Input& input, double value) {
        if (!(value >= input.edit->GetMin() && value <= input.edit->GetMax())) {
            problems << QStringLiteral("%1 %2 lies outside the input's range, %3 to %4.")
                            .arg(QString::fromLatin1(input.name), number(value),
                                 number(input.edit->GetMin()), number(input.edit->GetMax()));
        }
    };
    for (std::size_t p = 0; p < 3; ++p) {
        check(magnitudes[p], phases[p].magnitude);
        check(angles[p], phases[p].angleDegrees);
    }
    return problems.join(QLatin1Char('\n'));
}

void calculateWith(TGUI_F& calculator, const std::array<Phasor, 3>& phases) {
    calculator.mag1_E->SetValue(phases[0].magnitude);
    calculator.phase1_E->SetValue(phases[0].angleDegrees);
    calculator.mag2_E->SetValue(phases[1].magnitude);
    calculator.phase2_E->SetValue(phases[1].angleDegrees);
    calculator.mag3_E->SetValue(phases[2].magnitude);
    calculator.phase3_E->SetValue(phases[2].angleDegrees);
    calculator.Calculate_BClick();
}

}  // namespace trivane::app
