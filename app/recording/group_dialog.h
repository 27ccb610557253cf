// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <vector>

#include "app/recording/record_choices.h"

class QComboBox;
class QLabel;

namespace trivane::app {

/// Asks which of the record's analog channels are phases A, B and C of one
/// current or voltage, and which (if any) is its neutral. The phases start
/// as the first three channels in the quantity's units. OK keeps the dialog
/// open and says what is wrong while a channel is chosen twice.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    struct Channel {
        QString name;
        QString unit;
    };
    /// `channels`: the analog channels, in the record's order.
    GroupDialog(const std::vector<Channel>& channels, const std::optional<FormedGroup>& shown,
                QWidget* parent);

    FormedGroup group() const;

    /// For the tests and the window: choose without the mouse.
    void choose(const FormedGroup& group);

    void accept() override;

private:
    /// The phases as the first three channels in the chosen quantity's units.
    void guessPhases();

    std::vector<Channel> channels_;
    QComboBox* quantity_;
    std::array<QComboBox*, 3> phases_{};
    QComboBox* neutral_;
    QLabel* problem_;
};

}  // namespace trivane::app
