// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;
class QEvent;

namespace trivane::app {

/// Lets Enter and Return press a focused push button, as Space does; Qt's
/// buttons outside a dialog take only Space.
class EnterPressesButton : public QObject {
    Q_OBJECT
public:
    EnterPressesButton(const QList<QAbstractButton*>& buttons, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace trivane::app
