// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/phasor_diagram.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/decimal_format.h"
#include "engine/number_conversion.h"
#include "formats/figure_list.h"
#include "formats/label_layout.h"
#include "formats/nice_numbers.h"
#include "formats/phase_styles.h"

namespace trivane {
namespace {

// The page a file gets: four panels in a row.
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
constexpr double kSmallestCaptionSize = 6.0;
// The sizes of the page's texts; a room's are the same proportions of its
// own text size, none below it.
constexpr double kTitleSize = 18.0;
constexpr double kSubtitleSize = 13.0;
constexpr double kHeadingSize = 14.0;
constexpr double kLabelSize = 13.0;
constexpr double kCaptionSize = 12.0;
constexpr double kScaleSize = 11.0;
constexpr double kLegendSize = 12.0;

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

// How big one layout draws: its texts, and its marks and spaces as a share
// of the page's own.
struct Sizes {
    double unit = 1.0;  // marks and spaces: 1 on the page
    double title = kTitleSize;
    double subtitle = kSubtitleSize;
    double heading = kHeadingSize;
    double label = kLabelSize;
    double caption = kCaptionSize;
    double scale = kScaleSize;
    double legend = kLegendSize;
    double smallest = kSmallestCaptionSize;  // no caption or heading is cut below it
    double margin = kMargin;                 // around the page's content
    double frameInset = 5.0;                 // between a column's edge and its panel's frame
    double padding = 12.0;                   // a frame's width that its texts leave free
};

// Arrowheads are drawn as shapes of their own rather than SVG markers, which
// not every renderer draws (Qt's own SVG support ignores them). The tip
// stands just beyond the line's end, so the line's cap stays hidden.
void appendArrowhead(DiagramShapes& shapes, const PhaseStyle& style, double endX, double endY,
                     double dx, double dy, double unit) {
    const double overshoot = 2.0 * unit;
    const double headLength = 10.0 * unit;
    const double halfWidth = 5.0 * unit;
    const double tipX = endX + overshoot * dx;
    const double tipY = endY + overshoot * dy;
    const double baseX = tipX - headLength * dx;
    const double baseY = tipY - headLength * dy;
    shapes.add(TriangleShape{std::string("arrowhead phase-") + style.id,
                             {{{tipX, tipY},
                               {baseX - halfWidth * dy, baseY + halfWidth * dx},
                               {baseX + halfWidth * dy, baseY - halfWidth * dx}}},
                             std::string(style.arrowFill),
                             {std::string(style.line.colour), 1.5, {}}});
}

// Where one phasor of a panel lies on the page.
struct PhasorGeometry {
    double length;  // pixels, never negative
    double dx, dy;  // unit direction on the page (y down)
    double arrowLength;
    bool headFits() const { return length >= arrowLength; }
};

PhasorGeometry geometryOf(const DrawnPhasor& p, double pixelsPerUnit, double unit) {
    // A negative magnitude points the other way.
    const double turn = p.magnitude < 0.0 ? 180.0 : 0.0;
    const double theta = (p.angleDegrees + turn) * std::numbers::pi / 180.0;
    return {std::fabs(p.magnitude) * pixelsPerUnit, std::cos(theta), -std::sin(theta),
            kArrowLength * unit};
}

// Places for `text` around the centre (cx, cy), those farthest from every
// drawn phasor's direction first.
std::vector<PlacedText> clearOfPhasors(double cx, double cy, std::string_view text,
                                       const std::vector<double>& drawnDirections,
                                       const Sizes& sizes) {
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
        for (const double step : {14.0, 30.0, 50.0}) {
            const double radius = step * sizes.unit;
            ranked.emplace_back(
                clearance - radius / 1000.0,
                placeBeside(cx + radius * dx, cy + radius * dy, dx, dy, text, sizes.label, true));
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

// `base`, or smaller where `text` would not fit `room`, but never below `smallest`.
double sizeToFit(std::string_view text, double base, double smallest, double room, bool bold) {
    const double natural = textWidth(text, base, bold);
    return natural <= room ? base : std::max(smallest, base * room / natural);
}

// Where one panel lies: its column's area and its circle.
struct PanelPlace {
    double left, top, width, height;
    double centreY;
    double radius;  // of the scale circle
};

void appendPanel(DiagramShapes& shapes, const Panel& panel, const PanelPlace& place,
                 const Sizes& sizes, double scale, std::string_view decimalPoint) {
    const double u = sizes.unit;
    const double left = place.left;
    const double cx = left + place.width / 2;
    const double cy = place.centreY;
    const double radius = place.radius;
    const double axis = radius + 15.0 * u;
    const double pixelsPerUnit = radius / scale;
    const Box panelBox{left + sizes.frameInset, place.top, left + place.width - sizes.frameInset,
                       place.top + place.height};
    const double room = panelBox.right - panelBox.left - sizes.padding;

    std::vector<Segment> lines;
    for (const PhasorGroup& group : panel.groups) {
        for (const DrawnPhasor& p : group.phasors) {
            const PhasorGeometry g = geometryOf(p, pixelsPerUnit, u);
            if (p.magnitude != 0.0) {
                lines.push_back({cx, cy, cx + g.length * g.dx, cy + g.length * g.dy});
            }
        }
    }
    LabelLayout labels(panelBox, lines);

    shapes.add(GroupStart{"panel-" + panel.id, {}});
    shapes.add(FrameShape{panelBox, "#bbbbbb"});
    const double headingSize = sizeToFit(panel.heading, sizes.heading,
                                         std::max(sizes.smallest, sizes.caption), room, true);
    const PlacedText heading =
        placeText(cx, place.top + 20 * u, Anchor::Middle, panel.heading, headingSize, true);
    labels.reserve(heading.box);
    shapes.text(heading, panel.heading, headingSize, true);
    using Step = PathStep::Kind;
    shapes.add(PathShape{{{Step::MoveTo, cx - axis, cy},
                          {Step::HorizontalTo, cx + axis, cy},
                          {Step::MoveTo, cx, cy - axis},
                          {Step::VerticalTo, cx, cy + axis}},
                         {"#999999", 0.8, {}}});
    shapes.add(CircleShape{{cx, cy}, radius, {"#777777", 0.8, {4.0, 3.0}}});
    shapes.add(PathShape{
        {{Step::MoveTo, cx + radius, cy - 5 * u}, {Step::VerticalTo, cx + radius, cy + 5 * u}},
        {"#555555", 1.2, {}}});
    const std::string scaleLabel = scaleText(scale, decimalPoint);
    const PlacedText scalePlace =
        placeText(cx + radius + 6 * u, cy + 16 * u, Anchor::End, scaleLabel, sizes.scale, false);
    labels.reserve(scalePlace.box);
    shapes.text(scalePlace, scaleLabel, sizes.scale, false, "#555555", SizeForm::Shortest);

    // Captions go below the circle, each cut down in size until it fits the
    // panel, so long numbers stay inside it.
    double captionY = cy + radius + 38.0 * u;
    for (const std::string& caption : panel.captions) {
        const double size = sizeToFit(caption, sizes.caption, sizes.smallest, room, false);
        const PlacedText placed = placeText(cx, captionY, Anchor::Middle, caption, size, false);
        labels.reserve(placed.box);
        shapes.text(placed, caption, size, false);
        captionY += 16.0 * u;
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
            const PhasorGeometry g = geometryOf(p, pixelsPerUnit, u);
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
                                g.dy, u);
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
        for (const double step : {8.0, 20.0, 32.0}) {
            const double beyond = step * u;
            candidates.push_back(placeBeside(tipX + beyond * g.dx, tipY + beyond * g.dy, g.dx, g.dy,
                                             p->label, sizes.label, true));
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
                candidates.push_back(placeBeside(x + 8 * u * nx, y + 8 * u * ny, nx, ny, p->label,
                                                 sizes.label, true));
            }
        }
        // A short phasor's tip is crowded by the others' roots: then around
        // the centre, where no phasor runs.
        const std::vector<PlacedText> clear =
            clearOfPhasors(cx, cy, p->label, drawnDirections, sizes);
        candidates.insert(candidates.end(), clear.begin(), clear.end());
        const PlacedText placed = labels.choose(candidates);
        shapes.text(placed, p->label, sizes.label, true, kPhaseStyles[p->phase].line.colour);
    }

    if (!zeroLabel.empty()) {
        // One label for every phasor of no length.
        const std::string text = zeroLabel + "=0";
        // One phase's own label in its colour; "A=B=C" and lists in grey.
        const std::string colour = zeroLabel.size() == 1
                                       ? std::string(kPhaseStyles[zeroPhase].line.colour)
                                       : std::string("#333333");
        shapes.text(labels.choose(clearOfPhasors(cx, cy, text, drawnDirections, sizes)), text,
                    sizes.label, true, colour);
    }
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

// What the diagram says, before it is laid out.
struct DiagramContent {
    std::string title;
    std::string subtitle;
    std::vector<Panel> panels;
    double scale;  // the magnitude of the scale circle
    std::array<std::string, 3> legend;
    std::string note;
    std::string decimalPoint;
};

DiagramContent contentOf(const DiagramSet& set) {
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
    const std::string& q = set.quantity;
    const std::array<Sequence, 3> sequences = {{
        {"i0", "Zero sequence " + q + "0", set.components.zero, 0.0, "equal in all three phases"},
        {"i1", "Positive sequence " + q + "1", set.components.positive, -120.0,
         second + " = a\u00B2\u00B7" + q + "1, " + third + " = a\u00B7" + q + "1"},
        {"i2", "Negative sequence " + q + "2", set.components.negative, 120.0,
         second + " = a\u00B7" + q + "2, " + third + " = a\u00B2\u00B7" + q + "2"},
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
    std::array<std::string, 3> legend;
    for (std::size_t i = 0; i < kPhaseStyles.size(); ++i) {
        const PhaseStyle& style = kPhaseStyles[i];
        legend[i] = std::string("Phase ") + style.letter + " (" + std::string(style.colourName) +
                    ", " + std::string(style.lineName) + ")";
    }
    return {"Phasors and their symmetrical components",
            std::move(subtitle),
            std::move(panels),
            scale,
            std::move(legend),
            "All panels share one scale: the dashed grey circle has magnitude " +
                scaleText(scale, set.decimalPoint) +
                ". Angles in degrees, counter-clockwise from the right.",
            set.decimalPoint};
}

// One line of a text that is not a label: title, subtitle, legend, note.
struct TextLine {
    std::string text;
    double x, baseline;
    Anchor anchor;
    double size;
    bool bold;
    SizeForm form;
};

// Where everything of the diagram lies.
struct Layout {
    double width, height;
    Sizes sizes;
    std::vector<TextLine> heads;         // title and subtitle
    std::array<PanelPlace, 4> panels;    // in the content's order
    std::array<Point, 3> legendEntries;  // where each phase's sample line starts
    double legendSample;                 // the sample line's length
    std::vector<TextLine> legendTexts;   // the entries' names, then the note
};

// The file's page: four panels of one size in a row under the title, the
// legend on one line and the note on the next.
Layout pageLayout(const DiagramContent& content) {
    Layout layout{kWidth, kHeight, Sizes{}, {}, {}, {}, 50.0, {}};
    layout.heads = {
        {content.title, kWidth / 2, 30, Anchor::Middle, kTitleSize, true, SizeForm::TwoPlaces},
        {content.subtitle, kWidth / 2, 52, Anchor::Middle, kSubtitleSize, false,
         SizeForm::TwoPlaces}};
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
        layout.panels[i] = {
            kMargin + static_cast<double>(i) * kPanelSize, kPanelTop,   kPanelSize, kPanelHeight,
            kPanelTop + 30.0 + kScaleRadius + 15.0,        kScaleRadius};
    }
    const double top = kHeight - 55.0;
    for (std::size_t i = 0; i < layout.legendEntries.size(); ++i) {
        const double x = kMargin + 10.0 + static_cast<double>(i) * 260.0;
        layout.legendEntries[i] = {x, top};
        layout.legendTexts.push_back({content.legend[i], x + 62, top + 4, Anchor::Start,
                                      kLegendSize, false, SizeForm::Shortest});
    }
    layout.legendTexts.push_back({content.note, kMargin + 10.0, top + 28, Anchor::Start,
                                  kLegendSize, false, SizeForm::Shortest});
    return layout;
}

// `text` broken at spaces into lines no wider than `width` where its words allow.
std::vector<std::string> wrapped(std::string_view text, double size, bool bold, double width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        const std::string longer =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && textWidth(longer, size, bold) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
        at = space + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// A room's texts: the page's proportions at the room's text size, none
// smaller than it.
Sizes roomSizes(double textSize) {
    const double unit = textSize / kCaptionSize;
    const auto scaled = [&](double pageSize) { return std::max(textSize, pageSize * unit); };
    // Narrow margins: the window's own frame the page.
    return {unit,
            std::max(textSize, 1.25 * textSize),
            scaled(kSubtitleSize),
            scaled(kHeadingSize),
            scaled(kLabelSize),
            textSize,
            textSize,
            textSize,
            textSize,
            2.0 * unit,
            2.0 * unit,
            6.0 * unit};
}

// The height of a panel above and below its circle: heading, room for
// labels, captions.
double panelRim(const Panel& panel, double unit) {
    const double captions = static_cast<double>(std::max<std::size_t>(panel.captions.size(), 1));
    return (103.0 + 16.0 * (captions - 1.0)) * unit;
}

// How wide a panel must be for its heading and captions at their smallest
// readable sizes.
double panelWidthNeeded(const Panel& panel, const Sizes& sizes) {
    double widest = textWidth(panel.heading, std::max(sizes.smallest, sizes.caption), true);
    for (const std::string& caption : panel.captions) {
        widest = std::max(widest, textWidth(caption, sizes.caption, false));
    }
    return widest + 2.0 * sizes.frameInset + sizes.padding;
}

// The smallest circle a room is given: below it labels crowd one another.
double smallestRadius(const Sizes& sizes) {
    return 2.5 * sizes.caption;
}

// The panels in `columns` columns of a room of `width`: their rows' rims,
// and the largest circle both the width and `panelsHeight` allow.
struct Arrangement {
    std::size_t columns;
    bool fits;      // every heading and caption fits its panel at a readable size
    double radius;  // may be below the smallest
    std::vector<double> rims;
};

Arrangement arranged(const DiagramContent& content, const Sizes& sizes, std::size_t columns,
                     double innerWidth, double panelsHeight) {
    const double u = sizes.unit;
    const double columnWidth = innerWidth / static_cast<double>(columns);
    Arrangement a{columns, true, 0.0, {}};
    for (std::size_t i = 0; i < content.panels.size(); ++i) {
        const Panel& panel = content.panels[i];
        a.fits = a.fits && panelWidthNeeded(panel, sizes) <= columnWidth;
        if (i % columns == 0) {
            a.rims.push_back(0.0);
        }
        a.rims.back() = std::max(a.rims.back(), panelRim(panel, u));
    }
    const double rows = static_cast<double>(a.rims.size());
    double rims = 10.0 * u * (rows - 1.0);
    for (const double rim : a.rims) {
        rims += rim;
    }
    const double byWidth = (columnWidth - 60.0 * u) / 2.0;
    const double byHeight = (panelsHeight - rims) / (2.0 * rows);
    a.radius = std::min(byWidth, byHeight);
    return a;
}

// A window's room: texts at its own size, the panels in whichever of a row,
// a square or a column gives the largest circles with every caption whole.
Layout roomLayout(const DiagramContent& content, const DiagramRoom& room,
                  std::optional<std::size_t> columns = std::nullopt) {
    const Sizes sizes = roomSizes(room.textSize);
    const double u = sizes.unit;
    const double margin = sizes.margin;
    const double width = room.width;
    const double inner = width - 2.0 * margin;

    Layout layout{width, room.height, sizes, {}, {}, {}, 24.0 * u, {}};
    double y = margin;
    for (const auto& [text, size, bold] : {std::tuple{content.title, sizes.title, true},
                                           std::tuple{content.subtitle, sizes.subtitle, false}}) {
        for (const std::string& line : wrapped(text, size, bold, inner)) {
            y += size;
            layout.heads.push_back(
                {line, width / 2, y, Anchor::Middle, size, bold, SizeForm::Shortest});
            y += 0.35 * size;
        }
    }
    const double panelsTop = y + 6.0 * u;

    // The legend's entries flow into rows, and the note wraps under them;
    // laid out from 0 and moved below the panels once their height is known.
    const double rowStep = 1.6 * sizes.legend;
    double entryX = margin + 10.0 * u;
    double entryY = 0.0;
    std::array<double, 3> entryWidths{};
    for (std::size_t i = 0; i < content.legend.size(); ++i) {
        const double entryWidth =
            layout.legendSample + 12.0 * u + textWidth(content.legend[i], sizes.legend, false);
        if (i > 0 && entryX + entryWidth > width - margin) {
            entryX = margin + 10.0 * u;
            entryY += rowStep;
        }
        layout.legendEntries[i] = {entryX, entryY};
        entryWidths[i] = entryWidth;
        entryX += entryWidth + 24.0 * u;
    }
    double noteY = entryY + rowStep;
    std::vector<std::string> noteLines = wrapped(content.note, sizes.legend, false, inner - 10 * u);
    const double legendHeight = 20.0 * u + 0.5 * sizes.legend + noteY +
                                1.3 * sizes.legend * static_cast<double>(noteLines.size() - 1) +
                                0.4 * sizes.legend + margin;

    const double panelsHeight = room.height - panelsTop - legendHeight;
    std::optional<Arrangement> best;
    if (columns) {
        best = arranged(content, sizes, *columns, inner, panelsHeight);
    } else {
        for (const std::size_t tried : {4U, 2U, 1U}) {
            Arrangement a = arranged(content, sizes, tried, inner, panelsHeight);
            if (a.fits && (!best || a.radius > best->radius)) {
                best = std::move(a);
            }
        }
    }
    if (!best) {
        // No arrangement holds every caption whole: the widest panels, and
        // the captions that still do not fit cut down.
        best = arranged(content, sizes, 1, inner, panelsHeight);
    }
    const double radius = std::max(best->radius, smallestRadius(sizes));
    // Where the room is too small even for that, the page outgrows it and
    // is shown smaller.
    const double columnWidth =
        std::max(inner / static_cast<double>(best->columns), 2.0 * radius + 60.0 * u);
    layout.width = std::max(width, 2.0 * margin + columnWidth * static_cast<double>(best->columns));
    double rowTop = panelsTop;
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
        const std::size_t row = i / best->columns;
        if (i > 0 && i % best->columns == 0) {
            rowTop += best->rims[row - 1] + 2.0 * radius + 10.0 * u;
        }
        layout.panels[i] = {margin + static_cast<double>(i % best->columns) * columnWidth,
                            rowTop,
                            columnWidth,
                            best->rims[row] + 2.0 * radius,
                            rowTop + 45.0 * u + radius,
                            radius};
    }
    const double panelsBottom = rowTop + best->rims.back() + 2.0 * radius;
    const double legendTop = panelsBottom + 20.0 * u + 0.5 * sizes.legend;
    for (std::size_t i = 0; i < layout.legendEntries.size(); ++i) {
        Point& entry = layout.legendEntries[i];
        entry.y += legendTop;
        layout.legendTexts.push_back({content.legend[i], entry.x + layout.legendSample + 12.0 * u,
                                      entry.y + 0.35 * sizes.legend, Anchor::Start, sizes.legend,
                                      false, SizeForm::Shortest});
    }
    noteY += legendTop;
    for (std::string& line : noteLines) {
        layout.legendTexts.push_back({std::move(line), margin + 10.0 * u, noteY, Anchor::Start,
                                      sizes.legend, false, SizeForm::Shortest});
        noteY += 1.3 * sizes.legend;
    }
    layout.height = noteY - 1.3 * sizes.legend + 0.4 * sizes.legend + margin;
    if (best->radius >= smallestRadius(sizes)) {
        // Sized to the room: what it is over is rounding, not room.
        layout.height = std::min(layout.height, room.height);
    }
    return layout;
}

void appendLine(DiagramShapes& shapes, const TextLine& line) {
    shapes.text(placeText(line.x, line.baseline, line.anchor, line.text, line.size, line.bold),
                line.text, line.size, line.bold, {}, line.form);
}

Drawing drawn(const DiagramContent& content, const Layout& layout) {
    Drawing drawing{layout.width,  layout.height,    "DejaVu Sans, Arial, sans-serif",
                    content.title, content.subtitle, {}};
    DiagramShapes shapes(drawing.shapes);
    for (const TextLine& line : layout.heads) {
        appendLine(shapes, line);
    }
    for (std::size_t i = 0; i < content.panels.size(); ++i) {
        appendPanel(shapes, content.panels[i], layout.panels[i], layout.sizes, content.scale,
                    content.decimalPoint);
    }
    shapes.add(GroupStart{"legend", {}});
    for (std::size_t i = 0; i < kPhaseStyles.size(); ++i) {
        const PhaseStyle& style = kPhaseStyles[i];
        const Point& at = layout.legendEntries[i];
        shapes.add(LineShape{
            {}, {at.x, at.y}, {at.x + layout.legendSample, at.y}, strokeOf(style.line, 2.5)});
        appendArrowhead(shapes, style, at.x + layout.legendSample, at.y, 1.0, 0.0,
                        layout.sizes.unit);
        appendLine(shapes, layout.legendTexts[i]);
    }
    for (std::size_t i = kPhaseStyles.size(); i < layout.legendTexts.size(); ++i) {
        appendLine(shapes, layout.legendTexts[i]);
    }
    shapes.add(GroupEnd{});
    return drawing;
}

}  // namespace

Drawing phasorDiagram(const DiagramSet& set) {
    const DiagramContent content = contentOf(set);
    return drawn(content, pageLayout(content));
}

Drawing phasorDiagram(const DiagramSet& set, const DiagramRoom& room) {
    const DiagramContent content = contentOf(set);
    return drawn(content, roomLayout(content, room));
}

DiagramRoom smallestRoom(const DiagramSet& set, double textSize, double width) {
    const DiagramContent content = contentOf(set);
    const Sizes sizes = roomSizes(textSize);
    double column = 2.0 * smallestRadius(sizes) + 60.0 * sizes.unit;
    for (const Panel& panel : content.panels) {
        column = std::max(column, panelWidthNeeded(panel, sizes));
    }
    const DiagramRoom narrowest{std::ceil(2.0 * (sizes.margin + column)), 0.0, textSize};
    DiagramRoom room{std::max(width, narrowest.width), 0.0, textSize};
    double height = roomLayout(content, room, 2).height;
    for (const std::size_t columns : {4U, 1U}) {
        const Layout layout = roomLayout(content, room, columns);
        if (layout.width <= room.width &&
            arranged(content, sizes, columns, room.width - 2.0 * sizes.margin, 0.0).fits) {
            height = std::min(height, layout.height);
        }
    }
    room.height = std::ceil(height);
    return room;
}

std::string phasorDiagramSvg(const DiagramSet& set) {
    return svgOf(phasorDiagram(set));
}

}  // namespace trivane
