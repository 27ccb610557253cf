// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/cursor_figures.h"

#include <QRegularExpression>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/results/result_figures.h"
#include "formats/window_diagram.h"
#include "platform/result_format.h"
#include "recording/window_assembly.h"

namespace trivane::app {
namespace {

const QString kPhaseNames[3] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

CursorFigures none(QString heading, QString why) {
    CursorFigures figures;
    figures.heading = std::move(heading);
    figures.none = std::move(why);
    return figures;
}

}  // namespace

CursorFigures cursorFigures(const RecordView& record, bool withDiagram) {
    return cursorFigures(record, static_cast<std::size_t>(record.chosenGroup()), withDiagram);
}

CursorFigures cursorFigures(const RecordView& record, std::size_t group, bool withDiagram) {
    const recording::RecordingSession& session = record.session();
    const recording::ChannelGroup* chosen =
        session.estimates() && group < session.groups().size() ? &session.groups()[group] : nullptr;
    if (chosen == nullptr) {
        return none({}, QStringLiteral("No phasors are estimated: %1. The channels are shown as "
                                       "traces; Record > Form Group chooses three of them as the "
                                       "phases of one group.")
                            .arg(recordText(session.noPhasors())));
    }
    const QString unit = unitOf(*chosen, session.source().config);
    const recording::GroupWindow& window = session.atCursor()[group];
    // Where the reference has no signal, the angles are from a stand-in.
    const auto& analog = session.source().config.analog;
    const std::size_t reference = session.analysis().referenceChannel();
    const QString standIn = window.values && window.reference != reference
                                ? QStringLiteral(", angles from %1: %2 has no signal")
                                      .arg(recordText(analog[window.reference].name),
                                           recordText(analog[reference].name))
                                : QString();
    const QString heading =
        QStringLiteral("<b>%1</b>%2%3")
            .arg(recordText(chosen->name).toHtmlEscaped(),
                 unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit.toHtmlEscaped()),
                 standIn.toHtmlEscaped());
    const std::optional<recording::WindowValues>& values = window.values;
    if (!values) {
        const std::string reason =
            recording::gapReasonText(window, session.filter(), session.analysis().frequencyHz());
        return none(heading,
                    session.cursor() < session.firstWholeWindow()
                        ? QStringLiteral("No whole window at the cursor: it lies before the "
                                         "first whole cycle.")
                    : reason.empty()
                        ? QStringLiteral("The window at the cursor touches missing samples.")
                        : QStringLiteral("No phasors at the cursor: %1.").arg(recordText(reason)));
    }
    if (values->noSignal) {
        // Noise drawn to the diagram's full length would pass for phasors.
        return none(heading,
                    QStringLiteral("No signal in %1 at the cursor: A %2, B %3, C %4%5 is below "
                                   "what the record resolves, so its ratios would be those of "
                                   "noise.")
                        .arg(recordText(chosen->name),
                             platform::formatTwoDecimals(values->phases[0].magnitude),
                             platform::formatTwoDecimals(values->phases[1].magnitude),
                             platform::formatTwoDecimals(values->phases[2].magnitude),
                             unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
    }
    CursorFigures figures;
    figures.heading = heading;
    try {
        // The components with the ratios the record's table gives, so that
        // the figures, the copy and the exported CSV agree.
        figures.rows = diagramFigures(values->phases, values->figures.components);
        if (withDiagram) {
            figures.diagram =
                recording::diagramSetOf(*values, session.analysis().settings().rotation, 2);
            // A voltage's components are V0, V1, V2.
            figures.diagram->quantity.assign(
                1, chosen->quantity == recording::Quantity::Voltage ? 'V' : 'I');
        }
    } catch (const ArithmeticFault&) {
        return none(heading, QStringLiteral("The window at the cursor is beyond the range of the "
                                            "calculation."));
    }
    // A voltage's components are V0, 3V0, |V2|/|V1|, not those of a current.
    if (chosen->quantity == recording::Quantity::Voltage) {
        for (QStringList& row : figures.rows) {
            if (!row.isEmpty() && row.front().contains(QLatin1Char('I'))) {
                row.front().replace(QRegularExpression(QStringLiteral("I(?=[012])")),
                                    QStringLiteral("V"));
            }
        }
    }
    // The phases first, under the same heading as the components.
    for (std::size_t p = 0; p < 3; ++p) {
        figures.rows.insert(static_cast<qsizetype>(p) + 1,
                            phasorRow(kPhaseNames[p], values->phases[p]));
    }
    return figures;
}

}  // namespace trivane::app
