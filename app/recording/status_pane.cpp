// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/status_pane.h"

#include "analysis/status_events.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/status_plot.h"

namespace trivane::app {

StatusPane::StatusPane(RecordView& record, QObject* parent)
    : PaneSet(parent), record_(record), plot_(new StatusPlot(record.time(), nullptr)) {
    plot_->setObjectName(QStringLiteral("status"));
    plot_->setWindowTitle(QStringLiteral("Status"));
    connect(plot_, &StatusPlot::cursorMoved, &record_, &RecordView::moveCursorToTime);
    connect(plot_, &StatusPlot::channelChosen, &record_,
            [this](std::size_t channel) { record_.chooseStatus(channel); });
    filter();
    connect(&record_, &RecordView::statusFilterChanged, this, &StatusPane::filter);
    connect(&record_, &RecordView::statusChosen, this,
            [this] { plot_->setChosen(record_.chosenStatus()); });
}

StatusPane::~StatusPane() {
    // Where the column never took it in, nobody else will delete it.
    if (plot_ != nullptr && plot_->parent() == nullptr) {
        delete plot_;
    }
}

std::vector<QWidget*> StatusPane::panes() const {
    if (record_.session().source().config.status.empty()) {
        return {};
    }
    return {plot_.data()};
}

void StatusPane::filter() {
    const comtrade::RecordConfig& config = record_.session().source().config;
    const analysis::StatusHistory& history = record_.events().status();
    std::vector<StatusLine> lines(config.status.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k].channel = k;
        lines[k].name = recordText(config.status[k].name);
        lines[k].initial = k < history.initial.size() && history.initial[k];
    }
    for (const analysis::StatusChange& change : history.changes) {
        lines[change.channel].changes.push_back(change.seconds);
    }
    std::vector<StatusLine> shown;
    for (StatusLine& line : lines) {
        if ((record_.showsUnchangingStatus() || !line.changes.empty()) &&
            record_.listsStatus(line.channel)) {
            shown.push_back(std::move(line));
        }
    }
    plot_->setLines(std::move(shown));
    plot_->setChosen(record_.chosenStatus());
}

}  // namespace trivane::app
