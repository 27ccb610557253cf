// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_table.h"

#include "comtrade/record_error.h"
#include "formats/window_table.h"

namespace trivane::app {

std::string recordTableCsv(const recording::RecordingSession& session, int decimals,
                           std::string* breaksOff, const recording::WindowStep& step) {
    recording::EstimateSettings settings = session.settings();
    settings.step = step;
    const recording::EstimateRun analysis(session.source(), settings);
    const recording::WindowRows rows(RowFormat::Csv, analysis, decimals);
    std::string out;
    rows.appendHeader(out);
    const std::size_t header = out.size();
    try {
        analysis.run([&](const recording::GroupWindow& window) { rows.appendRow(out, window); });
    } catch (const comtrade::RecordError& error) {
        // The windows before the break are sound, as the command line writes them.
        if (out.size() == header || breaksOff == nullptr) {
            throw;
        }
        *breaksOff = error.what();
    }
    return out;
}

}  // namespace trivane::app
