// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/result_commands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "app/calculator/GUI.h"
#include "app/calculator/calculator_inputs.h"
#include "app/diagram/phasor_diagram_window.h"
#include "app/results/phasor_paste.h"
#include "app/results/result_figures.h"
#include "app/results/results_copy.h"
#include "app/results/stale_results.h"
#include "formats/figure_list.h"
#include "platform/desktop.h"

namespace trivane::app {
namespace {

const QString kPasteCaption = QStringLiteral("Paste Phasors");

}  // namespace

ResultCommands::ResultCommands(TGUI_F& window)
    : QObject(&window),
      window_(window),
      staleResults_(new StaleResultsMarker(
          {window.mag1_E, window.phase1_E, window.mag2_E, window.phase2_E, window.mag3_E,
           window.phase3_E},
          {window.zero_seq_mag_ST, window.zero_seq_phase_ST, window.pos_seq_mag_ST,
           window.pos_seq_phase_ST, window.neg_seq_mag_ST, window.neg_seq_phase_ST, window.u_ST,
           window.u_percent_ST},
          this)) {
    QMenuBar* const menuBar = window.MainMenu1;
    QAction* const help = window.Help1->menuAction();

    QMenu* const edit = new QMenu(QStringLiteral("Edit"), menuBar);
    edit->setObjectName(QStringLiteral("Edit1"));
    copyResults_ = edit->addAction(QStringLiteral("Copy Results"));
    connect(copyResults_, &QAction::triggered, this, &ResultCommands::copyResults);
    copyResults_->setObjectName(QStringLiteral("CopyResults1"));
    copyResults_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copyResults_->setEnabled(false);
    QAction* const paste = edit->addAction(QStringLiteral("Paste Phasors"));
    connect(paste, &QAction::triggered, this, &ResultCommands::pastePhasors);
    paste->setObjectName(QStringLiteral("PastePhasors1"));
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    menuBar->insertMenu(help, edit);

    QMenu* const view = new QMenu(QStringLiteral("View"), menuBar);
    view->setObjectName(QStringLiteral("View1"));
    QAction* const angles = componentAngles_ = view->addAction(QStringLiteral("Component Angles"));
    angles->setObjectName(QStringLiteral("ComponentAngles1"));
    angles->setCheckable(true);
    // The test build shows the angle rows whatever the menu says; the menu
    // tells the truth there and cannot change it.
    angles->setChecked(window.testMode());
    angles->setEnabled(!window.testMode());
    connect(angles, &QAction::toggled, &window, &TGUI_F::setComponentAnglesShown);
    view->addSeparator();
    QAction* const diagram = view->addAction(QStringLiteral("Phasor Diagram"));
    diagram->setObjectName(QStringLiteral("PhasorDiagram1"));
    connect(diagram, &QAction::triggered, this, &ResultCommands::showPhasorDiagram);
    menuBar->insertMenu(help, view);

    // Beside the menus, not among the window's own controls: whose
    // components the angles are, where a phase other than A led.
    componentOwner_ = new QLabel(menuBar);
    componentOwner_->setObjectName(QStringLiteral("ComponentOwner1"));
    componentOwner_->setContentsMargins(0, 0, 8, 0);
    componentOwner_->setToolTip(QStringLiteral(
        "The phase nearest 0\u00B0 took phase A's place in the formulas: the angles of I0, I1 "
        "and I2 are that phase's components, measured from the same 0\u00B0 as the inputs."));
    menuBar->setCornerWidget(componentOwner_, Qt::TopRightCorner);
    componentOwner_->hide();
    connect(angles, &QAction::toggled, this, &ResultCommands::showComponentOwner);

    connect(&window, &TGUI_F::calculated, this, &ResultCommands::calculated);
    connect(&window, &TGUI_F::cleared, this, &ResultCommands::cleared);
}

void ResultCommands::calculated(const OrderedPhasors& phasors) {
    // The window shows the engine's calling form; the ratios beside it come
    // from the same engine on the same phasors.
    const auto& [a, b, c] = phasors.phasors;
    last_ = ShownCalculation{phasors, decompose(a, b, c)};
    copyResults_->setEnabled(true);
    staleResults_->markCalculated();
    showComponentOwner();
    drawDiagram();
}

void ResultCommands::cleared() {
    last_.reset();
    copyResults_->setEnabled(false);
    staleResults_->markCleared();
    showComponentOwner();
    drawDiagram();
}

void ResultCommands::showComponentOwner() {
    const QString owner =
        last_ ? QString::fromStdString(componentOwnerText(last_->ordered.leading())) : QString();
    componentOwner_->setText(owner);
    // Magnitudes are the same whichever phase leads; only angles belong to one.
    const bool anglesShown = window_.testMode() || componentAngles_->isChecked();
    componentOwner_->setVisible(anglesShown && !owner.isEmpty());
}

void ResultCommands::showPhasorDiagram() {
    // Made on first use: the calculator's start does not pay for it.
    if (!diagram_) {
        diagram_ = new PhasorDiagramWindow(&window_);
        drawDiagram();
    }
    diagram_->setDesktop(window_.desktop());
    diagram_->show();
    diagram_->raise();
    diagram_->activateWindow();
}

void ResultCommands::drawDiagram() {
    if (!diagram_) {
        return;
    }
    if (!last_) {
        diagram_->clearDiagram();
        return;
    }
    diagram_->showDiagram(diagramSetOf(*last_), diagramFigures(*last_));
}

void ResultCommands::copyResults() {
    if (!last_) {
        return;
    }
    QGuiApplication::clipboard()->setMimeData(resultsMimeData(resultsTable(*last_)));
}

void ResultCommands::pastePhasors() {
    const PastedPhasors pasted =
        readPastedPhasors(QGuiApplication::clipboard()->text(), QLocale::system());
    platform::Desktop& desktop = window_.desktop();
    if (!pasted.phases) {
        desktop.messageBox(&window_, inputsLeftAsTheyWere(pasted.problem), kPasteCaption,
                           QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // Every value is checked before the first is written: all or nothing.
    const QString problem = calculatorBoundsProblem(window_, *pasted.phases);
    if (!problem.isEmpty()) {
        desktop.messageBox(&window_, inputsLeftAsTheyWere(problem), kPasteCaption,
                           QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    calculateWith(window_, *pasted.phases);
}

}  // namespace trivane::app
