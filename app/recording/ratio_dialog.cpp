// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/ratio_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "app/recording/dialog_foot.h"

namespace trivane::app {
namespace {

// In the user's notation or with a point, as numbers are pasted from anywhere.
std::optional<double> numberIn(const QString& typed) {
    bool ok = false;
    double value = QLocale().toDouble(typed.trimmed(), &ok);
    if (!ok) {
        value = QLocale::c().toDouble(typed.trimmed(), &ok);
    }
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

RatioDialog::RatioDialog(std::vector<Row> rows, const QString& why, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
    setWindowTitle(QStringLiteral("Transformer Ratios"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(why, this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    int line = 0;
    for (const QString& heading :
         {QStringLiteral("Channel"), QStringLiteral("Primary"), QStringLiteral("Secondary"),
          QStringLiteral("Values recorded as")}) {
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(heading), this), 0, line++);
    }
    int at = 1;
    for (const Row& row : rows_) {
        Fields fields{new QLineEdit(this), new QLineEdit(this), new QComboBox(this)};
        fields.primary->setObjectName(QStringLiteral("primary%1").arg(row.channel));
        fields.secondary->setObjectName(QStringLiteral("secondary%1").arg(row.channel));
        fields.recordedAs->setObjectName(QStringLiteral("recordedAs%1").arg(row.channel));
        fields.recordedAs->addItem(QStringLiteral("Primary"), int(comtrade::Scaling::Primary));
        fields.recordedAs->addItem(QStringLiteral("Secondary"), int(comtrade::Scaling::Secondary));
        fields.recordedAs->setCurrentIndex(fields.recordedAs->findData(int(row.recordedAs)));
        // What is held, so that OK keeps it rather than clears it.
        if (row.primary && row.secondary) {
            QLocale shown;
            shown.setNumberOptions(QLocale::OmitGroupSeparator);
            fields.primary->setText(shown.toString(*row.primary, 'g', 12));
            fields.secondary->setText(shown.toString(*row.secondary, 'g', 12));
        }
        const QString label =
            row.unit.isEmpty() ? row.name : QStringLiteral("%1 (%2)").arg(row.name, row.unit);
        grid->addWidget(new QLabel(label, this), at, 0);
        grid->addWidget(fields.primary, at, 1);
        grid->addWidget(fields.secondary, at, 2);
        grid->addWidget(fields.recordedAs, at, 3);
        fields_.push_back(fields);
        ++at;
    }
    layout->addLayout(grid);
    problem_ = addDialogFoot(*this, *layout);
}

void RatioDialog::fill(std::size_t channel, const QString& primary, const QString& secondary,
                       comtrade::Scaling recordedAs) {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].channel == channel) {
            fields_[r].primary->setText(primary);
            fields_[r].secondary->setText(secondary);
            fields_[r].recordedAs->setCurrentIndex(
                fields_[r].recordedAs->findData(int(recordedAs)));
        }
    }
}

void RatioDialog::accept() {
    std::vector<GivenRatio> ratios;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Fields& f = fields_[r];
        const QString primaryText = f.primary->text().trimmed();
        const QString secondaryText = f.secondary->text().trimmed();
        if (primaryText.isEmpty() && secondaryText.isEmpty() && !everyRow_) {
            continue;
        }
        const std::optional<double> primary = numberIn(primaryText);
        const std::optional<double> secondary = numberIn(secondaryText);
        if (!primary || !secondary || !(*primary > 0.0) || !(*secondary > 0.0)) {
            sayProblem(*problem_, QStringLiteral("%1: a ratio needs a positive primary and a "
                                                 "positive secondary value.")
                                      .arg(rows_[r].name));
            return;
        }
        ratios.push_back({rows_[r].channel, *primary, *secondary,
                          static_cast<comtrade::Scaling>(f.recordedAs->currentData().toInt())});
    }
    ratios_ = std::move(ratios);
    QDialog::accept();
}

}  // namespace trivane::app
