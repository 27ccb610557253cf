// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/stale_results.h"

#include <QLabel>
#include <QPointer>
#include <utility>

#include "controls/ZemSpinEdit.h"

namespace trivane::app {

// Greys the result labels at the first input change after a Calculate and puts their own palettes
// back at the next Calculate or Clear. Two flags steer this: one says whether results are on show,
// the other whether they are greyed, and greying needs the first set and the second clear.
StaleResultsMarker::StaleResultsMarker(const QList<TZemSpinEdit*>& inputs,
                                       const QList<QLabel*>& results, QObject* parent)
    : QObject(parent), results_(results) {
    for (TZemSpinEdit* input : inputs) {
        // The control has one OnChange slot: whoever set it first is still
        // called, and a marker already destroyed is skipped.
        input->OnChange = [previous = std::move(input->OnChange),
                           marker = QPointer<StaleResultsMarker>(this)](QObject* sender) {
            if (previous) {
                previous(sender);
            }
            if (marker) {
                marker->inputChanged();
            }
        };
    }
}

void StaleResultsMarker::markCalculated() {
    resultsShown_ = true;
    restoreColours();
}

void StaleResultsMarker::markCleared() {
    // With no results on show, input changes before the next Calculate grey nothing.
    resultsShown_ = false;
    restoreColours();
}

void StaleResultsMarker::inputChanged() {
    // The second test protects the saved palettes: another change while greyed would save the grey
    // ones as the labels' own, and restoring would leave the texts grey.
    if (!resultsShown_ || stale_) {
        return;
    }
    stale_ = true;
    ownPalettes_.clear();
    for (QLabel* text : results_) {
        ownPalettes_.push_back(text->palette());
        QPalette greyed = text->palette();
        greyed.setColor(QPalette::WindowText, staleTextColour());
        text->setPalette(greyed);
        text->setAccessibleDescription(QStringLiteral("Out of date: the inputs changed"));
    }
}

void StaleResultsMarker::restoreColours() {
    if (!stale_) {
        return;
    }
    stale_ = false;
    // Palettes were saved in label order, so the same index pairs them.
    for (qsizetype i = 0; i < results_.size(); ++i) {
        results_[i]->setPalette(ownPalettes_[i]);
        results_[i]->setAccessibleDescription(QString());
    }
    ownPalettes_.clear();
}

}  // namespace trivane::app
