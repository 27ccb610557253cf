// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"
#include "app/recording/recording_commands.h"
#include "app/recording/recording_window.h"
#include "temp_dir.h"
#include "tests/support/recording_desktop.h"

namespace trivane::test {

/// What every test of the recording window starts from: the calculator with
/// its commands, a desktop that keeps what would have reached the user, and
/// a folder for the records the test writes.
class CalculatorWithRecords : public ::testing::Test {
protected:
    void SetUp() override {
        calculator = std::make_unique<TGUI_F>(nullptr, false);
        calculator->setDesktop(desktop);
        commands.emplace(trivane::app::installCalculatorCommands(*calculator));
    }

    /// The window opened from `path` as the File menu opens it; null where
    /// the record could not be opened.
    trivane::app::RecordingWindow* openRecording(const std::string& path) {
        return commands->recordings.openRecording(QString::fromStdString(path));
    }

    RecordingDesktop desktop;
    std::unique_ptr<TGUI_F> calculator;
    std::optional<trivane::app::CalculatorCommands> commands;
    trivane::recording::testing::TempDir dir;
};

}  // namespace trivane::test
