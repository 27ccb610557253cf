// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "analysis/event_summary.h"
#include "analysis/fault_location.h"
#include "analysis/status_events.h"
#include "recording/recording_session.h"

namespace trivane::analysis {

/// What happened in the record a session shows, in the values it shows:
/// faults, sags, the trigger, and every change of its status channels.
/// The session knows nothing of this; whoever changes the session's
/// estimates calls refresh() so that the summary follows them.
class SessionEvents {
public:
    /// Reads the status channels once. The session must outlive this object.
    /// Throws RecordError.
    explicit SessionEvents(const recording::RecordingSession& session);

    /// Summarises the session's estimates as they are now.
    void refresh();

    const EventSummary& events() const { return events_; }
    const EventSummarySettings& settings() const { return settings_; }
    /// The line faults are located on; empty: no location.
    void setLine(std::optional<LineModel> line);
    /// Each status channel's first value and every change.
    const StatusHistory& status() const { return status_; }

private:
    const recording::RecordingSession& session_;
    EventSummarySettings settings_;
    EventSummary events_;
    StatusHistory status_;
};

}  // namespace trivane::analysis
