// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_header_panel.h"

#include <QLabel>
#include <QScrollBar>
#include <algorithm>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "formats/frequency_text.h"
#include "recording/record_summary.h"

namespace trivane::app {
namespace {

// The frequency the windows are estimated at, measured or given, as the
// command line's header says it.
QString frequencyText(const recording::RecordingSession& session) {
    if (!session.estimates()) {
        return QStringLiteral("not measured: no phasors are estimated");
    }
    const recording::FrequencyChoice& choice = session.analysis().frequency();
    QString text = recordText(recording::measuredText(choice));
    if (session.givenFrequency()) {
        text += QStringLiteral("; windows at the %1 given").arg(hertz(choice.usedHz));
    }
    return text;
}

// The lines shown before the header scrolls: its five rows and a warning.
constexpr int kLinesShown = 6;

QString ratesText(const recording::RecordSummary& summary) {
    if (summary.rates.empty()) {
        return QStringLiteral("from the timestamps");
    }
    QStringList rates;
    for (const comtrade::RateSection& section : summary.rates) {
        rates << hertz(section.rateHz);
    }
    return rates.join(QStringLiteral(", "));
}

QString durationText(const recording::RecordSummary& summary) {
    QString samples = QStringLiteral("%1 samples").arg(summary.samples);
    if (!summary.durationSeconds) {
        return samples;
    }
    return QStringLiteral("%1 ms, %2").arg(milliseconds(*summary.durationSeconds), samples);
}

}  // namespace

RecordHeaderPanel::RecordHeaderPanel(RecordView& record, QWidget* parent)
    : QScrollArea(parent), record_(record), header_(new QLabel(this)) {
    header_->setObjectName(QStringLiteral("header"));
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setWidget(header_);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    showHeader();
    connect(&record_, &RecordView::estimatesChanged, this, &RecordHeaderPanel::showHeader);
    connect(&record_, &RecordView::eventsChanged, this, &RecordHeaderPanel::showHeader);
}

QSize RecordHeaderPanel::sizeHint() const {
    const int most = fontMetrics().lineSpacing() * kLinesShown + 8;
    const QSize text = header_->sizeHint();
    return {text.width(), std::min(text.height(), most)};
}

QSize RecordHeaderPanel::minimumSizeHint() const {
    // Narrow and short rather than the window wide: the lines scroll.
    return {fontMetrics().averageCharWidth() * 20,
            std::min(header_->sizeHint().height(), fontMetrics().lineSpacing() * 3)};
}

void RecordHeaderPanel::showHeader() {
    const recording::RecordingSession& session = record_.session();
    const recording::RecordSummary summary =
        session.estimates() ? recording::summarize(session.analysis(), session.samples())
                            : recording::summarizeRecord(session.source(), session.samples());
    const std::optional<double> trigger = record_.events().events().triggerSeconds;
    const auto row = [](const QString& name, const QString& value) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
            .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    };
    const QString left = row(QStringLiteral("Station"), recordText(summary.station)) +
                         row(QStringLiteral("Device"), recordText(summary.device)) +
                         row(QStringLiteral("Revision"), QString::number(summary.revision)) +
                         row(QStringLiteral("Format"),
                             recordText(std::string(comtrade::formatName(summary.format))));
    QString right =
        row(QStringLiteral("Nominal frequency"), summary.nominalFrequencyHz
                                                     ? hertz(*summary.nominalFrequencyHz)
                                                     : QStringLiteral("not given")) +
        row(QStringLiteral("Frequency"), frequencyText(session)) +
        row(QStringLiteral("Sample rate"), ratesText(summary)) +
        row(QStringLiteral("Start"), recordText(summary.start.isoText())) +
        row(QStringLiteral("Duration"), durationText(summary)) +
        row(QStringLiteral("Trigger"),
            trigger ? QStringLiteral("%1 ms after the first sample").arg(milliseconds(*trigger))
                    : QStringLiteral("not placed by the record"));
    // What the record gets wrong, read past or cut off, said where it is seen.
    if (!session.breaksOff().empty()) {
        right += row(QStringLiteral("Data breaks off"), recordText(session.breaksOff()));
    }
    for (const std::string& warning : session.source().config.warnings) {
        right += row(QStringLiteral("Warning"), recordText(warning));
    }
    if (session.estimates()) {
        for (const std::string& warning : session.analysis().warnings()) {
            right += row(QStringLiteral("Warning"), recordText(warning));
        }
    }
    if (!session.estimates()) {
        right += row(QStringLiteral("Phasors"),
                     QStringLiteral("not estimated: %1").arg(recordText(session.noPhasors())));
    }
    header_->setText(QStringLiteral("<table><tr><td><table>%1</table></td><td width=\"24\"></td>"
                                    "<td><table>%2</table></td></tr></table>")
                         .arg(left, right));
    updateGeometry();
}

}  // namespace trivane::app
