// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>

#include "app/recording/record_choices.h"

class QComboBox;
class QLabel;

namespace trivane::app {

/// Asks which of the record's analog channels are phases A, B and C of one
/// current or voltage, and which (if any) is its neutral. OK keeps the dialog
/// open and says what is wrong while a channel is chosen twice.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    /// `channels`: the analog channels' names, in the record's order.
    GroupDialog(const QStringList& channels, const std::optional<FormedGroup>& shown,
                QWidget* parent);

    FormedGroup group() const;

    /// For the tests and the window: choose without the mouse.
    void choose(const FormedGroup& group);

    void accept() override;

private:
    QComboBox* quantity_;
    std::array<QComboBox*, 3> phases_{};
    QComboBox* neutral_;
    QLabel* problem_;
};

}  // namespace trivane::app
