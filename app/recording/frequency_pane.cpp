// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/frequency_pane.h"

#include "app/recording/record_view.h"
#include "app/recording/trace_plot.h"

namespace trivane::app {
namespace {

const QColor kMeasuredColour(0x15, 0x65, 0xc0);
const QColor kEstimatedColour(0x75, 0x75, 0x75);

}  // namespace

FrequencyPane::FrequencyPane(RecordView& record, QObject* parent)
    : PaneSet(parent), record_(record), pane_(new TracePlot(record.time(), QString(), nullptr)) {
    pane_->setObjectName(QStringLiteral("frequency"));
    pane_->setWindowTitle(QStringLiteral("Frequency"));
    pane_->setFocusPolicy(Qt::StrongFocus);
    pane_->setProperty(kPaneKey, QStringLiteral("frequency"));
    connect(&record_, &RecordView::paneShown, this, [this](const QString& key, bool shown) {
        if (key != pane_->property(kPaneKey).toString()) {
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
    draw();
    // Whether there is a pane changes only with the groups.
    connect(&record_, &RecordView::groupsChanged, this, &FrequencyPane::panesChanged);
    connect(&record_, &RecordView::estimatesChanged, this, &FrequencyPane::draw);
}

FrequencyPane::~FrequencyPane() {
    // Where the column never took it in, nobody else will delete it.
    if (pane_ != nullptr && pane_->parent() == nullptr) {
        delete pane_;
    }
}

std::vector<QWidget*> FrequencyPane::panes() const {
    if (!record_.session().estimates()) {
        return {};
    }
    return {pane_.data()};
}

void FrequencyPane::draw() {
    if (!record_.session().estimates()) {
        return;
    }
    // Where no window measures a frequency (a dead or too short record) the
    // measured line is simply absent: no frequency is drawn from noise.
    const recording::FrequencySeries& f = record_.session().frequencySeries();
    pane_->setTraces(
        {{QStringLiteral("measured"), kMeasuredColour, &f.seconds, &f.measuredHz},
         {QStringLiteral("estimated at"), kEstimatedColour, &f.seconds, &f.estimatedHz}},
        QStringLiteral("Hz"), QString());
}

}  // namespace trivane::app
