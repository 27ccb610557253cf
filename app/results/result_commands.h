// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "app/diagram/phasor_diagram_window.h"
#include "app/results/shown_calculation.h"

class QAction;
class QLabel;
class TGUI_F;

namespace trivane::app {

class StaleResultsMarker;

/// The Edit and View menus, which take results out of the window and bring
/// phasors in: Copy Results, Paste Phasors, Component Angles and Phasor
/// Diagram. The window only announces its Calculate and Clear; everything
/// these commands keep lives here.
class ResultCommands : public QObject {
    Q_OBJECT
public:
    /// Adds the menus before Help and follows `window`'s commands; owned by
    /// the window.
    explicit ResultCommands(TGUI_F& window);

    /// Copies the inputs and results of the last Calculate as a table.
    void copyResults();
    /// Fills the six inputs from the clipboard and calculates, or explains
    /// in a message box why the inputs were left as they were.
    void pastePhasors();
    /// Opens the phasor diagram window (made on first use) and raises it.
    void showPhasorDiagram();
    /// The diagram window, or null before it is first opened.
    PhasorDiagramWindow* phasorDiagramWindow() const { return diagram_; }

private:
    void calculated(const OrderedPhasors& phasors);
    void cleared();
    void drawDiagram();
    void showComponentOwner();

    TGUI_F& window_;
    StaleResultsMarker* staleResults_;
    QAction* copyResults_;
    QAction* componentAngles_;
    QLabel* componentOwner_;
    std::optional<ShownCalculation> last_;
    QPointer<PhasorDiagramWindow> diagram_;
};

}  // namespace trivane::app
