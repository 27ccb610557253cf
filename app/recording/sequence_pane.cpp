// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/sequence_pane.h"

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/trace_plot.h"

namespace trivane::app {
namespace {

const QColor kZeroColour(0x44, 0x44, 0x44);
const QColor kPositiveColour(0x2e, 0x7d, 0x32);
const QColor kNegativeColour(0x8e, 0x24, 0xaa);
const QColor kUnbalanceColour(0xef, 0x6c, 0x00);

}  // namespace

SequencePane::SequencePane(RecordView& record, QObject* parent)
    : EstimatePane(record, QStringLiteral("sequence"), QStringLiteral("Sequence Components"),
                   parent) {
    draw();
    connect(&record_, &RecordView::estimatesChanged, this, &SequencePane::draw);
    connect(&record_, &RecordView::groupChosen, this, &SequencePane::draw);
}

void SequencePane::draw() {
    const recording::ChannelGroup* chosen = record_.chosen();
    if (chosen == nullptr) {
        return;
    }
    const recording::RecordingSession& session = record_.session();
    const recording::SequenceSeries& s =
        session.sequence(static_cast<std::size_t>(record_.chosenGroup()));
    // "|I0|": the digit is an argument of its own, or "%10" would be read as
    // the tenth placeholder.
    const auto magnitudeOf = [name = recordText(chosen->name)](int sequence) {
        return QStringLiteral("|%1%2|").arg(name, QString::number(sequence));
    };
    pane_->setTraces(
        {{magnitudeOf(0), kZeroColour, &s.seconds, &s.zero},
         {magnitudeOf(1), kPositiveColour, &s.seconds, &s.positive},
         {magnitudeOf(2), kNegativeColour, &s.seconds, &s.negative},
         {QStringLiteral("unbalance"), kUnbalanceColour, &s.seconds, &s.unbalance, true}},
        unitOf(*chosen, session.source().config), QStringLiteral("ratio"));
}

}  // namespace trivane::app
