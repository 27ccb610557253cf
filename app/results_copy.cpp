// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results_copy.h"

#include <QLabel>
#include <QMimeData>
#include <array>
#include <cstddef>

#include "app/GUI.h"
#include "app/result_figures.h"
#include "platform/result_format.h"

namespace trivane::app {
namespace {

using trivane::platform::formatTwoDecimals;

// Builds the copied table partly from the kept calculation and partly from the texts on the
// window, then renders it as plain text and HTML. The inputs and the last two ratios are formatted
// from the calculation; the sequence components and the unbalance are read from the labels. An
// empty row separates the two halves, and the rendering turns it into a gap.
QString phaseName(Phase phase) {
    return QStringLiteral("Phase ") + QChar::fromLatin1(letterOf(phase));
}

}  // namespace

// Call this while the window still shows the given calculation; otherwise label texts and
// calculated values from different runs would share one table.
ResultsTable resultsTable(const TGUI_F& window, const ShownCalculation& calculation) {
    ResultsTable table;
    table.push_back({QString(), QStringLiteral("Magnitude"), QStringLiteral("Phase (degrees)")});
    // The inputs in the order A, B, C, whichever of them led.
    std::array<QStringList, 3> inputs;
    for (std::size_t i = 0; i < calculation.ordered.phasors.size(); ++i) {
        const Phase phase = calculation.ordered.phases[i];
        const Phasor& used = calculation.ordered.phasors[i];
        // The phasors arrive with the leading phase first, but each row is stored under its own
        // phase: one marked C goes to index 2 wherever it stood.
        inputs[static_cast<std::size_t>(phase)] = {phaseName(phase),
                                                   formatTwoDecimals(used.magnitude),
                                                   formatTwoDecimals(used.angleDegrees)};
    }
    for (const QStringList& row : inputs) {
        table.push_back(row);
    }
    // The row takes its name from the group box title, so the copy follows the window's caption.
    table.push_back({window.zero_GB->title(), window.zero_seq_mag_ST->text(),
                     window.zero_seq_phase_ST->text()});
    table.push_back(
        {window.pos_GB->title(), window.pos_seq_mag_ST->text(), window.pos_seq_phase_ST->text()});
    table.push_back(
        {window.neg_GB->title(), window.neg_seq_mag_ST->text(), window.neg_seq_phase_ST->text()});
    table.push_back({});
    table.push_back({QString(), QStringLiteral("Ratio"), QStringLiteral("Percent")});
    // isHidden() is true only for a label hidden itself, whereas isVisible() would also be false
    // while the whole window is not shown. A hidden percentage leaves the third cell empty but
    // keeps the column.
    const bool unbalanceValid = !window.u_percent_ST->isHidden();
    table.push_back({QStringLiteral("Unbalance"), window.u_ST->text(),
                     unbalanceValid ? window.u_percent_ST->text() : QString()});
    const SequenceComponents& c = calculation.components;
    // These two ratios are formatted from the calculation, not read from labels; one without a
    // value gets the invalid text and an empty percentage.
    table.push_back(ratioRow(QStringLiteral("IEC factor |I2|/|I1|"), c.voltageUnbalance));
    table.push_back(ratioRow(QStringLiteral("|I0|/|I1|"), c.zeroToPositive));
    return table;
}

// The caller owns the returned object, which has no parent.
QMimeData* resultsMimeData(const ResultsTable& table) {
    QString text;
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\" "
        "cellspacing=\"0\" cellpadding=\"3\">\n");
    for (const QStringList& row : table) {
        // The plain text gets its line before the empty-row branch skips ahead, so the gap shows
        // there as a blank line.
        text += row.join(QChar(u'\t')) + QChar(u'\n');
        if (row.isEmpty()) {
            // The one cell spans the three columns of the other rows, and the non-breaking space
            // gives it content, so that the row keeps its height.
            html += QStringLiteral("<tr><td colspan=\"3\">&nbsp;</td></tr>\n");
            continue;
        }
        html += QStringLiteral("<tr>");
        for (qsizetype column = 0; column < row.size(); ++column) {
            // A row's name and the column headings are headers.
            const bool header = column == 0 || row.front().isEmpty();
            const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
            const QString align = column == 0 ? QStringLiteral(" align=\"left\"")
                                              : QStringLiteral(" align=\"right\"");
            // One arg() call fills all places in a single pass, so percent signs in a cell's text
            // are not taken for placeholders.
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
