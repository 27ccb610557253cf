// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/session_events.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/ratio_dialog.h"
#include "app/recording/record_choices.h"
#include "app/recording/window_copy.h"
#include "recording/recording_session.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class TGUI_F;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class PhasorDiagramView;
class ChannelTraces;
class GroupDialog;
class LineDataDialog;
class StatusPlot;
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
    const analysis::SessionEvents& events() const { return *events_; }

    /// Moves the cursor to sample `index` and redraws what follows it.
    void moveCursorTo(std::size_t index);
    /// Moves the cursor by samples or, with `wholeCycles`, by cycles.
    void stepCursor(int steps, bool wholeCycles);

    void chooseGroup(int group);
    void chooseFilter(recording::PhasorFilter filter);
    void chooseBasis(comtrade::ValueBasis basis);
    /// Takes the samples as peaks that read RMS (multiplied by √2), or not.
    void chooseRmsScaled(bool rmsScaled);

    /// The sequence I1 is taken in; the record is estimated again.
    void chooseRotation(PhaseRotation rotation);
    /// Makes `group` the group of its quantity (a neutral shown beside it),
    /// remembered for records laid out alike; false, having said why, where
    /// the record cannot be estimated so.
    bool formGroup(const FormedGroup& group);
    /// Asks which channels form a group (a dialog that does not block).
    GroupDialog* editGroup();
    /// Asks for the transformer ratios the record does not give (a dialog
    /// that does not block); null where every channel has its own.
    RatioDialog* editRatios();
    /// Gives the channels the ratios the user entered, for this window only.
    void giveRatios(const std::vector<GivenRatio>& ratios);
    /// Shows analog channel `channel` as a trace of its own, or hides it.
    void showChannel(std::size_t channel, bool shown);
    const ChannelTraces& channelTraces() const { return *channels_; }

    /// Writes the cursor's phasors of the chosen group into the calculator
    /// and runs Calculate, or says why not and changes nothing.
    void useInCalculator();
    /// Puts the cursor's figures on the clipboard as cells and as HTML
    /// tables, with their context and what happened in the record.
    void copyFigures();
    /// Asks where, then writes the table of windows as CSV, the summary of
    /// what happened as text, or the figures at the cursor as Copy gives them.
    void exportTable();

    /// Puts the cursor on the window the fault summary measured the fault
    /// in, for the chosen group's first fault or else the record's first;
    /// false where no fault was found.
    bool goToFault();
    /// Asks for the line faults are located on (a dialog that does not block).
    LineDataDialog* editLine();
    /// Locates faults on `line` (none: no location) and remembers it for the
    /// station's records.
    void setLine(const std::optional<analysis::LineModel>& line);
    /// Counts times from the trigger rather than the first sample.
    void countFromTrigger(bool fromTrigger);
    /// Shows only the status channels whose names hold `filter`; with `all`,
    /// also those that never change.
    void filterStatus(const QString& filter, bool all);

    /// Puts the reference cursor where the cursor is, or takes it away when
    /// it is already there; the cursor's text then gives the time between
    /// them and the values table the differences.
    void toggleReferenceCursor();
    /// Each analog channel's sample at the cursor (and at the reference
    /// cursor, with the difference), one row per channel, cells tab-separated.
    QString valuesText() const;

    /// What happened, as the summary text shows it.
    QString eventText() const;
    const StatusPlot& statusPlot() const { return *status_; }

    int chosenGroup() const { return group_; }
    /// The figures as shown, one row per line, cells tab-separated; empty
    /// where the cursor's window has none.
    QString figuresText() const;
    /// Which file, time, group, channels, filter, values and unit the
    /// figures are of, as the window shows them.
    WindowContext context() const;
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
    /// Makes `change` to the session; where the record refuses it, says why
    /// under `caption`. Either way the session keeps a setting it can hold.
    void changeSession(const QString& caption, const std::function<void()>& change);
    /// Traces, events and cursor drawn again after a setting of the analysis
    /// changed.
    void showRecomputed();
    void buildMenu(QVBoxLayout* layout);
    void fillGroupChoice();
    void buildWaveforms();
    void applyRemembered();
    /// Everything drawn from the analysis, drawn again after it changed.
    void showAnalysis();
    void showEvents();
    void showStatus();
    void showValues();
    QString station() const;

    std::unique_ptr<recording::RecordingSession> session_;
    std::unique_ptr<analysis::SessionEvents> events_;
    QPointer<TGUI_F> calculator_;
    trivane::platform::Desktop& desktop_;
    int group_ = 0;
    TimeView* time_;
    QLabel* header_;
    QComboBox* groupChoice_;
    QComboBox* rotationChoice_;
    QSplitter* plots_ = nullptr;
    ChannelTraces* channels_ = nullptr;
    QComboBox* filterChoice_;
    QComboBox* basisChoice_;
    QCheckBox* rmsScaled_;
    std::vector<TracePlot*> waveforms_;
    QMenu* viewMenu_ = nullptr;
    TracePlot* sequence_;
    QLabel* cursorText_;
    QLabel* figuresHeading_;
    PhasorDiagramView* diagram_;
    QList<QStringList> figures_;
    QPushButton* useInCalculator_;
    QPushButton* copy_;
    QPushButton* export_;
    QComboBox* timeOrigin_;
    QLineEdit* statusFilter_;
    QCheckBox* allStatus_;
    StatusPlot* status_;
    QLabel* eventText_;
    QLabel* values_;
    std::optional<LineTexts> lineTexts_;
};

}  // namespace trivane::app
