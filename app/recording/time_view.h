// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <optional>

namespace trivane::app {

/// The stretch of time that every plot of one record shows, and the cursor
/// they all draw, so that zooming one pane zooms them all.
class TimeView : public QObject {
    Q_OBJECT
public:
    TimeView(double firstSeconds, double lastSeconds, QObject* parent);

    double start() const { return start_; }
    double end() const { return end_; }
    double cursor() const { return cursor_; }
    /// Seconds the estimate window spans, ending at the cursor.
    double windowSeconds() const { return windowSeconds_; }

    /// Shows [start, end], kept within the record and at least a few
    /// microseconds wide.
    void setRange(double start, double end);
    /// The whole record.
    void reset();
    /// Zooms by `factor` (below 1 zooms in) around `centre`.
    void zoom(double factor, double centre);
    /// Moves the shown stretch by `seconds`.
    void pan(double seconds);
    /// Where `seconds` lies outside the stretch shown, the same width centred
    /// on it, so that a cursor moved by a key or a jump stays in sight.
    void follow(double seconds);

    void setCursor(double seconds, double windowSeconds);

    /// The recorder's trigger, marked on every pane; empty where the record
    /// does not place it.
    std::optional<double> trigger() const { return trigger_; }
    void setTrigger(std::optional<double> seconds);
    /// The second cursor measurements are taken against; empty: none.
    std::optional<double> reference() const { return reference_; }
    void setReference(std::optional<double> seconds);
    /// The time the axes count from: the first sample (0) or the trigger.
    double origin() const { return origin_; }
    void setOrigin(double seconds);

signals:
    void rangeChanged();
    void cursorChanged();

private:
    double first_;
    double last_;
    double start_;
    double end_;
    double cursor_ = 0.0;
    double windowSeconds_ = 0.0;
    std::optional<double> trigger_;
    std::optional<double> reference_;
    double origin_ = 0.0;
};

}  // namespace trivane::app
