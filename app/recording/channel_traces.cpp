// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/channel_traces.h"

#include <QSplitter>
#include <algorithm>

#include "app/recording/trace_plot.h"

namespace trivane::app {
namespace {

const QColor kChannelColour(0x15, 0x65, 0xc0);

}  // namespace

ChannelTraces::ChannelTraces(TimeView& view, QSplitter& plots, QWidget& below, QObject* parent)
    : QObject(parent), view_(view), plots_(plots), below_(below) {}

bool ChannelTraces::shows(std::size_t channel) const {
    return pane(channel) != nullptr;
}

TracePlot* ChannelTraces::pane(std::size_t channel) const {
    const auto found = std::find_if(panes_.begin(), panes_.end(),
                                    [channel](const Pane& p) { return p.channel == channel; });
    return found != panes_.end() ? found->plot : nullptr;
}

std::vector<std::size_t> ChannelTraces::shown() const {
    std::vector<std::size_t> channels;
    for (const Pane& p : panes_) {
        channels.push_back(p.channel);
    }
    return channels;
}

void ChannelTraces::show(std::size_t channel, bool shown, const comtrade::RecordConfig& config,
                         const comtrade::HeldSamples& samples) {
    if (channel >= config.analog.size() || shown == shows(channel)) {
        return;
    }
    if (!shown) {
        const auto found = std::find_if(panes_.begin(), panes_.end(),
                                        [channel](const Pane& p) { return p.channel == channel; });
        // Out of the splitter at once; deleted once no event refers to it.
        found->plot->hide();
        found->plot->setParent(nullptr);
        found->plot->deleteLater();
        panes_.erase(found);
        return;
    }
    const QString name = QString::fromStdString(config.analog[channel].name);
    auto* plot = new TracePlot(view_, name, nullptr);
    plot->setObjectName(QStringLiteral("channel%1").arg(channel));
    plot->setFocusPolicy(Qt::StrongFocus);
    connect(plot, &TracePlot::cursorMoved, this, &ChannelTraces::cursorMoved);
    // In the record's order, above the pane that follows them.
    const auto after = std::find_if(panes_.begin(), panes_.end(),
                                    [channel](const Pane& p) { return p.channel > channel; });
    QWidget* const next = after != panes_.end() ? after->plot : &below_;
    plots_.insertWidget(plots_.indexOf(next), plot);
    panes_.insert(after, {channel, plot});
    draw(channel, *plot, config, samples);
}

void ChannelTraces::refresh(const comtrade::RecordConfig& config,
                            const comtrade::HeldSamples& samples) {
    for (const Pane& p : panes_) {
        draw(p.channel, *p.plot, config, samples);
    }
}

void ChannelTraces::draw(std::size_t channel, TracePlot& plot, const comtrade::RecordConfig& config,
                         const comtrade::HeldSamples& samples) const {
    const comtrade::AnalogChannel& c = config.analog[channel];
    plot.setTraces({{QString::fromStdString(c.name), kChannelColour, &samples.seconds,
                     &samples.analog[channel], false}},
                   QString::fromStdString(c.unit));
}

}  // namespace trivane::app
