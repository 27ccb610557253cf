// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/impedance_run.h"

#include <algorithm>
#include <functional>

#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "formats/impedance_rows.h"
#include "formats/record_header.h"
#include "formats/rx_diagram.h"
#include "formats/window_table.h"
#include "recording/record_summary.h"
#include "tools/cli/streams.h"

namespace trivane::cli {
namespace {

using analysis::LoopSource;
using recording::EstimateRun;

std::string groupName(const EstimateRun& analysis, std::size_t group) {
    return comtrade::visibleText(analysis.groups()[group].name);
}

std::string unitsOf(const EstimateRun& analysis, const LoopSource& source) {
    const auto& config = analysis.source().config;
    const auto& groups = analysis.groups();
    return comtrade::quoteForMessage(config.analog[groups[source.voltageGroup].channels[0]].unit) +
           " over " +
           comtrade::quoteForMessage(config.analog[groups[source.currentGroup].channels[0]].unit);
}

std::string noLoopsText() {
    return "no current group has a voltage group to go with: there are no loops";
}

std::string noCompensationText() {
    return "the ground loops are empty: they need a k0 (--k0, --re-rl with --xe-xl, or the "
           "line's --line-z1 and --line-z0)";
}

std::string notOhmsText(const EstimateRun& analysis, const LoopSource& source) {
    return "group " + groupName(analysis, source.currentGroup) + ": the units " +
           unitsOf(analysis, source) +
           " are not volts over amperes: its impedances are their ratio, not ohms";
}

std::string basisText(comtrade::ValueBasis basis) {
    return basis == comtrade::ValueBasis::Primary     ? "primary values"
           : basis == comtrade::ValueBasis::Secondary ? "secondary values"
                                                      : "values as recorded";
}

}  // namespace

std::optional<analysis::GroundCompensation> compensationOf(const RecordingRunOptions& options) {
    if (options.compensation) {
        return options.compensation;
    }
    if (options.summary.line) {
        return analysis::GroundCompensation::ofLine(*options.summary.line);
    }
    return std::nullopt;
}

FollowedLoops followLoops(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                          const analysis::EventSummary& summary) {
    const auto compensation = compensationOf(options);
    FollowedLoops followed{analysis::followLoops(source, options.settings, summary, compensation,
                                                 options.zones ? &*options.zones : nullptr),
                           {}};
    if (followed.sources.empty()) {
        followed.notes.push_back(noLoopsText());
        return followed;
    }
    if (!compensation) {
        followed.notes.push_back(noCompensationText());
    }
    if (options.zones) {
        const EstimateRun analysis(source, options.settings);
        for (const LoopSource& s : followed.sources) {
            if (!s.inOhms) {
                followed.notes.push_back(notOhmsText(analysis, s) +
                                         "; they are not held to the zones");
            }
        }
    }
    return followed;
}

void writeRxDiagram(const FollowedLoops& followed, const analysis::EventSummary& summary,
                    const EstimateRun& analysis, const RecordingRunOptions& options) {
    RxSettings settings;
    if (options.summary.line) {
        settings.line = options.summary.line->z1;
    }
    if (options.zones) {
        settings.zones = options.zones->characteristics();
    }
    settings.compensation = compensationOf(options);
    settings.decimals = options.decimals;
    settings.stepSeconds = followed.stepSeconds;
    writeFile(options.rxSvgPath, rxDiagramSvg(rxPictureOf(followed.trajectories, summary,
                                                          followed.sources, analysis, settings)));
}

ExitCode writeImpedance(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                        std::FILE* output, std::FILE* errors) {
    const EstimateRun analysis(source, options.settings);
    const auto compensation = compensationOf(options);
    analysis::LoopImpedances loops(analysis, compensation);
    const std::vector<LoopSource>& sources = loops.sources();
    const std::string& file = source.configFile;
    if (sources.empty()) {
        std::fprintf(errors, "trivane-cli: %s: %s\n", file.c_str(), noLoopsText().c_str());
        return ExitCode::Record;
    }
    if (!compensation) {
        std::fprintf(errors, "trivane-cli: %s\n", noCompensationText().c_str());
    }
    std::vector<std::string> names;
    for (const LoopSource& s : sources) {
        names.push_back(analysis.groups()[s.currentGroup].name);
        if (!s.inOhms) {
            std::fprintf(errors, "trivane-cli: %s: %s\n", file.c_str(),
                         notOhmsText(analysis, s).c_str());
        }
    }
    const recording::ImpedanceRows rows(options.format, names, options.decimals);
    BufferedOutput out(output);
    if (options.format == RowFormat::Text) {
        out.text() += recording::describeRecord(recording::summarize(analysis));
        out.text() +=
            "\nLoop impedances, R and X in ohms of the " + basisText(options.settings.basis);
        for (const LoopSource& s : sources) {
            out.text() += "; group " + groupName(analysis, s.currentGroup) + " with " +
                          groupName(analysis, s.voltageGroup);
        }
        if (compensation) {
            out.text() += "; ground loops with " + recording::compensationText(*compensation);
        }
        out.text() += "\n";
    }
    rows.appendHeader(out.text());
    std::uint64_t written = 0;
    const std::function<void(const analysis::LoopWindow&)> sink =
        [&](const analysis::LoopWindow& window) {
            rows.appendRow(out.text(), window);
            out.writeIfFull();
            ++written;
        };
    try {
        analysis.run([&](const recording::GroupWindow& window) { loops.take(window, sink); });
    } catch (const comtrade::RecordError& error) {
        out.finish();
        if (written == 0) {
            throw;
        }
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Partial;
    }
    out.finish();
    if (written == 0) {
        std::fprintf(errors, "trivane-cli: %s: no whole window ends within the record%s\n",
                     file.c_str(),
                     options.settings.fromSeconds || options.settings.toSeconds
                         ? " and the --from/--to range"
                         : "");
        return ExitCode::SetsFailed;
    }
    if (!options.rxSvgPath.empty()) {
        const analysis::EventSummary summary = analysis::summariseEvents(analysis, options.summary);
        writeRxDiagram(followLoops(source, options, summary), summary, analysis, options);
    }
    return ExitCode::Ok;
}

}  // namespace trivane::cli
