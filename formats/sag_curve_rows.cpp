// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/sag_curve_rows.h"

#include "analysis/sag_curves.h"
#include "formats/result_fields.h"
#include "formats/window_table.h"

namespace trivane::recording {
namespace {

// The summary's labels and values line up at this column.
constexpr std::size_t kValueColumn = 21;

std::string number(long double value, int decimals) {
    std::string text;
    appendResultNumber(text, value, decimals);
    return text;
}

std::string durationText(const analysis::EventOnCurves& on) {
    return (on.lowerBound ? "at least " : "") + number(on.durationSeconds, 3) + " s";
}

std::string positionText(const analysis::CurvePosition& at, const analysis::EventOnCurves& on,
                         analysis::VoltageEvent::Kind kind, int decimals) {
    if (!at.limit) {
        if (kind == analysis::VoltageEvent::Kind::Swell && at.curve != analysis::SagCurve::Itic) {
            return "not drawn for swells";
        }
        return "not drawn for " + durationText(on);
    }
    std::string text = std::string(on.lowerBound ? "at least " : "") +
                       number(*at.severity, decimals) + " against " +
                       number(toPercent(*at.limit), decimals) + " % for " + durationText(on);
    text += *at.ridesThrough ? ": rides through" : ": outside the curve";
    return text;
}

}  // namespace

void appendJsonCurves(std::string& out, const analysis::VoltageEvent& event, int decimals) {
    const analysis::EventOnCurves on = analysis::eventOnCurves(event);
    out += '[';
    for (std::size_t i = 0; i < on.positions.size(); ++i) {
        const analysis::CurvePosition& at = on.positions[i];
        out += i > 0 ? ",{" : "{";
        out += "\"curve\":";
        appendJsonString(out, analysis::curveName(at.curve));
        out += ",\"limit_percent\":";
        if (at.limit) {
            appendResultNumber(out, toPercent(*at.limit), decimals);
        } else {
            out += "null";
        }
        out += ",\"severity\":";
        if (at.severity) {
            appendResultNumber(out, *at.severity, decimals);
        } else {
            out += "null";
        }
        out += ",\"rides_through\":";
        out += at.ridesThrough ? (*at.ridesThrough ? "true" : "false") : "null";
        out += ",\"severity_at_least\":";
        out += on.lowerBound ? "true" : "false";
        out += '}';
    }
    out += ']';
}

void appendTextCurves(std::string& out, const analysis::VoltageEvent& event, int decimals,
                      std::string_view indent) {
    const analysis::EventOnCurves on = analysis::eventOnCurves(event);
    for (const analysis::CurvePosition& at : on.positions) {
        const std::string label = std::string(analysis::curveName(at.curve)) + " severity";
        out += indent;
        out += label;
        const std::size_t width = kValueColumn - indent.size();
        out.append(label.size() < width ? width - label.size() : 1, ' ');
        out += positionText(at, on, event.kind, decimals);
        out += '\n';
    }
}

}  // namespace trivane::recording
