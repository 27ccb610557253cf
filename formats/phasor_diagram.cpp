// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/phasor_diagram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/decimal_format.h"
#include "engine/number_conversion.h"

namespace trivane {
namespace {

constexpr double kPanelSize = 250.0;
constexpr double kScaleRadius = 95.0;  // pixels of the scale circle
constexpr double kMargin = 20.0;
constexpr double kPanelTop = 70.0;
constexpr double kPanelHeight = kPanelSize + 75.0;
constexpr double kWidth = 2 * kMargin + 4 * kPanelSize;
constexpr double kHeight = 480.0;
// A phasor shorter than its arrowhead is drawn as a bare line, and its phase
// is named in the panel's one label for the vanishing phasors.
constexpr double kArrowLength = 12.0;
constexpr double kLabelSize = 13.0;
constexpr double kCaptionSize = 12.0;
constexpr double kSmallestCaptionSize = 6.0;

// Red, yellow and blue, darkened where needed to stand out on white paper;
// dash pattern and arrowhead tell the phases apart in grey.
struct PhaseStyle {
    char letter;
    char id;
    std::string_view colour;
    std::string_view colourName;
    std::string_view dashes;  // empty: solid
    std::string_view lineName;
    std::string_view arrowFill;
};
constexpr std::array<PhaseStyle, 3> kPhaseStyles = {{
    {'A', 'a', "#c62828", "red", "", "solid", "#c62828"},
    {'B', 'b', "#b8860b", "yellow", "9 4", "dashed", "#ffffff"},
    {'C', 'c', "#1565c0", "blue", "2 3", "dotted", "#1565c0"},
}};

std::size_t styleIndex(Phase phase) {
    return static_cast<std::size_t>(phase);
}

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

struct Box {
    double left, top, right, bottom;

    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool inside(const Box& outer) const {
        return left >= outer.left && right <= outer.right && top >= outer.top &&
               bottom <= outer.bottom;
    }
};

struct Segment {
    double x1, y1, x2, y2;
};

// Whether the segment crosses the box (Liang-Barsky clipping).
bool crosses(const Segment& s, const Box& box) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = s.x2 - s.x1;
    const double dy = s.y2 - s.y1;
    const std::array<std::pair<double, double>, 4> edges = {{
        {-dx, s.x1 - box.left},
        {dx, box.right - s.x1},
        {-dy, s.y1 - box.top},
        {dy, box.bottom - s.y1},
    }};
    for (const auto& [p, q] : edges) {
        if (p == 0.0) {
            if (q < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q / p;
        if (p < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

// Generous advance widths of DejaVu Sans, in ems, so that an estimated box
// holds the drawn text in any of the listed fonts.
double textWidth(std::string_view text, double fontSize, bool bold) {
    double ems = 0.0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if ((c & 0xC0U) == 0xC0U) {
                ems += 0.9;  // one non-ASCII character: ∠, °, ², ·, ≈
            }
            continue;
        }
        if (c == '=' || c == '+' || c == '<') {
            ems += 0.84;
        } else if (c >= 'A' && c <= 'Z') {
            ems += 0.78;
        } else if (c == '.' || c == ',' || c == ' ' || c == ':' || c == '-' || c == '(' ||
                   c == ')') {
            ems += 0.4;
        } else {
            ems += 0.66;
        }
    }
    return ems * fontSize * (bold ? 1.12 : 1.0);
}

enum class Anchor { Start, Middle, End };

struct PlacedText {
    double x;
    double y;  // baseline
    Anchor anchor;
    Box box;
};

PlacedText placeText(double x, double baseline, Anchor anchor, std::string_view text,
                     double fontSize, bool bold) {
    const double width = textWidth(text, fontSize, bold);
    const double left = anchor == Anchor::Start    ? x
                        : anchor == Anchor::Middle ? x - width / 2
                                                   : x - width;
    return {x,
            baseline,
            anchor,
            {left - 1, baseline - fontSize, left + width + 1, baseline + 0.3 * fontSize}};
}

// Text beside point (px, py), away from it in the direction (dx, dy).
PlacedText placeBeside(double px, double py, double dx, double dy, std::string_view text,
                       double fontSize, bool bold) {
    const Anchor anchor = dx > 0.3 ? Anchor::Start : (dx < -0.3 ? Anchor::End : Anchor::Middle);
    double baseline = py + 0.35 * fontSize;
    if (dy < -0.3) {
        baseline = py - 0.25 * fontSize;
    } else if (dy > 0.3) {
        baseline = py + fontSize;
    }
    return placeText(px, baseline, anchor, text, fontSize, bold);
}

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
            numberToChars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr);
        return *this;
    }
    void appendText(const PlacedText& placed, std::string_view text, std::string_view attributes) {
        constexpr std::array<std::string_view, 3> kAnchors = {"start", "middle", "end"};
        *this << "<text id=\"text-" << std::string_view(std::to_string(++texts_)) << "\" x=\""
              << placed.x << "\" y=\"" << placed.y << "\" text-anchor=\""
              << kAnchors[static_cast<std::size_t>(placed.anchor)] << "\" " << attributes << '>'
              << escapeXml(text) << "</text>\n";
    }
    std::string release() { return std::move(text_); }

private:
    std::string text_;
    int texts_ = 0;
};

std::string fontAttributes(double size, bool bold) {
    SvgText attributes;
    attributes << "font-size=\"" << size << '"';
    if (bold) {
        attributes << " font-weight=\"bold\"";
    }
    return attributes.release();
}

std::string polarText(const Phasor& p, int decimals) {
    return formatDecimal(p.magnitude, decimals) + "\u2220" +
           formatDecimal(p.angleDegrees, decimals) + "\u00B0";
}

// The smallest of 1, 2, 2.5 and 5 times a power of ten that is not below `largest`.
double niceScale(double largest) {
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return 1.0;
    }
    const double power = std::pow(10.0, std::floor(std::log10(largest)));
    for (const double step : {1.0, 2.0, 2.5, 5.0}) {
        if (step * power >= largest) {
            return step * power;
        }
    }
    return 10.0 * power;
}

std::string scaleText(double scale) {
    char digits[32];
    return std::string(digits, numberToChars(digits, digits + sizeof digits, scale).ptr);
}

// Arrowheads are drawn as shapes of their own rather than SVG markers, which
// not every renderer draws (Qt's own SVG support ignores them). The tip
// stands just beyond the line's end, so the line's cap stays hidden.
void appendArrowhead(SvgText& svg, const PhaseStyle& style, double endX, double endY, double dx,
                     double dy) {
    constexpr double kOvershoot = 2.0;
    constexpr double kHeadLength = 10.0;
    constexpr double kHalfWidth = 5.0;
    const double tipX = endX + kOvershoot * dx;
    const double tipY = endY + kOvershoot * dy;
    const double baseX = tipX - kHeadLength * dx;
    const double baseY = tipY - kHeadLength * dy;
    svg << "<polygon class=\"arrowhead phase-" << style.id << "\" points=\"" << tipX << ',' << tipY
        << ' ' << baseX - kHalfWidth * dy << ',' << baseY + kHalfWidth * dx << ' '
        << baseX + kHalfWidth * dy << ',' << baseY - kHalfWidth * dx << "\" fill=\""
        << style.arrowFill << "\" stroke=\"" << style.colour
        << "\" stroke-width=\"1.5\" stroke-linejoin=\"miter\"/>\n";
}

void appendStroke(SvgText& svg, const PhaseStyle& style) {
    svg << " stroke=\"" << style.colour << "\" stroke-width=\"2.5\"";
    if (!style.dashes.empty()) {
        svg << " stroke-dasharray=\"" << style.dashes << '"';
    }
}

// Where one phasor of a panel lies on the page.
struct PhasorGeometry {
    double length;  // pixels, never negative
    double dx, dy;  // unit direction on the page (y down)
    bool vanishing() const { return length < kArrowLength; }
};

PhasorGeometry geometryOf(const DrawnPhasor& p, double pixelsPerUnit) {
    // A negative magnitude points the other way.
    const double turn = p.magnitude < 0.0 ? 180.0 : 0.0;
    const double theta = (p.angleDegrees + turn) * std::numbers::pi / 180.0;
    return {std::fabs(p.magnitude) * pixelsPerUnit, std::cos(theta), -std::sin(theta)};
}

// The texts of one panel, placed so that none overlaps another, crosses a
// phasor or leaves the panel.
class PanelLabels {
public:
    PanelLabels(const Box& panel, std::vector<Segment> lines)
        : panel_(panel), lines_(std::move(lines)) {}

    void reserve(const Box& box) { taken_.push_back(box); }

    bool fits(const PlacedText& placed) const {
        if (!placed.box.inside(panel_)) {
            return false;
        }
        for (const Box& box : taken_) {
            if (placed.box.overlaps(box)) {
                return false;
            }
        }
        for (const Segment& line : lines_) {
            if (crosses(line, placed.box)) {
                return false;
            }
        }
        return true;
    }

    /// The first candidate that fits, else the first; taken from then on.
    PlacedText choose(const std::vector<PlacedText>& candidates) {
        const auto fitting = std::find_if(candidates.begin(), candidates.end(),
                                          [this](const PlacedText& c) { return fits(c); });
        const PlacedText chosen = fitting != candidates.end() ? *fitting : candidates.front();
        taken_.push_back(chosen.box);
        return chosen;
    }

private:
    Box panel_;
    std::vector<Segment> lines_;
    std::vector<Box> taken_;
};

void appendPanel(SvgText& svg, std::size_t index, const Panel& panel, double scale) {
    const double left = kMargin + static_cast<double>(index) * kPanelSize;
    const double cx = left + kPanelSize / 2;
    const double cy = kPanelTop + 30.0 + kScaleRadius + 15.0;
    const double axis = kScaleRadius + 15.0;
    const double pixelsPerUnit = kScaleRadius / scale;
    const Box panelBox{left + 5, kPanelTop, left + kPanelSize - 5, kPanelTop + kPanelHeight};

    std::vector<Segment> lines;
    for (const PhasorGroup& group : panel.groups) {
        for (const DrawnPhasor& p : group.phasors) {
            const PhasorGeometry g = geometryOf(p, pixelsPerUnit);
            if (!g.vanishing()) {
                lines.push_back({cx, cy, cx + g.length * g.dx, cy + g.length * g.dy});
            }
        }
    }
    PanelLabels labels(panelBox, lines);

    svg << "<g id=\"panel-" << panel.id << "\">\n";
    svg << "<rect x=\"" << panelBox.left << "\" y=\"" << panelBox.top << "\" width=\""
        << panelBox.right - panelBox.left << "\" height=\"" << kPanelHeight
        << "\" fill=\"none\" stroke=\"#bbbbbb\"/>\n";
    const PlacedText heading =
        placeText(cx, kPanelTop + 20, Anchor::Middle, panel.heading, 14.0, true);
    labels.reserve(heading.box);
    svg.appendText(heading, panel.heading, fontAttributes(14.0, true));
    svg << "<path d=\"M" << cx - axis << ',' << cy << " H" << cx + axis << " M" << cx << ','
        << cy - axis << " V" << cy + axis << "\" stroke=\"#999999\" stroke-width=\"0.8\"/>\n";
    svg << "<circle cx=\"" << cx << "\" cy=\"" << cy << "\" r=\"" << kScaleRadius
        << "\" fill=\"none\" stroke=\"#777777\" stroke-width=\"0.8\" stroke-dasharray=\"4 3\"/>\n";
    svg << "<path d=\"M" << cx + kScaleRadius << ',' << cy - 5 << " V" << cy + 5
        << "\" stroke=\"#555555\" stroke-width=\"1.2\"/>\n";
    const std::string scaleLabel = scaleText(scale);
    const PlacedText scalePlace =
        placeText(cx + kScaleRadius + 6, cy + 16, Anchor::End, scaleLabel, 11.0, false);
    labels.reserve(scalePlace.box);
    svg.appendText(scalePlace, scaleLabel, "font-size=\"11\" fill=\"#555555\"");

    // Captions go below the circle, each cut down in size until it fits the
    // panel, so long numbers stay inside it.
    double captionY = cy + kScaleRadius + 38.0;
    const double captionRoom = panelBox.right - panelBox.left - 12.0;
    for (const std::string& caption : panel.captions) {
        const double natural = textWidth(caption, kCaptionSize, false);
        const double size = natural <= captionRoom ? kCaptionSize
                                                   : std::max(kSmallestCaptionSize,
                                                              kCaptionSize * captionRoom / natural);
        const PlacedText placed = placeText(cx, captionY, Anchor::Middle, caption, size, false);
        labels.reserve(placed.box);
        svg.appendText(placed, caption, fontAttributes(size, false));
        captionY += 16.0;
    }

    // Phasors first, then their labels, so that every label can avoid every line.
    std::string vanishingLabel;
    std::size_t vanishingPhase = 0;  // the last one named
    bool allExactlyZero = true;
    std::vector<std::pair<const DrawnPhasor*, PhasorGeometry>> labelled;
    std::vector<double> drawnDirections;
    for (const PhasorGroup& group : panel.groups) {
        svg << "<g id=\"" << escapeXml(group.id) << "\" class=\"phasor-group\">\n";
        for (const DrawnPhasor& p : group.phasors) {
            const PhaseStyle& style = kPhaseStyles[p.phase];
            const PhasorGeometry g = geometryOf(p, pixelsPerUnit);
            svg << "<line class=\"phasor phase-" << style.id << "\" x1=\"" << cx << "\" y1=\"" << cy
                << "\" x2=\"" << cx + g.length * g.dx << "\" y2=\"" << cy + g.length * g.dy << '"';
            appendStroke(svg, style);
            svg << "/>\n";
            if (!g.vanishing()) {
                appendArrowhead(svg, style, cx + g.length * g.dx, cy + g.length * g.dy, g.dx, g.dy);
                drawnDirections.push_back(std::atan2(g.dy, g.dx));
                if (!p.label.empty()) {
                    labelled.emplace_back(&p, g);
                }
            } else if (!p.label.empty()) {
                vanishingLabel += (vanishingLabel.empty() ? "" : "=") + p.label;
                vanishingPhase = p.phase;
                allExactlyZero = allExactlyZero && p.magnitude == 0.0;
            }
        }
        svg << "</g>\n";
    }

    for (const auto& [p, g] : labelled) {
        const double tipX = cx + g.length * g.dx;
        const double tipY = cy + g.length * g.dy;
        std::vector<PlacedText> candidates;
        for (const double beyond : {8.0, 20.0, 32.0}) {
            candidates.push_back(placeBeside(tipX + beyond * g.dx, tipY + beyond * g.dy, g.dx, g.dy,
                                             p->label, kLabelSize, true));
        }
        // Beside the shaft, on either side: where a long label or a
        // neighbour leaves no room at the tip.
        for (const double side : {1.0, -1.0}) {
            const double nx = -g.dy * side;
            const double ny = g.dx * side;
            for (const double along : {0.5, 0.8}) {
                const double x = cx + g.length * g.dx * along;
                const double y = cy + g.length * g.dy * along;
                candidates.push_back(
                    placeBeside(x + 8 * nx, y + 8 * ny, nx, ny, p->label, kLabelSize, true));
            }
        }
        const PlacedText placed = labels.choose(candidates);
        svg.appendText(placed, p->label,
                       fontAttributes(kLabelSize, true) + " fill=\"" +
                           std::string(kPhaseStyles[p->phase].colour) + "\"");
    }

    if (!vanishingLabel.empty()) {
        // One label for every phasor too short to draw, in the direction
        // farthest from the drawn ones.
        const std::string text = vanishingLabel + (allExactlyZero ? "=0" : "\u22480");
        std::vector<std::pair<double, PlacedText>> ranked;
        for (int k = 0; k < 8; ++k) {
            const double direction = -std::numbers::pi / 4 * (k + 1);
            double clearance = std::numbers::pi;
            for (const double drawn : drawnDirections) {
                const double apart =
                    std::fabs(std::remainder(direction - drawn, 2 * std::numbers::pi));
                clearance = std::min(clearance, apart);
            }
            const double dx = std::cos(direction);
            const double dy = std::sin(direction);
            for (const double radius : {14.0, 30.0, 50.0}) {
                ranked.emplace_back(clearance - radius / 1000.0,
                                    placeBeside(cx + radius * dx, cy + radius * dy, dx, dy, text,
                                                kLabelSize, true));
            }
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<PlacedText> candidates;
        for (const auto& entry : ranked) {
            candidates.push_back(entry.second);
        }
        // One phase's own label in its colour; "A=B=C" and lists in grey.
        const std::string colour = vanishingLabel.size() == 1
                                       ? std::string(kPhaseStyles[vanishingPhase].colour)
                                       : std::string("#333333");
        svg.appendText(labels.choose(candidates), text,
                       fontAttributes(kLabelSize, true) + " fill=\"" + colour + "\"");
    }
    svg << "</g>\n";
}

void appendLegend(SvgText& svg, double scale) {
    const double top = kHeight - 55.0;
    svg << "<g id=\"legend\">\n";
    for (std::size_t i = 0; i < kPhaseStyles.size(); ++i) {
        const PhaseStyle& style = kPhaseStyles[i];
        const double x = kMargin + 10.0 + static_cast<double>(i) * 260.0;
        svg << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x + 50 << "\" y2=\"" << top
            << '"';
        appendStroke(svg, style);
        svg << "/>\n";
        appendArrowhead(svg, style, x + 50, top, 1.0, 0.0);
        const std::string text = std::string("Phase ") + style.letter + " (" +
                                 std::string(style.colourName) + ", " +
                                 std::string(style.lineName) + ")";
        svg.appendText(placeText(x + 62, top + 4, Anchor::Start, text, 12.0, false), text,
                       "font-size=\"12\"");
    }
    const std::string note = "All panels share one scale: the dashed grey circle has magnitude " +
                             scaleText(scale) +
                             ". Angles in degrees, counter-clockwise from the right.";
    svg.appendText(placeText(kMargin + 10.0, top + 28, Anchor::Start, note, 12.0, false), note,
                   "font-size=\"12\"");
    svg << "</g>\n";
}

}  // namespace

std::string phasorDiagramSvg(const DiagramSet& set) {
    const auto letterAt = [&](std::size_t position) {
        return kPhaseStyles[styleIndex(set.phases[position])].letter;
    };
    const int decimals = set.decimals;

    std::vector<Panel> panels;
    Panel inputs{"inputs", "Phasors", {}, {}};
    double largest = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        const Phasor& p = set.phasors[i];
        const std::size_t phase = styleIndex(set.phases[i]);
        const PhaseStyle& style = kPhaseStyles[phase];
        inputs.groups.push_back(
            {std::string("input-") + style.id,
             {{phase, p.magnitude, p.angleDegrees, std::string(1, style.letter)}}});
        inputs.captions.push_back(std::string(1, style.letter) + " = " + polarText(p, decimals));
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
        {"i0", "Zero sequence I0", set.components.zero, 0.0, "equal in all three phases"},
        {"i1", "Positive sequence I1", set.components.positive, -120.0,
         second + " = a\u00B2\u00B7I1, " + third + " = a\u00B7I1"},
        {"i2", "Negative sequence I2", set.components.negative, 120.0,
         second + " = a\u00B7I2, " + third + " = a\u00B2\u00B7I2"},
    }};
    for (const Sequence& sequence : sequences) {
        const Phasor& c = sequence.component;
        largest = std::max(largest, std::fabs(c.magnitude));
        PhasorGroup group{sequence.id, {}};
        for (std::size_t i = 0; i < 3; ++i) {
            const double turn = sequence.turn * (i == 2 ? -1.0 : static_cast<double>(i));
            group.phasors.push_back({styleIndex(set.phases[i]), c.magnitude, c.angleDegrees + turn,
                                     std::string(1, letterAt(i))});
        }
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
    const double scale = niceScale(largest);

    const std::string title = "Phasors and their symmetrical components";
    std::string subtitle;
    switch (set.reference) {
        case DiagramReference::PhaseA:
            subtitle = "Phase A is the reference";
            break;
        case DiagramReference::Leading:
            subtitle = std::string("As the window orders them: angles folded, phase ") +
                       letterAt(0) + " leads";
            break;
        case DiagramReference::RecordChannel:
            subtitle = "Angles from the record's reference channel";
            break;
    }
    SvgText svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
        << kHeight << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
        << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
        << "<title>" << escapeXml(title) << "</title>\n"
        << "<desc>" << escapeXml(subtitle) << "</desc>\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg.appendText(placeText(kWidth / 2, 30, Anchor::Middle, title, 18.0, true), title,
                   fontAttributes(18.0, true));
    svg.appendText(placeText(kWidth / 2, 52, Anchor::Middle, subtitle, 13.0, false), subtitle,
                   fontAttributes(13.0, false));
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

}  // namespace trivane
