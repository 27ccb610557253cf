// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/session_events.h"

#include <string>
#include <utility>

namespace trivane::analysis {

SessionEvents::SessionEvents(const recording::RecordingSession& session) : session_(session) {
    // A data file cut short shows what it holds, its status channels too;
    // the samples' own reading says where it breaks off.
    std::string statusBreaksOff;
    status_ = readStatusHistory(session_.source(), &statusBreaksOff);
    refresh();
}

void SessionEvents::refresh() {
    // The window starts at A-B-C: a rotation turned from it is the user's,
    // and replaces the record's own.
    settings_.rotationGiven = session_.rotation() != PhaseRotation::ABC;
    events_ = session_.estimates()
                  ? summariseEvents(session_.analysis(), session_.estimatedSamples(), settings_)
                  : EventSummary{};
}

void SessionEvents::setLine(std::optional<LineModel> line) {
    settings_.line = std::move(line);
    refresh();
}

}  // namespace trivane::analysis
