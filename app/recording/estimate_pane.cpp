// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/estimate_pane.h"

#include "app/recording/record_view.h"
#include "app/recording/trace_plot.h"

namespace trivane::app {

EstimatePane::EstimatePane(RecordView& record, const QString& key, const QString& title,
                           QObject* parent)
    : PaneSet(parent), record_(record), pane_(new TracePlot(record.time(), QString(), nullptr)) {
    pane_->setObjectName(key);
    pane_->setWindowTitle(title);
    pane_->setFocusPolicy(Qt::StrongFocus);
    pane_->setProperty(kPaneKey, key);
    connect(&record_, &RecordView::paneShown, this, [this](const QString& shownKey, bool shown) {
        if (shownKey != pane_->property(kPaneKey).toString()) {
            return;
        }
        if (pane_->parentWidget() != nullptr || !shown) {
            pane_->setVisible(shown);
        } else {
            // Out of the column, shown only once the column takes it again.
            pane_->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    });
    connect(pane_, &TracePlot::cursorMoved, &record_, &RecordView::moveCursorToTime);
    // Whether there is a pane changes only with the groups.
    connect(&record_, &RecordView::groupsChanged, this, &EstimatePane::panesChanged);
}

EstimatePane::~EstimatePane() {
    // Where the column never took it in, nobody else will delete it.
    if (pane_ != nullptr && pane_->parent() == nullptr) {
        delete pane_;
    }
}

std::vector<QWidget*> EstimatePane::panes() const {
    if (!record_.session().estimates()) {
        return {};
    }
    return {pane_.data()};
}

}  // namespace trivane::app
