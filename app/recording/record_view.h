// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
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
#include "recording/recording_session.h"

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class TimeView;

/// One open record as its window shows it: the session and what happened in
/// it, the cursor and the reference cursor, the stretch of time in view, the
/// chosen group, the single channels and status channels shown, and the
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

    // What the phasors are estimated from and how.
    /// Index into the session's groups; 0 where it has none.
    int chosenGroup() const { return group_; }
    /// The chosen group; null where no phasors are estimated.
    const recording::ChannelGroup* chosen() const;
    void chooseGroup(int group);
    void chooseFilter(recording::PhasorFilter filter);
    void chooseBasis(comtrade::ValueBasis basis);
    /// Takes the samples as peaks that read RMS (multiplied by √2), or not.
    void chooseRmsScaled(bool rmsScaled);
    /// The sequence I1 is taken in; remembered for the station.
    void chooseRotation(PhaseRotation rotation);
    /// Makes `group` the group of its quantity (a neutral shown beside it),
    /// remembered for records laid out alike; false, having said why, where
    /// the record cannot be estimated so.
    bool formGroup(const FormedGroup& group);
    /// The group last formed for records laid out as this one.
    std::optional<FormedGroup> rememberedGroup() const;
    /// Gives the channels the ratios the user entered, for this view only.
    void giveRatios(const std::vector<GivenRatio>& ratios);

    // What happened.
    /// Locates faults on `line`, entered as `texts` (none: no location), and
    /// remembers it for the station's records.
    void setLine(const std::optional<analysis::LineModel>& line,
                 const std::optional<LineTexts>& texts);
    /// The line as last entered, to be shown again as written.
    const std::optional<LineTexts>& lineTexts() const { return lineTexts_; }
    /// What happened, as the summary text shows it.
    QString eventText() const;

    // What is shown beside the groups.
    /// Shows analog channel `channel` as a trace of its own, or hides it.
    void showChannel(std::size_t channel, bool shown);
    bool showsChannel(std::size_t channel) const;
    /// The channels shown on their own, in the record's order.
    const std::vector<std::size_t>& shownChannels() const { return channels_; }
    /// Shows only the status channels whose names hold `filter`; with `all`,
    /// also those that never change.
    void filterStatus(const QString& filter, bool all);
    const QString& statusFilter() const { return statusFilter_; }
    bool showsUnchangingStatus() const { return allStatus_; }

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
    void statusFilterChanged();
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
    void applyRemembered();
    /// The group a record is opened for: its first current, else its first.
    int usualGroup() const;

    std::unique_ptr<recording::RecordingSession> session_;
    std::unique_ptr<analysis::SessionEvents> events_;
    TimeView* time_;
    platform::Desktop& desktop_;
    int group_ = 0;
    std::vector<std::size_t> channels_;
    QString statusFilter_;
    bool allStatus_ = false;
    bool fromTrigger_ = false;
    std::optional<LineTexts> lineTexts_;
};

}  // namespace trivane::app
