// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace trivane::app {

class RecordView;

/// Each analog channel's sample at the cursor and, where there is a
/// reference cursor, at it and the difference: rows of cells, a heading
/// first, each value written to the channel's resolution.
QList<QStringList> sampleCells(const RecordView& record);

/// The samples measured between the cursors: from the earlier, up to but not
/// including the later, so that cursors a whole number of cycles apart
/// measure whole cycles. Empty without a reference cursor, or where the two
/// stand on one sample.
std::optional<std::pair<std::size_t, std::size_t>> measuredSamples(const RecordView& record);

/// What the measured samples span, in a sentence; empty where nothing is
/// measured.
QString measuredSpan(const RecordView& record);

/// For each channel of the panes in view, the RMS, peak, mean, minimum and
/// maximum of the measured samples: rows of cells, a heading first; empty
/// where nothing is measured.
QList<QStringList> measureCells(const RecordView& record);

/// The samples of the channels of the panes in view from the earlier cursor
/// to the later, both included, as CSV: each sample's number (from 1, as
/// the record counts), its time in milliseconds as the window counts, and
/// each channel's value to its resolution, with a point; a missing value
/// empty. Empty without a reference cursor.
std::string samplesCsv(const RecordView& record);

}  // namespace trivane::app
