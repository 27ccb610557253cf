// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/zones_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/recording/dialog_foot.h"

namespace trivane::app {
namespace {

using analysis::ZoneLoops;

// The loops' choices in the order the combo box lists them.
constexpr std::array<ZoneLoops, 3> kLoopChoices{ZoneLoops::Both, ZoneLoops::Ground,
                                                ZoneLoops::Phase};

QLineEdit* numberField(QWidget* parent, const QString& name, const QString& placeholder) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    // Room for a number of six or seven figures, not the whole dialog's width.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")) * 2);
    return field;
}

}  // namespace

ZonesDialog::ZonesDialog(const DistanceTexts& shown, const QString& ohms, bool lineEntered,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Distance Zones"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral(
            "The zones the R-X diagram draws and the loops are held to, in %1 ohms. A mho "
            "is the circle through its reach along its angle and back through the origin "
            "to its offset; a quadrilateral lies below its reactance line (the reach on "
            "the X axis, tilted by the tilt), between blinders along the line angle at "
            "\u00B1 the resistive reach, and above the directional line through the "
            "origin. A row left without numbers is not a zone; two rows of one name make "
            "one zone, one for the ground loops and one for the loops between phases.")
            .arg(ohms),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* grid = new QGridLayout;
    const QStringList headings{QStringLiteral("Zone"),
                               QStringLiteral("Loops"),
                               QStringLiteral("Shape"),
                               QStringLiteral("Reach (\u03A9)"),
                               QStringLiteral("Angle (\u00B0)"),
                               QStringLiteral("Offset (\u03A9)"),
                               QStringLiteral("R reach (\u03A9)"),
                               QStringLiteral("Tilt (\u00B0)")};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        grid->addWidget(new QLabel(headings[c], this), 0, static_cast<int>(c));
    }
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const QString prefix = QStringLiteral("zone%1").arg(r + 1);
        Row& row = rows_[r];
        row.name = new QLineEdit(this);
        row.name->setObjectName(prefix + QStringLiteral("Name"));
        row.name->setPlaceholderText(QStringLiteral("Z%1").arg(r + 1));
        row.name->setMaximumWidth(row.name->fontMetrics().horizontalAdvance(QStringLiteral("Z10")) *
                                  3);
        row.loops = new QComboBox(this);
        row.loops->setObjectName(prefix + QStringLiteral("Loops"));
        row.loops->addItems(
            {QStringLiteral("Both"), QStringLiteral("Ground"), QStringLiteral("Phase")});
        row.shape = new QComboBox(this);
        row.shape->setObjectName(prefix + QStringLiteral("Shape"));
        row.shape->addItems({QStringLiteral("Mho"), QStringLiteral("Quadrilateral")});
        row.reach = numberField(this, prefix + QStringLiteral("Reach"), QString());
        row.angle = numberField(this, prefix + QStringLiteral("Angle"), QString());
        row.offset = numberField(this, prefix + QStringLiteral("Offset"), QStringLiteral("0"));
        row.resistiveReach =
            numberField(this, prefix + QStringLiteral("ResistiveReach"), QString());
        row.tilt = numberField(this, prefix + QStringLiteral("Tilt"), QStringLiteral("0"));
        const std::array<QWidget*, 8> cells{row.name,  row.loops,  row.shape,          row.reach,
                                            row.angle, row.offset, row.resistiveReach, row.tilt};
        for (std::size_t c = 0; c < cells.size(); ++c) {
            grid->addWidget(cells[c], static_cast<int>(r) + 1, static_cast<int>(c));
        }
        connect(row.shape, &QComboBox::currentIndexChanged, this,
                [this, r] { showShape(rows_[r]); });
        showShape(row);
    }
    layout->addLayout(grid);

    auto* k0Box = new QGroupBox(QStringLiteral("The ground loops' k0"), this);
    auto* k0Layout = new QGridLayout(k0Box);
    fromLine_ = new QRadioButton(
        lineEntered ? QStringLiteral("From the line data: (Z0 \u2212 Z1) / 3 Z1")
                    : QStringLiteral("From the line data (none entered: the ground loops have no "
                                     "impedance)"),
        k0Box);
    fromLine_->setObjectName(QStringLiteral("k0FromLine"));
    given_ = new QRadioButton(QStringLiteral("k0:"), k0Box);
    given_->setObjectName(QStringLiteral("k0Given"));
    k0_ = new QLineEdit(k0Box);
    k0_->setObjectName(QStringLiteral("k0"));
    k0_->setPlaceholderText(QStringLiteral("0.67@-3.2"));
    separate_ = new QRadioButton(QStringLiteral("RE/RL and XE/XL:"), k0Box);
    separate_->setObjectName(QStringLiteral("k0Separate"));
    reRl_ = numberField(k0Box, QStringLiteral("reRl"), QStringLiteral("0.66"));
    xeXl_ = numberField(k0Box, QStringLiteral("xeXl"), QStringLiteral("0.67"));
    k0Layout->addWidget(fromLine_, 0, 0, 1, 3);
    k0Layout->addWidget(given_, 1, 0);
    k0Layout->addWidget(k0_, 1, 1, 1, 2);
    k0Layout->addWidget(separate_, 2, 0);
    k0Layout->addWidget(reRl_, 2, 1);
    k0Layout->addWidget(xeXl_, 2, 2);
    layout->addWidget(k0Box);
    problem_ = addDialogFoot(*this, *layout);

    for (std::size_t r = 0; r < shown.zones.size() && r < rows_.size(); ++r) {
        fill(r, shown.zones[r]);
    }
    fillK0(shown.k0);
}

void ZonesDialog::showShape(const Row& row) {
    const bool quadrilateral = row.shape->currentIndex() == 1;
    row.offset->setEnabled(!quadrilateral);
    row.resistiveReach->setEnabled(quadrilateral);
    row.tilt->setEnabled(quadrilateral);
}

void ZonesDialog::fill(std::size_t row, const ZoneTexts& zone) {
    const Row& fields = rows_.at(row);
    fields.name->setText(zone.name);
    const auto loops = std::find(kLoopChoices.begin(), kLoopChoices.end(), zone.loops);
    fields.loops->setCurrentIndex(static_cast<int>(loops - kLoopChoices.begin()));
    fields.shape->setCurrentIndex(zone.quadrilateral ? 1 : 0);
    fields.reach->setText(zone.reach);
    fields.angle->setText(zone.angle);
    fields.offset->setText(zone.offset);
    fields.resistiveReach->setText(zone.resistiveReach);
    fields.tilt->setText(zone.tilt);
}

void ZonesDialog::fillK0(const K0Texts& k0) {
    (k0.source == K0Source::Given      ? given_
     : k0.source == K0Source::Separate ? separate_
                                       : fromLine_)
        ->setChecked(true);
    k0_->setText(k0.k0);
    reRl_->setText(k0.reRl);
    xeXl_->setText(k0.xeXl);
}

DistanceTexts ZonesDialog::texts() const {
    DistanceTexts texts;
    for (const Row& row : rows_) {
        const bool quadrilateral = row.shape->currentIndex() == 1;
        const QString name = row.name->text().trimmed();
        // The fields of the other shape are not the zone's, whatever they hold.
        ZoneTexts zone{
            name.isEmpty() ? row.name->placeholderText() : name,
            kLoopChoices[static_cast<std::size_t>(std::max(0, row.loops->currentIndex()))],
            quadrilateral,
            row.reach->text().trimmed(),
            row.angle->text().trimmed(),
            quadrilateral ? QString() : row.offset->text().trimmed(),
            quadrilateral ? row.resistiveReach->text().trimmed() : QString(),
            quadrilateral ? row.tilt->text().trimmed() : QString()};
        if (!zone.blank()) {
            texts.zones.push_back(std::move(zone));
        }
    }
    texts.k0.source = given_->isChecked()      ? K0Source::Given
                      : separate_->isChecked() ? K0Source::Separate
                                               : K0Source::Line;
    texts.k0.k0 = k0_->text().trimmed();
    texts.k0.reRl = reRl_->text().trimmed();
    texts.k0.xeXl = xeXl_->text().trimmed();
    return texts;
}

void ZonesDialog::accept() {
    DistanceReading reading = readDistance(texts());
    if (!reading.problem.isEmpty()) {
        sayProblem(*problem_, reading.problem);
        return;
    }
    reading_ = std::move(reading);
    QDialog::accept();
}

}  // namespace trivane::app
