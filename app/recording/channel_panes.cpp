// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/channel_panes.h"

#include <algorithm>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/trace_plot.h"

namespace trivane::app {
namespace {

const QColor kChannelColour(0x15, 0x65, 0xc0);

}  // namespace

ChannelPanes::ChannelPanes(RecordView& record, QObject* parent) : PaneSet(parent), record_(record) {
    for (const std::size_t channel : record_.shownChannels()) {
        show(channel, true);
    }
    connect(&record_, &RecordView::channelShown, this, [this](std::size_t channel, bool shown) {
        show(channel, shown);
        emit panesChanged();
    });
    connect(&record_, &RecordView::estimatesChanged, this, &ChannelPanes::drawAll);
}

std::vector<QWidget*> ChannelPanes::panes() const {
    std::vector<QWidget*> panes;
    for (const Pane& p : panes_) {
        panes.push_back(p.plot);
    }
    return panes;
}

TracePlot* ChannelPanes::pane(std::size_t channel) const {
    const auto found = std::find_if(panes_.begin(), panes_.end(),
                                    [channel](const Pane& p) { return p.channel == channel; });
    return found != panes_.end() ? found->plot : nullptr;
}

void ChannelPanes::show(std::size_t channel, bool shown) {
    const auto at = std::find_if(panes_.begin(), panes_.end(),
                                 [channel](const Pane& p) { return p.channel >= channel; });
    if (!shown) {
        if (at != panes_.end() && at->channel == channel) {
            dropPane(at->plot);
            panes_.erase(at);
        }
        return;
    }
    const QString name = recordText(record_.session().source().config.analog[channel].name);
    auto* plot = new TracePlot(record_.time(), name, nullptr);
    plot->setObjectName(QStringLiteral("channel%1").arg(channel));
    plot->setWindowTitle(name);
    plot->setFocusPolicy(Qt::StrongFocus);
    connect(plot, &TracePlot::cursorMoved, &record_, &RecordView::moveCursorToTime);
    panes_.insert(at, {channel, plot});
    draw(channel, *plot);
}

void ChannelPanes::drawAll() {
    for (const Pane& p : panes_) {
        draw(p.channel, *p.plot);
    }
}

void ChannelPanes::draw(std::size_t channel, TracePlot& pane) const {
    const recording::RecordingSession& session = record_.session();
    const comtrade::AnalogChannel& c = session.source().config.analog[channel];
    pane.setTraces({{recordText(c.name), kChannelColour, &session.samples().seconds,
                     &session.samples().analog[channel], false}},
                   recordText(c.unit));
}

}  // namespace trivane::app
