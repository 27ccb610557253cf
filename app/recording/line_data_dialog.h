// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "analysis/fault_location.h"
#include "comtrade/samples.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// The texts a line was entered as, so that it is shown again as written,
/// and the values its ohms are in.
struct LineTexts {
    QString z1;
    QString z0;
    QString length;
    comtrade::ValueBasis basis = comtrade::ValueBasis::AsRecorded;
};

/// The line last entered for a station's records, from this run or an
/// earlier one; empty where none was.
std::optional<LineTexts> rememberedLine(const platform::Desktop& desktop, const QString& station);
/// Remembers `line` for `station`'s records, or forgets it when empty.
void rememberLine(platform::Desktop& desktop, const QString& station,
                  const std::optional<LineTexts>& line);

/// Asks for the line a fault is located on: Z1 and Z0 over the whole line,
/// in primary, secondary or recorded ohms (those of the values shown at
/// first, or those the line was entered in), and its length with a unit. OK
/// keeps the dialog open and says what is wrong until the three read as a
/// line.
class LineDataDialog : public QDialog {
    Q_OBJECT
public:
    /// `offered`: the values the record has, `shownBasis` among them.
    LineDataDialog(const std::optional<LineTexts>& shown, comtrade::ValueBasis shownBasis,
                   const std::vector<comtrade::ValueBasis>& offered, QWidget* parent);

    LineTexts texts() const;
    /// The line as entered; set once OK was accepted.
    const std::optional<analysis::LineModel>& line() const { return line_; }

    void accept() override;

private:
    QLineEdit* z1_;
    QLineEdit* z0_;
    QLineEdit* length_;
    QComboBox* basis_;
    QLabel* problem_;
    std::optional<analysis::LineModel> line_;
};

}  // namespace trivane::app
