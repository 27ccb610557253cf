// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QVBoxLayout;

namespace trivane::app {

/// The foot the record's settings dialogs share: a line that says what is
/// wrong with the entries, hidden until there is something to say, then OK
/// and Cancel wired to the dialog's accept and reject. Returns the line.
QLabel* addDialogFoot(QDialog& dialog, QVBoxLayout& layout);

/// Shows `problem` on the foot's line, or hides the line where it is empty.
void sayProblem(QLabel& line, const QString& problem);

}  // namespace trivane::app
