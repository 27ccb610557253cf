// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "comtrade/config.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace trivane::app {

/// A transformer ratio the user gave a channel its record gives none.
struct GivenRatio {
    std::size_t channel = 0;  ///< analog index
    double primary = 0.0;
    double secondary = 0.0;
    comtrade::Scaling recordedAs = comtrade::Scaling::Primary;
};

/// Asks for the transformer ratios of the channels whose record gives none:
/// one row per channel, primary and secondary and on which side the record's
/// values are, filled with the ratio given before where there is one. A row
/// left blank gives that channel nothing; OK keeps the dialog open and says
/// what is wrong while a row is half filled or not a positive ratio.
class RatioDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        std::size_t channel = 0;
        QString name;
        QString unit;
        /// The side the record says its values are on, shown first.
        comtrade::Scaling recordedAs = comtrade::Scaling::Primary;
        /// The ratio given before, shown again; empty: none yet.
        std::optional<double> primary;
        std::optional<double> secondary;
    };
    /// `why`: the line above the rows.
    RatioDialog(std::vector<Row> rows, const QString& why, QWidget* parent);

    /// Whether OK needs every row filled: the values asked for need them all.
    void setEveryRowNeeded(bool needed) { everyRow_ = needed; }

    /// The rows filled in, once OK was accepted.
    const std::vector<GivenRatio>& ratios() const { return ratios_; }

    /// For the tests: the row of channel `channel` filled as typed.
    void fill(std::size_t channel, const QString& primary, const QString& secondary,
              comtrade::Scaling recordedAs);

    void accept() override;

private:
    struct Fields {
        QLineEdit* primary;
        QLineEdit* secondary;
        QComboBox* recordedAs;
    };
    std::vector<Row> rows_;
    std::vector<Fields> fields_;
    QLabel* problem_;
    bool everyRow_ = false;
    std::vector<GivenRatio> ratios_;
};

}  // namespace trivane::app
