// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CSpinButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>

TCSpinButton::TCSpinButton(QWidget* parent) : QWidget(parent), repeatTimer_(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    connect(repeatTimer_, &QTimer::timeout, this, &TCSpinButton::repeat);
    // A press whose release will go elsewhere (a message box opened by a
    // handler, another window raised) must not keep repeating.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!isActiveWindow()) {
            cancelPress();
        }
    });
}

QSize TCSpinButton::sizeHint() const {
    // The size the spin-edit gives it: a narrow strip as tall as one text line.
    return {15, 21};
}

TCSpinButton::Half TCSpinButton::halfAt(const QPoint& position) const {
    if (!rect().contains(position)) {
        return Half::None;
    }
    return position.y() < height() / 2 ? Half::Up : Half::Down;
}

void TCSpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    cancelPress();
    pressed_ = halfAt(event->position().toPoint());
    if (pressed_ == Half::None) {
        return;
    }
    pointerOverPressed_ = true;
    repeatTimer_->start(kInitialRepeatDelayMs);
    update();
}

void TCSpinButton::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ == Half::None) {
        return;
    }
    const bool over = halfAt(event->position().toPoint()) == pressed_;
    if (over != pointerOverPressed_) {
        pointerOverPressed_ = over;
        update();
    }
}

void TCSpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ == Half::None) {
        event->ignore();
        return;
    }
    const Half released = pressed_;
    const bool over = halfAt(event->position().toPoint()) == released;
    cancelPress();
    if (over) {
        fire(released);
    }
}

void TCSpinButton::changeEvent(QEvent* event) {
    // A disabled button gets no release, so its press ends here.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        cancelPress();
    }
    QWidget::changeEvent(event);
}

void TCSpinButton::repeat() {
    repeatTimer_->setInterval(kRepeatIntervalMs);
    if (pointerOverPressed_) {
        // Last: the handler may disable or even delete this button.
        fire(pressed_);
    }
}

void TCSpinButton::cancelPress() {
    repeatTimer_->stop();
    if (pressed_ != Half::None) {
        pressed_ = Half::None;
        pointerOverPressed_ = false;
        update();
    }
}

void TCSpinButton::fire(Half half) {
    // A copy, so that a handler which deletes this button does not destroy
    // itself while it runs.
    const TNotifyEvent handler = half == Half::Up ? OnUpClick : OnDownClick;
    if (handler) {
        handler(this);
    }
}

void TCSpinButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int upperHeight = height() / 2;
    drawHalf(painter, Half::Up, QRect(0, 0, width(), upperHeight));
    drawHalf(painter, Half::Down, QRect(0, upperHeight, width(), height() - upperHeight));
}

void TCSpinButton::drawHalf(QPainter& painter, Half half, const QRect& area) const {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = area;
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (pressed_ == half && pointerOverPressed_) {
        option.state |= QStyle::State_Sunken;
    } else {
        option.state |= QStyle::State_Raised;
    }
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    style()->drawPrimitive(
        half == Half::Up ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown, &option,
        &painter, this);
}
