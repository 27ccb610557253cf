// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "recording/recording_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TGUI_F;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class PhasorDiagramView;
class TimeView;
class TracePlot;

/// One open record: its header, the waveforms of each three-phase group, the
/// sequence components of the chosen group over time, and at the cursor the
/// figures of its window, which can go to the calculator, the clipboard or,
/// for the whole record, a CSV file. Writes no settings.
class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    RecordingWindow(std::unique_ptr<recording::RecordingSession> session, TGUI_F& calculator,
                    trivane::platform::Desktop& desktop, QWidget* parent = nullptr);
    ~RecordingWindow() override;

    recording::RecordingSession& session() { return *session_; }

    /// Moves the cursor to sample `index` and redraws what follows it.
    void moveCursorTo(std::size_t index);
    /// Moves the cursor by samples or, with `wholeCycles`, by cycles.
    void stepCursor(int steps, bool wholeCycles);

    void chooseGroup(int group);
    void chooseFilter(recording::PhasorFilter filter);
    void chooseBasis(recording::ValueBasis basis);
    /// Takes the samples as peaks that read RMS (multiplied by √2), or not.
    void chooseRmsScaled(bool rmsScaled);

    /// Writes the cursor's phasors of the chosen group into the calculator
    /// and runs Calculate, or says why not and changes nothing.
    void useInCalculator();
    /// Puts the cursor's figures on the clipboard as Copy Results puts the
    /// calculator's: as cells and as an HTML table.
    void copyFigures();
    /// Asks where, then writes the table of windows as CSV.
    void exportTable();

    int chosenGroup() const { return group_; }
    /// The figures as shown, one row per line, cells tab-separated; empty
    /// where the cursor's window has none.
    QString figuresText() const;
    /// The phasor diagram of the cursor's window and its figures.
    const PhasorDiagramView& diagram() const { return *diagram_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls(QVBoxLayout* layout);
    void showHeader();
    void showTraces();
    void showCursor();
    void showFigures();
    void showNoFigures(const QString& why);
    void reportFailure(const QString& caption, const QString& text);

    std::unique_ptr<recording::RecordingSession> session_;
    QPointer<TGUI_F> calculator_;
    trivane::platform::Desktop& desktop_;
    int group_ = 0;
    TimeView* time_;
    QLabel* header_;
    QComboBox* groupChoice_;
    QComboBox* filterChoice_;
    QComboBox* basisChoice_;
    QCheckBox* rmsScaled_;
    std::vector<TracePlot*> waveforms_;
    TracePlot* sequence_;
    QLabel* cursorText_;
    QLabel* figuresHeading_;
    PhasorDiagramView* diagram_;
    QList<QStringList> figures_;
    QPushButton* useInCalculator_;
    QPushButton* copy_;
    QPushButton* export_;
};

}  // namespace trivane::app
