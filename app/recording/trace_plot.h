// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "app/recording/time_plot.h"

class QPainter;

namespace trivane::app {

class TimeView;

/// One line of a plot: values against seconds, both owned elsewhere and kept
/// alive while the plot shows them.
struct Trace {
    QString label;
    QColor colour;
    const std::vector<double>* seconds = nullptr;
    const std::vector<double>* values = nullptr;
    /// Scaled against the axis on the right (for a ratio beside magnitudes).
    bool rightAxis = false;
};

/// Whether the time from sample `i` - 1 to `i` (from 1) is a jump, as where a
/// record's segments meet: far longer than the steps on either side of it. A
/// change of sampling rate is no jump, for the steps after it are as long. A
/// trace's line breaks there, so that no line is drawn over time not recorded.
bool timeJumpsBefore(const std::vector<double>& seconds, std::size_t i);

/// Traces against the record's time axis, with the cursor and its estimate
/// window shaded. Drawn with QPainter: each
/// pixel column draws the least and greatest value it covers, so a record of
/// any length costs one pass over the samples in view, and the traces are
/// kept as a picture that a cursor move only draws over.
/// The mouse wheel zooms, with Ctrl the values; a drag pans (or moves the cursor when it starts on
/// the cursor), a double click shows the whole record again.
class TracePlot : public TimePlot {
    Q_OBJECT
public:
    TracePlot(TimeView& view, const QString& title, QWidget* parent);

    void setTraces(std::vector<Trace> traces, const QString& leftUnit,
                   const QString& rightUnit = QString());

    const std::vector<Trace>& traces() const { return traces_; }

    /// The values the left axis spans, zoom included.
    std::pair<double, double> valueRange() const { return {shown(left_).low, shown(left_).high}; }
    /// The left axis' tick labels as drawn, lowest first, for the plot's
    /// present height.
    QStringList valueTickTexts() const;
    /// Zooms the value axes by `factor` (below 1: in) about their middle.
    void zoomValues(double factor);
    /// Shows every value of the record again.
    void fitValues();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The user dragged or clicked the cursor to `seconds`.
    void cursorMoved(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Scale {
        double low = -1.0;
        double high = 1.0;
    };
    Scale shown(const Scale& fitted) const;
    /// The axes, legend and traces, without the cursor.
    void paintTraces(QPainter& painter) const;
    void drawTraces();
    void drawTrace(QPainter& painter, const Trace& trace, const Scale& scale) const;
    void drawAxes(QPainter& painter) const;
    void drawLegend(QPainter& painter) const;
    void invalidate();

    TimeView& view_;
    QString title_;
    std::vector<Trace> traces_;
    QString leftUnit_;
    QString rightUnit_;
    Scale left_;
    Scale right_;
    double valueZoom_ = 1.0;
    QPixmap picture_;
    bool pictureStale_ = true;
    enum class Drag { None, Pan, Cursor } drag_ = Drag::None;
    double dragFromX_ = 0.0;
    double pressX_ = 0.0;
};

}  // namespace trivane::app
