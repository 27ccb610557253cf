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
#include "app/recording/cursor_text.h"
#include "app/recording/record_table.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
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
    copy_->setEnabled(!cursorFigures(record_, false).rows.isEmpty());
}

void FigureActions::reportFailure(const QString& caption, const QString& text) {
    desktop_.messageBox(window(), text, caption, QMessageBox::Warning, QMessageBox::Ok);
}

WindowContext FigureActions::context() const {
    const recording::RecordingSession& session = record_.session();
    const comtrade::RecordConfig& config = session.source().config;
    const recording::ChannelGroup& group =
        session.groups()[static_cast<std::size_t>(record_.chosenGroup())];
    QStringList channels;
    for (const std::size_t channel : group.channels) {
        channels << recordText(config.analog[channel].name);
    }
    QString values = basisName(session.basis());
    if (session.rmsScaled()) {
        values += QStringLiteral(", samples multiplied by \u221A2");
    }
    return {recordText(session.source().configFile),
            cursorText(record_).replace(QLatin1Char('\n'), QStringLiteral("; ")),
            recordText(group.name),
            channels.join(QStringLiteral(", ")),
            filterName(session.filter()),
            values,
            unitOf(group, config)};
}

void FigureActions::copyFigures() {
    // A record that gives no phasors has no figures, nor a group to name.
    const QList<QStringList> figures = cursorFigures(record_, false).rows;
    if (figures.isEmpty()) {
        return;
    }
    // The figures as shown, with what a reader needs to trust them and what
    // happened in the record, so that a pasted window keeps its context.
    auto* mime = new QMimeData;
    const WindowContext shown = context();
    mime->setText(windowCopyText(shown, figures, record_.eventText()));
    mime->setHtml(windowCopyHtml(shown, figures, record_.eventText()));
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

void FigureActions::exportTable() {
    const QString caption = QStringLiteral("Export");
    const recording::RecordingSession& session = record_.session();
    const QFileInfo record(recordText(session.source().configFile));
    QString chosenFilter;
    const QString path = desktop_.saveFileName(
        window(), caption,
        record.absolutePath() + QLatin1Char('/') + record.completeBaseName() +
            QStringLiteral(".csv"),
        QStringLiteral("CSV files (*.csv);;Summary of what happened (*.txt);;Figures at the "
                       "cursor (*.txt)"),
        chosenFilter);
    if (path.isEmpty()) {
        return;
    }
    const bool figures = chosenFilter.startsWith(QStringLiteral("Figures"));
    const QList<QStringList> shown = cursorFigures(record_, false).rows;
    if (figures && shown.isEmpty()) {
        reportFailure(caption, QStringLiteral("The window at the cursor has no figures to write."));
        return;
    }
    std::string table;
    std::string breaksOff;
    try {
        table = figures ? windowCopyText(context(), shown, record_.eventText()).toStdString()
                : chosenFilter.startsWith(QStringLiteral("Summary")) ||
                        path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                    ? record_.eventText().toStdString()
                    : recordTableCsv(session, 2, &breaksOff);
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
