// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/set_report.h"

#include <algorithm>
#include <charconv>

#include "engine/decimal_format.h"
#include "formats/aligned_table.h"
#include "formats/figure_list.h"

namespace trivane {

namespace {

// Turns one set and its figures into a plain-text report, and words the captions that say what the
// angles are measured from. describeSet appends to a single string in reading order: the heading,
// a table of inputs, a table of components and a table of ratios. The number helpers give the
// table figures the layout's decimals, while snapLimitText words the limit for the note that
// follows the component table when something was snapped. No state is kept between calls.
constexpr std::string_view kSnapMark = "*";

void appendNumber(std::string& out, long double value, int decimals) {
    appendResultNumber(out, value, decimals);
}

std::string number(long double value, int decimals) {
    std::string text;
    appendNumber(text, value, decimals);
    return text;
}

// Every figure is rounded from its exact value, which a long double holds.
std::string number(double value, int decimals) {
    // The cast picks the long double overload; without it the call would resolve to this same
    // function and recurse without end.
    return number(static_cast<long double>(value), decimals);
}

}  // namespace

// Writes 15 decimals and then trims the padding, so that 0.005 goes from "0.005000000000000" to
// "0.005".
std::string snapLimitText(double snapLimit) {
    std::string limit;
    appendDecimal(limit, static_cast<long double>(snapLimit), 15, '.', Rounding::Once);
    // The zeros after the point go first and a bare point next: "10.000000000000000" becomes "10."
    // and then "10". The point stops the trimming, so the zero of the 10 stays.
    limit.erase(limit.find_last_not_of('0') + 1);
    if (!limit.empty() && limit.back() == '.') {
        limit.pop_back();
    }
    return limit;
}

std::string referenceCaption(ReportReference reference) {
    return reference == ReportReference::PhaseA
               ? "phase A the reference"
               : "angles folded and the phase nearest 0 deg leading";
}

std::string inputsHeading(const OrderedPhasors& set, ReportReference reference,
                          PhaseRotation rotation) {
    std::string out;
    if (reference == ReportReference::PhaseA) {
        out += "Inputs (phase A is the reference, rotation ";
    } else {
        out += "Inputs as the window orders them (angles folded, phase ";
        out += letterOf(set.leading());
        out += " leads, rotation ";
    }
    out += rotationName(rotation);
    out += ")";
    return out;
}

// The heading is copied in as given, so it has to name the reference and rotation that the set and
// figures were worked out with.
std::string describeSet(std::string_view inputsHeading, const OrderedPhasors& set,
                        const RowLayout& layout, const SetFigures& figures, double snapLimit,
                        std::string_view noRatio) {
    const int decimals = layout.decimals;
    const SequenceComponents& c = figures.components;
    std::string out(inputsHeading);
    out += '\n';
    AlignedTable inputs;
    inputs.addRow({"", "Magnitude", "Angle (deg)"});
    // The rows keep the set's own order, which need not start with A; phases[i] names the phase of
    // phasors[i].
    for (std::size_t i = 0; i < 3; ++i) {
        const Phasor& p = set.phasors[i];
        inputs.addRow({std::string(1, letterOf(set.phases[i])), number(p.magnitude, decimals),
                       number(p.angleDegrees, decimals)});
    }
    inputs.appendTo(out, "  ");

    const FigureList list = figureListOf(figures);
    // One snapped component is enough to pad the unmarked ones and to add the note; with none, the
    // column gets no blanks.
    const bool anySnapped = c.snapped.zero || c.snapped.positive || c.snapped.negative;
    out += "\nSequence components\n";
    AlignedTable components;
    components.addRow({"", "Magnitude", "Angle (deg)"});
    for (std::size_t i = 0; i < list.components.size(); ++i) {
        const ComponentFigure& figure = list.components[i];
        // Unmarked magnitudes of I0, I1 and I2 get a blank where the mark
        // goes, so digits align; 3I0 and 3I2 are never marked.
        const std::string_view mark = figure.snapped        ? kSnapMark
                                      : anySnapped && i < 3 ? std::string_view(" ")
                                                            : std::string_view();
        components.addRow({std::string(figure.description),
                           number(figure.value.magnitude, decimals) + std::string(mark),
                           number(figure.value.angleDegrees, decimals)});
    }
    components.appendTo(out, "  ");
    if (anySnapped) {
        out += "  * under ";
        out += snapLimitText(snapLimit);
        out += ", so set to zero (see --snap)\n";
    }

    out += '\n';
    // The unbalance as ratio and percent, as the window shows it; the others
    // in percent, as they are defined.
    AlignedTable ratios;
    for (std::size_t i = 0; i < list.ratios.size(); ++i) {
        const RatioFigure& figure = list.ratios[i];
        const std::string percent =
            figure.percent() ? number(*figure.percent(), decimals) + " %" : std::string(noRatio);
        // Without a ratio, noRatio stands in the middle column and the last stays empty, so the
        // word appears once in the row. The other rows leave the middle column empty to keep the
        // percentages in line.
        if (i == 0) {
            ratios.addRow({std::string(figure.description),
                           figure.ratio ? number(*figure.ratio, decimals) : std::string(noRatio),
                           figure.ratio ? percent : std::string()});
        } else {
            ratios.addRow({std::string(figure.description), "", percent});
        }
    }
    ratios.appendTo(out, "");
    return out;
}

}  // namespace trivane
