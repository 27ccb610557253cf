// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/session_events.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/ratio_dialog.h"
#include "app/recording/record_choices.h"
#include "app/recording/status_event_rows.h"
#include "comtrade/code_pages.h"
#include "recording/recording_session.h"

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class TimeView;

/// One open record as its window shows it: the session and what happened in
/// it, the cursor and the reference cursor, the stretch of time in view, the
/// chosen group, the panes shown, the status channels listed, and the
/// settings remembered for the station's records.
///
/// The one place that changes the session, so that what happened is
/// summarised again after every change of the estimates. The panels of the
/// window observe its signals and draw themselves from it; none of them
/// knows another.
class RecordView : public QObject {
    Q_OBJECT
public:
    /// Applies what was remembered for records like this one (rotation,
    /// formed group, line) and puts the cursor on the first whole window.
    RecordView(std::unique_ptr<recording::RecordingSession> session, platform::Desktop& desktop,
               QObject* parent);
    ~RecordView() override;

    const recording::RecordingSession& session() const { return *session_; }
    const analysis::SessionEvents& events() const { return *events_; }
    /// The stretch shown, the cursor, the reference cursor, the trigger and
    /// the time origin, as every pane draws them; the plots zoom and pan it.
    TimeView& time() const { return *time_; }

    // The cursor.
    /// Moves the cursor; the stretch in view follows it where it leaves it.
    void moveCursorTo(std::size_t index);
    /// To the sample nearest `seconds`.
    void moveCursorToTime(double seconds);
    /// By samples or, with `wholeCycles`, by cycles.
    void stepCursor(int steps, bool wholeCycles);
    /// Puts the reference cursor where the cursor is, or takes it away when
    /// it is already there.
    void toggleReferenceCursor();
    /// The sample the reference cursor stands on; empty: none.
    std::optional<std::size_t> referenceSample() const;
    /// Counts times from the trigger rather than the first sample, where the
    /// record places one.
    void countFromTrigger(bool fromTrigger);
    bool countsFromTrigger() const { return fromTrigger_; }
    /// Puts the cursor on the window the fault summary measured the fault
    /// in, for the chosen group's first fault or else the record's first;
    /// false where no fault was found.
    bool goToFault();
    /// The inception of that fault; empty where none was found.
    std::optional<double> inceptionSeconds() const;
    /// The frequency a cycle is counted at: the one the phasors are
    /// estimated at, else the record's; empty where it gives none.
    std::optional<double> cycleHertz() const;

    // What the phasors are estimated from and how.
    /// Index into the session's groups; 0 where it has none.
    int chosenGroup() const { return group_; }
    /// The chosen group; null where no phasors are estimated.
    const recording::ChannelGroup* chosen() const;
    void chooseGroup(int group);
    void chooseFilter(recording::PhasorFilter filter);
    /// Shows the values in `basis`; where a channel of the groups or one
    /// shown lacks the ratio for them, asks for ratios instead.
    void chooseBasis(comtrade::ValueBasis basis);
    /// Takes the samples as peaks that read RMS (multiplied by √2), or not.
    void chooseRmsScaled(bool rmsScaled);
    /// The sequence I1 is taken in; remembered for the station.
    void chooseRotation(PhaseRotation rotation);
    /// Fixes the frequency the windows are estimated at, or with none leaves
    /// it to the record's, measured; the record is estimated again.
    void chooseFrequency(std::optional<double> hz);
    /// Makes `group` the group of its quantity (a neutral shown beside it),
    /// remembered for records laid out alike; false, having said why, where
    /// the record cannot be estimated so.
    bool formGroup(const FormedGroup& group);
    /// The group last formed for records laid out as this one.
    std::optional<FormedGroup> rememberedGroup() const;
    /// Gives the channels the ratios the user entered, for this view only.
    void giveRatios(const std::vector<GivenRatio>& ratios);
    /// The channels `basis` still needs a ratio for (see channelsLackingRatio).
    std::vector<std::size_t> channelsLackingRatio(comtrade::ValueBasis basis) const;
    /// The code page the record's text is read in where it is not UTF-8;
    /// empty: found from its bytes.
    std::optional<comtrade::CodePage> codePage() const;
    /// Remembers `page` for the station's records and asks for the record to
    /// be read again in it.
    void chooseCodePage(std::optional<comtrade::CodePage> page);
    /// The station as its text reads without a code page named: what the
    /// code page is remembered under.
    const QString& codePageStation() const { return codePageStation_; }

    // What happened.
    /// Locates faults on `line`, in the ohms `texts` were entered in (none:
    /// no location), and remembers it for the station's records. The line
    /// keeps that basis: when the values shown change, its ohms convert.
    void setLine(const std::optional<analysis::LineModel>& line,
                 const std::optional<LineTexts>& texts);
    /// The line as last entered, to be shown again as written.
    const std::optional<LineTexts>& lineTexts() const { return lineTexts_; }
    /// Why the line entered locates nothing in the values shown; empty
    /// where it does, or where there is none.
    const QString& lineProblem() const { return lineProblem_; }
    /// What happened, as the summary text shows it, its times counted as
    /// the window counts them.
    QString eventText() const;

    // What is shown beside the groups.
    /// Shows analog channel `channel` as a trace of its own, or hides it.
    void showChannel(std::size_t channel, bool shown);
    bool showsChannel(std::size_t channel) const;
    /// The channels shown on their own, in the record's order.
    const std::vector<std::size_t>& shownChannels() const { return channels_; }
    /// The pane of a group, by the channels it shows, so that a pane made
    /// anew keeps whether it was hidden.
    static QString groupPane(const recording::ChannelGroup& group);
    /// Shows the pane `key` names, or hides it.
    void showPane(const QString& key, bool shown);
    bool showsPane(const QString& key) const { return !hiddenPanes_.contains(key); }
    /// The analog channels of the panes in view: each group's, then those
    /// shown on their own.
    std::vector<std::size_t> channelsInView() const;

    // The status channels.
    /// Lists only the status channels whose names pass `filter` (see
    /// statusNameMatches); with `all`, also those that never change.
    void filterStatus(const QString& filter, bool all);
    const QString& statusFilter() const { return statusFilter_; }
    bool showsUnchangingStatus() const { return allStatus_; }
    /// Whether the filter passes status channel `channel`'s name.
    bool listsStatus(std::size_t channel) const;
    /// The changes of the status channels the filter passes.
    std::vector<StatusEventRow> statusEvents() const;
    /// The status channel the jumps to its changes follow; empty: none.
    std::optional<std::size_t> chosenStatus() const { return chosenStatus_; }
    void chooseStatus(std::optional<std::size_t> channel);
    /// Moves the cursor to the next (`forward`) or previous change of the
    /// chosen status channel, or with `anyChannel` of any listed; false,
    /// having said why, where there is none.
    bool jumpToStatusChange(bool forward, bool anyChannel);

    /// The station the record names, under which settings are remembered.
    QString station() const;

signals:
    void cursorMoved();
    void referenceMoved();
    /// The stretch of time in view changed (zoom, pan), or the trigger.
    void rangeChanged();
    void originChanged();
    void groupChosen(int group);
    /// The groups themselves changed: formed anew, or estimated anew under
    /// another rotation or ratios. A group chosen follows.
    void groupsChanged();
    /// Samples, windows and series were computed again: another filter,
    /// values, scaling, rotation, group or ratio.
    void estimatesChanged();
    void eventsChanged();
    void channelShown(std::size_t channel, bool shown);
    void paneShown(const QString& key, bool shown);
    void statusFilterChanged();
    void statusChosen();
    /// `basis` was chosen, and these channels need ratios for it first.
    void ratiosNeeded(comtrade::ValueBasis basis, const std::vector<std::size_t>& channels);
    /// The record is to be read again in another code page.
    void reopenAsked();
    /// The record refused a change, for `caption`, for the reason `why`;
    /// the view keeps a setting it can hold.
    void refused(const QString& caption, const QString& why);

private:
    /// Makes `change` to the session; where the record refuses it, says why
    /// under `caption`.
    void changeSession(const QString& caption, const std::function<void()>& change);
    /// After every change of the session's estimates: what happened follows
    /// them, then the panels hear of it.
    void recomputed(bool groupsAnew);
    /// The line as entered, in the ohms of the values shown.
    void locateOnLine();
    void applyRemembered();
    /// The group a record is opened for: its first current, else its first.
    int usualGroup() const;

    std::unique_ptr<recording::RecordingSession> session_;
    std::unique_ptr<analysis::SessionEvents> events_;
    TimeView* time_;
    platform::Desktop& desktop_;
    int group_ = 0;
    std::vector<std::size_t> channels_;
    QSet<QString> hiddenPanes_;
    QString statusFilter_;
    bool allStatus_ = false;
    std::optional<std::size_t> chosenStatus_;
    bool fromTrigger_ = false;
    std::optional<analysis::LineModel> line_;
    std::optional<LineTexts> lineTexts_;
    /// The values the line's ohms were entered in.
    comtrade::ValueBasis lineBasis_ = comtrade::ValueBasis::AsRecorded;
    QString lineProblem_;
    /// The station as its text reads without a code page named, which the
    /// code page is remembered under.
    QString codePageStation_;
};

}  // namespace trivane::app
