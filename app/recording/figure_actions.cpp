// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/figure_actions.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>

#include "app/calculator/GUI.h"
#include "app/calculator/calculator_inputs.h"
#include "app/recording/cursor_figures.h"
#include "app/recording/cursor_samples.h"
#include "app/recording/record_copy.h"
#include "app/recording/record_table.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/status_event_rows.h"
#include "app/recording/time_view.h"
#include "comtrade/record_error.h"
#include "platform/desktop.h"
#include "platform/file_save.h"
#include "platform/result_format.h"

namespace trivane::app {

using comtrade::ValueBasis;

FigureActions::FigureActions(RecordView& record, TGUI_F& calculator, platform::Desktop& desktop,
                             QWidget* parent)
    : QWidget(parent), record_(record), calculator_(&calculator), desktop_(desktop) {
    auto* buttons = new QHBoxLayout(this);
    auto* use = new QPushButton(QStringLiteral("Use in Calculator"), this);
    use->setObjectName(QStringLiteral("useInCalculator"));
    connect(use, &QPushButton::clicked, this, &FigureActions::useInCalculator);
    copy_ = new QPushButton(QStringLiteral("Copy"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    connect(copy_, &QPushButton::clicked, this, &FigureActions::copyFigures);
    auto* save = new QPushButton(QStringLiteral("Export..."), this);
    save->setObjectName(QStringLiteral("export"));
    connect(save, &QPushButton::clicked, this, &FigureActions::exportTable);
    buttons->addWidget(use);
    buttons->addWidget(copy_);
    buttons->addWidget(save);
    enableCopy();
    connect(&record_, &RecordView::cursorMoved, this, &FigureActions::enableCopy);
    connect(&record_, &RecordView::groupChosen, this, &FigureActions::enableCopy);
}

void FigureActions::enableCopy() {
    const recording::RecordingSession& session = record_.session();
    bool any = false;
    for (std::size_t g = 0; g < session.groups().size() && !any; ++g) {
        any = !cursorFigures(record_, g, false).rows.isEmpty();
    }
    copy_->setEnabled(any);
}

void FigureActions::reportFailure(const QString& caption, const QString& text) {
    desktop_.messageBox(window(), text, caption, QMessageBox::Warning, QMessageBox::Ok);
}

void FigureActions::copyFigures() {
    if (!copy_->isEnabled()) {
        return;
    }
    // The figures as shown, with what a reader needs to trust them and what
    // happened in the record, so that a pasted window keeps its context.
    const WindowCopy copy = windowCopyOf(record_);
    auto* mime = new QMimeData;
    mime->setText(windowCopyText(copy));
    mime->setHtml(windowCopyHtml(copy));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void FigureActions::useInCalculator() {
    const QString caption = QStringLiteral("Use in Calculator");
    if (calculator_ == nullptr) {
        return;
    }
    const recording::RecordingSession& session = record_.session();
    if (!session.estimates()) {
        reportFailure(caption, inputsLeftAsTheyWere(QStringLiteral("No phasors are estimated: %1.")
                                                        .arg(recordText(session.noPhasors()))));
        return;
    }
    const auto group = static_cast<std::size_t>(record_.chosenGroup());
    const std::optional<recording::WindowValues>& values = session.atCursor()[group].values;
    if (!values) {
        reportFailure(caption, inputsLeftAsTheyWere(QStringLiteral(
                                   "The window at the cursor has no phasors: it lies before the "
                                   "first whole cycle or touches missing samples.")));
        return;
    }
    // The values as the figures beside them show them.
    const QString problem = calculatorBoundsProblem(*calculator_, values->phases, [](double value) {
        return platform::formatTwoDecimals(value);
    });
    if (problem.isEmpty()) {
        calculateWith(*calculator_, values->phases);
        calculator_->raise();
        calculator_->activateWindow();
        return;
    }
    // The inputs would pull the values to their bounds; a record with
    // transformer ratios may fit as secondary values.
    if (session.basis() != ValueBasis::Secondary && session.offers(ValueBasis::Secondary)) {
        std::optional<recording::WindowValues> secondary;
        try {
            secondary = session.atCursorIn(ValueBasis::Secondary, group);
        } catch (const comtrade::RecordError&) {
            secondary.reset();
        }
        if (secondary && calculatorBoundsProblem(*calculator_, secondary->phases).isEmpty()) {
            const QString unit = unitOf(session.groups()[group], session.source().config);
            const QString offer =
                QStringLiteral("%1\n\nUse the secondary values instead: %2, %3 and %4%5?")
                    .arg(problem, platform::formatTwoDecimals(secondary->phases[0].magnitude),
                         platform::formatTwoDecimals(secondary->phases[1].magnitude),
                         platform::formatTwoDecimals(secondary->phases[2].magnitude),
                         unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
            if (desktop_.messageBox(window(), offer, caption, QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
                calculateWith(*calculator_, secondary->phases);
                calculator_->raise();
                calculator_->activateWindow();
            }
            return;
        }
    }
    reportFailure(caption, inputsLeftAsTheyWere(problem));
}

namespace {

// What Export offers, each a filter of the file dialog.
const QString kCycleWindows = QStringLiteral("Windows a cycle apart (*.csv)");
const QString kHalfCycleWindows = QStringLiteral("Windows half a cycle apart (*.csv)");
const QString kSampleWindows = QStringLiteral("Windows at every sample (*.csv)");
const QString kSamples = QStringLiteral("Samples between the cursors (*.csv)");
const QString kStatus = QStringLiteral("Status changes (*.csv)");
const QString kSummary = QStringLiteral("Summary of what happened (*.txt)");
const QString kFigures = QStringLiteral("Figures at the cursor (*.txt)");

}  // namespace

void FigureActions::exportTable() {
    const QString caption = QStringLiteral("Export");
    const recording::RecordingSession& session = record_.session();
    const QFileInfo record(recordText(session.source().configFile));
    QStringList offered{kCycleWindows, kHalfCycleWindows, kSampleWindows, kSamples};
    if (!session.source().config.status.empty()) {
        offered << kStatus;
    }
    offered << kSummary << kFigures;
    QString chosen;
    const QString path =
        desktop_.saveFileName(window(), caption,
                              record.absolutePath() + QLatin1Char('/') + record.completeBaseName() +
                                  QStringLiteral(".csv"),
                              offered.join(QStringLiteral(";;")), chosen);
    if (path.isEmpty()) {
        return;
    }
    // A name typed with .txt, the dialog's filter aside, is the summary.
    if (!offered.contains(chosen)) {
        chosen =
            path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? kSummary : kCycleWindows;
    }
    std::string table;
    std::string breaksOff;
    try {
        if (chosen == kFigures) {
            if (!copy_->isEnabled()) {
                reportFailure(caption,
                              QStringLiteral("The window at the cursor has no figures to write."));
                return;
            }
            table = windowCopyText(windowCopyOf(record_)).toStdString();
        } else if (chosen == kSummary) {
            table = record_.eventText().toStdString();
        } else if (chosen == kSamples) {
            table = samplesCsv(record_);
            if (table.empty()) {
                reportFailure(caption, QStringLiteral("No samples lie between the cursors: set "
                                                      "the reference cursor (Ctrl+R) at one end "
                                                      "and move the cursor to the other."));
                return;
            }
        } else if (chosen == kStatus) {
            table = statusEventsCsv(record_.statusEvents(), session.source().config,
                                    record_.time().origin(), record_.countsFromTrigger());
        } else {
            recording::WindowStep step;
            if (chosen == kHalfCycleWindows) {
                step.kind = recording::WindowStep::Kind::HalfCycle;
            } else if (chosen == kSampleWindows) {
                step.kind = recording::WindowStep::Kind::Samples;
            }
            table = recordTableCsv(session, 2, &breaksOff, step);
        }
    } catch (const comtrade::RecordError& error) {
        reportFailure(caption, QString::fromStdString(error.what()));
        return;
    }
    const QString failure = platform::saveFileWhole(path, QByteArray::fromStdString(table));
    if (!failure.isEmpty()) {
        reportFailure(caption, failure);
        return;
    }
    if (!breaksOff.empty()) {
        reportFailure(caption, QStringLiteral("The table holds the windows before the record's "
                                              "data breaks off:\n%1")
                                   .arg(recordText(breaksOff)));
    }
}

}  // namespace trivane::app
