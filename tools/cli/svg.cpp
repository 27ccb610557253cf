// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/svg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/decimal_format.h"

namespace trivane::cli {

namespace {

constexpr double kPanelSize = 250.0;
constexpr double kScaleRadius = 95.0;  // pixels of the scale circle
constexpr double kMargin = 20.0;
constexpr double kPanelTop = 70.0;
// Room for four panels side by side, the inputs and the three sequences: 2 * 20 + 4 * 250 = 1040
// pixels.
constexpr double kWidth = 2 * kMargin + 4 * kPanelSize;
constexpr double kHeight = 480.0;

// Red, yellow and blue, darkened where needed to stand out on white paper;
// dash pattern and arrowhead tell the phases apart in grey.
// Indexed by Phase.
struct PhaseStyle {
    // Becomes part of the marker id, as in arrow-a, and of the class name, as in phase-a.
    char id;
    std::string_view colour;
    std::string_view colourName;
    std::string_view dashes;  // empty: solid
    std::string_view lineName;
    // White for phase b gives an outlined, hollow arrowhead.
    std::string_view arrowFill;
};
// A Phase value is cast straight to an index here, and the legend casts back, so the order must
// follow the enum.
constexpr std::array<PhaseStyle, 3> kPhaseStyles = {{
    {'a', "#c62828", "red", "", "solid", "#c62828"},
    {'b', "#b8860b", "yellow", "9 4", "dashed", "#ffffff"},
    {'c', "#1565c0", "blue", "2 3", "dotted", "#1565c0"},
}};

struct DrawnPhasor {
    std::size_t phase;  // index into kPhaseStyles
    double magnitude;
    double angleDegrees;
    std::string label;  // may be empty
};

// Phasors drawn under one id: one input phase, or one sequence set.
struct PhasorGroup {
    std::string id;
    std::vector<DrawnPhasor> phasors;
};

struct Panel {
    std::string id;
    std::string heading;
    std::vector<PhasorGroup> groups;
    std::vector<std::string> captions;
};

// Collects the markup. Numbers have to be passed as double: an integer would fit the char and the
// double overload equally well and not compile.
class SvgText {
public:
    SvgText& operator<<(std::string_view text) {
        text_ += text;
        return *this;
    }
    SvgText& operator<<(char c) {
        text_ += c;
        return *this;
    }
    /// A coordinate or length: two decimals, no locale.
    SvgText& operator<<(double value) {
        char digits[32];
        text_.append(
            digits,
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr);
        return *this;
    }
    std::string release() { return std::move(text_); }

private:
    std::string text_;
};

std::string polarText(const Phasor& p, int decimals) {
    return formatDecimal(p.magnitude, decimals) + "\u2220" +
           formatDecimal(p.angleDegrees, decimals) + "\u00B0";
}

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is not below `largest`.
double niceScale(double largest) {
    // The negated test also catches NaN. A set of zeros gets scale 1, which avoids the logarithm
    // of 0 and a later division by 0.
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return 1.0;
    }
    // The power of ten at or below the value. For 230 it is 100: steps 1 and 2 give 100 and 200,
    // too small, and 2.5 gives 250.
    const double power = std::pow(10.0, std::floor(std::log10(largest)));
    for (const double step : {1.0, 2.0, 2.5, 5.0}) {
        if (step * power >= largest) {
            return step * power;
        }
    }
    // Above 5 times the power the next decade is needed: 7.3 gives 10.
    return 10.0 * power;
}

// Without a format to_chars picks the shortest text that reads back as the same value, so 2.5 gets
// no padding zeros and 100000 becomes 1e+05.
std::string scaleText(double scale) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, scale).ptr);
}

// The text is escaped here and must come unescaped; the attributes go in as they are and must
// already be valid markup.
void appendText(SvgText& svg, double x, double y, std::string_view text,
                std::string_view attributes) {
    svg << "<text x=\"" << x << "\" y=\"" << y << "\" " << attributes << '>' << escapeXml(text)
        << "</text>\n";
}

// Marker sizes count in stroke widths, so 4 times 2.5 makes a head 10 pixels wide. refX 8 puts the
// line's end 2 units before the tip, and orient turns the head along the line.
void appendDefinitions(SvgText& svg) {
    svg << "<defs>\n";
    for (const PhaseStyle& style : kPhaseStyles) {
        svg << "<marker id=\"arrow-" << style.id
            << "\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"4\" "
               "markerHeight=\"4\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" fill=\""
            << style.arrowFill << "\" stroke=\"" << style.colour
            << "\" stroke-width=\"1.5\"/></marker>\n";
    }
    svg << "</defs>\n";
}

void appendStroke(SvgText& svg, const PhaseStyle& style) {
    svg << " stroke=\"" << style.colour << "\" stroke-width=\"2.5\"";
    if (!style.dashes.empty()) {
        svg << " stroke-dasharray=\"" << style.dashes << '"';
    }
}

void appendPhasor(SvgText& svg, double cx, double cy, double pixelsPerUnit, const DrawnPhasor& p) {
    const PhaseStyle& style = kPhaseStyles[p.phase];
    const double theta = p.angleDegrees * std::numbers::pi / 180.0;
    const double length = p.magnitude * pixelsPerUnit;
    const double dx = std::cos(theta);
    const double dy = -std::sin(theta);  // SVG's y axis points down
    svg << "<g class=\"phasor phase-" << style.id << "\">\n<line x1=\"" << cx << "\" y1=\"" << cy
        << "\" x2=\"" << cx + length * dx << "\" y2=\"" << cy + length * dy << '"';
    appendStroke(svg, style);
    // An arrowhead on a vanishing phasor would point in an arbitrary direction.
    const bool visible = std::fabs(length) >= 1.0;
    if (visible) {
        svg << " marker-end=\"url(#arrow-" << style.id << ")\"";
    }
    svg << "/>\n";
    if (!p.label.empty()) {
        // The label sits 14 pixels beyond the tip; copysign keeps it beyond the tip when a
        // negative length points the other way. A vanishing phasor has its label just right of and
        // above the centre.
        const double reach = visible ? length + std::copysign(14.0, length) : 0.0;
        const double labelX = cx + reach * dx + (visible ? 0.0 : 12.0);
        const double labelY = cy + reach * dy + 4.0 - (visible ? 0.0 : 10.0);
        appendText(svg, labelX, labelY, p.label,
                   "text-anchor=\"middle\" font-size=\"13\" font-weight=\"bold\" fill=\"" +
                       std::string(style.colour) + "\"");
    }
    svg << "</g>\n";
}

void appendPanel(SvgText& svg, std::size_t index, const Panel& panel, double scale) {
    const double left = kMargin + static_cast<double>(index) * kPanelSize;
    const double cx = left + kPanelSize / 2;
    // 70 + 30 + 95 + 15 = 210: the axes reach 15 pixels past the circle and still leave room for
    // the heading.
    const double cy = kPanelTop + 30.0 + kScaleRadius + 15.0;
    const double axis = kScaleRadius + 15.0;

    svg << "<g id=\"panel-" << panel.id << "\">\n";
    // Inset by 5 pixels on each side, which leaves 10 between neighbours. The frame ends at 70 +
    // 325 = 395, above the legend.
    svg << "<rect x=\"" << left + 5 << "\" y=\"" << kPanelTop << "\" width=\"" << kPanelSize - 10
        << "\" height=\"" << kPanelSize + 75 << "\" fill=\"none\" stroke=\"#bbbbbb\"/>\n";
    appendText(svg, cx, kPanelTop + 20, panel.heading,
               "text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\"");
    svg << "<path d=\"M" << cx - axis << ',' << cy << " H" << cx + axis << " M" << cx << ','
        << cy - axis << " V" << cy + axis << "\" stroke=\"#999999\" stroke-width=\"0.8\"/>\n";
    svg << "<circle cx=\"" << cx << "\" cy=\"" << cy << "\" r=\"" << kScaleRadius
        << "\" fill=\"none\" stroke=\"#777777\" stroke-width=\"0.8\" stroke-dasharray=\"4 3\"/>\n";
    svg << "<path d=\"M" << cx + kScaleRadius << ',' << cy - 5 << " V" << cy + 5
        << "\" stroke=\"#555555\" stroke-width=\"1.2\"/>\n";
    appendText(svg, cx + kScaleRadius + 3, cy + 16, scaleText(scale),
               "font-size=\"11\" fill=\"#555555\"");

    for (const PhasorGroup& group : panel.groups) {
        // These ids have to be unique in the document; the panels' own ids carry the panel-
        // prefix, so i0 names only the group.
        svg << "<g id=\"" << escapeXml(group.id) << "\" class=\"phasor-group\">\n";
        for (const DrawnPhasor& p : group.phasors) {
            // Every panel gets the same factor, so lengths compare across panels.
            appendPhasor(svg, cx, cy, kScaleRadius / scale, p);
        }
        svg << "</g>\n";
    }
    // The first caption is at 210 + 95 + 38 = 343 and the third at 375, inside the frame; a fourth
    // would be at 391, right at its edge.
    double captionY = cy + kScaleRadius + 38.0;
    for (const std::string& caption : panel.captions) {
        appendText(svg, cx, captionY, caption, "text-anchor=\"middle\" font-size=\"12\"");
        captionY += 16.0;
    }
    svg << "</g>\n";
}

void appendLegend(SvgText& svg, double scale) {
    // Top is 425 and the note below it 453, both under the panels, which end at 395.
    const double top = kHeight - 55.0;
    svg << "<g id=\"legend\">\n";
    for (std::size_t i = 0; i < kPhaseStyles.size(); ++i) {
        const PhaseStyle& style = kPhaseStyles[i];
        const double x = kMargin + 10.0 + static_cast<double>(i) * 260.0;
        svg << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x + 50 << "\" y2=\"" << top
            << '"';
        appendStroke(svg, style);
        svg << " marker-end=\"url(#arrow-" << style.id << ")\"/>\n";
        appendText(svg, x + 62, top + 4,
                   std::string("Phase ") + letterOf(static_cast<Phase>(i)) + " (" +
                       std::string(style.colourName) + ", " + std::string(style.lineName) + ")",
                   "font-size=\"12\"");
    }
    appendText(svg, kMargin + 10.0, top + 28,
               "All panels share one scale: the dashed grey circle has magnitude " +
                   scaleText(scale) + ". Angles in degrees, counter-clockwise from the right.",
               "font-size=\"12\"");
    svg << "</g>\n";
}

}  // namespace

// Collects all four panels before writing anything, because their common scale depends on the
// largest magnitude among them.
std::string phasorDiagramSvg(const OrderedPhasors& set, Reference reference,
                             const SequenceComponents& components, int decimals) {
    // The style of the phase at each position of the ordered set.
    const auto phaseAt = [&](int position) {
        // Style and letter follow the input phase, not the position, so a phase keeps its colour
        // when another one leads.
        return static_cast<std::size_t>(set.phases[static_cast<std::size_t>(position)]);
    };
    const auto letterAt = [&](int position) {
        return letterOf(set.phases[static_cast<std::size_t>(position)]);
    };

    std::vector<Panel> panels;
    Panel inputs{"inputs", "Phasors", {}, {}};
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) {
        const Phasor& p = set.phasors[static_cast<std::size_t>(i)];
        const PhaseStyle& style = kPhaseStyles[phaseAt(i)];
        inputs.groups.push_back(
            {std::string("input-") + style.id,
             {{phaseAt(i), p.magnitude, p.angleDegrees, std::string(1, letterAt(i))}}});
        inputs.captions.push_back(std::string(1, letterAt(i)) + " = " + polarText(p, decimals));
        // fabs because a negative magnitude is drawn as long as a positive one.
        largest = std::max(largest, std::fabs(p.magnitude));
    }
    panels.push_back(std::move(inputs));

    // Each sequence set as its three phase phasors: the first phase carries
    // the component, the next two are turned by a = 1∠120° or a² = 1∠240°.
    const std::string second(1, letterAt(1));
    const std::string third(1, letterAt(2));
    struct Sequence {
        std::string id;
        std::string heading;
        Phasor component;
        double turn;  // from one phase to the next, degrees
        std::string rule;
    };
    const std::array<Sequence, 3> sequences = {{
        {"i0", "Zero sequence I0", components.zero, 0.0, "equal in all three phases"},
        {"i1", "Positive sequence I1", components.positive, -120.0,
         second + " = a\u00B2\u00B7I1, " + third + " = a\u00B7I1"},
        {"i2", "Negative sequence I2", components.negative, 120.0,
         second + " = a\u00B7I2, " + third + " = a\u00B2\u00B7I2"},
    }};
    for (const Sequence& sequence : sequences) {
        const Phasor& c = sequence.component;
        largest = std::max(largest, std::fabs(c.magnitude));
        PhasorGroup group{sequence.id, {}};
        for (int i = 0; i < 3; ++i) {
            // The third phase is turned by the opposite of one step, which equals two steps: twice
            // -120 is -240, the same as 120. A positive-sequence component at 10° gives 10°, -110°
            // and 130°; a negative-sequence one gives 10°, 130° and -110°.
            group.phasors.push_back({phaseAt(i), c.magnitude,
                                     c.angleDegrees + sequence.turn * (i == 2 ? -1 : i),
                                     std::string(1, letterAt(i))});
        }
        // turn is a literal, 0.0 or ±120, so the exact comparison is reliable.
        if (sequence.turn == 0.0) {
            // The three coincide: one label for all of them.
            group.phasors[0].label = std::string(1, letterAt(0)) + "=" + second + "=" + third;
            group.phasors[1].label.clear();
            group.phasors[2].label.clear();
        }
        panels.push_back({sequence.id,
                          sequence.heading,
                          {std::move(group)},
                          {polarText(c, decimals), sequence.rule}});
    }
    // Taken after both loops, when the inputs and the components have all been counted.
    const double scale = niceScale(largest);

    const std::string title = "Phasors and their symmetrical components";
    const std::string subtitle =
        reference == Reference::PhaseA
            ? std::string("Phase A is the reference")
            : std::string("As the window orders them: angles folded, phase ") + letterAt(0) +
                  " leads";
    SvgText svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << kHeight << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
        << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
        << "<title>" << escapeXml(title) << "</title>\n"
        << "<desc>" << escapeXml(subtitle) << "</desc>\n";
    appendDefinitions(svg);
    // SVG paints in document order, so the background comes before the panels.
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    appendText(svg, kWidth / 2, 30, title,
               "text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\"");
    appendText(svg, kWidth / 2, 52, subtitle, "text-anchor=\"middle\" font-size=\"13\"");
    for (std::size_t i = 0; i < panels.size(); ++i) {
        appendPanel(svg, i, panels[i], scale);
    }
    appendLegend(svg, scale);
    svg << "</svg>\n";
    return svg.release();
}

std::string escapeXml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Going byte by byte is enough for UTF-8, whose multi-byte characters contain no ASCII bytes.
    // In one pass the & of an inserted entity is not escaped again: a<b becomes a&lt;b.
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            // Quotes are escaped too because the result also goes into attribute values, such as
            // the group ids.
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace trivane::cli
