// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstddef>
#include <vector>

#include "comtrade/config.h"
#include "recording/held_windows.h"

class QSplitter;

namespace trivane::app {

class TimeView;
class TracePlot;

/// Single analog channels, each as a trace in a pane of its own: a neutral,
/// a polarising voltage, a frequency, or every channel of a record whose
/// phasors are not estimated. The panes go into `plots` above `below`.
class ChannelTraces : public QObject {
    Q_OBJECT
public:
    ChannelTraces(TimeView& view, QSplitter& plots, QWidget& below, QObject* parent);

    /// Shows or hides channel `channel`'s pane.
    void show(std::size_t channel, bool shown, const comtrade::RecordConfig& config,
              const comtrade::HeldSamples& samples);
    bool shows(std::size_t channel) const;
    /// The channels shown, in the record's order.
    std::vector<std::size_t> shown() const;
    /// Draws every pane again from `samples` (after the values changed).
    void refresh(const comtrade::RecordConfig& config, const comtrade::HeldSamples& samples);
    /// The pane of `channel`; null where it is not shown.
    TracePlot* pane(std::size_t channel) const;

signals:
    void cursorMoved(double seconds);

private:
    void draw(std::size_t channel, TracePlot& plot, const comtrade::RecordConfig& config,
              const comtrade::HeldSamples& samples) const;

    TimeView& view_;
    QSplitter& plots_;
    QWidget& below_;
    struct Pane {
        std::size_t channel;
        TracePlot* plot;
    };
    std::vector<Pane> panes_;  ///< in the record's order
};

}  // namespace trivane::app
