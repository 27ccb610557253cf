// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <ostream>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "tests/support/recording_desktop.h"

/// Lets failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace trivane::test {

/// Magnitude and angle of phases A, B and C, in the inputs' order.
using SixInputs = std::array<double, 6>;

inline void enterInputs(TGUI_F& window, const SixInputs& inputs) {
    window.mag1_E->SetValue(inputs[0]);
    window.phase1_E->SetValue(inputs[1]);
    window.mag2_E->SetValue(inputs[2]);
    window.phase2_E->SetValue(inputs[3]);
    window.mag3_E->SetValue(inputs[4]);
    window.phase3_E->SetValue(inputs[5]);
}

inline SixInputs inputsOf(const TGUI_F& window) {
    return {window.mag1_E->GetValue(),   window.phase1_E->GetValue(), window.mag2_E->GetValue(),
            window.phase2_E->GetValue(), window.mag3_E->GetValue(),   window.phase3_E->GetValue()};
}

/// A main window on screen and active, with the commands the program puts
/// around it, so a click moves the keyboard focus as it does for a user; its
/// message boxes and viewer requests are recorded.
class ShownWindowTest : public ::testing::Test {
protected:
    TGUI_F& openWindow(bool testMode) {
        window = std::make_unique<TGUI_F>(nullptr, testMode);
        window->setDesktop(desktop);
        commands.emplace(trivane::app::installCalculatorCommands(*window));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    static void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    RecordingDesktop desktop;
    std::unique_ptr<TGUI_F> window;
    std::optional<trivane::app::CalculatorCommands> commands;
};

}  // namespace trivane::test
