// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/status_event_rows.h"

#include <QString>

#include "app/recording/record_texts.h"

namespace trivane::app {
namespace {

QString changeText(bool value) {
    return value ? QStringLiteral("0\u21921") : QStringLiteral("1\u21920");
}

QString optionalMilliseconds(const std::optional<double>& seconds) {
    return seconds ? milliseconds(*seconds) : QString();
}

// CSV wants a point whatever the user's separator, and quotes around a
// name that holds a comma or a quote.
std::string csvMilliseconds(double seconds) {
    return QString::number(seconds * 1000.0, 'f', 3).toStdString();
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

}  // namespace

std::vector<StatusEventRow> statusEventRows(const analysis::StatusHistory& history,
                                            const std::vector<bool>& shown,
                                            std::optional<double> inceptionSeconds) {
    std::vector<StatusEventRow> rows;
    for (const analysis::StatusChange& change : history.changes) {
        if (change.channel >= shown.size() || !shown[change.channel]) {
            continue;
        }
        StatusEventRow row;
        row.channel = change.channel;
        row.sample = change.sample > 0 ? static_cast<std::size_t>(change.sample - 1) : 0;
        row.seconds = change.seconds;
        row.value = change.value;
        if (!rows.empty()) {
            row.sincePrevious = change.seconds - rows.back().seconds;
        }
        if (inceptionSeconds) {
            row.sinceInception = change.seconds - *inceptionSeconds;
        }
        rows.push_back(row);
    }
    return rows;
}

QList<QStringList> statusEventCells(const std::vector<StatusEventRow>& rows,
                                    const comtrade::RecordConfig& config, double originSeconds,
                                    bool fromTrigger) {
    QList<QStringList> cells{{fromTrigger ? QStringLiteral("From the trigger (ms)")
                                          : QStringLiteral("From the first sample (ms)"),
                              QStringLiteral("Channel"), QStringLiteral("Change"),
                              QStringLiteral("Since the previous (ms)"),
                              QStringLiteral("Since inception (ms)")}};
    for (const StatusEventRow& row : rows) {
        cells.push_back({milliseconds(row.seconds - originSeconds),
                         recordText(config.status[row.channel].name), changeText(row.value),
                         optionalMilliseconds(row.sincePrevious),
                         optionalMilliseconds(row.sinceInception)});
    }
    return cells;
}

std::string statusEventsCsv(const std::vector<StatusEventRow>& rows,
                            const comtrade::RecordConfig& config, double originSeconds,
                            bool fromTrigger) {
    std::string out = fromTrigger ? "from_trigger_ms" : "from_first_sample_ms";
    out += ",channel,from,to,since_previous_ms,since_inception_ms\n";
    for (const StatusEventRow& row : rows) {
        out += csvMilliseconds(row.seconds - originSeconds) + ',' +
               csvField(config.status[row.channel].name) + ',' + (row.value ? "0,1," : "1,0,") +
               (row.sincePrevious ? csvMilliseconds(*row.sincePrevious) : std::string()) + ',' +
               (row.sinceInception ? csvMilliseconds(*row.sinceInception) : std::string()) + '\n';
    }
    return out;
}

std::optional<std::size_t> statusChangeFrom(const std::vector<StatusEventRow>& rows,
                                            std::size_t cursor, bool forward,
                                            std::optional<std::size_t> channel) {
    std::optional<std::size_t> found;
    for (const StatusEventRow& row : rows) {
        if (channel && row.channel != *channel) {
            continue;
        }
        if (forward && row.sample > cursor) {
            return row.sample;
        }
        if (!forward && row.sample < cursor) {
            found = row.sample;
        }
    }
    return found;
}

}  // namespace trivane::app
