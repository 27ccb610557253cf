// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/event_summary_rows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "formats/aligned_table.h"
#include "formats/event_notes.h"
#include "formats/frequency_text.h"
#include "formats/result_fields.h"
#include "formats/sag_curve_rows.h"
#include "formats/window_table.h"

namespace trivane::recording {
namespace {

constexpr std::string_view kUnknown = "-";

std::string number(long double value, int decimals) {
    std::string text;
    appendResultNumber(text, value, decimals);
    return text;
}

void appendJsonNumber(std::string& out, std::optional<long double> value, int decimals) {
    if (value && std::isfinite(static_cast<double>(*value))) {
        appendResultNumber(out, *value, decimals);
    } else {
        out += "null";
    }
}

void appendKey(std::string& out, std::string_view key) {
    appendJsonString(out, key);
    out += ':';
}

std::string channelName(const EstimateRun& analysis, std::size_t group, std::size_t phase) {
    return analysis.source().config.analog[analysis.groups()[group].channels[phase]].name;
}

std::vector<std::string> phaseNames(const EstimateRun& analysis, std::size_t group,
                                    const std::array<bool, 3>& phases) {
    std::vector<std::string> names;
    for (std::size_t p = 0; p < 3; ++p) {
        if (phases[p]) {
            names.push_back(channelName(analysis, group, p));
        }
    }
    return names;
}

void appendJsonNames(std::string& out, const std::vector<std::string>& names) {
    out += '[';
    for (std::size_t i = 0; i < names.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonString(out, names[i]);
    }
    out += ']';
}

std::optional<double> durationOf(double start, const std::optional<double>& end) {
    if (!end) {
        return std::nullopt;
    }
    return *end - start;
}

// A window's figures under the window rows' field names.
void appendJsonFigures(std::string& out, double seconds, const std::optional<WindowValues>& values,
                       int decimals) {
    if (!values) {
        out += "null";
        return;
    }
    out += '{';
    appendKey(out, "time_s");
    appendResultNumber(out, seconds, kTimeDecimals);
    std::size_t p = 0;
    for (const LeadingColumn& column : windowColumns()) {
        if (!column.numeric || column.name == "time_s") {
            continue;
        }
        out += ',';
        appendKey(out, column.name);
        const Phasor& phase = values->phases[p / 2];
        appendResultNumber(out, p % 2 == 0 ? phase.magnitude : phase.angleDegrees, decimals);
        ++p;
    }
    const ResultValues results = resultValuesOf(values->figures);
    for (std::size_t i = 0; i < kResultKeys.size(); ++i) {
        out += ',';
        appendKey(out, kResultKeys[i]);
        appendJsonNumber(out, results[i] ? std::optional(results[i]->shown()) : std::nullopt,
                         decimals);
    }
    out += '}';
}

void appendJsonKind(std::string& out, const std::optional<analysis::FaultKind>& kind) {
    if (kind) {
        appendJsonString(out, kind->name());
    } else {
        out += "null";
    }
}

void appendJsonBool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

std::vector<std::string> warningTexts(const analysis::FaultFinding& fault, int decimals) {
    std::vector<std::string> texts;
    for (const analysis::FaultWarning& warning : fault.warnings) {
        texts.push_back(faultWarningText(warning, decimals));
    }
    return texts;
}

std::optional<std::string_view> outsideOf(const analysis::FaultLocation& at) {
    if (at.perUnit > 1.0) {
        return "beyond the far end";
    }
    if (at.perUnit < 0.0) {
        return "behind the relay";
    }
    return std::nullopt;
}

void appendJsonFault(std::string& out, const analysis::FaultFinding& fault,
                     const EstimateRun& analysis, const analysis::EventSummarySettings& settings,
                     int decimals) {
    const analysis::DetectedEvent& d = fault.detection;
    out += '{';
    appendKey(out, "group");
    appendJsonString(out, analysis.groups()[fault.group].name);
    out += ',';
    appendKey(out, "groups");
    std::vector<std::string> groups;
    for (const std::size_t g : fault.groups) {
        groups.push_back(analysis.groups()[g].name);
    }
    appendJsonNames(out, groups);
    out += ',';
    appendKey(out, "fault_type");
    appendJsonKind(out, fault.kind);
    out += ',';
    appendKey(out, "faulted_phases");
    appendJsonNames(out, fault.kind ? phaseNames(analysis, fault.group, fault.kind->phases)
                                    : std::vector<std::string>{});
    out += ',';
    appendKey(out, "stages");
    out += '[';
    for (std::size_t i = 0; i < fault.stages.size(); ++i) {
        out += i > 0 ? ",{" : "{";
        appendKey(out, "fault_type");
        appendJsonKind(out, fault.stages[i].kind);
        out += ',';
        appendKey(out, "from_s");
        if (i == 0 && fault.presentAtStart) {
            out += "null";
        } else {
            appendResultNumber(out, fault.stages[i].fromSeconds, kTimeDecimals);
        }
        out += '}';
    }
    out += "],";
    appendKey(out, "present_at_start");
    appendJsonBool(out, fault.presentAtStart);
    out += ',';
    appendKey(out, "energised_into_fault");
    appendJsonBool(out, fault.energisedIntoFault);
    out += ',';
    appendKey(out, "inception_s");
    appendJsonNumber(out, fault.inceptionSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "clearing_s");
    appendJsonNumber(out, fault.clearingSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "duration_s");
    appendJsonNumber(out,
                     fault.inceptionSeconds
                         ? durationOf(*fault.inceptionSeconds, fault.clearingSeconds)
                         : std::nullopt,
                     kTimeDecimals);
    out += ',';
    appendKey(out, "pole_openings");
    out += '[';
    for (std::size_t i = 0; i < fault.poleOpenings.size(); ++i) {
        out += i > 0 ? ",{" : "{";
        appendKey(out, "phase");
        appendJsonString(out, channelName(analysis, fault.group, fault.poleOpenings[i].phase));
        out += ',';
        appendKey(out, "time_s");
        appendResultNumber(out, fault.poleOpenings[i].seconds, kTimeDecimals);
        out += '}';
    }
    out += "],";
    appendKey(out, "prefault");
    appendJsonFigures(out, d.prefault ? d.prefault->seconds : 0.0, fault.prefault, decimals);
    out += ',';
    appendKey(out, "fault");
    appendJsonFigures(out, d.fault.seconds, fault.fault, decimals);
    const std::optional<analysis::FaultLocation>& at = fault.location;
    out += ',';
    appendKey(out, "location");
    appendJsonNumber(out, at ? std::optional<long double>(at->distance) : std::nullopt, decimals);
    out += ',';
    appendKey(out, "location_unit");
    if (at && !settings.line->unit.empty()) {
        appendJsonString(out, settings.line->unit);
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "location_per_unit");
    appendJsonNumber(out, at ? std::optional<long double>(at->perUnit) : std::nullopt,
                     std::max(decimals, 4));
    out += ',';
    appendKey(out, "location_outside");
    const auto outside = at ? outsideOf(*at) : std::nullopt;
    if (outside) {
        appendJsonString(out, *outside);
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "location_method");
    if (at) {
        appendJsonString(out, analysis::locationMethodName(at->method));
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "location_loop");
    if (at) {
        appendJsonString(out, at->loop);
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "apparent_impedance");
    if (at) {
        out += '{';
        appendKey(out, "magnitude");
        appendResultNumber(out, std::abs(at->apparentImpedance), decimals);
        out += ',';
        appendKey(out, "angle_deg");
        appendResultNumber(out, std::arg(at->apparentImpedance) * 180.0 / std::numbers::pi,
                           decimals);
        out += '}';
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "no_location");
    if (!at && settings.line) {
        appendJsonString(out, noLocationText(fault.noLocation));
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "from_voltages");
    appendJsonBool(out, fault.fromVoltages);
    out += ',';
    appendKey(out, "phase_from_voltages");
    appendJsonBool(out, fault.phaseFromVoltages);
    out += ',';
    appendKey(out, "outside_object");
    appendJsonBool(out, fault.outsideObject);
    out += ',';
    appendKey(out, "residual_current");
    appendJsonNumber(out, fault.residualCurrent, decimals);
    out += ',';
    appendKey(out, "ct_saturation_s");
    appendJsonNumber(out, d.saturationSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "warnings");
    appendJsonNames(out, warningTexts(fault, decimals));
    out += '}';
}

void appendJsonDisturbance(std::string& out, const analysis::DisturbanceFinding& d,
                           const EstimateRun& analysis, int decimals) {
    out += '{';
    appendKey(out, "kind");
    appendJsonString(out, analysis::disturbanceName(d.kind));
    out += ',';
    appendKey(out, "group");
    appendJsonString(out, analysis.groups()[d.group].name);
    out += ',';
    appendKey(out, "groups");
    std::vector<std::string> groups;
    for (const std::size_t g : d.groups) {
        groups.push_back(analysis.groups()[g].name);
    }
    appendJsonNames(out, groups);
    out += ',';
    appendKey(out, "start_s");
    appendResultNumber(out, d.startSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "end_s");
    appendJsonNumber(out, d.endSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "current_rise");
    appendJsonNumber(out,
                     d.currentRise > 0.0 ? std::optional<long double>(d.currentRise) : std::nullopt,
                     decimals);
    out += ',';
    appendKey(out, "voltage_percent");
    appendJsonNumber(out, d.voltageRatio ? std::optional(toPercent(*d.voltageRatio)) : std::nullopt,
                     decimals);
    out += ',';
    appendKey(out, "power_factor");
    appendJsonNumber(out, d.powerFactor, decimals);
    out += ',';
    appendKey(out, "second_harmonic_percent");
    appendResultNumber(out, toPercent(d.secondHarmonic), decimals);
    out += ',';
    appendKey(out, "description");
    appendJsonString(out, disturbanceText(d, decimals));
    out += '}';
}

void appendJsonReference(std::string& out, const analysis::VoltageReference& r,
                         const EstimateRun& analysis, int decimals) {
    out += '{';
    appendKey(out, "group");
    appendJsonString(out, analysis.groups()[r.group].name);
    out += ',';
    appendKey(out, "reference");
    appendJsonNumber(out, r.value, decimals);
    out += ',';
    appendKey(out, "source");
    if (r.source == analysis::ReferenceSource::None) {
        out += "null";
    } else {
        appendJsonString(out, referenceSourceName(r.source));
    }
    out += ',';
    appendKey(out, "note");
    appendJsonString(out, referenceText(r, decimals));
    out += '}';
}

std::string_view kindName(analysis::VoltageEvent::Kind kind) {
    return kind == analysis::VoltageEvent::Kind::Sag ? "sag" : "swell";
}

void appendJsonSag(std::string& out, const analysis::SagFinding& sag, const EstimateRun& analysis,
                   int decimals) {
    const analysis::VoltageEvent& e = sag.event;
    out += '{';
    appendKey(out, "group");
    appendJsonString(out, analysis.groups()[sag.group].name);
    out += ',';
    appendKey(out, "kind");
    appendJsonString(out, kindName(e.kind));
    out += ',';
    appendKey(out, "phases");
    appendJsonNames(out, phaseNames(analysis, sag.group, e.phases));
    out += ',';
    appendKey(out, "start_s");
    appendResultNumber(out, e.startSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "end_s");
    appendJsonNumber(out, e.endSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "duration_s");
    appendJsonNumber(out, durationOf(e.startSeconds, e.endSeconds), kTimeDecimals);
    out += ',';
    appendKey(out, "residual");
    appendResultNumber(out, e.extreme, decimals);
    out += ',';
    appendKey(out, "residual_percent");
    appendResultNumber(out, toPercent(e.extreme / e.reference), decimals);
    out += ',';
    appendKey(out, "reference");
    appendResultNumber(out, e.reference, decimals);
    out += ',';
    appendKey(out, "reference_source");
    appendJsonString(out, referenceSourceName(sag.source));
    out += ",\"curves\":";
    appendJsonCurves(out, e, decimals);
    out += '}';
}

// --- text ------------------------------------------------------------------

void appendLine(std::string& out, std::string_view label, const std::string& value,
                std::string_view indent = "") {
    out += indent;
    out += label;
    const std::size_t width = 21 - indent.size();
    out.append(label.size() < width ? width - label.size() : 1, ' ');
    out += value;
    out += '\n';
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

std::string secondsText(double seconds) {
    return number(seconds, kTimeDecimals) + " s";
}

std::string groupsOf(const EstimateRun& analysis, Quantity quantity) {
    std::vector<std::string> names;
    for (const ChannelGroup& group : analysis.groups()) {
        if (group.quantity == quantity) {
            names.push_back(group.name);
        }
    }
    return joined(names);
}

void appendFigureRows(AlignedTable& table, const std::string& label, const Phasor* before,
                      const Phasor& during, int decimals) {
    table.addRow({label, before ? number(before->magnitude, decimals) : std::string(kUnknown),
                  before ? number(before->angleDegrees, decimals) : std::string(kUnknown),
                  number(during.magnitude, decimals), number(during.angleDegrees, decimals)});
}

std::string kindText(const std::optional<analysis::FaultKind>& kind) {
    return kind ? kind->name() : std::string("unknown");
}

void appendTextFault(std::string& out, std::size_t ordinal, const analysis::FaultFinding& fault,
                     const EstimateRun& analysis, const analysis::EventSummarySettings& settings,
                     int decimals, double origin) {
    const analysis::DetectedEvent& d = fault.detection;
    const ChannelGroup& group = analysis.groups()[fault.group];
    out += "\nFault " + std::to_string(ordinal) + " in group " + group.name + ": ";
    if (fault.kind) {
        const auto names = phaseNames(analysis, fault.group, fault.kind->phases);
        out += fault.kind->name() + (names.size() > 1 ? " (phases " : " (phase ") + joined(names) +
               ")" + (fault.fromVoltages ? ", from the voltages" : "") + "\n";
    } else {
        out += "type unknown (the superimposed currents name no phase)\n";
    }
    const std::string indent = "  ";
    if (fault.stages.size() > 1) {
        std::string stages;
        for (const analysis::FaultStage& stage : fault.stages) {
            stages += (stages.empty() ? "" : ", then ") + kindText(stage.kind) + " from " +
                      secondsText(stage.fromSeconds - origin);
        }
        appendLine(out, "Stages", stages, indent);
    }
    if (fault.inceptionSeconds) {
        appendLine(out, "Inception",
                   secondsText(*fault.inceptionSeconds - origin) +
                       (fault.energisedIntoFault ? " (energised into the fault)" : ""),
                   indent);
    } else {
        appendLine(out, "Inception", "before the record: present at the first sample", indent);
    }
    if (fault.clearingSeconds) {
        appendLine(out, "Clearing", secondsText(*fault.clearingSeconds - origin), indent);
        if (fault.inceptionSeconds) {
            const double duration = *fault.clearingSeconds - *fault.inceptionSeconds;
            appendLine(out, "Duration",
                       secondsText(duration) + ", " +
                           number(duration * analysis.frequencyHz(), decimals) + " cycles",
                       indent);
        }
    } else {
        appendLine(out, "Clearing", "not within the record", indent);
    }
    if (!fault.poleOpenings.empty()) {
        std::string poles;
        for (const analysis::PoleOpening& opening : fault.poleOpenings) {
            poles += (poles.empty() ? "" : ", ") +
                     channelName(analysis, fault.group, opening.phase) + " " +
                     secondsText(opening.seconds - origin);
        }
        appendLine(out, "Poles opened", poles, indent);
    }
    if (fault.residualCurrent) {
        appendLine(out, "3I0", number(*fault.residualCurrent, decimals), indent);
    }
    if (settings.line) {
        if (fault.location) {
            const analysis::FaultLocation& at = *fault.location;
            std::string where = number(at.distance, decimals);
            if (!settings.line->unit.empty()) {
                where += " " + settings.line->unit;
            }
            const std::string_view method = at.method == analysis::LocationMethod::Takagi ? "Takagi"
                                            : at.method == analysis::LocationMethod::ZeroSequence
                                                ? "zero-sequence current"
                                                : "reactance";
            where += " from this end (" + std::string(method) + " method, loop " + at.loop + ")";
            if (at.perUnit < 0.0) {
                where += ", behind the recording end";
            } else if (at.perUnit > 1.0) {
                where += ", beyond the line's far end";
            }
            appendLine(out, "Location", where, indent);
            appendLine(
                out, "Apparent impedance",
                number(std::abs(at.apparentImpedance), decimals) + " ohm at " +
                    number(std::arg(at.apparentImpedance) * 180.0 / std::numbers::pi, decimals) +
                    " deg",
                indent);
        } else {
            appendLine(out, "Location", "none: " + noLocationText(fault.noLocation), indent);
        }
    }
    for (const std::string& warning : warningTexts(fault, decimals)) {
        appendLine(out, "Warning", warning, indent);
    }
    if (!fault.fault) {
        out += indent + "The fault's window is a gap: it touches missing data\n";
        return;
    }
    const auto& config = analysis.source().config;
    appendLine(out, "Windows ending",
               (d.prefault ? secondsText(d.prefault->seconds - origin) + " (pre-fault), "
                           : std::string("no pre-fault window, ")) +
                   secondsText(d.fault.seconds - origin) + " (fault)",
               indent);
    AlignedTable table;
    table.addRow({"", "Pre-fault", "Angle (deg)", "Fault", "Angle (deg)"});
    const std::optional<WindowValues>& pre = fault.prefault;
    for (std::size_t p = 0; p < 3; ++p) {
        appendFigureRows(table, config.analog[group.channels[p]].name,
                         pre ? &pre->phases[p] : nullptr, fault.fault->phases[p], decimals);
    }
    const bool voltage = group.quantity == Quantity::Voltage;
    const SetFigures& f = fault.fault->figures;
    const SetFigures* b = pre ? &pre->figures : nullptr;
    appendFigureRows(table, voltage ? "V0" : "I0", b ? &b->components.zero : nullptr,
                     f.components.zero, decimals);
    appendFigureRows(table, voltage ? "V1" : "I1", b ? &b->components.positive : nullptr,
                     f.components.positive, decimals);
    appendFigureRows(table, voltage ? "V2" : "I2", b ? &b->components.negative : nullptr,
                     f.components.negative, decimals);
    appendFigureRows(table, voltage ? "3V0" : "3I0", b ? &b->threeI0 : nullptr, f.threeI0,
                     decimals);
    appendFigureRows(table, voltage ? "3V2" : "3I2", b ? &b->threeI2 : nullptr, f.threeI2,
                     decimals);
    table.appendTo(out, indent);
    out += indent + "Angles from channel " + config.analog[analysis.referenceChannel()].name + "\n";
}

void appendTextDisturbance(std::string& out, std::size_t ordinal,
                           const analysis::DisturbanceFinding& d, const EstimateRun& analysis,
                           int decimals, double origin) {
    std::string groups;
    for (std::size_t i = 1; i < d.groups.size(); ++i) {
        groups += (groups.empty() ? " (also " : ", ") + analysis.groups()[d.groups[i]].name;
    }
    out += "\nDisturbance " + std::to_string(ordinal) + " in group " +
           analysis.groups()[d.group].name + ": " + std::string(analysis::disturbanceName(d.kind)) +
           (groups.empty() ? "" : groups + ")") + ", not a fault\n";
    const std::string indent = "  ";
    appendLine(out, "Start", secondsText(d.startSeconds - origin), indent);
    appendLine(out, "End",
               d.endSeconds ? secondsText(*d.endSeconds - origin) : "not within the record",
               indent);
    appendLine(out, "Seen", disturbanceText(d, decimals), indent);
}

void appendTextSag(std::string& out, std::size_t ordinal, const analysis::SagFinding& sag,
                   const EstimateRun& analysis, int decimals, double origin) {
    const analysis::VoltageEvent& e = sag.event;
    const bool isSag = e.kind == analysis::VoltageEvent::Kind::Sag;
    out += std::string("\n") + (isSag ? "Sag " : "Swell ") + std::to_string(ordinal) +
           " in group " + analysis.groups()[sag.group].name + ": phases " +
           joined(phaseNames(analysis, sag.group, e.phases)) + "\n";
    const std::string indent = "  ";
    appendLine(out, "Start", secondsText(e.startSeconds - origin), indent);
    if (e.endSeconds) {
        const double duration = *e.endSeconds - e.startSeconds;
        appendLine(out, "End", secondsText(*e.endSeconds - origin), indent);
        appendLine(out, "Duration",
                   secondsText(duration) + ", " +
                       number(duration * analysis.frequencyHz(), decimals) + " cycles",
                   indent);
    } else {
        appendLine(out, "End", "not within the record", indent);
        appendLine(out, "Duration", "at least " + secondsText(e.lastSeconds - e.startSeconds),
                   indent);
    }
    const long double percent = toPercent(e.extreme / e.reference);
    appendLine(out, isSag ? "Residual" : "Highest",
               number(e.extreme, decimals) + ", " + number(percent, decimals) +
                   " % of the reference " + number(e.reference, decimals),
               indent);
    if (isSag) {
        appendLine(out, "Depth", number(100.0L - percent, decimals) + " %", indent);
    }
    appendTextCurves(out, e, decimals, indent);
}

// What the reader, the run and the summary met, in the order they met it.
std::vector<std::string> recordWarnings(const EstimateRun& analysis,
                                        const analysis::EventSummary& summary) {
    std::vector<std::string> all = analysis.source().config.warnings;
    all.insert(all.end(), analysis.warnings().begin(), analysis.warnings().end());
    if (summary.breaksOff) {
        all.push_back(*summary.breaksOff);
    }
    all.insert(all.end(), summary.warnings.begin(), summary.warnings.end());
    return all;
}

void appendJsonFrequency(std::string& out, const recording::FrequencyChoice& frequency) {
    out += '{';
    appendKey(out, "nominal_hz");
    appendJsonNumber(out, frequency.nominalHz, kFrequencyDecimals);
    out += ',';
    appendKey(out, "measured_hz");
    appendJsonNumber(out, frequency.measuredHz, kFrequencyDecimals);
    out += ',';
    appendKey(out, "used_hz");
    appendJsonNumber(out, frequency.usedHz, kFrequencyDecimals);
    out += ',';
    appendKey(out, "channel");
    if (frequency.channel.empty()) {
        out += "null";
    } else {
        appendJsonString(out, frequency.channel);
    }
    out += '}';
}

std::string frequencyText(const recording::FrequencyChoice& frequency) {
    std::string text = frequency.nominalHz
                           ? number(*frequency.nominalHz, kFrequencyDecimals) + " Hz declared"
                           : std::string("none declared");
    text += frequency.measuredHz ? ", " + number(*frequency.measuredHz, kFrequencyDecimals) +
                                       " Hz measured on group " + frequency.channel
                                 : std::string(", not measured");
    text += "; windows estimated at " + number(frequency.usedHz, kFrequencyDecimals) + " Hz";
    if (frequency.follows) {
        text += ", " + followingText(frequency);
    }
    return text;
}

}  // namespace

std::vector<std::string> summaryWarnings(const analysis::EventSummary& summary,
                                         const EstimateRun& analysis) {
    std::vector<std::string> all = recordWarnings(analysis, summary);
    if (const auto rotation = rotationWarning(summary.rotation)) {
        all.push_back(*rotation);
    }
    return all;
}

std::string summaryJson(const analysis::EventSummary& summary, const EstimateRun& analysis,
                        const analysis::EventSummarySettings& settings, int decimals,
                        std::string_view moreMembers) {
    std::string out = "{";
    appendKey(out, "frequency");
    appendJsonFrequency(out, analysis.frequency());
    out += ',';
    appendKey(out, "warnings");
    appendJsonNames(out, summaryWarnings(summary, analysis));
    out += ',';
    appendKey(out, "rotation");
    out += '{';
    appendKey(out, "used");
    appendJsonString(out, rotationKey(summary.rotation.used));
    out += ',';
    appendKey(out, "found");
    if (summary.rotation.found) {
        appendJsonString(out, rotationKey(*summary.rotation.found));
    } else {
        out += "null";
    }
    out += ',';
    appendKey(out, "given");
    appendJsonBool(out, summary.rotation.given);
    out += "},";
    appendKey(out, "trigger_s");
    appendJsonNumber(out, summary.triggerSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "faults_looked_for_from_s");
    appendJsonNumber(out, summary.searchedFromSeconds, kTimeDecimals);
    out += ',';
    appendKey(out, "faults");
    out += '[';
    for (std::size_t i = 0; i < summary.faults.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonFault(out, summary.faults[i], analysis, settings, decimals);
    }
    out += "],";
    appendKey(out, "disturbances");
    out += '[';
    for (std::size_t i = 0; i < summary.disturbances.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonDisturbance(out, summary.disturbances[i], analysis, decimals);
    }
    out += "],";
    appendKey(out, "sags");
    out += '[';
    for (std::size_t i = 0; i < summary.sags.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonSag(out, summary.sags[i], analysis, decimals);
    }
    out += "],";
    appendKey(out, "voltage_references");
    out += '[';
    for (std::size_t i = 0; i < summary.references.size(); ++i) {
        out += i > 0 ? "," : "";
        appendJsonReference(out, summary.references[i], analysis, decimals);
    }
    out += ']';
    if (!moreMembers.empty()) {
        out += ',';
        out += moreMembers;
    }
    out += "}\n";
    return out;
}

std::string summaryText(const analysis::EventSummary& summary, const EstimateRun& analysis,
                        const analysis::EventSummarySettings& settings, int decimals,
                        bool fromTrigger) {
    const bool fromIt = fromTrigger && summary.triggerSeconds.has_value();
    const double origin = fromIt ? *summary.triggerSeconds : 0.0;
    std::string out;
    appendLine(out, "Record", analysis.source().configFile);
    appendLine(out, "Frequency", frequencyText(analysis.frequency()));
    for (const std::string& warning : summaryWarnings(summary, analysis)) {
        appendLine(out, "Warning", warning);
    }
    appendLine(
        out, "Trigger",
        summary.triggerSeconds
            ? secondsText(*summary.triggerSeconds) + " from the first sample" +
                  (fromIt ? "; the times below count from it" : "")
            : std::string(
                  "not known: the start and trigger times do not tell it (see the warnings)"));
    const std::string currents = groupsOf(analysis, Quantity::Current);
    const std::string voltages = groupsOf(analysis, Quantity::Voltage);
    if (currents.empty()) {
        appendLine(out, "Faults",
                   summary.faults.empty()
                       ? std::string("none looked for: the record has no current group")
                       : std::to_string(summary.faults.size()) + " from the voltages of " +
                             voltages + " (the record has no current group)");
    } else if (!summary.searchedFromSeconds && summary.faults.empty()) {
        appendLine(out, "Faults",
                   "none looked for: the record is too short to know the quiet current (a fault "
                   "is looked for from a cycle after the first sample)");
    } else if (summary.faults.empty()) {
        appendLine(out, "Faults",
                   "no fault found in " + currents + " (looked for from " +
                       secondsText(summary.searchedFromSeconds.value_or(0.0) - origin) + ")");
    } else {
        appendLine(out, "Faults", std::to_string(summary.faults.size()) + " in " + currents);
    }
    if (!summary.disturbances.empty()) {
        appendLine(out, "Disturbances",
                   std::to_string(summary.disturbances.size()) + " that are not faults");
    }
    if (voltages.empty()) {
        appendLine(out, "Sags and swells", "none looked for: the record has no voltage group");
    } else if (summary.sags.empty()) {
        appendLine(out, "Sags and swells", "none in " + voltages);
    } else {
        appendLine(out, "Sags and swells", std::to_string(summary.sags.size()) + " in " + voltages);
    }
    for (const analysis::VoltageReference& reference : summary.references) {
        appendLine(
            out, "Sag reference",
            analysis.groups()[reference.group].name + ": " + referenceText(reference, decimals));
    }
    for (std::size_t i = 0; i < summary.faults.size(); ++i) {
        appendTextFault(out, i + 1, summary.faults[i], analysis, settings, decimals, origin);
    }
    for (std::size_t i = 0; i < summary.disturbances.size(); ++i) {
        appendTextDisturbance(out, i + 1, summary.disturbances[i], analysis, decimals, origin);
    }
    std::size_t sags = 0;
    std::size_t swells = 0;
    for (const analysis::SagFinding& sag : summary.sags) {
        const bool isSag = sag.event.kind == analysis::VoltageEvent::Kind::Sag;
        appendTextSag(out, isSag ? ++sags : ++swells, sag, analysis, decimals, origin);
    }
    return out;
}

StatusRows::StatusRows(RowFormat format, const comtrade::RecordConfig& config)
    : format_(format), config_(config) {
    for (const comtrade::StatusChannel& channel : config.status) {
        nameWidth_ = std::max(nameWidth_, channel.name.size());
    }
}

void StatusRows::appendHeader(std::string& out) const {
    if (format_ == RowFormat::Csv) {
        out += "time_s,channel,value\n";
    } else if (format_ == RowFormat::Text) {
        std::string line = "      time_s  channel";
        line.append(nameWidth_ - 7, ' ');
        out += line + "  value\n";
    }
}

void StatusRows::appendRow(std::string& out, const analysis::StatusChange& change) const {
    const std::string& name = config_.status[change.channel].name;
    const char value = change.value ? '1' : '0';
    switch (format_) {
        case RowFormat::Csv:
            appendResultNumber(out, change.seconds, kTimeDecimals);
            out += ',';
            appendCsvField(out, name);
            out += ',';
            out += value;
            out += '\n';
            return;
        case RowFormat::Json:
            out += '{';
            appendKey(out, "time_s");
            appendResultNumber(out, change.seconds, kTimeDecimals);
            out += ',';
            appendKey(out, "channel");
            appendJsonString(out, name);
            out += ',';
            appendKey(out, "value");
            out += value;
            out += "}\n";
            return;
        case RowFormat::Text: {
            const std::string time = number(change.seconds, kTimeDecimals);
            out.append(time.size() < 12 ? 12 - time.size() : 0, ' ');
            out += time;
            out += "  ";
            for (const char c : name) {
                // Control bytes would drive the terminal.
                out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
            }
            out.append(name.size() < nameWidth_ ? nameWidth_ - name.size() : 0, ' ');
            out += "      ";
            out += value;
            out += '\n';
            return;
        }
    }
}

}  // namespace trivane::recording
