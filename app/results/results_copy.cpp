// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/results_copy.h"

#include <QMimeData>
#include <cstddef>

#include "app/results/result_figures.h"
#include "engine/phase_order.h"
#include "engine/set_figures.h"
#include "formats/figure_list.h"

namespace trivane::app {
namespace {

// Builds the table that Copy Results offers and renders it as plain text and HTML together. A
// calculation's phasors are first put back in the order A, B, C and passed to the general
// overload. The rendering goes by the shape of each row alone: no cells make a gap, one cell a
// note across the table, and an empty first cell a row of headings.
QString phaseName(Phase phase) {
    return QStringLiteral("Phase ") + QChar::fromLatin1(letterOf(phase));
}

}  // namespace

// The phasors are looked up by the numeric value of their phase, so the array must be in the order
// A, B, C and not leading phase first.
ResultsTable resultsTable(const std::array<Phasor, 3>& phases, const SequenceComponents& components,
                          const QString& componentOwner) {
    ResultsTable table;
    table.push_back({QString(), QStringLiteral("Magnitude"), QStringLiteral("Phase (degrees)")});
    for (const Phase phase : {Phase::A, Phase::B, Phase::C}) {
        table.push_back(phasorRow(phaseName(phase), phases[static_cast<std::size_t>(phase)]));
    }
    // What the calculator window shows: I0, I1 and I2, named as its result
    // boxes are, and the first three ratios.
    const FigureList list = figureListOf(figuresOf(phases, components));
    const std::array<QString, 3> boxNames = {QStringLiteral("Zero Sequence (I0)"),
                                             QStringLiteral("Positive Sequence (I1)"),
                                             QStringLiteral("Negative Sequence (I2)")};
    // Names and values are paired by position alone, so the list must begin with I0, I1 and I2;
    // the components after them are left out.
    for (std::size_t i = 0; i < boxNames.size(); ++i) {
        table.push_back(phasorRow(boxNames[i], list.components[i].value));
    }
    if (!componentOwner.isEmpty()) {
        // A row of exactly one cell is what resultsMimeData() spreads over all three columns.
        table.push_back({componentOwner});
    }
    // A row without cells, not a row with one blank cell: the first becomes the gap, the second
    // would become an empty note.
    table.push_back({});
    table.push_back({QString(), QStringLiteral("Ratio"), QStringLiteral("Percent")});
    for (std::size_t i = 0; i < 3; ++i) {
        const RatioFigure& figure = list.ratios[i];
        table.push_back(ratioRow(QString::fromUtf8(figure.label), figure.ratio));
    }
    return table;
}

ResultsTable resultsTable(const ShownCalculation& calculation) {
    // The inputs in the order A, B, C, whichever of them led.
    std::array<Phasor, 3> phases;
    // Each phasor goes to the slot of its own phase: with phase B leading, entry 0 lands at index
    // 1. Each phase must occur once, or a slot would be left unfilled.
    for (std::size_t i = 0; i < calculation.ordered.phasors.size(); ++i) {
        phases[static_cast<std::size_t>(calculation.ordered.phases[i])] =
            calculation.ordered.phasors[i];
    }
    // The components are not reordered with the inputs; they still belong to the leading phase,
    // which is why the owner text goes with them.
    return resultsTable(phases, calculation.components,
                        QString::fromStdString(componentOwnerText(calculation.ordered.leading())));
}

// The returned object has no parent and belongs to the caller until it is handed on, as
// copyResults() does to the clipboard.
QMimeData* resultsMimeData(const ResultsTable& table) {
    QString text;
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\" "
        "cellspacing=\"0\" cellpadding=\"3\">\n");
    for (const QStringList& row : table) {
        // Written ahead of the branches that skip to the next row, so that gaps and notes reach
        // the plain text too; an empty row becomes a blank line.
        text += row.join(QChar(u'\t')) + QChar(u'\n');
        if (row.isEmpty()) {
            html += QStringLiteral("<tr><td colspan=\"3\">&nbsp;</td></tr>\n");
            continue;
        }
        if (row.size() == 1) {
            // A note across the table, such as whose components they are.
            html += QStringLiteral("<tr><td colspan=\"3\">%1</td></tr>\n")
                        .arg(row.front().toHtmlEscaped());
            continue;
        }
        html += QStringLiteral("<tr>");
        for (qsizetype column = 0; column < row.size(); ++column) {
            // A row's name and the column headings are headers.
            const bool header = column == 0 || row.front().isEmpty();
            const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
            const QString align = column == 0 ? QStringLiteral(" align=\"left\"")
                                              : QStringLiteral(" align=\"right\"");
            // All three values go into one arg() call, which replaces them in a single pass. With
            // chained calls, a cell containing something like %1 would itself be filled in.
            html += QStringLiteral("<%1%2>%3</%1>").arg(tag, align, row[column].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body></html>\n");

    auto* data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    return data;
}

}  // namespace trivane::app
