// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMainWindow>
#include <QString>

#include "engine/phase_order.h"
#include "ui_GUI.h"

// The calculator window. Its controls come from GUI.ui and keep their designed
// names as public members; the constructor then lays them out again by integer
// rules (LayoutControls) so the window fits its real label widths, and ends in
// the cleared state. Calculate reads the six inputs, folds and orders the
// phases, and writes the engine's components into the result texts.
// The window knows none of the commands around it (File, Edit, View): they
// are installed on it from outside and follow its calculated and cleared.

namespace trivane::platform {
class Desktop;
}

#ifndef TRIVANE_TEST_MODE
#define TRIVANE_TEST_MODE 0
#endif

namespace trivane::app {

class HelpWindow;
class ResultAccessibility;

/// The build's `test_mode`: false in the shipped program.
inline constexpr bool kBuildTestMode = TRIVANE_TEST_MODE != 0;

/// Where the help page lies for a program in `programDirectory` (which ends in
/// '/'), whatever the length of the directory.
QString helpFilePath(const QString& programDirectory);

}  // namespace trivane::app

class TGUI_F : public QMainWindow, public Ui::TGUI_F {
    Q_OBJECT
public:
    /// Builds the window, lays it out and clears it; `testMode` selects the
    /// caption, the result angle rows and Calculate's write-back.
    explicit TGUI_F(QWidget* parent = nullptr, bool testMode = trivane::app::kBuildTestMode);

    /// The desktop that shows this window's message boxes and opens the help
    /// page; the system desktop unless replaced.
    void setDesktop(trivane::platform::Desktop& desktop);
    trivane::platform::Desktop& desktop() const { return *desktop_; }

    /// The build's test mode, or the one a test gave the constructor.
    bool testMode() const { return testMode_; }

    /// The page that Contents shows; the help page beside the program unless
    /// replaced.
    void setHelpPage(const QString& filePath);

    /// The program's own help viewer once Contents has needed it, else null.
    trivane::app::HelpWindow* helpWindow() const { return helpWindow_; }

    /// Lays the controls out from the current label widths and sizes the
    /// client area (the central widget) to fit.
    void LayoutControls();

    void Calculate_BClick();
    void Clear_BClick();
    void Exit_BClick();
    void About1Click();
    void Contents1Click();

    /// Folds an angle in degrees into about ±180°, keeping its fraction.
    static double Normalize_Angle(double angle);

    /// Shows or hides the results' angle rows (View › Component Angles) and
    /// lays the window out again; the test build shows them either way.
    void setComponentAnglesShown(bool shown);

signals:
    /// After a Calculate whose results are shown in full.
    void calculated(const trivane::OrderedPhasors& phasors);
    /// After Clear.
    void cleared();

private:
    void sizeLabelsToText();
    void styleResultTexts();
    void connectCommands();
    void makeResultsAccessible();
    bool showHelpInOwnWindow();

    const bool testMode_;
    bool componentAnglesShown_ = false;
    trivane::platform::Desktop* desktop_;
    QString helpPage_;
    trivane::app::ResultAccessibility* resultAccessibility_ = nullptr;
    trivane::app::HelpWindow* helpWindow_ = nullptr;
};

/// The main window, from start-up until it is destroyed.
extern TGUI_F* GUI_F;
