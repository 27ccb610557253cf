// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "analysis/fault_location.h"

class QLabel;
class QLineEdit;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// The texts a line was entered as, so that it is shown again as written.
struct LineTexts {
    QString z1;
    QString z0;
    QString length;
};

/// The line last entered for a station's records, from this run or an
/// earlier one; empty where none was.
std::optional<LineTexts> rememberedLine(const platform::Desktop& desktop, const QString& station);
/// Remembers `line` for `station`'s records, or forgets it when empty.
void rememberLine(platform::Desktop& desktop, const QString& station,
                  const std::optional<LineTexts>& line);

/// Asks for the line a fault is located on: Z1 and Z0 over the whole line,
/// in the ohms of the values shown, and its length with a unit. OK keeps the
/// dialog open and says what is wrong until the three read as a line.
class LineDataDialog : public QDialog {
    Q_OBJECT
public:
    LineDataDialog(const std::optional<LineTexts>& shown, const QString& ohms, QWidget* parent);

    LineTexts texts() const;
    /// The line as entered; set once OK was accepted.
    const std::optional<analysis::LineModel>& line() const { return line_; }

    void accept() override;

private:
    QLineEdit* z1_;
    QLineEdit* z0_;
    QLineEdit* length_;
    QLabel* problem_;
    std::optional<analysis::LineModel> line_;
};

}  // namespace trivane::app
