// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/calculator/GUI.h"

#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPalette>
#include <QScopeGuard>
#include <QWidget>
#include <array>
#include <initializer_list>
#include <memory>

#include "app/calculator/enter_presses_button.h"
#include "app/calculator/program_icon.h"
#include "app/calculator/window_palette.h"
#include "app/help/about.h"
#include "app/help/help_window.h"
#include "app/results/result_accessibility.h"
#include "engine/phase_order.h"
#include "engine/sequence_components.h"
#include "formats/figure_list.h"
#include "platform/desktop.h"
#include "platform/frame_placement.h"
#include "platform/program_path.h"
#include "platform/result_format.h"

// Turns button presses and menu commands into work on one window whose pixel layout is computed
// from label widths. Calculate passes the inputs through the engine into the result texts and then
// emits `calculated`; Clear zeroes inputs and texts, hides the results panel and emits `cleared`.
// Both end by telling `resultAccessibility_` of the new texts, so that helper must exist before
// either runs. Error messages and the help page go through `desktop_`, which can be replaced after
// construction.
TGUI_F* GUI_F = nullptr;

namespace trivane::app {

// No separator is added: "/opt/app/" gives "/opt/app/help/help.htm", while "/opt/app" would give
// "/opt/apphelp/help.htm".
QString helpFilePath(const QString& programDirectory) {
    return programDirectory + QStringLiteral("help/help.htm");
}

}  // namespace trivane::app

namespace {

using trivane::platform::formatTwoDecimals;

// Both texts are converted with fromLatin1, so they must keep to plain ASCII characters.
const char* const kCalculationErrorText = "There was an unexpected error\nin the calculation.";
const char* const kHelpMissingText =
    "The help file that is distributed with the Trivane was not found.\n"
    "It may not have been installed or may have been erased.\n"
    "The Trivanemay have to be reinstalled\n"
    "to have access to these files.";

// This and the next three helpers change one coordinate or extent and read the other back from the
// widget, so a layout rule for one axis leaves the other as it was.
void setLeft(QWidget* widget, int left) {
    widget->move(left, widget->y());
}
void setTop(QWidget* widget, int top) {
    widget->move(widget->x(), top);
}
void setWidth(QWidget* widget, int width) {
    widget->resize(width, widget->height());
}
void setHeight(QWidget* widget, int height) {
    widget->resize(widget->width(), height);
}

}  // namespace

TGUI_F::TGUI_F(QWidget* parent, bool testMode)
    : QMainWindow(parent),
      testMode_(testMode),
      desktop_(&trivane::platform::systemDesktop()),
      helpPage_(trivane::app::helpFilePath(trivane::platform::programDirectory())) {
    // Creates the controls, so it comes before everything below that touches one of them.
    setupUi(this);

    // The form is designed in 8-point type at 96 dpi; holding it at 11 pixels
    // keeps the text and the pixel layout in proportion on any screen.
    QFont formFont = font();
    formFont.setPixelSize(11);
    setFont(formFont);

    // CustomizeWindowHint turns off the default title bar buttons; just those named here appear,
    // which leaves out maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    trivane::app::giveProgramIconAfterFirstFrame(*this);
    // The window follows the client size that LayoutControls gives the central
    // widget, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // (0, 0) is where the whole window goes, frame included.
    move(0, 0);
    trivane::platform::placeFrameAtTopLeftWhenShown(*this);

    styleResultTexts();
    // Needs the font set above, and must precede LayoutControls, which places the inputs by a
    // label's width.
    sizeLabelsToText();
    connectCommands();
    makeResultsAccessible();
    // Owned by the window through its parent, so no member has to hold it.
    new trivane::app::EnterPressesButton({Calculate_B, Clear_B, Exit_B}, this);
    LayoutControls();
    // Runs last because it uses `resultAccessibility_`, made above, without a null check.
    Clear_BClick();
}

// Just the address is kept, so `desktop` must outlive its use by this window.
void TGUI_F::setDesktop(trivane::platform::Desktop& desktop) {
    desktop_ = &desktop;
}

// The path is read afresh at each Contents command, so a new page takes effect at the next one.
void TGUI_F::setHelpPage(const QString& filePath) {
    helpPage_ = filePath;
}

void TGUI_F::makeResultsAccessible() {
    // A group box inside another one is otherwise announced by the outer
    // one's title, so all three result boxes would say "Results".
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        // A name the box already has is kept; the title merely fills a gap.
        if (group->accessibleName().isEmpty()) {
            group->setAccessibleName(group->title());
        }
    }
    resultAccessibility_ = new trivane::app::ResultAccessibility(
        {zero_seq_mag_ST, zero_seq_phase_ST, pos_seq_mag_ST, pos_seq_phase_ST, neg_seq_mag_ST,
         neg_seq_phase_ST, u_ST, u_percent_ST},
        this);
}

void TGUI_F::styleResultTexts() {
    for (QLabel* text : {zero_seq_mag_ST, zero_seq_phase_ST, pos_seq_mag_ST, pos_seq_phase_ST,
                         neg_seq_mag_ST, neg_seq_phase_ST, u_ST, u_percent_ST}) {
        // A palette set on the label itself outranks what it inherits, so the white background
        // survives LayoutControls giving the window its silver palette.
        text->setPalette(trivane::app::resultTextPalette());
    }
}

void TGUI_F::sizeLabelsToText() {
    for (QLabel* label :
         {mag1_L, phase1_L, mag2_L, phase2_L, mag3_L, phase3_L, zero_seq_mag_L, zero_seq_phase_L,
          pos_seq_mag_L, pos_seq_phase_L, neg_seq_mag_L, neg_seq_phase_L, u_L}) {
        label->adjustSize();
    }
}

void TGUI_F::connectCommands() {
    connect(Calculate_B, &QPushButton::clicked, this, &TGUI_F::Calculate_BClick);
    connect(Clear_B, &QPushButton::clicked, this, &TGUI_F::Clear_BClick);
    connect(Exit_B, &QPushButton::clicked, this, &TGUI_F::Exit_BClick);
    connect(About1, &QAction::triggered, this, &TGUI_F::About1Click);
    connect(Contents1, &QAction::triggered, this, &TGUI_F::Contents1Click);
}

// Works along a chain of dependencies: label width, input position, phase box width, client width,
// results panel width, result box width; heights follow from the lowest visible result down to the
// client. Moving a step ahead of the one it reads from would use a stale size. Nothing
// accumulates, so running it again with the same labels and flags gives the same layout.
void TGUI_F::LayoutControls() {
    QWidget* const client = clientArea;

    setPalette(trivane::app::silverWindowPalette());

    setWindowTitle(testMode_ ? QStringLiteral("Trivane : TEST MODE") : QStringLiteral("Trivane"));
    const bool anglesShown = testMode_ || componentAnglesShown_;
    for (QWidget* phaseRow : {zero_seq_phase_L, pos_seq_phase_L, neg_seq_phase_L, zero_seq_phase_ST,
                              pos_seq_phase_ST, neg_seq_phase_ST}) {
        phaseRow->setVisible(anglesShown);
    }
    // The lowest row still showing sets the box height. With that text at y = 40 and 16 high, the
    // box becomes 40 + 16 + 8 = 64 pixels, and hiding the angle rows pulls everything beneath it
    // up.
    const QLabel* const lowestResult = anglesShown ? zero_seq_phase_ST : zero_seq_mag_ST;

    setHeight(zero_GB, lowestResult->y() + lowestResult->height() + 8);
    setHeight(pos_GB, zero_GB->height());
    setHeight(neg_GB, zero_GB->height());

    for (QLabel* label : {mag1_L, phase1_L, mag2_L, phase2_L, mag3_L, phase3_L}) {
        setLeft(label, 8);
    }

    // Only phase A's angle label places the inputs: the three boxes share
    // one design.
    setLeft(mag1_E, phase1_L->x() + phase1_L->width() + 16);
    for (QWidget* input : {phase1_E, mag2_E, phase2_E, mag3_E, phase3_E}) {
        setLeft(input, mag1_E->x());
    }

    for (QLabel* label : {zero_seq_mag_L, zero_seq_phase_L, pos_seq_mag_L, pos_seq_phase_L,
                          neg_seq_mag_L, neg_seq_phase_L}) {
        setLeft(label, 8);
    }

    // The box ends 8 pixels past the input's right edge, so the input must already be in place.
    setWidth(phaseA_GB, mag1_E->x() + mag1_E->width() + 8);
    setWidth(phaseB_GB, phaseA_GB->width());
    setWidth(phaseC_GB, phaseA_GB->width());

    // The 32 pixels are four gaps of 8: two at the edges and two between boxes. With boxes 110
    // wide the client is 362, and the boxes later land at 8, 126 and 244.
    client->setFixedWidth(3 * phaseA_GB->width() + 32);

    setWidth(results_P, client->width() - 16);
    setLeft(results_P, 8);

    // Integer division drops the remainder, and the gaps take it up. A panel 346 wide gives boxes
    // of 314 / 3 = 104, placed at 8, 121 and 234, so the inner gaps are 9 rather than 8.
    setWidth(zero_GB, (results_P->width() - 32) / 3);
    setWidth(pos_GB, zero_GB->width());
    setWidth(neg_GB, zero_GB->width());

    // Result texts are placed from the right edge of the box, unlike the inputs, which follow
    // their label.
    setLeft(zero_seq_mag_ST, zero_GB->width() - zero_seq_mag_ST->width() - 8);
    for (QLabel* text :
         {zero_seq_phase_ST, pos_seq_mag_ST, pos_seq_phase_ST, neg_seq_mag_ST, neg_seq_phase_ST}) {
        setLeft(text, zero_seq_mag_ST->x());
    }

    setLeft(phaseA_GB, 8);
    setLeft(phaseB_GB, (client->width() - phaseB_GB->width()) / 2);
    setLeft(phaseC_GB, client->width() - phaseC_GB->width() - 8);

    setLeft(zero_GB, 8);
    setLeft(pos_GB, (results_P->width() - pos_GB->width()) / 2);
    setLeft(neg_GB, results_P->width() - neg_GB->width() - 8);

    setLeft(Calculate_B, 50);
    setLeft(Clear_B, (client->width() - Clear_B->width()) / 2);
    setLeft(Exit_B, client->width() - Exit_B->width() - 50);

    // The unbalance row hangs below the result boxes, so it can be placed only after their height
    // is set; the panel and then the client grow to enclose it.
    setTop(u_L, zero_GB->y() + zero_GB->height() + 8);
    setTop(u_ST, u_L->y());
    setTop(u_percent_ST, u_L->y());

    setHeight(results_P, u_ST->y() + u_ST->height() + 8);

    client->setFixedHeight(results_P->y() + results_P->height() + 8);
}

double TGUI_F::Normalize_Angle(double angle) {
    return trivane::normalizeAngle(angle);
}

// The flag is stored first because LayoutControls reads it to choose the visible rows.
void TGUI_F::setComponentAnglesShown(bool shown) {
    componentAnglesShown_ = shown;
    LayoutControls();
}

void TGUI_F::Calculate_BClick() {
    results_P->setVisible(true);

    // The pairs run A → B → C cyclically from the leading phase.
    const trivane::OrderedPhasors ordered = trivane::orderLikeWindow(
        {mag1_E->GetValue(), phase1_E->GetValue()}, {mag2_E->GetValue(), phase2_E->GetValue()},
        {mag3_E->GetValue(), phase3_E->GetValue()});
    // A working copy, because the calculation overwrites it with the components; `ordered` keeps
    // the phasors for the signal at the end.
    std::array<trivane::Phasor, 3> pairs = ordered.phasors;
    bool shown = false;

    // The write-back comes after all six inputs have been read, so it cannot disturb this
    // calculation; it puts the ordered phasors in the boxes, and the next Calculate starts from
    // them.
    if (testMode_) {
        phase1_E->SetValue(pairs[0].angleDegrees);
        phase2_E->SetValue(pairs[1].angleDegrees);
        phase3_E->SetValue(pairs[2].angleDegrees);
        mag1_E->SetValue(pairs[0].magnitude);
        mag2_E->SetValue(pairs[1].magnitude);
        mag3_E->SetValue(pairs[2].magnitude);
    }

    try {
        // The names fit what each pair holds after the call. Going in, the same variables hold the
        // three ordered phases: pairs[0] is a phase on entry and the zero sequence on return.
        auto& [zeroMag, zeroAngle] = pairs[0];
        auto& [posMag, posAngle] = pairs[1];
        auto& [negMag, negAngle] = pairs[2];
        const double unbalance =
            Calc_Sequence_Components(zeroMag, zeroAngle, posMag, posAngle, negMag, negAngle);

        zero_seq_mag_ST->setText(formatTwoDecimals(zeroMag));
        zero_seq_phase_ST->setText(formatTwoDecimals(zeroAngle));
        pos_seq_mag_ST->setText(formatTwoDecimals(posMag));
        pos_seq_phase_ST->setText(formatTwoDecimals(posAngle));
        neg_seq_mag_ST->setText(formatTwoDecimals(negMag));
        neg_seq_phase_ST->setText(formatTwoDecimals(negAngle));

        // Written so that NaN, for which every comparison is false, lands in the invalid branch
        // together with negative values. Each branch sets the percentage's visibility, so an
        // invalid result does not affect the next valid one.
        if (unbalance >= 0.0) {
            u_ST->setText(formatTwoDecimals(unbalance));
            u_percent_ST->setText(formatTwoDecimals(trivane::toPercent(unbalance)) +
                                  QStringLiteral(" %"));
            u_percent_ST->setVisible(true);
        } else {
            u_percent_ST->setVisible(false);
            u_ST->setText(QString::fromUtf8(trivane::kInvalidText));
        }
        // The last step of the block: an exception anywhere above leaves it false and suppresses
        // the signal.
        shown = true;
    } catch (...) {
        desktop_->messageBox(this, QString::fromLatin1(kCalculationErrorText),
                             QStringLiteral("Calculation Error"), QMessageBox::NoIcon,
                             QMessageBox::Ok);
    }
    // Runs after a failure too, since some texts may have been replaced before the exception.
    resultAccessibility_->announceChangedValues();
    // Outside the guard: a listener's failure is not the calculation's.
    if (shown) {
        emit calculated(ordered);
    }
}

void TGUI_F::Clear_BClick() {
    // The panel stays hidden until Calculate shows it again in its first step.
    results_P->setVisible(false);
    for (TZemSpinEdit* input : {phase1_E, phase2_E, phase3_E, mag1_E, mag2_E, mag3_E}) {
        input->SetValue(0.0);
    }
    const QString zero = formatTwoDecimals(0.0L);
    for (QLabel* text : {zero_seq_mag_ST, zero_seq_phase_ST, pos_seq_mag_ST, pos_seq_phase_ST,
                         neg_seq_mag_ST, neg_seq_phase_ST, u_ST}) {
        text->setText(zero);
    }
    // Set apart from the other texts because it carries the percent sign.
    u_percent_ST->setText(zero + QStringLiteral(" %"));
    resultAccessibility_->announceChangedValues();
    emit cleared();
}

void TGUI_F::Exit_BClick() {
    // Sends the window a close event, just as the title bar's button does, so a handler for that
    // event sees both.
    close();
}

void TGUI_F::About1Click() {
    // The command's own box is destroyed when it closes; the global goes back
    // to the box it held before, so it never refers to a destroyed dialog.
    TAboutBox* const previousBox = AboutBox;
    // Restores the global on every way out, including an exception thrown while the box is open.
    const auto restoreGlobal = qScopeGuard([previousBox] { AboutBox = previousBox; });

    // The window is the parent as well, but deleting the box first removes it from the window's
    // children, so it is deleted once.
    const auto box = std::make_unique<TAboutBox>(this);
    AboutBox = box.get();
    box->exec();
}

void TGUI_F::Contents1Click() {
    // The order matters: the window's own viewer is tried only when the desktop could not open the
    // page, and the message appears only when both have failed.
    if (!desktop_->openWithViewer(this, helpPage_) && !showHelpInOwnWindow()) {
        desktop_->messageBox(this, QString::fromLatin1(kHelpMissingText),
                             QStringLiteral("Help File Open Error"), QMessageBox::Warning,
                             QMessageBox::Ok);
    }
}

bool TGUI_F::showHelpInOwnWindow() {
    // Made on first need, so that the text browser costs the start nothing.
    if (helpWindow_ == nullptr) {
        helpWindow_ = new trivane::app::HelpWindow(this);
    }
    // The page is passed at every call, so a viewer kept from an earlier use still shows the
    // current `helpPage_`.
    return helpWindow_->showPage(helpPage_);
}
