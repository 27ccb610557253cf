// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace trivane::app {

class TimeView;

/// One status channel over the record: its value at the first sample and the
/// times at which it changes (each change flips it).
struct StatusLine {
    QString name;
    bool initial = false;
    std::vector<double> changes;  ///< seconds, in order

    /// The value at `seconds`: a change at exactly that time has happened.
    bool valueAt(double seconds) const;
};

/// The status channels as logic traces on the time axis the waveforms use,
/// with the cursor and the trigger, each channel's name on the left and its
/// value at the cursor on the right. A click moves the cursor.
class StatusPlot : public QWidget {
    Q_OBJECT
public:
    StatusPlot(TimeView& view, QWidget* parent);

    void setLines(std::vector<StatusLine> lines);
    const std::vector<StatusLine>& lines() const { return lines_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cursorMoved(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect plotArea() const;
    double xOf(double seconds) const;
    int rowHeight() const;

    TimeView& view_;
    std::vector<StatusLine> lines_;
};

}  // namespace trivane::app
