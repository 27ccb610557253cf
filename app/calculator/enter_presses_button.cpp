// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/calculator/enter_presses_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace trivane::app {

EnterPressesButton::EnterPressesButton(const QList<QAbstractButton*>& buttons, QObject* parent)
    : QObject(parent) {
    for (QAbstractButton* button : buttons) {
        button->installEventFilter(this);
    }
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier; any other modifier makes
    // it a different command.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!enter || !plain || button == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    // One press for one keystroke: a held key does not repeat Exit or Clear.
    if (!key->isAutoRepeat() && button->isEnabled()) {
        button->click();
    }
    return true;
}

}  // namespace trivane::app
