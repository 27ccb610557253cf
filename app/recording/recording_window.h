// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "app/recording/recording_session.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TGUI_F;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class TimeView;
class TracePlot;

/// One open record: its header, the waveforms of each three-phase group, the
/// sequence components of the chosen group over time, and at the cursor the
/// figures of its window, which can go to the calculator, the clipboard or,
/// for the whole record, a CSV file. Writes no settings.
class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    RecordingWindow(std::unique_ptr<RecordingSession> session, TGUI_F& calculator,
                    trivane::platform::Desktop& desktop, QWidget* parent = nullptr);
    ~RecordingWindow() override;

    RecordingSession& session() { return *session_; }

    /// Moves the cursor to sample `index` and redraws what follows it.
    void moveCursorTo(std::size_t index);
    /// Moves the cursor by samples or, with `wholeCycles`, by cycles.
    void stepCursor(int steps, bool wholeCycles);

    void chooseGroup(int group);
    void chooseFilter(recording::PhasorFilter filter);
    void chooseBasis(recording::ValueBasis basis);

    /// Writes the cursor's phasors of the chosen group into the calculator
    /// and runs Calculate, or says why not and changes nothing.
    void useInCalculator();
    /// Asks where, then writes the table of windows as CSV.
    void exportTable();

    int chosenGroup() const { return group_; }
    /// The figures as shown, one row per line, cells tab-separated.
    QString figuresText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls(QVBoxLayout* layout);
    void buildFigures(QGridLayout* grid);
    void showHeader();
    void showTraces();
    void showCursor();
    void showFigures();
    void reportFailure(const QString& caption, const QString& text);

    std::unique_ptr<RecordingSession> session_;
    QPointer<TGUI_F> calculator_;
    trivane::platform::Desktop& desktop_;
    int group_ = 0;
    TimeView* time_;
    QLabel* header_;
    QComboBox* groupChoice_;
    QComboBox* filterChoice_;
    QComboBox* basisChoice_;
    std::vector<TracePlot*> waveforms_;
    TracePlot* sequence_;
    QLabel* cursorText_;
    QLabel* figuresHeading_;
    // Per row (A, B, C, I0, I1, I2, 3I0, unbalance, |I2|/|I1|, |I0|/|I1|):
    // the first and second number.
    std::vector<std::array<QLabel*, 2>> figures_;
    QPushButton* useInCalculator_;
    QPushButton* export_;
};

}  // namespace trivane::app
