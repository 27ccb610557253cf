// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/samples_panel.h"

#include <QLabel>
#include <QStringList>

#include "app/recording/cursor_samples.h"
#include "app/recording/record_view.h"

namespace trivane::app {
namespace {

QString rowsText(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        lines << row.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString rowsHtml(const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    bool heading = true;
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Names read from the left, figures by their decimal point.
            const QString align = c < 2 ? QStringLiteral("left") : QStringLiteral("right");
            html += (heading ? QStringLiteral("<th align=\"%1\">%2</th>")
                             : QStringLiteral("<td align=\"%1\">%2</td>"))
                        .arg(align, row[c].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
        heading = false;
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

SamplesPanel::SamplesPanel(RecordView& record, QWidget* parent)
    : QScrollArea(parent), record_(record), values_(new QLabel(this)) {
    values_->setObjectName(QStringLiteral("values"));
    values_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(values_);
    setWidgetResizable(true);
    showValues();
    connect(&record_, &RecordView::cursorMoved, this, &SamplesPanel::showValues);
    connect(&record_, &RecordView::referenceMoved, this, &SamplesPanel::showValues);
    connect(&record_, &RecordView::estimatesChanged, this, &SamplesPanel::showValues);
    connect(&record_, &RecordView::paneShown, this, &SamplesPanel::showValues);
    connect(&record_, &RecordView::channelShown, this, &SamplesPanel::showValues);
    connect(&record_, &RecordView::originChanged, this, &SamplesPanel::showValues);
}

QString SamplesPanel::valuesText() const {
    return rowsText(sampleCells(record_));
}

QString SamplesPanel::measuresText() const {
    return rowsText(measureCells(record_));
}

void SamplesPanel::showValues() {
    QString html = rowsHtml(sampleCells(record_));
    const QList<QStringList> measures = measureCells(record_);
    if (!measures.isEmpty()) {
        html += QStringLiteral("<p>%1</p>").arg(measuredSpan(record_).toHtmlEscaped()) +
                rowsHtml(measures);
    }
    values_->setText(html);
}

}  // namespace trivane::app
