// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/recording_run.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "engine/number_conversion.h"
#include "formats/phasor_diagram.h"
#include "formats/record_header.h"
#include "formats/set_report.h"
#include "formats/timeline_svg.h"
#include "formats/window_diagram.h"
#include "formats/window_table.h"
#include "recording/record.h"
#include "recording/record_error.h"
#include "recording/text_fields.h"
#include "tools/cli/streams.h"
#include "tools/cli/summary_run.h"

namespace trivane::cli {
namespace {

using recording::ChannelGroup;
using recording::GroupWindow;
using recording::RecordingAnalysis;
using recording::RecordSource;
using recording::visibleText;

// The shortest text that reads back as `value`: 50, 4800, 7678.48.
std::string shortest(double value) {
    char text[32];
    const auto end = trivane::numberToChars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string_view quantityName(recording::Quantity quantity) {
    return quantity == recording::Quantity::Voltage ? "voltage" : "current";
}

// The windows --at asks for: per group, the last one ending at or before
// `at` (a sample's time may fall a rounding short of it), within the history
// a window reaches back over.
std::vector<GroupWindow> windowsAt(const RecordSource& source, recording::AnalysisSettings settings,
                                   double at) {
    const double frequency = RecordingAnalysis(source, settings).frequencyHz();
    settings.step = {recording::WindowStep::Kind::Samples, 1};
    settings.fromSeconds = at - recording::PhasorEstimator::historySeconds(frequency);
    settings.toSeconds = at + 1e-9 * (1.0 / frequency);
    const RecordingAnalysis analysis(source, settings);
    std::vector<GroupWindow> found(analysis.groups().size());
    std::vector<bool> any(found.size(), false);
    analysis.run([&](const GroupWindow& window) {
        found[window.group] = window;
        any[window.group] = true;
    });
    if (found.empty() || !any[0]) {
        return {};
    }
    return found;
}

std::string windowHeading(const GroupWindow& window, const RecordingAnalysis& analysis) {
    const ChannelGroup& group = analysis.groups()[window.group];
    std::string out = "Group " + visibleText(group.name) + " (" +
                      std::string(quantityName(group.quantity)) + "), the window ending at ";
    appendResultNumber(out, static_cast<long double>(window.seconds), recording::kTimeDecimals);
    out += " s\nPhases (angles from channel ";
    out += visibleText(analysis.source().config.analog[analysis.referenceChannel()].name);
    out += ", rotation ";
    out += rotationName(analysis.settings().rotation);
    out += ")";
    return out;
}

ExitCode writeAt(const RecordSource& source, const RecordingRunOptions& options, std::FILE* output,
                 std::FILE* errors) {
    const RecordingAnalysis analysis(source, options.settings);
    const std::vector<GroupWindow> windows = windowsAt(source, options.settings, *options.at);
    if (windows.empty()) {
        std::fprintf(errors, "trivane-cli: %s: no whole window ends at %s s\n",
                     source.configFile.c_str(), shortest(*options.at).c_str());
        return ExitCode::SetsFailed;
    }
    if (!options.svgPath.empty()) {
        const GroupWindow& first = windows.front();
        if (!first.values) {
            std::fprintf(errors, "trivane-cli: %s: the window at %s s is a gap: no diagram\n",
                         source.configFile.c_str(), shortest(first.seconds).c_str());
            return ExitCode::SetsFailed;
        }
        writeFile(options.svgPath,
                  phasorDiagramSvg(recording::diagramSetOf(*first.values, options.settings.rotation,
                                                           options.decimals)));
    }
    BufferedOutput out(output);
    bool anyGap = false;
    if (options.format == RowFormat::Text) {
        const RowLayout layout{options.decimals, {}, options.settings.rotation, {}};
        for (const GroupWindow& window : windows) {
            if (&window != &windows.front()) {
                out.text() += '\n';
            }
            const std::string heading = windowHeading(window, analysis);
            if (!window.values) {
                out.text() += heading + "\n  a gap: the window touches missing data\n";
                anyGap = true;
                continue;
            }
            out.text() +=
                describeSet(heading, {window.values->phases}, layout, window.values->figures, 0.0);
        }
    } else {
        const recording::WindowRows rows(options.format, analysis, options.decimals);
        rows.appendHeader(out.text());
        for (const GroupWindow& window : windows) {
            rows.appendRow(out.text(), window);
            anyGap = anyGap || !window.values;
        }
    }
    out.finish();
    return anyGap ? ExitCode::SetsFailed : ExitCode::Ok;
}

ExitCode writeRows(const RecordSource& source, const RecordingRunOptions& options,
                   std::FILE* output, std::FILE* errors) {
    const RecordingAnalysis analysis(source, options.settings);
    const recording::WindowRows rows(options.format, analysis, options.decimals);
    BufferedOutput out(output);
    if (options.format == RowFormat::Text) {
        out.text() += recording::describeRecord(recording::summarize(analysis));
        out.text() += '\n';
    }
    rows.appendHeader(out.text());
    std::uint64_t written = 0;
    try {
        analysis.run([&](const GroupWindow& window) {
            rows.appendRow(out.text(), window);
            out.writeIfFull();
            ++written;
        });
    } catch (const recording::RecordError&) {
        // The windows before the damage are sound: they are written, and the
        // message after them says where the record breaks off.
        out.finish();
        throw;
    }
    out.finish();
    if (written == 0) {
        // An empty table would pass for a record without events.
        std::fprintf(errors,
                     "trivane-cli: %s: no whole window ends within the record%s (%llu samples)\n",
                     source.configFile.c_str(),
                     options.settings.fromSeconds || options.settings.toSeconds
                         ? " and the --from/--to range"
                         : "",
                     static_cast<unsigned long long>(source.config.sampleCount));
        return ExitCode::SetsFailed;
    }
    if (!options.svgPath.empty()) {
        writeFile(options.svgPath, recording::timelineSvg(recording::timelineOf(analysis, 0)));
    }
    return ExitCode::Ok;
}

}  // namespace

ExitCode runRecording(const RecordingRunOptions& options, std::FILE* output, std::FILE* errors) {
    try {
        const RecordSource source = recording::openRecord(options.path);
        if (options.mode == RecordingMode::Summary) {
            return writeSummary(source, options, output);
        }
        if (options.mode == RecordingMode::Events) {
            return writeEvents(source, options, output);
        }
        if (options.at) {
            return writeAt(source, options, output, errors);
        }
        return writeRows(source, options, output, errors);
    } catch (const recording::RecordError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Record;
    } catch (const StreamError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    }
}

}  // namespace trivane::cli
