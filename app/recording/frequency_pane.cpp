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
    : EstimatePane(record, QStringLiteral("frequency"), QStringLiteral("Frequency"), parent) {
    draw();
    connect(&record_, &RecordView::estimatesChanged, this, &FrequencyPane::draw);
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
