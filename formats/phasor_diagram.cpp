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
#include "formats/figure_list.h"
#include "formats/label_layout.h"
#include "formats/nice_numbers.h"
#include "formats/phase_styles.h"

namespace trivane {
namespace {

constexpr double kPanelSize = 250.0;
constexpr double kScaleRadius = 95.0;  // pixels of the scale circle
constexpr double kMargin = 20.0;
constexpr double kPanelTop = 70.0;
constexpr double kPanelHeight = kPanelSize + 75.0;
constexpr double kWidth = 2 * kMargin + 4 * kPanelSize;
constexpr double kHeight = 480.0;
// A phasor shorter than its arrowhead is drawn as a bare line; it keeps its
// label, for however short, it is there. Only phasors of no length at all
// share the panel's one "=0" label.
constexpr double kArrowLength = 12.0;
constexpr double kLabelSize = 13.0;
constexpr double kCaptionSize = 12.0;
constexpr double kSmallestCaptionSize = 6.0;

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

// The shapes of the diagram, in drawing order.
class DiagramShapes {
public:
    explicit DiagramShapes(std::vector<Shape>& shapes) : shapes_(shapes) {}

    void add(Shape shape) { shapes_.push_back(std::move(shape)); }

    void text(const PlacedText& placed, std::string_view text, double size, bool bold,
              std::string_view colour = {}, SizeForm form = SizeForm::TwoPlaces) {
        shapes_.emplace_back(
            TextShape{placed, std::string(text), size, form, bold, std::string(colour)});
    }

private:
    std::vector<Shape>& shapes_;
};

// "9 4" as the lengths 9 and 4.
std::vector<double> dashLengths(std::string_view pattern) {
    std::vector<double> lengths;
    const char* at = pattern.data();
    const char* const end = at + pattern.size();
    while (at != end) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        double length = 0.0;
        at = numberFromChars(at, end, length).ptr;
        lengths.push_back(length);
    }
    return lengths;
}

Stroke strokeOf(const LineStyle& style, double width) {
    return {std::string(style.colour), width, dashLengths(style.dashes)};
}

// `number`, written with '.', with `decimalPoint` in its place.
std::string withDecimalPoint(std::string number, std::string_view decimalPoint) {
    if (const std::size_t point = number.find('.'); point != std::string::npos) {
        number.replace(point, 1, decimalPoint);
    }
    return number;
}

std::string polarText(const Phasor& p, int decimals, std::string_view decimalPoint) {
    std::string text = withDecimalPoint(
        formatDecimal(static_cast<long double>(p.magnitude), decimals), decimalPoint);
    text += "\u2220";
    text += withDecimalPoint(formatDecimal(static_cast<long double>(p.angleDegrees), decimals),
                             decimalPoint);
    text += "\u00B0";
    return text;
}

std::string scaleText(double scale, std::string_view decimalPoint) {
    char digits[32];
    return withDecimalPoint(
        std::string(digits, numberToChars(digits, digits + sizeof digits, scale).ptr),
        decimalPoint);
}

// Arrowheads are drawn as shapes of their own rather than SVG markers, which
// not every renderer draws (Qt's own SVG support ignores them). The tip
// stands just beyond the line's end, so the line's cap stays hidden.
void appendArrowhead(DiagramShapes& shapes, const PhaseStyle& style, double endX, double endY,
                     double dx, double dy) {
    constexpr double kOvershoot = 2.0;
    constexpr double kHeadLength = 10.0;
    constexpr double kHalfWidth = 5.0;
    const double tipX = endX + kOvershoot * dx;
    const double tipY = endY + kOvershoot * dy;
    const double baseX = tipX - kHeadLength * dx;
    const double baseY = tipY - kHeadLength * dy;
    shapes.add(TriangleShape{std::string("arrowhead phase-") + style.id,
                             {{{tipX, tipY},
                               {baseX - kHalfWidth * dy, baseY + kHalfWidth * dx},
                               {baseX + kHalfWidth * dy, baseY - kHalfWidth * dx}}},
                             std::string(style.arrowFill),
                             {std::string(style.line.colour), 1.5, {}}});
}

// Where one phasor of a panel lies on the page.
struct PhasorGeometry {
    double length;  // pixels, never negative
    double dx, dy;  // unit direction on the page (y down)
    bool headFits() const { return length >= kArrowLength; }
};

PhasorGeometry geometryOf(const DrawnPhasor& p, double pixelsPerUnit) {
    // A negative magnitude points the other way.
    const double turn = p.magnitude < 0.0 ? 180.0 : 0.0;
    const double theta = (p.angleDegrees + turn) * std::numbers::pi / 180.0;
    return {std::fabs(p.magnitude) * pixelsPerUnit, std::cos(theta), -std::sin(theta)};
}

// Places for `text` around the centre (cx, cy), those farthest from every
// drawn phasor's direction first.
std::vector<PlacedText> clearOfPhasors(double cx, double cy, std::string_view text,
                                       const std::vector<double>& drawnDirections) {
    std::vector<std::pair<double, PlacedText>> ranked;
    for (int k = 0; k < 8; ++k) {
        const double direction = -std::numbers::pi / 4 * (k + 1);
        double clearance = std::numbers::pi;
        for (const double drawn : drawnDirections) {
            const double apart = std::fabs(std::remainder(direction - drawn, 2 * std::numbers::pi));
            clearance = std::min(clearance, apart);
        }
        const double dx = std::cos(direction);
        const double dy = std::sin(direction);
        for (const double radius : {14.0, 30.0, 50.0}) {
            ranked.emplace_back(
                clearance - radius / 1000.0,
                placeBeside(cx + radius * dx, cy + radius * dy, dx, dy, text, kLabelSize, true));
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PlacedText> candidates;
    candidates.reserve(ranked.size());
    for (const auto& entry : ranked) {
        candidates.push_back(entry.second);
    }
    return candidates;
}

void appendPanel(DiagramShapes& shapes, std::size_t index, const Panel& panel, double scale,
                 std::string_view decimalPoint) {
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
            if (p.magnitude != 0.0) {
                lines.push_back({cx, cy, cx + g.length * g.dx, cy + g.length * g.dy});
            }
        }
    }
    LabelLayout labels(panelBox, lines);

    shapes.add(GroupStart{"panel-" + panel.id, {}});
    shapes.add(FrameShape{panelBox, "#bbbbbb"});
    const PlacedText heading =
        placeText(cx, kPanelTop + 20, Anchor::Middle, panel.heading, 14.0, true);
    labels.reserve(heading.box);
    shapes.text(heading, panel.heading, 14.0, true);
    using Step = PathStep::Kind;
    shapes.add(PathShape{{{Step::MoveTo, cx - axis, cy},
                          {Step::HorizontalTo, cx + axis, cy},
                          {Step::MoveTo, cx, cy - axis},
                          {Step::VerticalTo, cx, cy + axis}},
                         {"#999999", 0.8, {}}});
    shapes.add(CircleShape{{cx, cy}, kScaleRadius, {"#777777", 0.8, {4.0, 3.0}}});
    shapes.add(PathShape{
        {{Step::MoveTo, cx + kScaleRadius, cy - 5}, {Step::VerticalTo, cx + kScaleRadius, cy + 5}},
        {"#555555", 1.2, {}}});
    const std::string scaleLabel = scaleText(scale, decimalPoint);
    const PlacedText scalePlace =
        placeText(cx + kScaleRadius + 6, cy + 16, Anchor::End, scaleLabel, 11.0, false);
    labels.reserve(scalePlace.box);
    shapes.text(scalePlace, scaleLabel, 11.0, false, "#555555", SizeForm::Shortest);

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
        shapes.text(placed, caption, size, false);
        captionY += 16.0;
    }

    // Phasors first, then their labels, so that every label can avoid every line.
    std::string zeroLabel;
    std::size_t zeroPhase = 0;  // the last one named
    std::vector<std::pair<const DrawnPhasor*, PhasorGeometry>> labelled;
    std::vector<double> drawnDirections;
    for (const PhasorGroup& group : panel.groups) {
        shapes.add(GroupStart{group.id, "phasor-group"});
        for (const DrawnPhasor& p : group.phasors) {
            const PhaseStyle& style = kPhaseStyles[p.phase];
            const PhasorGeometry g = geometryOf(p, pixelsPerUnit);
            shapes.add(LineShape{std::string("phasor phase-") + style.id,
                                 {cx, cy},
                                 {cx + g.length * g.dx, cy + g.length * g.dy},
                                 strokeOf(style.line, 2.5)});
            if (p.magnitude == 0.0) {
                if (!p.label.empty()) {
                    zeroLabel += (zeroLabel.empty() ? "" : "=") + p.label;
                    zeroPhase = p.phase;
                }
                continue;
            }
            if (g.headFits()) {
                appendArrowhead(shapes, style, cx + g.length * g.dx, cy + g.length * g.dy, g.dx,
                                g.dy);
            }
            drawnDirections.push_back(std::atan2(g.dy, g.dx));
            if (!p.label.empty()) {
                labelled.emplace_back(&p, g);
            }
        }
        shapes.add(GroupEnd{});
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
        // neighbour leaves no room at the tip. A short shaft has no room.
        for (const double side : {1.0, -1.0}) {
            if (!g.headFits()) {
                break;
            }
            const double nx = -g.dy * side;
            const double ny = g.dx * side;
            for (const double along : {0.5, 0.8}) {
                const double x = cx + g.length * g.dx * along;
                const double y = cy + g.length * g.dy * along;
                candidates.push_back(
                    placeBeside(x + 8 * nx, y + 8 * ny, nx, ny, p->label, kLabelSize, true));
            }
        }
        // A short phasor's tip is crowded by the others' roots: then around
        // the centre, where no phasor runs.
        const std::vector<PlacedText> clear = clearOfPhasors(cx, cy, p->label, drawnDirections);
        candidates.insert(candidates.end(), clear.begin(), clear.end());
        const PlacedText placed = labels.choose(candidates);
        shapes.text(placed, p->label, kLabelSize, true, kPhaseStyles[p->phase].line.colour);
    }

    if (!zeroLabel.empty()) {
        // One label for every phasor of no length.
        const std::string text = zeroLabel + "=0";
        // One phase's own label in its colour; "A=B=C" and lists in grey.
        const std::string colour = zeroLabel.size() == 1
                                       ? std::string(kPhaseStyles[zeroPhase].line.colour)
                                       : std::string("#333333");
        shapes.text(labels.choose(clearOfPhasors(cx, cy, text, drawnDirections)), text, kLabelSize,
                    true, colour);
    }
    shapes.add(GroupEnd{});
}

void appendLegend(DiagramShapes& shapes, double scale, std::string_view decimalPoint) {
    const double top = kHeight - 55.0;
    shapes.add(GroupStart{"legend", {}});
    for (std::size_t i = 0; i < kPhaseStyles.size(); ++i) {
        const PhaseStyle& style = kPhaseStyles[i];
        const double x = kMargin + 10.0 + static_cast<double>(i) * 260.0;
        shapes.add(LineShape{{}, {x, top}, {x + 50, top}, strokeOf(style.line, 2.5)});
        appendArrowhead(shapes, style, x + 50, top, 1.0, 0.0);
        const std::string text = std::string("Phase ") + style.letter + " (" +
                                 std::string(style.colourName) + ", " +
                                 std::string(style.lineName) + ")";
        shapes.text(placeText(x + 62, top + 4, Anchor::Start, text, 12.0, false), text, 12.0, false,
                    {}, SizeForm::Shortest);
    }
    const std::string note = "All panels share one scale: the dashed grey circle has magnitude " +
                             scaleText(scale, decimalPoint) +
                             ". Angles in degrees, counter-clockwise from the right.";
    shapes.text(placeText(kMargin + 10.0, top + 28, Anchor::Start, note, 12.0, false), note, 12.0,
                false, {}, SizeForm::Shortest);
    shapes.add(GroupEnd{});
}

// The set in the order its system turns: as given for A-B-C; for A-C-B
// the phase that follows the first is the third given, so the last two
// change places. Drawn in that order, every sequence set follows one rule:
// the positive set turns by -120° from phase to phase, the negative by +120°.
struct TurningOrder {
    std::array<Phasor, 3> phasors;
    std::array<Phase, 3> phases;
};

TurningOrder turningOrderOf(const DiagramSet& set) {
    TurningOrder order{set.phasors, set.phases};
    if (set.rotation == PhaseRotation::ACB) {
        std::swap(order.phasors[1], order.phasors[2]);
        std::swap(order.phases[1], order.phases[2]);
    }
    return order;
}

}  // namespace

Drawing phasorDiagram(const DiagramSet& set) {
    const TurningOrder order = turningOrderOf(set);
    const auto letterAt = [&](std::size_t position) {
        return kPhaseStyles[styleIndex(order.phases[position])].letter;
    };
    const int decimals = set.decimals;

    std::vector<Panel> panels;
    Panel inputs{"inputs", "Phasors", {}, {}};
    double largest = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        const Phasor& p = order.phasors[i];
        const std::size_t phase = styleIndex(order.phases[i]);
        const PhaseStyle& style = kPhaseStyles[phase];
        inputs.groups.push_back(
            {std::string("input-") + style.id,
             {{phase, p.magnitude, p.angleDegrees, std::string(1, style.letter)}}});
        inputs.captions.push_back(std::string(1, style.letter) + " = " +
                                  polarText(p, decimals, set.decimalPoint));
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
            group.phasors.push_back({styleIndex(order.phases[i]), c.magnitude,
                                     c.angleDegrees + turn, std::string(1, letterAt(i))});
        }
        if (sequence.turn == 0.0) {
            // The three coincide: one label for all of them.
            std::string& label = group.phasors[0].label;
            label = std::string(1, letterAt(0));
            label += "=";
            label += second;
            label += "=";
            label += third;
            group.phasors[1].label.clear();
            group.phasors[2].label.clear();
        }
        panels.push_back({sequence.id,
                          sequence.heading,
                          {std::move(group)},
                          {polarText(c, decimals, set.decimalPoint), sequence.rule}});
    }
    const double scale = niceCeiling(largest, NiceSteps::ScaleCircle);

    const std::string title = "Phasors and their symmetrical components";
    std::string subtitle;
    switch (set.reference) {
        case DiagramReference::PhaseA:
            subtitle = "Phase A is the reference";
            break;
        case DiagramReference::Leading:
            subtitle = std::string("As the window orders them: angles folded, phase ") +
                       letterAt(0) + " leads";
            if (const std::string owner = componentOwnerText(order.phases[0]); !owner.empty()) {
                // The sequence panels are another phase's than the reader expects.
                subtitle = "Angles folded as the window does. " + owner;
            }
            break;
        case DiagramReference::RecordChannel:
            subtitle = "Angles from the record's reference channel";
            break;
    }
    Drawing drawing{kWidth, kHeight, "DejaVu Sans, Arial, sans-serif", title, subtitle, {}};
    DiagramShapes shapes(drawing.shapes);
    shapes.text(placeText(kWidth / 2, 30, Anchor::Middle, title, 18.0, true), title, 18.0, true);
    shapes.text(placeText(kWidth / 2, 52, Anchor::Middle, subtitle, 13.0, false), subtitle, 13.0,
                false);
    for (std::size_t i = 0; i < panels.size(); ++i) {
        appendPanel(shapes, i, panels[i], scale, set.decimalPoint);
    }
    appendLegend(shapes, scale, set.decimalPoint);
    return drawing;
}

std::string phasorDiagramSvg(const DiagramSet& set) {
    return svgOf(phasorDiagram(set));
}

}  // namespace trivane
