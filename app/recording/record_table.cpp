// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_table.h"

#include "formats/window_table.h"

namespace trivane::app {

std::string recordTableCsv(const recording::RecordingSession& session, int decimals) {
    recording::AnalysisSettings settings = session.settings();
    settings.step = {};
    const recording::RecordingAnalysis analysis(session.source(), settings);
    const recording::WindowRows rows(RowFormat::Csv, analysis, decimals);
    std::string out;
    rows.appendHeader(out);
    analysis.run([&](const recording::GroupWindow& window) { rows.appendRow(out, window); });
    return out;
}

}  // namespace trivane::app
