// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "analysis/zones.h"
#include "app/recording/distance_settings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace trivane::app {

/// Asks for a station's distance zones and the ground loops' k0: a row per
/// zone (a name, the loops it is for, mho or quadrilateral and its numbers)
/// and where k0 comes from. A row without numbers is left out. OK keeps the
/// dialog open and says what is wrong, naming the zone, until all reads.
class ZonesDialog : public QDialog {
    Q_OBJECT
public:
    /// `ohms`: the values the zones are set in, as the intro says them;
    /// `lineEntered`: whether the record's line gives a k0.
    ZonesDialog(const DistanceTexts& shown, const QString& ohms, bool lineEntered, QWidget* parent);

    /// The rows and k0 as typed, blank rows left out.
    DistanceTexts texts() const;
    /// What they say; set once OK was accepted.
    const DistanceReading& reading() const { return reading_; }

    /// For the tests: row `row` (from 0) filled as typed.
    void fill(std::size_t row, const ZoneTexts& zone);
    void fillK0(const K0Texts& k0);

    void accept() override;

private:
    struct Row {
        QLineEdit* name;
        QComboBox* loops;
        QComboBox* shape;
        QLineEdit* reach;
        QLineEdit* angle;
        QLineEdit* offset;
        QLineEdit* resistiveReach;
        QLineEdit* tilt;
    };
    /// Only the fields of the row's shape take input.
    void showShape(const Row& row);

    std::array<Row, analysis::kMostZones> rows_{};
    QRadioButton* fromLine_;
    QRadioButton* given_;
    QRadioButton* separate_;
    QLineEdit* k0_;
    QLineEdit* reRl_;
    QLineEdit* xeXl_;
    QLabel* problem_;
    DistanceReading reading_;
};

}  // namespace trivane::app
