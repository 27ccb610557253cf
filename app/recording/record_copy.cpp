// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_copy.h"

#include "app/recording/cursor_figures.h"
#include "app/recording/cursor_samples.h"
#include "app/recording/cursor_text.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/status_event_rows.h"
#include "app/recording/time_view.h"

namespace trivane::app {

WindowContext windowContext(const RecordView& record) {
    const recording::RecordingSession& session = record.session();
    QString values = basisName(session.basis());
    if (session.rmsScaled()) {
        values += QStringLiteral(", the groups' samples multiplied by \u221A2");
    }
    return {recordText(session.source().configFile),
            cursorText(record).replace(QLatin1Char('\n'), QStringLiteral("; ")),
            filterName(session.filter()), values};
}

WindowCopy windowCopyOf(const RecordView& record) {
    const recording::RecordingSession& session = record.session();
    const comtrade::RecordConfig& config = session.source().config;
    WindowCopy copy;
    copy.context = windowContext(record);
    // Every group, so that the voltages come with the currents.
    for (std::size_t g = 0; g < session.groups().size(); ++g) {
        const recording::ChannelGroup& group = session.groups()[g];
        QStringList channels;
        for (const std::size_t channel : group.channels) {
            channels << recordText(config.analog[channel].name);
        }
        const CursorFigures figures = cursorFigures(record, g, false);
        copy.groups.push_back({recordText(group.name), channels.join(QStringLiteral(", ")),
                               unitOf(group, config), figures.rows, figures.none});
    }
    if (const QList<QStringList> measures = measureCells(record); !measures.isEmpty()) {
        copy.tables.push_back({measuredSpan(record), measures});
    }
    if (!config.status.empty()) {
        const std::vector<StatusEventRow> events = record.statusEvents();
        copy.tables.push_back(
            {events.empty() ? QStringLiteral("Status changes: none listed")
                            : QStringLiteral("Status changes"),
             statusEventCells(events, config, record.time().origin(), record.countsFromTrigger())});
    }
    copy.events = record.eventText();
    return copy;
}

}  // namespace trivane::app
