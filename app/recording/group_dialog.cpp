// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/group_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

#include "app/recording/dialog_foot.h"

namespace trivane::app {

namespace {

bool inUnitsOf(const QString& unit, recording::Quantity quantity) {
    static const QStringList kCurrent{QStringLiteral("a"), QStringLiteral("ka"),
                                      QStringLiteral("ma"), QStringLiteral("amp"),
                                      QStringLiteral("amps")};
    static const QStringList kVoltage{QStringLiteral("v"), QStringLiteral("kv"),
                                      QStringLiteral("mv"), QStringLiteral("volt"),
                                      QStringLiteral("volts")};
    return (quantity == recording::Quantity::Current ? kCurrent : kVoltage)
        .contains(unit.trimmed().toLower());
}

}  // namespace

GroupDialog::GroupDialog(const std::vector<Channel>& channels,
                         const std::optional<FormedGroup>& shown, QWidget* parent)
    : QDialog(parent), channels_(channels) {
    QStringList channelNames;
    for (const Channel& channel : channels_) {
        channelNames << channel.name;
    }
    setWindowTitle(QStringLiteral("Form a Group"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Choose the record's channels that are the three "
                                            "phases of one current or voltage."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    quantity_ = new QComboBox(this);
    quantity_->setObjectName(QStringLiteral("quantity"));
    quantity_->addItem(QStringLiteral("Current"), int(recording::Quantity::Current));
    quantity_->addItem(QStringLiteral("Voltage"), int(recording::Quantity::Voltage));
    form->addRow(QStringLiteral("Quantity:"), quantity_);
    const char* const names[3] = {"Phase A:", "Phase B:", "Phase C:"};
    for (std::size_t p = 0; p < 3; ++p) {
        phases_[p] = new QComboBox(this);
        phases_[p]->setObjectName(QStringLiteral("phase%1").arg(p));
        phases_[p]->addItems(channelNames);
        form->addRow(QString::fromLatin1(names[p]), phases_[p]);
    }
    neutral_ = new QComboBox(this);
    neutral_->setObjectName(QStringLiteral("neutral"));
    neutral_->addItem(QStringLiteral("None"));
    neutral_->addItems(channelNames);
    neutral_->setToolTip(QStringLiteral("Shown as a trace of its own beside the group"));
    form->addRow(QStringLiteral("Neutral:"), neutral_);
    layout->addLayout(form);
    problem_ = addDialogFoot(*this, *layout);
    guessPhases();
    connect(quantity_, &QComboBox::currentIndexChanged, this, &GroupDialog::guessPhases);
    if (shown) {
        choose(*shown);
    }
}

void GroupDialog::guessPhases() {
    const auto quantity = static_cast<recording::Quantity>(quantity_->currentData().toInt());
    std::vector<int> guess;
    for (std::size_t c = 0; c < channels_.size() && guess.size() < 3; ++c) {
        if (inUnitsOf(channels_[c].unit, quantity)) {
            guess.push_back(static_cast<int>(c));
        }
    }
    // Too few in those units: the first channels not taken, in their order.
    for (std::size_t c = 0; c < channels_.size() && guess.size() < 3; ++c) {
        if (std::find(guess.begin(), guess.end(), static_cast<int>(c)) == guess.end()) {
            guess.push_back(static_cast<int>(c));
        }
    }
    for (std::size_t p = 0; p < 3; ++p) {
        phases_[p]->setCurrentIndex(p < guess.size() ? guess[p] : -1);
    }
}

FormedGroup GroupDialog::group() const {
    FormedGroup group;
    group.quantity = static_cast<recording::Quantity>(quantity_->currentData().toInt());
    for (std::size_t p = 0; p < 3; ++p) {
        group.phases[p] = phases_[p]->currentText();
    }
    group.neutral = neutral_->currentIndex() > 0 ? neutral_->currentText() : QString();
    return group;
}

void GroupDialog::choose(const FormedGroup& group) {
    quantity_->setCurrentIndex(quantity_->findData(int(group.quantity)));
    for (std::size_t p = 0; p < 3; ++p) {
        const int index = phases_[p]->findText(group.phases[p]);
        if (index >= 0) {
            phases_[p]->setCurrentIndex(index);
        }
    }
    const int neutral = group.neutral.isEmpty() ? 0 : neutral_->findText(group.neutral);
    neutral_->setCurrentIndex(std::max(neutral, 0));
}

void GroupDialog::accept() {
    const FormedGroup chosen = group();
    QSet<QString> seen;
    for (const QString& phase : chosen.phases) {
        seen.insert(phase);
    }
    if (!chosen.neutral.isEmpty()) {
        seen.insert(chosen.neutral);
    }
    const qsizetype wanted = chosen.neutral.isEmpty() ? 3 : 4;
    if (chosen.phases[0].isEmpty() || seen.size() != wanted) {
        sayProblem(*problem_,
                   QStringLiteral("Each phase, and the neutral, needs a channel of its own."));
        return;
    }
    QDialog::accept();
}

}  // namespace trivane::app
