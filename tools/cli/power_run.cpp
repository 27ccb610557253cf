// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/power_run.h"

#include <string>
#include <vector>

#include "analysis/power_stream.h"
#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "formats/power_rows.h"
#include "formats/record_header.h"
#include "recording/record_summary.h"
#include "tools/cli/streams.h"

namespace trivane::cli {
namespace {

std::string groupList(const recording::EstimateRun& analysis, recording::Quantity quantity) {
    std::string names;
    for (const recording::ChannelGroup& group : analysis.groups()) {
        if (group.quantity == quantity) {
            names += (names.empty() ? "" : ", ") + comtrade::visibleText(group.name);
        }
    }
    return names;
}

}  // namespace

ExitCode writePower(const comtrade::RecordSource& source, const RecordingRunOptions& options,
                    std::FILE* output, std::FILE* errors) {
    const recording::EstimateRun analysis(source, options.settings);
    const std::vector<analysis::PowerPair> pairs = analysis::powerPairs(analysis);
    if (pairs.empty()) {
        const std::string currents = groupList(analysis, recording::Quantity::Current);
        throw comtrade::RecordError::inFile(
            source.configFile,
            currents.empty()
                ? "no power without a current group: the record's groups are voltages only"
                : "no power without a voltage group to go with the currents " + currents);
    }
    const auto& config = source.config;
    for (const analysis::PowerPair& pair : pairs) {
        if (!pair.unit.known) {
            const auto& groups = analysis.groups();
            std::fprintf(
                errors,
                "trivane-cli: %s: warning: the units of %s (%s) and %s (%s) do not multiply to "
                "a unit of power: the powers of %s are the products of their values, in %s\n",
                source.configFile.c_str(), comtrade::visibleText(groups[pair.voltage].name).c_str(),
                comtrade::visibleText(config.analog[groups[pair.voltage].channels[0]].unit).c_str(),
                comtrade::visibleText(groups[pair.current].name).c_str(),
                comtrade::visibleText(config.analog[groups[pair.current].channels[0]].unit).c_str(),
                comtrade::visibleText(groups[pair.current].name).c_str(),
                comtrade::visibleText(pair.unit.name).c_str());
        }
    }
    const recording::PowerRows rows(options.format, analysis, pairs, options.decimals);
    BufferedOutput out(output);
    if (options.format == RowFormat::Text) {
        out.text() += recording::describeRecord(recording::summarize(analysis));
        out.text() += "\nPower of one-cycle windows at " +
                      recording::secondsText(analysis.frequencyHz()) +
                      " Hz; Q positive where the current lags, a power factor positive where it "
                      "lags and negative where it leads\n";
    }
    rows.appendHeader(out.text());
    std::uint64_t written = 0;
    std::uint64_t gaps = 0;
    double firstGap = 0.0;
    std::uint64_t dropped = 0;
    const auto note = [&] {
        if (gaps > 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: %llu windows from %s s on are gaps: their samples "
                         "are not evenly spaced\n",
                         source.configFile.c_str(), static_cast<unsigned long long>(gaps),
                         recording::secondsText(firstGap).c_str());
        }
        if (dropped > 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: the last %llu windows are not given: their "
                         "interpolation needs %d samples after them, past the record's end\n",
                         source.configFile.c_str(), static_cast<unsigned long long>(dropped),
                         analysis::GridSampler::kReach);
        }
    };
    try {
        dropped = analysis::streamPower(analysis, pairs, [&](const analysis::PowerWindow& w) {
            rows.appendWindow(out.text(), w);
            out.writeIfFull();
            if (w.fit == analysis::GridFit::Uneven && gaps++ == 0) {
                firstGap = w.seconds;
            }
            ++written;
        });
    } catch (const comtrade::RecordError& error) {
        out.finish();
        if (written == 0) {
            throw;
        }
        note();
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Partial;
    }
    out.finish();
    note();
    if (written == 0) {
        std::fprintf(errors,
                     "trivane-cli: %s: no whole window ends within the record%s (%llu samples)\n",
                     source.configFile.c_str(),
                     options.settings.fromSeconds || options.settings.toSeconds
                         ? " and the --from/--to range"
                         : "",
                     static_cast<unsigned long long>(source.config.sampleCount));
        return ExitCode::SetsFailed;
    }
    return ExitCode::Ok;
}

}  // namespace trivane::cli
