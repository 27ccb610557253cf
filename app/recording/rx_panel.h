// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "analysis/followed_loops.h"
#include "analysis/loop_impedance.h"
#include "app/recording/distance_settings.h"

class QLabel;
class QToolButton;
class QTreeWidget;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class RecordView;
class RxPlot;
class ZonesDialog;

/// The loops of the chosen group as a distance relay sees them, on the R-X
/// diagram: the way each loop chosen (the faulted ones, until the user
/// chooses) took through each fault, where each stands at the cursor, the
/// line and the station's zones; beside it when each loop came into each
/// zone. The record is followed once more only while the panel is shown,
/// and again only when what happened or the settings changed: a cursor that
/// moves costs the cursor's loops and one drawing.
class RxPanel : public QWidget {
    Q_OBJECT
public:
    RxPanel(RecordView& record, platform::Desktop& desktop, QWidget* parent);
    ~RxPanel() override;

    RxPlot& plot() const { return *plot_; }
    /// Whether `loop` is drawn.
    bool drawsLoop(analysis::Loop loop) const;
    /// Draws `loop`, or no longer, as its button does.
    void chooseLoop(analysis::Loop loop, bool drawn);
    /// Each zone entry as listed, its cells tab-separated.
    QStringList zoneEntryRows() const;
    /// Where the loops stand at the cursor, as the panel says it.
    QString cursorText() const;
    /// What could not be drawn, and why; empty where all was.
    QString notesText() const;
    /// The zones and k0 as entered for the station.
    const DistanceTexts& distance() const { return distance_; }

    /// Asks for the station's zones and k0, in a dialog that does not block;
    /// what the user accepts is drawn and remembered for the station.
    ZonesDialog* editZones();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Where the panel is shorter than its diagram needs when first shown,
    /// its share of the splitter it lies in grows, the others keeping what
    /// they need; after that the seam is the user's.
    void takeRoom();
    /// The record's loops followed again, now if shown, else once it is.
    void followAgain();
    void follow();
    void redraw();
    void listEntries();
    void takeDistance(const DistanceTexts& texts, const DistanceReading& reading);
    std::optional<analysis::GroundCompensation> compensation() const;
    /// The loop source of the chosen group; empty where it has none.
    std::optional<std::size_t> drawnSource() const;
    /// The loops the source's faults involve; all six where it has none.
    std::array<bool, 6> faultedLoops(std::size_t source) const;
    /// Each loop's impedance at the cursor's window, for `source`.
    analysis::LoopValues atCursor(std::size_t source) const;

    RecordView& record_;
    platform::Desktop& desktop_;
    QLabel* heading_;
    RxPlot* plot_;
    std::array<QToolButton*, 6> loopButtons_{};
    QLabel* cursor_;
    QLabel* notes_;
    QTreeWidget* entries_;
    DistanceTexts distance_;
    std::optional<analysis::ZoneSettings> zones_;
    std::optional<analysis::GroundCompensation> givenK0_;
    std::optional<analysis::FollowedLoops> followed_;
    QString followFailed_;
    bool stale_ = true;
    bool tookRoom_ = false;
    /// The loops the user chose; empty: the faulted ones.
    std::optional<std::array<bool, 6>> chosen_;
};

}  // namespace trivane::app
