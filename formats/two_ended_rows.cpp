// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/two_ended_rows.h"

#include <algorithm>
#include <cmath>

#include "formats/event_summary_rows.h"
#include "formats/result_fields.h"
#include "formats/window_table.h"

namespace trivane::recording {
namespace {

using analysis::TwoEndedFinding;
using analysis::TwoEndedLocation;

std::string number(double value, int decimals) {
    std::string text;
    appendResultNumber(text, static_cast<long double>(value), decimals);
    return text;
}

void appendKey(std::string& out, std::string_view key) {
    appendJsonString(out, key);
    out += ':';
}

void appendNumber(std::string& out, std::optional<double> value, int decimals) {
    if (value && std::isfinite(*value)) {
        appendResultNumber(out, static_cast<long double>(*value), decimals);
    } else {
        out += "null";
    }
}

void appendText(std::string& out, std::optional<std::string_view> text) {
    if (text) {
        appendJsonString(out, *text);
    } else {
        out += "null";
    }
}

// A summary object without its closing brace and line end.
std::string openObject(std::string json) {
    while (!json.empty() && (json.back() == '\n' || json.back() == '}')) {
        const bool brace = json.back() == '}';
        json.pop_back();
        if (brace) {
            break;
        }
    }
    return json;
}

void appendAlignmentJson(std::string& out, const analysis::RecordAlignment& a) {
    out += '{';
    appendKey(out, "offset_s");
    appendNumber(out, a.offsetSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "by");
    appendText(out, analysis::alignmentBasisName(a.by));
    out += ',';
    appendKey(out, "clock_difference_s");
    appendNumber(out, a.clockDifferenceSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "time_zone_offset_s");
    appendNumber(out, a.timeZoneSeconds, 0);
    out += ',';
    appendKey(out, "inception_offset_s");
    appendNumber(out, a.inceptionOffsetSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "tolerance_s");
    appendNumber(out, a.toleranceSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "explanation");
    appendText(out, a.explanation);
    out += '}';
}

void appendMethodJson(std::string& out, const std::optional<TwoEndedLocation>& at, int decimals,
                      const analysis::LineModel& line, bool stands) {
    if (!at) {
        out += "null";
        return;
    }
    out += '{';
    appendKey(out, "location");
    appendNumber(out, at->distance, decimals);
    out += ',';
    appendKey(out, "per_unit");
    appendNumber(out, at->perUnit, 4);
    if (at->method == analysis::TwoEndedMethod::Synchronised) {
        out += ',';
        appendKey(out, "stands");
        out += stands ? "true" : "false";
    } else {
        out += ',';
        appendKey(out, "synchronisation_angle_deg");
        appendNumber(out, at->synchronisationAngleDegrees, decimals);
        out += ',';
        appendKey(out, "other_location");
        appendNumber(
            out, at->otherPerUnit ? std::optional(*at->otherPerUnit * line.length) : std::nullopt,
            decimals);
    }
    out += '}';
}

// One end's own result: from the local end, and for the remote also from its own.
void appendSingleEndedJson(std::string& out, const analysis::FaultFinding* fault,
                           const analysis::LineModel& line, bool remote, int decimals) {
    if (fault == nullptr || !fault->location) {
        out += "null";
        return;
    }
    const analysis::FaultLocation& at = *fault->location;
    out += '{';
    appendKey(out, "location");
    appendNumber(out, remote ? line.length - at.distance : at.distance, decimals);
    if (remote) {
        out += ',';
        appendKey(out, "location_from_remote");
        appendNumber(out, at.distance, decimals);
    }
    out += ',';
    appendKey(out, "method");
    appendText(out, analysis::locationMethodName(at.method));
    out += ',';
    appendKey(out, "loop");
    appendText(out, at.loop);
    out += '}';
}

void appendFindingJson(std::string& out, const TwoEndedReport& r, const TwoEndedFinding& f,
                       int decimals) {
    const analysis::LineModel& line = *r.localSettings.line;
    const auto& preferred = f.preferred();
    out += '{';
    appendKey(out, "fault");
    out += std::to_string(f.localFault);
    out += ',';
    appendKey(out, "remote_fault");
    out += f.remoteFault ? std::to_string(*f.remoteFault) : std::string("null");
    out += ',';
    appendKey(out, "location");
    appendNumber(out, preferred ? std::optional(preferred->distance) : std::nullopt, decimals);
    out += ',';
    appendKey(out, "location_unit");
    appendText(out, preferred && !line.unit.empty() ? std::optional<std::string_view>(line.unit)
                                                    : std::nullopt);
    out += ',';
    appendKey(out, "per_unit");
    appendNumber(out, preferred ? std::optional(preferred->perUnit) : std::nullopt, 4);
    out += ',';
    appendKey(out, "method");
    appendText(out, preferred ? std::optional(analysis::twoEndedMethodName(preferred->method))
                              : std::nullopt);
    out += ',';
    appendKey(out, "synchronisation_angle_deg");
    appendNumber(out,
                 f.unsynchronised ? f.unsynchronised->synchronisationAngleDegrees : std::nullopt,
                 decimals);
    out += ',';
    appendKey(out, "synchronised");
    appendMethodJson(out, f.synchronised, decimals, line, f.synchronisedStands);
    out += ',';
    appendKey(out, "unsynchronised");
    appendMethodJson(out, f.unsynchronised, decimals, line, false);
    out += ',';
    appendKey(out, "prefault_angle_deg");
    appendNumber(out, f.prefaultAngleDegrees, decimals);
    out += ',';
    appendKey(out, "local_single_ended");
    appendSingleEndedJson(out, &r.localSummary.faults[f.localFault], line, false, decimals);
    out += ',';
    appendKey(out, "remote_single_ended");
    appendSingleEndedJson(out, f.remoteFault ? &r.remoteSummary.faults[*f.remoteFault] : nullptr,
                          line, true, decimals);
    out += ',';
    appendKey(out, "caveat");
    appendText(out, f.caveat.empty() ? std::nullopt : std::optional<std::string_view>(f.caveat));
    out += '}';
}

// --- text ------------------------------------------------------------------

// A label and its value, the value's words wrapped to lines of at most 79
// columns under the value's first column.
void appendLine(std::string& out, std::string_view label, const std::string& value,
                std::string_view indent = "") {
    constexpr std::size_t kValueColumn = 21;
    constexpr std::size_t kLineWidth = 79;
    out += indent;
    out += label;
    const std::size_t width = kValueColumn - indent.size();
    out.append(label.size() < width ? width - label.size() : 1, ' ');
    std::size_t column = std::max(kValueColumn, indent.size() + label.size() + 1);
    std::size_t start = 0;
    bool first = true;
    while (start < value.size()) {
        std::size_t end = value.find(' ', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const std::size_t word = end - start;
        if (!first && column + 1 + word > kLineWidth) {
            out += '\n';
            out.append(kValueColumn, ' ');
            column = kValueColumn;
            first = true;
        }
        if (!first) {
            out += ' ';
            ++column;
        }
        out.append(value, start, word);
        column += word;
        first = false;
        start = end + 1;
    }
    out += '\n';
}

std::string distanceText(double distance, const std::string& unit, int decimals) {
    return number(distance, decimals) + (unit.empty() ? "" : " " + unit);
}

std::string placeNote(double perUnit) {
    return perUnit < 0.0 ? ", behind this end" : perUnit > 1.0 ? ", beyond the far end" : "";
}

std::string singleEndedText(const analysis::FaultFinding& fault, const analysis::LineModel& line,
                            bool remote, int decimals) {
    if (!fault.location) {
        return "none";
    }
    const analysis::FaultLocation& at = *fault.location;
    std::string text =
        remote ? distanceText(line.length - at.distance, line.unit, decimals) + " from this end (" +
                     distanceText(at.distance, line.unit, decimals) + " from the remote end"
               : distanceText(at.distance, line.unit, decimals) + " (";
    text += std::string(remote ? ", " : "") +
            (at.method == analysis::LocationMethod::Takagi ? "Takagi" : "reactance") +
            " method, loop " + at.loop + ")";
    return text;
}

void appendFindingText(std::string& out, const TwoEndedReport& r, const TwoEndedFinding& f,
                       int decimals) {
    const analysis::LineModel& line = *r.localSettings.line;
    const std::string indent = "  ";
    out += "\nFault " + std::to_string(f.localFault + 1) + " from both ends";
    const auto& preferred = f.preferred();
    if (preferred) {
        out += ": " + distanceText(preferred->distance, line.unit, decimals) + " from this end (" +
               std::string(analysis::twoEndedMethodName(preferred->method)) + ")" +
               placeNote(preferred->perUnit);
    } else {
        out += ": not located";
    }
    out += '\n';
    if (f.synchronised) {
        appendLine(out, "Synchronised",
                   distanceText(f.synchronised->distance, line.unit, decimals) +
                       (f.synchronisedStands ? "" : " (does not stand)"),
                   indent);
    }
    if (f.unsynchronised) {
        const auto& angle = f.unsynchronised->synchronisationAngleDegrees;
        appendLine(out, "Unsynchronised",
                   distanceText(f.unsynchronised->distance, line.unit, decimals) +
                       (angle ? ", remote end turned by " + number(*angle, decimals) + " deg"
                              : std::string(", no angle: the fault leaves no voltage")),
                   indent);
    }
    if (f.prefaultAngleDegrees) {
        appendLine(out, "Pre-fault angle", number(*f.prefaultAngleDegrees, decimals) + " deg",
                   indent);
    }
    appendLine(out, "Single-ended here",
               singleEndedText(r.localSummary.faults[f.localFault], line, false, decimals), indent);
    if (f.remoteFault) {
        appendLine(out, "Single-ended there",
                   singleEndedText(r.remoteSummary.faults[*f.remoteFault], line, true, decimals),
                   indent);
    }
    if (!f.caveat.empty()) {
        appendLine(out, "Note", f.caveat, indent);
    }
}

}  // namespace

std::string twoEndedSummaryJson(const TwoEndedReport& r, int decimals) {
    std::string out = openObject(summaryJson(r.localSummary, r.local, r.localSettings, decimals));
    out += ',';
    appendKey(out, "remote");
    out += openObject(summaryJson(r.remoteSummary, r.remote, r.remoteSettings, decimals));
    out += '}';
    out += ',';
    appendKey(out, "alignment");
    appendAlignmentJson(out, r.alignment);
    out += ',';
    appendKey(out, "two_ended");
    if (!r.localSettings.line) {
        out += "null";
    } else {
        out += '[';
        for (std::size_t i = 0; i < r.findings.size(); ++i) {
            out += i > 0 ? "," : "";
            appendFindingJson(out, r, r.findings[i], decimals);
        }
        out += ']';
    }
    out += "}\n";
    return out;
}

std::string twoEndedSummaryText(const TwoEndedReport& r, int decimals) {
    std::string out = summaryText(r.localSummary, r.local, r.localSettings, decimals);
    out += '\n';
    appendLine(out, "Remote record", r.remote.source().configFile);
    appendLine(
        out, "Alignment",
        "the remote's first sample at " + number(r.alignment.offsetSeconds, kTimeDecimals) +
            " s, by " +
            (r.alignment.by == analysis::AlignmentBasis::Given ? std::string("the offset given")
             : r.alignment.by == analysis::AlignmentBasis::None
                 ? std::string("neither clock nor inception")
                 : "the " + std::string(analysis::alignmentBasisName(r.alignment.by))));
    appendLine(out, "How", r.alignment.explanation);
    if (r.localSettings.line && r.findings.empty()) {
        appendLine(out, "Two-ended location", "none: no fault of a known type at this end");
    }
    for (const TwoEndedFinding& f : r.findings) {
        appendFindingText(out, r, f, decimals);
    }
    out += "\nRemote end\n";
    out += summaryText(r.remoteSummary, r.remote, r.remoteSettings, decimals);
    return out;
}

}  // namespace trivane::recording
