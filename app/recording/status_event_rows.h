// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/status_events.h"
#include "comtrade/config.h"

// The changes of a record's status channels as the window lists them: what
// a protection engineer times a trip by, each change against the one before
// it and against the fault's inception.

namespace trivane::app {

struct StatusEventRow {
    std::size_t channel = 0;  ///< index into the configuration's status channels
    std::size_t sample = 0;   ///< from 0: the first sample that shows the new value
    double seconds = 0.0;     ///< from the record's first sample
    bool value = false;       ///< what it changed to
    /// Since the change before it in the list; empty for the first.
    std::optional<double> sincePrevious;
    /// Since the fault's inception (negative before it); empty without a fault.
    std::optional<double> sinceInception;
};

/// The changes of the channels `shown` marks, in record order.
std::vector<StatusEventRow> statusEventRows(const analysis::StatusHistory& history,
                                            const std::vector<bool>& shown,
                                            std::optional<double> inceptionSeconds);

/// The rows as cells, under a heading: the time in milliseconds from
/// `originSeconds` (the first sample, or the trigger with `fromTrigger`),
/// the channel, the change (0→1), and the times since the change before it
/// and since inception, in milliseconds.
QList<QStringList> statusEventCells(const std::vector<StatusEventRow>& rows,
                                    const comtrade::RecordConfig& config, double originSeconds,
                                    bool fromTrigger);

/// The rows as CSV with a header line, times in milliseconds to the
/// microsecond with a point, the time's column named by where it counts from.
std::string statusEventsCsv(const std::vector<StatusEventRow>& rows,
                            const comtrade::RecordConfig& config, double originSeconds,
                            bool fromTrigger);

/// The sample of the first change after `cursor` (`forward`) or the last
/// before it, among `rows`, of `channel` alone where given; empty: none.
std::optional<std::size_t> statusChangeFrom(const std::vector<StatusEventRow>& rows,
                                            std::size_t cursor, bool forward,
                                            std::optional<std::size_t> channel);

}  // namespace trivane::app
