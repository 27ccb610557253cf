// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/cursor_samples.h"

#include <algorithm>
#include <cmath>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/sample_measures.h"
#include "app/recording/time_view.h"

namespace trivane::app {
namespace {

// The unit, and where the channel could not be converted to the values
// chosen, that it is shown as recorded.
QString unitCell(const recording::RecordingSession& session, std::size_t channel) {
    QString unit = recordText(session.source().config.analog[channel].unit);
    if (!session.keptAsRecorded(channel)) {
        return unit;
    }
    return unit.isEmpty() ? QStringLiteral("as recorded")
                          : QStringLiteral("%1, as recorded").arg(unit);
}

}  // namespace

QList<QStringList> sampleCells(const RecordView& record) {
    const recording::RecordingSession& session = record.session();
    const comtrade::RecordConfig& config = session.source().config;
    const comtrade::HeldSamples& samples = session.samples();
    const std::size_t at = session.cursor();
    const std::optional<std::size_t> reference = record.referenceSample();
    QStringList heading{QStringLiteral("Channel"), QStringLiteral("Unit"),
                        QStringLiteral("At the cursor")};
    if (reference) {
        heading << QStringLiteral("At the reference") << QStringLiteral("Difference");
    }
    QList<QStringList> rows{heading};
    for (std::size_t c = 0; c < config.analog.size(); ++c) {
        const double step = session.resolution(c);
        const double value = samples.analog[c][at];
        QStringList row{recordText(config.analog[c].name), unitCell(session, c),
                        valueText(value, step)};
        if (reference) {
            const double before = samples.analog[c][*reference];
            row << valueText(before, step) << valueText(value - before, step);
        }
        rows << row;
    }
    return rows;
}

std::optional<std::pair<std::size_t, std::size_t>> measuredSamples(const RecordView& record) {
    const std::optional<std::size_t> reference = record.referenceSample();
    const std::size_t cursor = record.session().cursor();
    if (!reference || *reference == cursor) {
        return std::nullopt;
    }
    return std::pair{std::min(*reference, cursor), std::max(*reference, cursor)};
}

QString measuredSpan(const RecordView& record) {
    const auto span = measuredSamples(record);
    if (!span) {
        return {};
    }
    const auto& seconds = record.session().samples().seconds;
    const double origin = record.time().origin();
    return QStringLiteral("Between the cursors: %1 samples from %2 ms up to %3 ms%4")
        .arg(span->second - span->first)
        .arg(milliseconds(seconds[span->first] - origin),
             milliseconds(seconds[span->second] - origin),
             origin != 0.0 ? QStringLiteral(" from the trigger") : QString());
}

std::string samplesCsv(const RecordView& record) {
    const auto span = measuredSamples(record);
    if (!span) {
        return {};
    }
    const recording::RecordingSession& session = record.session();
    const comtrade::RecordConfig& config = session.source().config;
    const comtrade::HeldSamples& samples = session.samples();
    const std::vector<std::size_t> channels = record.channelsInView();
    std::string out =
        record.countsFromTrigger() ? "sample,from_trigger_ms" : "sample,from_first_sample_ms";
    for (const std::size_t c : channels) {
        std::string name = config.analog[c].name;
        if (!config.analog[c].unit.empty()) {
            name += " (" + config.analog[c].unit + ")";
        }
        if (name.find_first_of(",\"") != std::string::npos) {
            std::string quoted = "\"";
            for (const char ch : name) {
                quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            }
            name = quoted + '"';
        }
        out += ',' + name;
    }
    out += '\n';
    const double origin = record.time().origin();
    for (std::size_t i = span->first; i <= span->second; ++i) {
        out += std::to_string(i + 1) + ',' +
               QString::number((samples.seconds[i] - origin) * 1000.0, 'f', 3).toStdString();
        for (const std::size_t c : channels) {
            out += ',';
            if (const double value = samples.analog[c][i]; std::isfinite(value)) {
                out += plainValueText(value, session.resolution(c)).toStdString();
            }
        }
        out += '\n';
    }
    return out;
}

QList<QStringList> measureCells(const RecordView& record) {
    const auto span = measuredSamples(record);
    if (!span) {
        return {};
    }
    const recording::RecordingSession& session = record.session();
    const comtrade::RecordConfig& config = session.source().config;
    QList<QStringList> rows{{QStringLiteral("Channel"), QStringLiteral("Unit"),
                             QStringLiteral("RMS"), QStringLiteral("Peak"), QStringLiteral("Mean"),
                             QStringLiteral("Minimum"), QStringLiteral("Maximum")}};
    for (const std::size_t c : record.channelsInView()) {
        QStringList row{recordText(config.analog[c].name), unitCell(session, c)};
        const std::optional<SampleMeasures> m =
            measureSamples(session.samples().analog[c], span->first, span->second);
        if (!m) {
            row << QStringLiteral("missing");
            rows << row;
            continue;
        }
        // An RMS or a mean is finer than the step between samples: a place more.
        const double step = session.resolution(c);
        row << valueText(m->rms, step / 10) << valueText(m->peak, step)
            << valueText(m->mean, step / 10) << valueText(m->minimum, step)
            << valueText(m->maximum, step);
        rows << row;
    }
    return rows;
}

}  // namespace trivane::app
