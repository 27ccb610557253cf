// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLabel;

namespace trivane::app {

/// Lets assistive software read the window's result texts: each speaks under
/// its fixed accessible name and offers the text it shows as its value.
/// Owned by the window, as its child.
class ResultAccessibility : public QObject {
    Q_OBJECT
public:
    ResultAccessibility(const QList<QLabel*>& results, QObject* parent);

    /// Tells assistive software which results now show another value; the
    /// window calls it whenever a command has rewritten them.
    void announceChangedValues();

private:
    struct Announced {
        QLabel* text;
        QString value;
    };
    QList<Announced> results_;
};

}  // namespace trivane::app
