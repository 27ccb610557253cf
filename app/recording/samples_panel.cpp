// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/samples_panel.h"

#include <QLabel>
#include <QStringList>
#include <cmath>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "platform/result_format.h"

namespace trivane::app {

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
}

QString SamplesPanel::valuesText() const {
    const auto sampleText = [](double value) {
        return std::isfinite(value) ? platform::withDecimalSeparator(QString::number(value, 'g', 7))
                                    : QStringLiteral("missing");
    };
    const recording::RecordingSession& session = record_.session();
    const comtrade::RecordConfig& config = session.source().config;
    const comtrade::HeldSamples& samples = session.samples();
    const std::size_t at = session.cursor();
    const std::optional<std::size_t> reference = record_.referenceSample();
    QStringList heading{QStringLiteral("Channel"), QStringLiteral("Unit"),
                        QStringLiteral("At the cursor")};
    if (reference) {
        heading << QStringLiteral("At the reference") << QStringLiteral("Difference");
    }
    QStringList rows{heading.join(QLatin1Char('\t'))};
    for (std::size_t c = 0; c < config.analog.size(); ++c) {
        const double value = samples.analog[c][at];
        QStringList row{recordText(config.analog[c].name), recordText(config.analog[c].unit),
                        sampleText(value)};
        if (reference) {
            const double before = samples.analog[c][*reference];
            row << sampleText(before) << sampleText(value - before);
        }
        rows << row.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

void SamplesPanel::showValues() {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    bool heading = true;
    for (const QString& line : valuesText().split(QLatin1Char('\n'))) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : line.split(QLatin1Char('\t'))) {
            html += (heading ? QStringLiteral("<th align=\"left\">%1</th>")
                             : QStringLiteral("<td>%1</td>"))
                        .arg(cell.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
        heading = false;
    }
    values_->setText(html + QStringLiteral("</table>"));
}

}  // namespace trivane::app
