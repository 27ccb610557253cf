// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/dialog_foot.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace trivane::app {

QLabel* addDialogFoot(QDialog& dialog, QVBoxLayout& layout) {
    auto* problem = new QLabel(&dialog);
    problem->setObjectName(QStringLiteral("problem"));
    problem->setWordWrap(true);
    problem->setVisible(false);
    layout.addWidget(problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return problem;
}

void sayProblem(QLabel& line, const QString& problem) {
    line.setText(problem);
    line.setVisible(!problem.isEmpty());
}

}  // namespace trivane::app
