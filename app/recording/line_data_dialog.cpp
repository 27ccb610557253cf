// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/line_data_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/recording/dialog_foot.h"
#include "formats/line_text.h"
#include "platform/desktop.h"

namespace trivane::app {

using comtrade::ValueBasis;

namespace {

// A station's name may hold any character, "/" included, which settings
// would read as a group.
QString keyOf(const QString& station, const char* field) {
    return QStringLiteral("lines/%1/%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(station)), QLatin1String(field));
}

}  // namespace

std::optional<LineTexts> rememberedLine(const platform::Desktop& desktop, const QString& station) {
    const QVariant z1 = desktop.remembered(keyOf(station, "z1"));
    const QVariant z0 = desktop.remembered(keyOf(station, "z0"));
    const QVariant length = desktop.remembered(keyOf(station, "length"));
    if (!z1.isValid() || !z0.isValid() || !length.isValid()) {
        return std::nullopt;
    }
    const QString basis = desktop.remembered(keyOf(station, "basis")).toString();
    return LineTexts{z1.toString(), z0.toString(), length.toString(),
                     basis == QStringLiteral("primary")     ? ValueBasis::Primary
                     : basis == QStringLiteral("secondary") ? ValueBasis::Secondary
                                                            : ValueBasis::AsRecorded};
}

void rememberLine(platform::Desktop& desktop, const QString& station,
                  const std::optional<LineTexts>& line) {
    desktop.remember(keyOf(station, "z1"), line ? QVariant(line->z1) : QVariant());
    desktop.remember(keyOf(station, "z0"), line ? QVariant(line->z0) : QVariant());
    desktop.remember(keyOf(station, "length"), line ? QVariant(line->length) : QVariant());
    const QString basis = !line                                  ? QString()
                          : line->basis == ValueBasis::Primary   ? QStringLiteral("primary")
                          : line->basis == ValueBasis::Secondary ? QStringLiteral("secondary")
                                                                 : QStringLiteral("recorded");
    desktop.remember(keyOf(station, "basis"), line ? QVariant(basis) : QVariant());
}

LineDataDialog::LineDataDialog(const std::optional<LineTexts>& shown, ValueBasis shownBasis,
                               const std::vector<ValueBasis>& offered, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Line Data"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("The line the fault is located on: its impedances over the whole length "
                       "(magnitude@degrees or R+jX) in the ohms chosen, and its length with a "
                       "unit. Ohms entered in other values than those shown are converted "
                       "with the transformer ratios."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    z1_ = new QLineEdit(this);
    z1_->setObjectName(QStringLiteral("z1"));
    z1_->setPlaceholderText(QStringLiteral("32.4@84.3"));
    z0_ = new QLineEdit(this);
    z0_->setObjectName(QStringLiteral("z0"));
    z0_->setPlaceholderText(QStringLiteral("97.2@78"));
    length_ = new QLineEdit(this);
    length_->setObjectName(QStringLiteral("length"));
    length_->setPlaceholderText(QStringLiteral("80 km"));
    form->addRow(QStringLiteral("Z1:"), z1_);
    form->addRow(QStringLiteral("Z0:"), z0_);
    form->addRow(QStringLiteral("Length:"), length_);
    basis_ = new QComboBox(this);
    basis_->setObjectName(QStringLiteral("ohms"));
    for (const ValueBasis basis : offered) {
        basis_->addItem(basis == ValueBasis::Primary     ? QStringLiteral("Primary ohms")
                        : basis == ValueBasis::Secondary ? QStringLiteral("Secondary ohms")
                                                         : QStringLiteral("Recorded ohms"),
                        int(basis));
    }
    basis_->setCurrentIndex(std::max(0, basis_->findData(int(shown ? shown->basis : shownBasis))));
    form->addRow(QStringLiteral("Ohms:"), basis_);
    layout->addLayout(form);
    problem_ = addDialogFoot(*this, *layout);
    if (shown) {
        z1_->setText(shown->z1);
        z0_->setText(shown->z0);
        length_->setText(shown->length);
    }
}

LineTexts LineDataDialog::texts() const {
    return {z1_->text().trimmed(), z0_->text().trimmed(), length_->text().trimmed(),
            static_cast<ValueBasis>(basis_->currentData().toInt())};
}

void LineDataDialog::accept() {
    const LineTexts entered = texts();
    const LineReading reading =
        readLine({"Z1", entered.z1.toStdString()}, {"Z0", entered.z0.toStdString()},
                 {"Length", entered.length.toStdString()});
    if (!reading.model) {
        sayProblem(*problem_, QString::fromStdString(reading.problem));
        return;
    }
    line_ = reading.model;
    QDialog::accept();
}

}  // namespace trivane::app
