// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>

class QLabel;
class TZemSpinEdit;

namespace trivane::app {

/// Greys the result texts once an input's value changes after a Calculate,
/// so that nobody reads results that no longer belong to the inputs; the next
/// Calculate or Clear shows them normally again.
class StaleResultsMarker : public QObject {
    Q_OBJECT
public:
    /// Watches `inputs` (through their OnChange, keeping any handler already
    /// there) and marks `results`.
    StaleResultsMarker(const QList<TZemSpinEdit*>& inputs, const QList<QLabel*>& results,
                       QObject* parent);

    /// A Calculate showed results made from the present inputs.
    void markCalculated();
    /// Clear hid the results.
    void markCleared();
    /// Shown results no longer belong to the inputs.
    bool isStale() const { return stale_; }

    /// The text colour of stale results: plainly grey, yet above 4.5:1 on white.
    static QColor staleTextColour() { return {0x76, 0x76, 0x76}; }

private:
    void inputChanged();
    void restoreColours();

    QList<QLabel*> results_;
    QList<QPalette> ownPalettes_;  // the texts' palettes while they are greyed
    bool resultsShown_ = false;
    bool stale_ = false;
};

}  // namespace trivane::app
