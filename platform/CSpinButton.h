// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include "platform/notify_event.h"

class QPainter;
class QTimer;

/// A narrow up/down button: the upper half fires OnUpClick, the lower half
/// OnDownClick, when the mouse button is released over it. A half held down
/// repeats its event 400 ms after the press and then every 100 ms. It never
/// takes the keyboard focus.
class TCSpinButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInitialRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 100;

    explicit TCSpinButton(QWidget* parent = nullptr);

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Half { None, Up, Down };

    Half halfAt(const QPoint& position) const;
    void fire(Half half);
    void repeat();
    void cancelPress();
    void drawHalf(QPainter& painter, Half half, const QRect& area) const;

    QTimer* repeatTimer_;
    Half pressed_ = Half::None;
    bool pointerOverPressed_ = false;
};
