// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/recording_run.h"

#include <array>
#include <charconv>
#include <cmath>
#include <new>
#include <vector>

#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "comtrade/text_fields.h"
#include "engine/number_conversion.h"
#include "formats/frequency_text.h"
#include "formats/phasor_diagram.h"
#include "formats/record_header.h"
#include "formats/set_report.h"
#include "formats/timeline_svg.h"
#include "formats/window_diagram.h"
#include "formats/window_table.h"
#include "tools/cli/comtrade_write_run.h"
#include "tools/cli/harmonics_run.h"
#include "tools/cli/impedance_run.h"
#include "tools/cli/power_run.h"
#include "tools/cli/streams.h"
#include "tools/cli/summary_run.h"
#include "tools/cli/two_ended_run.h"

namespace trivane::cli {
namespace {

using comtrade::RecordSource;
using comtrade::visibleText;
using recording::ChannelGroup;
using recording::EstimateRun;
using recording::GroupWindow;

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
std::vector<GroupWindow> windowsAt(const RecordSource& source, recording::EstimateSettings settings,
                                   double at, std::string& breaksOff) {
    const double frequency = EstimateRun(source, settings).frequencyHz();
    settings.step = {recording::WindowStep::Kind::Samples, 1};
    settings.fromSeconds = at - recording::PhasorEstimator::historySeconds(frequency);
    settings.toSeconds = at + 1e-9 * (1.0 / frequency);
    const EstimateRun analysis(source, settings);
    std::vector<GroupWindow> found(analysis.groups().size());
    std::vector<bool> any(found.size(), false);
    try {
        analysis.run([&](const GroupWindow& window) {
            found[window.group] = window;
            any[window.group] = true;
        });
    } catch (const comtrade::DataBreak& error) {
        // The windows before the break stand; the break is said.
        breaksOff = error.what();
    }
    if (found.empty() || !any[0]) {
        return {};
    }
    return found;
}

std::string windowHeading(const GroupWindow& window, const EstimateRun& analysis) {
    const ChannelGroup& group = analysis.groups()[window.group];
    std::string out = "Group " + visibleText(group.name) + " (" +
                      std::string(quantityName(group.quantity)) + "), the window ending at ";
    appendResultNumber(out, static_cast<long double>(window.seconds), recording::kTimeDecimals);
    out += " s";
    if (window.frequency.hz) {
        out += ", ";
        appendResultNumber(out, static_cast<long double>(*window.frequency.hz),
                           recording::kFrequencyDecimals);
        out += " Hz measured in it";
    }
    out += "\nPhases (angles from channel ";
    out += visibleText(analysis.source().config.analog[window.reference].name);
    out += ", rotation ";
    out += rotationName(analysis.settings().rotation);
    out += ")";
    return out;
}

// What a report says once, after its rows, about windows that are not what
// they seem: gaps for a reason beyond missing data, the channel the angles
// are measured from where the reference has no signal, windows estimated at
// their own frequency where the run's warnings have not said so, and windows
// of a record whose frequency is measured that have none (the onset of an
// event, a line gone dead).
class WindowNotes {
public:
    WindowNotes(const EstimateRun& analysis) : analysis_(analysis) {}

    void take(const GroupWindow& window) {
        estimated_ = estimated_ || window.values.has_value();
        if (window.group == 0) {
            takeFrequency(window);
        }
        if (window.gap == recording::GapReason::TooFewSamples ||
            window.gap == recording::GapReason::SharedInstant) {
            Gap& gap = gaps_[static_cast<std::size_t>(window.gap)];
            if (gap.count++ == 0) {
                gap.first = window;
            }
        }
        if (window.values && window.reference != reference_) {
            if (changes_++ < kNamedChanges) {
                const auto& analog = analysis_.source().config.analog;
                const std::size_t own = analysis_.referenceChannel();
                text_ += "from " + recording::secondsText(window.seconds) +
                         " s, angles are measured from " +
                         (window.reference == own
                              ? "the reference channel " + visibleText(analog[own].name) + " again"
                              : "channel " + visibleText(analog[window.reference].name) +
                                    ": the reference channel " + visibleText(analog[own].name) +
                                    " has no signal");
                text_ += '\n';
            }
            reference_ = window.reference;
        }
    }

    bool anyEstimated() const { return estimated_; }

    void write(std::FILE* errors, const std::string& file) const {
        const recording::FrequencyChoice& frequency = analysis_.frequency();
        if (own_.count > 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: %llu windows from %s s on are estimated at the "
                         "frequency measured in them (frequency tracking): %s\n",
                         file.c_str(), static_cast<unsigned long long>(own_.count),
                         recording::secondsText(own_.first.seconds).c_str(),
                         recording::followingText(frequency).c_str());
        }
        for (std::size_t g = 0; g < unmeasured_.size(); ++g) {
            const Gap& gap = unmeasured_[g];
            if (gap.count > 0) {
                std::fprintf(errors,
                             "trivane-cli: %s: %llu windows from %s s on have no frequency: %s\n",
                             file.c_str(), static_cast<unsigned long long>(gap.count),
                             recording::secondsText(gap.first.seconds).c_str(),
                             recording::frequencyGapText(gap.first.frequency.gap).c_str());
            }
        }
        for (const Gap& gap : gaps_) {
            if (gap.count > 0) {
                std::fprintf(errors, "trivane-cli: %s: %llu windows from %s s on are gaps: %s\n",
                             file.c_str(), static_cast<unsigned long long>(gap.count),
                             recording::secondsText(gap.first.seconds).c_str(),
                             recording::gapReasonText(gap.first, analysis_.settings().filter,
                                                      analysis_.frequencyHz())
                                 .c_str());
            }
        }
        std::size_t start = 0;
        for (std::size_t end = text_.find('\n'); end != std::string::npos;
             start = end + 1, end = text_.find('\n', start)) {
            std::fprintf(errors, "trivane-cli: %s: %s\n", file.c_str(),
                         text_.substr(start, end - start).c_str());
        }
        if (changes_ > kNamedChanges) {
            std::fprintf(errors, "trivane-cli: %s: and %llu more changes of that channel\n",
                         file.c_str(), static_cast<unsigned long long>(changes_ - kNamedChanges));
        }
    }

private:
    static constexpr std::uint64_t kNamedChanges = 20;
    struct Gap {
        std::uint64_t count = 0;
        GroupWindow first;

        void take(const GroupWindow& window) {
            if (count++ == 0) {
                first = window;
            }
        }
    };

    void takeFrequency(const GroupWindow& window) {
        const recording::FrequencyChoice& frequency = analysis_.frequency();
        // Where the record as a whole runs off its declared frequency, the
        // run's warning has said that its windows follow it.
        if (window.estimatedHz > 0.0 && window.estimatedHz != frequency.usedHz &&
            frequency.usedHz == frequency.nominalHz) {
            own_.take(window);
        }
        const recording::FrequencyGap gap = window.frequency.gap;
        if (frequency.measuredHz && !window.frequency.hz && window.estimatedHz > 0.0 &&
            gap != recording::FrequencyGap::TooEarly) {
            unmeasured_[static_cast<std::size_t>(gap)].take(window);
        }
    }

    const EstimateRun& analysis_;
    std::array<Gap, 4> gaps_{};
    Gap own_;
    std::array<Gap, 8> unmeasured_{};
    std::size_t reference_ = analysis_.referenceChannel();
    std::uint64_t changes_ = 0;
    std::string text_;
    bool estimated_ = false;
};

void writeWarnings(const RecordSource& source, std::FILE* errors) {
    for (const std::string& warning : source.config.warnings) {
        std::fprintf(errors, "trivane-cli: warning: %s\n", warning.c_str());
    }
}

// What the run met, after what the reader met; the summary's report holds
// them itself.
void writeWarnings(const EstimateRun& analysis, std::FILE* errors) {
    for (const std::string& warning : analysis.warnings()) {
        std::fprintf(errors, "trivane-cli: warning: %s: %s\n", analysis.source().configFile.c_str(),
                     warning.c_str());
    }
}

ExitCode writeAt(const RecordSource& source, const RecordingRunOptions& options, std::FILE* output,
                 std::FILE* errors) {
    const EstimateRun analysis(source, options.settings);
    writeWarnings(analysis, errors);
    std::string breaksOff;
    const std::vector<GroupWindow> windows =
        windowsAt(source, options.settings, *options.at, breaksOff);
    if (!breaksOff.empty()) {
        std::fprintf(errors, "trivane-cli: %s\n", breaksOff.c_str());
    }
    if (windows.empty()) {
        std::fprintf(errors, "trivane-cli: %s: no whole window ends at %s s\n",
                     source.configFile.c_str(), shortest(*options.at).c_str());
        return breaksOff.empty() ? ExitCode::SetsFailed : ExitCode::Partial;
    }
    if (!options.svgPath.empty()) {
        const GroupWindow& first = windows.front();
        if (!first.values) {
            std::fprintf(errors, "trivane-cli: %s: the window at %s s is a gap: no diagram\n",
                         source.configFile.c_str(), shortest(first.seconds).c_str());
            return ExitCode::SetsFailed;
        }
        // Noise drawn to the diagram's full length would pass for phasors.
        if (first.values->noSignal) {
            std::fprintf(errors, "trivane-cli: %s: the window at %s s has no signal: no diagram\n",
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
                const std::string reason = recording::gapReasonText(window, options.settings.filter,
                                                                    analysis.frequencyHz());
                out.text() += heading + "\n  a gap: " +
                              (reason.empty() ? "the window touches missing data" : reason) + "\n";
                anyGap = true;
                continue;
            }
            const bool noSignal = window.values->noSignal;
            out.text() +=
                describeSet(heading, {window.values->phases}, layout, window.values->figures, 0.0,
                            noSignal ? kNoSignalText : kInvalidText);
            if (noSignal) {
                out.text() +=
                    "  no signal: the group's largest phase is below what the record resolves,\n"
                    "  so its ratios would be those of noise\n";
            }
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
    if (!breaksOff.empty()) {
        return ExitCode::Partial;
    }
    return anyGap ? ExitCode::SetsFailed : ExitCode::Ok;
}

ExitCode writeRows(const RecordSource& source, const RecordingRunOptions& options,
                   std::FILE* output, std::FILE* errors) {
    const EstimateRun analysis(source, options.settings);
    writeWarnings(analysis, errors);
    const recording::WindowRows rows(options.format, analysis, options.decimals);
    BufferedOutput out(output);
    if (options.format == RowFormat::Text) {
        out.text() += recording::describeRecord(recording::summarize(analysis));
        out.text() += '\n';
    }
    rows.appendHeader(out.text());
    std::uint64_t written = 0;
    WindowNotes notes(analysis);
    try {
        analysis.run([&](const GroupWindow& window) {
            rows.appendRow(out.text(), window);
            out.writeIfFull();
            notes.take(window);
            ++written;
        });
    } catch (const comtrade::DataBreak& error) {
        // The windows before the damage are sound: they are written, and the
        // message after them says where the record breaks off.
        out.finish();
        notes.write(errors, source.configFile);
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        if (written == 0) {
            std::fprintf(errors,
                         "trivane-cli: %s: no whole window ends before the data breaks off\n",
                         source.configFile.c_str());
        }
        if (!options.svgPath.empty()) {
            // The picture of what was read, as the rows are.
            writeFile(options.svgPath, recording::timelineSvg(recording::timelineOf(analysis, 0)));
        }
        return ExitCode::Partial;
    }
    out.finish();
    notes.write(errors, source.configFile);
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
    if (!notes.anyEstimated()) {
        std::fprintf(errors, "trivane-cli: %s: no window of the record could be estimated\n",
                     source.configFile.c_str());
        return ExitCode::SetsFailed;
    }
    return ExitCode::Ok;
}

}  // namespace

ExitCode runRecording(const RecordingRunOptions& options, std::FILE* output, std::FILE* errors) {
    try {
        const RecordSource source = comtrade::openRecord(options.path, options.text);
        writeWarnings(source, errors);
        if (options.mode == RecordingMode::Write) {
            return writeComtrade(source, options, output, errors);
        }
        if (options.mode == RecordingMode::Summary && !options.remotePath.empty()) {
            return writeTwoEndedSummary(source, options, output, errors);
        }
        if (options.mode == RecordingMode::Summary) {
            return writeSummary(source, options, output, errors);
        }
        if (options.mode == RecordingMode::Events) {
            return writeEvents(source, options, output, errors);
        }
        if (options.mode == RecordingMode::Impedance) {
            return writeImpedance(source, options, output, errors);
        }
        if (options.mode == RecordingMode::Harmonics) {
            return writeHarmonics(source, options, output, errors);
        }
        if (options.mode == RecordingMode::Power) {
            return writePower(source, options, output, errors);
        }
        if (options.at) {
            return writeAt(source, options, output, errors);
        }
        return writeRows(source, options, output, errors);
    } catch (const comtrade::RecordError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Record;
    } catch (const StreamError& error) {
        std::fprintf(errors, "trivane-cli: %s\n", error.what());
        return ExitCode::Io;
    } catch (const std::bad_alloc&) {
        std::fprintf(errors, "trivane-cli: %s: there is not enough memory to analyse the record\n",
                     options.path.c_str());
        return ExitCode::Record;
    }
}

}  // namespace trivane::cli
