// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/waveform_panes.h"

#include <string_view>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/trace_plot.h"
#include "formats/phase_styles.h"

namespace trivane::app {
namespace {

// The colour every picture gives phase `p`, so that waveform and diagram
// read alike. The waveforms stay solid: dashes along a trace of a few
// samples per pixel would break it into noise.
QColor phaseColour(std::size_t p) {
    const std::string_view colour = kPhaseStyles[p].line.colour;
    return QColor::fromString(QLatin1String(colour.data(), static_cast<qsizetype>(colour.size())));
}

}  // namespace

WaveformPanes::WaveformPanes(RecordView& record, QObject* parent)
    : PaneSet(parent), record_(record) {
    makePanes();
    connect(&record_, &RecordView::groupsChanged, this, &WaveformPanes::makePanes);
    connect(&record_, &RecordView::estimatesChanged, this, &WaveformPanes::drawPanes);
    connect(&record_, &RecordView::paneShown, this, [this](const QString& key, bool shown) {
        for (TracePlot* pane : panes_) {
            if (pane->property(kPaneKey).toString() == key) {
                pane->setVisible(shown);
            }
        }
    });
}

std::vector<QWidget*> WaveformPanes::panes() const {
    return {panes_.begin(), panes_.end()};
}

void WaveformPanes::makePanes() {
    for (TracePlot* pane : panes_) {
        dropPane(pane);
    }
    panes_.clear();
    const auto& groups = record_.session().groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const QString name = recordText(groups[g].name);
        auto* pane = new TracePlot(record_.time(), name, nullptr);
        pane->setObjectName(QStringLiteral("waveform%1").arg(g));
        pane->setWindowTitle(name);
        pane->setFocusPolicy(Qt::StrongFocus);
        // Made anew with the groups, hidden where the one before was.
        const QString key = RecordView::groupPane(groups[g]);
        pane->setProperty(kPaneKey, key);
        if (!record_.showsPane(key)) {
            pane->hide();
        }
        connect(pane, &TracePlot::cursorMoved, &record_, &RecordView::moveCursorToTime);
        panes_.push_back(pane);
    }
    drawPanes();
    emit panesChanged();
}

void WaveformPanes::drawPanes() {
    const recording::RecordingSession& session = record_.session();
    const comtrade::RecordConfig& config = session.source().config;
    const comtrade::HeldSamples& samples = session.samples();
    for (std::size_t g = 0; g < panes_.size(); ++g) {
        const recording::ChannelGroup& group = session.groups()[g];
        std::vector<Trace> traces;
        for (std::size_t p = 0; p < 3; ++p) {
            traces.push_back({recordText(config.analog[group.channels[p]].name), phaseColour(p),
                              &samples.seconds, &samples.analog[group.channels[p]], false});
        }
        panes_[g]->setTraces(std::move(traces), unitOf(group, config));
    }
}

}  // namespace trivane::app
