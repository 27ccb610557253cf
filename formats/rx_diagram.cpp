// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/rx_diagram.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "comtrade/text_fields.h"
#include "engine/decimal_format.h"
#include "engine/number_conversion.h"
#include "formats/impedance_rows.h"
#include "formats/label_layout.h"
#include "formats/nice_numbers.h"
#include "formats/phase_styles.h"

namespace trivane {
namespace {

using Complex = std::complex<double>;
using analysis::Loop;

constexpr std::string_view kFont = "DejaVu Sans, Arial, sans-serif";
constexpr std::string_view kGridColour = "#e0e0e0";
constexpr std::string_view kAxisColour = "#757575";
constexpr std::string_view kZoneColour = "#2e7d32";
constexpr std::string_view kLineColour = "#212121";
// The loops between phases, apart from the phases' own colours; each keeps
// the dash pattern of its first phase, so that grey print tells them apart.
constexpr std::array<std::string_view, 3> kPhaseLoopColours = {"#6a1b9a", "#00838f", "#e65100"};
// How far beyond the line, the zones and the labelled points a trajectory is
// still followed before it runs off the plot: a share of their span.
constexpr double kFollowedShare = 0.5;

// The part of the plane the plot shows.
struct Extent {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    bool empty = true;

    void take(Complex z) {
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
            return;
        }
        if (empty) {
            left = right = z.real();
            bottom = top = z.imag();
            empty = false;
            return;
        }
        left = std::min(left, z.real());
        right = std::max(right, z.real());
        bottom = std::min(bottom, z.imag());
        top = std::max(top, z.imag());
    }
    double span() const { return std::max(right - left, top - bottom); }
    bool holds(Complex z) const {
        return z.real() >= left && z.real() <= right && z.imag() >= bottom && z.imag() <= top;
    }
};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// "9 4" as the lengths 9 and 4, times `unit`.
std::vector<double> dashLengths(std::string_view pattern, double unit) {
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
        lengths.push_back(length * unit);
    }
    return lengths;
}

Stroke loopStroke(Loop loop, double width, double unit) {
    const auto index = static_cast<std::size_t>(loop);
    const PhaseStyle& style = kPhaseStyles[index % 3];
    const std::string_view colour =
        analysis::isGroundLoop(loop) ? style.line.colour : kPhaseLoopColours[index % 3];
    return {std::string(colour), width, dashLengths(style.line.dashes, unit)};
}

// `value` to `decimals` places, `point` in place of the decimal point.
std::string number(double value, int decimals, std::string_view point = ".") {
    std::string text = formatDecimal(static_cast<long double>(value), decimals);
    if (const std::size_t at = text.find('.'); at != std::string::npos && point != ".") {
        text.replace(at, 1, point);
    }
    return text;
}

std::string impedanceText(Complex z, const RxPicture& picture) {
    const double x = z.imag();
    return number(z.real(), picture.decimals, picture.decimalPoint) + (x < 0 ? " - j" : " + j") +
           number(std::abs(x), picture.decimals, picture.decimalPoint) + " " + picture.unit;
}

std::string tickText(double value, double step, std::string_view point) {
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::string text = number(value, decimals, point);
    // A tick that rounds to zero from below is the origin.
    return text.find_first_not_of("-0.,") == std::string::npos && text.front() == '-'
               ? text.substr(1)
               : text;
}

// What the plot must show: the origin, the line, the zones and the
// labelled points.
Extent focusOf(const RxPicture& picture) {
    Extent extent;
    extent.take({0.0, 0.0});
    if (picture.line) {
        extent.take(*picture.line);
    }
    for (const analysis::ZoneCharacteristic& zone : picture.zones) {
        if (const auto* mho = std::get_if<analysis::MhoShape>(&zone.shape)) {
            const Complex centre =
                0.5 * (mho->reach - mho->offset) * std::polar(1.0, radians(mho->angleDegrees));
            const double radius = 0.5 * (mho->reach + mho->offset);
            extent.take(centre + Complex(radius, radius));
            extent.take(centre - Complex(radius, radius));
        } else {
            for (const Complex corner :
                 analysis::outlineOf(std::get<analysis::QuadrilateralShape>(zone.shape))) {
                extent.take(corner);
            }
        }
    }
    for (const RxTrajectory& trajectory : picture.trajectories) {
        if (trajectory.labelled && *trajectory.labelled < trajectory.points.size() &&
            trajectory.points[*trajectory.labelled]) {
            extent.take(*trajectory.points[*trajectory.labelled]);
        }
    }
    return extent;
}

// The focus, and each trajectory's points that lie near it.
Extent plotExtent(const RxPicture& picture) {
    const Extent focus = focusOf(picture);
    double reach = focus.span();
    if (!(reach > 0.0)) {
        // Nothing but the origin: the trajectories alone decide.
        Extent all = focus;
        for (const RxTrajectory& trajectory : picture.trajectories) {
            for (const auto& z : trajectory.points) {
                if (z) {
                    all.take(*z);
                }
            }
        }
        reach = all.span() > 0.0 ? all.span() : 1.0;
        return all.span() > 0.0 ? all : Extent{-1.0, 1.0, -1.0, 1.0, false};
    }
    const double around = kFollowedShare * reach;
    const Extent near{focus.left - around, focus.right + around, focus.bottom - around,
                      focus.top + around, false};
    Extent extent = focus;
    for (const RxTrajectory& trajectory : picture.trajectories) {
        for (const auto& z : trajectory.points) {
            if (z && near.holds(*z)) {
                extent.take(*z);
            }
        }
    }
    return extent;
}

// The segment's part within `box` (Liang and Barsky), if any.
std::optional<std::pair<Point, Point>> clipped(Point a, Point b, const Box& box) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const std::array<std::pair<double, double>, 4> sides{{{-dx, a.x - box.left},
                                                          {dx, box.right - a.x},
                                                          {-dy, a.y - box.top},
                                                          {dy, box.bottom - a.y}}};
    for (const auto& [p, q] : sides) {
        if (p == 0.0) {
            if (q < 0.0) {
                return std::nullopt;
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
            return std::nullopt;
        }
    }
    return std::pair{Point{a.x + t0 * dx, a.y + t0 * dy}, Point{a.x + t1 * dx, a.y + t1 * dy}};
}

bool inside(Point p, const Box& box) {
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

class Page {
public:
    explicit Page(Drawing& drawing) : drawing_(drawing) {}

    void add(Shape shape) { drawing_.shapes.push_back(std::move(shape)); }
    void text(const PlacedText& placed, std::string text, double size, bool bold = false,
              std::string colour = {}) {
        add(TextShape{placed, std::move(text), size, SizeForm::TwoPlaces, bold, std::move(colour)});
    }

private:
    Drawing& drawing_;
};

// An arrowhead half way along a segment long enough to carry one, so that
// the way reads from before the fault to after it.
void appendDirection(Page& page, Point from, Point to, const std::string& colour, double unit) {
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    if (length < 16.0 * unit) {
        return;
    }
    const double dx = (to.x - from.x) / length;
    const double dy = (to.y - from.y) / length;
    const Point tip{(from.x + to.x) / 2 + 3.5 * unit * dx, (from.y + to.y) / 2 + 3.5 * unit * dy};
    const Point base{tip.x - 7.0 * unit * dx, tip.y - 7.0 * unit * dy};
    const double half = 3.5 * unit;
    page.add(TriangleShape{
        "direction",
        {{tip, {base.x - half * dy, base.y + half * dx}, {base.x + half * dy, base.y - half * dx}}},
        colour,
        {colour, 1.0 * unit, {}}});
}

// The legend's entries, flowed into rows under the plot: each trajectory,
// each marked loop without one, the marks' own symbol, and the line.
struct Entry {
    enum class Kind { Way, Mark, Line };
    std::string text;
    Stroke stroke;
    Kind kind;
    Point at{};
};

constexpr std::string_view kMarkNameColour = "#424242";
constexpr std::string_view kOffPlotNote = "a line that leaves the plot runs on to points beyond it";

// `text` in lines no wider than `width` where its words allow, broken at
// spaces: a narrow page keeps its notes on it.
std::vector<std::string> wrapped(std::string_view text, double size, double width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        const std::string longer =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && textWidth(longer, size, false) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Where everything but the plane's contents goes on the page.
struct Layout {
    double plotTop = 0.0;
    std::vector<Entry> entries;
    double entryRows = 0.0;  // the height of the entries' rows, less one
    Box plot;
    double legendTop = 0.0;
    double legendHeight = 0.0;
    double height = 0.0;
    // Where the notes go: under the legend, below the plot or beside it.
    double notesLeft = 0.0;
    double notesTop = 0.0;
    double notesWidth = 0.0;
};

RxFrame frameIn(const RxPicture& picture, const RxRoom& room, const Box& plot);

// Whether a way runs to points beyond the part of the plane shown, which
// the notes then say; the plot's size on the page does not change that.
bool wayLeavesPlot(const RxPicture& picture, const RxFrame& frame) {
    for (const RxTrajectory& trajectory : picture.trajectories) {
        for (const auto& z : trajectory.points) {
            if (z && (z->real() < frame.left || z->real() > frame.left + frame.span ||
                      z->imag() < frame.bottom || z->imag() > frame.bottom + frame.span)) {
                return true;
            }
        }
    }
    return false;
}

Layout layOut(const RxPicture& picture, const RxRoom& room) {
    const double t = room.textSize;
    const double u = t / 12.0;
    const double margin = 16.0 * u;
    Layout layout;
    // A window may show the title and subtitle above the page instead.
    double y = margin + (picture.title.empty() ? 0.0 : 1.4 * t);
    if (!picture.subtitle.empty()) {
        y += 1.5 * 1.05 * t;
    }
    layout.plotTop = y + 2.0 * t;
    std::vector<Entry>& entries = layout.entries;
    std::vector<Loop> named;
    for (const RxTrajectory& trajectory : picture.trajectories) {
        entries.push_back(
            {trajectory.name, loopStroke(trajectory.loop, 2.0 * u, u), Entry::Kind::Way});
        named.push_back(trajectory.loop);
    }
    for (const RxMark& mark : picture.marks) {
        if (std::find(named.begin(), named.end(), mark.loop) == named.end()) {
            entries.push_back({mark.name, loopStroke(mark.loop, 2.0 * u, u), Entry::Kind::Way});
            named.push_back(mark.loop);
        }
    }
    if (!picture.marks.empty() && !picture.marksName.empty()) {
        entries.push_back(
            {picture.marksName, {std::string(kMarkNameColour), 1.0 * u, {}}, Entry::Kind::Mark});
    }
    if (picture.line) {
        entries.push_back({"line " + impedanceText(*picture.line, picture),
                           {std::string(kLineColour), 2.5 * u, {}},
                           Entry::Kind::Line});
    }
    const double scaleRoom = 4.5 * t;  // the X scale's numbers
    const double plotLeft = margin + scaleRoom;
    const double usable = room.width - plotLeft - margin;
    const double sample = 28.0 * u;
    const double rowStep = 1.6 * t;
    const double scaleBelow = 3.2 * t;  // the R scale's numbers and name
    const double noteStep = 1.4 * t;
    const bool offPlot = wayLeavesPlot(picture, frameIn(picture, room, Box{0.0, 0.0, 1.0, 1.0}));
    const auto noteLines = [&](double width) {
        // The note, and the one that a line off the plot adds.
        return static_cast<double>(
            wrapped(picture.note, 0.9 * t, width).size() +
            (offPlot ? wrapped(kOffPlotNote, 0.9 * t, width).size() : std::size_t{0}));
    };

    // The legend's entries flow into rows under the plot.
    double entryX = 0.0;
    double widest = 0.0;
    for (Entry& entry : entries) {
        const double width = sample + 8.0 * u + textWidth(entry.text, t, false);
        widest = std::max(widest, width);
        if (entryX > 0.0 && entryX + width > usable) {
            entryX = 0.0;
            layout.entryRows += rowStep;
        }
        entry.at = {plotLeft + entryX, layout.entryRows};
        entryX += width + 24.0 * u;
    }
    layout.legendHeight =
        (entries.empty() ? 0.0 : layout.entryRows + rowStep) + noteLines(usable) * noteStep;
    const double roomForPlot =
        room.height > 0.0 ? room.height - layout.plotTop - scaleBelow - layout.legendHeight - margin
                          : usable;
    double side = std::max(100.0 * u, std::min(usable, roomForPlot));
    layout.notesLeft = plotLeft;
    layout.notesWidth = usable;

    // A room wider than it is tall may hold the plot larger with the legend
    // in a column beside it.
    const double gap = 1.5 * t;
    const double column = std::max(widest, 12.0 * t);
    const double besideSide =
        std::min(usable - gap - column, room.height - layout.plotTop - scaleBelow - margin);
    const double columnLeft = plotLeft + besideSide + gap;
    const double columnWidth = room.width - margin - columnLeft;
    const bool beside =
        room.height > 0.0 && besideSide > side &&
        static_cast<double>(entries.size()) * rowStep + noteLines(columnWidth) * noteStep <=
            room.height - layout.plotTop - margin;
    if (beside) {
        side = besideSide;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i].at = {columnLeft, static_cast<double>(i) * rowStep};
        }
        layout.entryRows =
            entries.empty() ? 0.0 : static_cast<double>(entries.size() - 1) * rowStep;
        layout.notesLeft = columnLeft;
        layout.notesWidth = columnWidth;
    }
    layout.plot = {plotLeft, layout.plotTop, plotLeft + side, layout.plotTop + side};
    layout.legendTop =
        beside ? layout.plotTop + 0.5 * t : layout.plot.bottom + scaleBelow + 0.5 * t;
    layout.notesTop = layout.legendTop + (entries.empty() ? 0.0 : layout.entryRows + rowStep);
    layout.height = room.height > 0.0 ? room.height
                                      : std::ceil(layout.legendTop + layout.legendHeight + margin);
    return layout;
}

RxFrame frameIn(const RxPicture& picture, const RxRoom& room, const Box& plot) {
    RxFrame frame;
    frame.plot = plot;
    if (room.view && room.view->span > 0.0 && std::isfinite(room.view->span)) {
        // As the user left it: the ticks fall where they fall.
        frame.span = room.view->span;
        frame.left = room.view->centre.real() - frame.span / 2;
        frame.bottom = room.view->centre.imag() - frame.span / 2;
        const AxisTicks ticks = axisTicks(0.0, frame.span, 6);
        frame.step = ticks.step > 0.0 ? ticks.step : frame.span;
        return frame;
    }
    // One scale for R and X, to round ticks.
    const Extent data = plotExtent(picture);
    const AxisTicks first = axisTicks(0.0, std::max(data.span(), 1e-9), 6);
    const double step = first.step > 0.0 ? first.step : 1.0;
    double left = std::floor(data.left / step) * step;
    double bottom = std::floor(data.bottom / step) * step;
    const double wide = std::ceil(data.right / step) * step - left;
    const double high = std::ceil(data.top / step) * step - bottom;
    const double span = std::max(wide, high);
    // The narrower direction widened on both sides, by whole steps.
    left -= std::floor((span - wide) / (2 * step)) * step;
    bottom -= std::floor((span - high) / (2 * step)) * step;
    frame.left = left;
    frame.bottom = bottom;
    frame.span = span;
    frame.step = step;
    return frame;
}

// The circle within `plot`: whole where it lies inside, else as the arcs
// of a fine polygon that do, so that a zoomed view draws no zone over its
// scale.
void appendCircle(Page& page, Point centre, double radius, const Stroke& stroke, const Box& plot) {
    if (centre.x - radius >= plot.left && centre.x + radius <= plot.right &&
        centre.y - radius >= plot.top && centre.y + radius <= plot.bottom) {
        page.add(CircleShape{centre, radius, stroke});
        return;
    }
    constexpr int kSides = 180;
    Point last{centre.x + radius, centre.y};
    for (int k = 1; k <= kSides; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / kSides;
        const Point next{centre.x + radius * std::cos(angle), centre.y - radius * std::sin(angle)};
        if (const auto seen = clipped(last, next, plot)) {
            page.add(LineShape{"zone", seen->first, seen->second, stroke});
        }
        last = next;
    }
}

// A point at the cursor: a diamond in its loop's colour, outlined dark so
// that it stands out of its own way; one beyond the plot is an arrowhead at
// the plot's edge, pointing towards it.
void appendMark(Page& page, Point p, const std::string& colour, const Box& plot, double u) {
    const Stroke outline{std::string(kLineColour), 1.0 * u, {}};
    if (inside(p, plot)) {
        const double h = 6.0 * u;
        page.add(TriangleShape{
            "mark", {{{p.x - h, p.y}, {p.x, p.y - h}, {p.x + h, p.y}}}, colour, outline});
        page.add(TriangleShape{
            "mark", {{{p.x - h, p.y}, {p.x, p.y + h}, {p.x + h, p.y}}}, colour, outline});
        return;
    }
    const Point middle{(plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2};
    const auto edge = clipped(middle, p, plot);
    if (!edge) {
        return;
    }
    const double dx = p.x - middle.x;
    const double dy = p.y - middle.y;
    const double length = std::hypot(dx, dy);
    const Point tip = edge->second;
    const double ux = dx / length;
    const double uy = dy / length;
    const Point base{tip.x - 12.0 * u * ux, tip.y - 12.0 * u * uy};
    const double half = 5.0 * u;
    page.add(TriangleShape{
        "mark",
        {{tip, {base.x - half * uy, base.y + half * ux}, {base.x + half * uy, base.y - half * ux}}},
        colour,
        outline});
}

}  // namespace

Point RxFrame::at(Complex z) const {
    const double scale = (plot.right - plot.left) / span;
    return {plot.left + (z.real() - left) * scale, plot.bottom - (z.imag() - bottom) * scale};
}

Complex RxFrame::planeAt(Point p) const {
    const double scale = (plot.right - plot.left) / span;
    return {left + (p.x - plot.left) / scale, bottom + (plot.bottom - p.y) / scale};
}

RxView RxFrame::view() const {
    return {{left + span / 2, bottom + span / 2}, span};
}

RxFrame rxFrame(const RxPicture& picture, const RxRoom& room) {
    return frameIn(picture, room, layOut(picture, room).plot);
}

Drawing rxDiagram(const RxPicture& picture, const RxRoom& room) {
    const double t = room.textSize;
    const double u = t / 12.0;
    const double margin = 16.0 * u;
    const Layout layout = layOut(picture, room);
    Drawing drawing{room.width,    layout.height,    std::string(kFont),
                    picture.title, picture.subtitle, {}};
    Page page(drawing);

    // Title and subtitle, the plot with its scale on the left and below,
    // and under it the legend and the notes.
    const double titleSize = 1.4 * t;
    const double subtitleSize = 1.05 * t;
    double y = margin;
    if (!picture.title.empty()) {
        y += titleSize;
        page.text(placeText(room.width / 2, y, Anchor::Middle, picture.title, titleSize, true),
                  picture.title, titleSize, true);
    }
    if (!picture.subtitle.empty()) {
        y += 1.5 * subtitleSize;
        page.text(
            placeText(room.width / 2, y, Anchor::Middle, picture.subtitle, subtitleSize, false),
            picture.subtitle, subtitleSize);
    }
    const Box& plot = layout.plot;
    const RxFrame frame = frameIn(picture, room, plot);
    const double scale = (plot.right - plot.left) / frame.span;
    const auto at = [&](Complex z) { return frame.at(z); };
    const double step = frame.step;

    // Grid, axes through the origin, the frame and the scale.
    page.add(GroupStart{"grid", {}});
    for (const double r : ticksOver(frame.left, frame.left + frame.span, step)) {
        const double x = at({r, 0.0}).x;
        page.add(
            LineShape{{}, {x, plot.top}, {x, plot.bottom}, {std::string(kGridColour), 1.0, {}}});
        const std::string label = tickText(r, step, picture.decimalPoint);
        page.text(placeText(x, plot.bottom + 1.2 * t, Anchor::Middle, label, 0.9 * t, false), label,
                  0.9 * t);
    }
    for (const double xv : ticksOver(frame.bottom, frame.bottom + frame.span, step)) {
        const double yv = at({0.0, xv}).y;
        page.add(
            LineShape{{}, {plot.left, yv}, {plot.right, yv}, {std::string(kGridColour), 1.0, {}}});
        const std::string label = tickText(xv, step, picture.decimalPoint);
        page.text(placeText(plot.left - 0.4 * t, yv + 0.35 * t, Anchor::End, label, 0.9 * t, false),
                  label, 0.9 * t);
    }
    const Point origin = at({0.0, 0.0});
    if (origin.y >= plot.top && origin.y <= plot.bottom) {
        page.add(LineShape{"axis",
                           {plot.left, origin.y},
                           {plot.right, origin.y},
                           {std::string(kAxisColour), 1.0, {}}});
    }
    if (origin.x >= plot.left && origin.x <= plot.right) {
        page.add(LineShape{"axis",
                           {origin.x, plot.top},
                           {origin.x, plot.bottom},
                           {std::string(kAxisColour), 1.0, {}}});
    }
    page.add(FrameShape{plot, std::string(kAxisColour)});
    const std::string rName = "R (" + picture.unit + ")";
    const std::string xName = "X (" + picture.unit + ")";
    page.text(placeText((plot.left + plot.right) / 2, plot.bottom + 2.5 * t, Anchor::Middle, rName,
                        t, true),
              rName, t, true);
    page.text(placeText(plot.left, plot.top - 0.5 * t, Anchor::End, xName, t, true), xName, t,
              true);
    page.add(GroupEnd{});

    // The labels keep off the loops' lines.
    std::vector<Segment> drawnLines;
    for (const RxTrajectory& trajectory : picture.trajectories) {
        for (std::size_t i = 0; i + 1 < trajectory.points.size(); ++i) {
            if (trajectory.points[i] && trajectory.points[i + 1]) {
                if (const auto seen =
                        clipped(at(*trajectory.points[i]), at(*trajectory.points[i + 1]), plot)) {
                    drawnLines.push_back(
                        {seen->first.x, seen->first.y, seen->second.x, seen->second.y});
                }
            }
        }
    }
    if (picture.line) {
        if (const auto seen = clipped(at({0.0, 0.0}), at(*picture.line), plot)) {
            drawnLines.push_back({seen->first.x, seen->first.y, seen->second.x, seen->second.y});
        }
    }
    LabelLayout labels(plot, std::move(drawnLines));
    // The line, from the recording end.
    if (picture.line) {
        page.add(GroupStart{"line", {}});
        if (const auto seen = clipped(origin, at(*picture.line), plot)) {
            page.add(LineShape{
                "line", seen->first, seen->second, {std::string(kLineColour), 2.5 * u, {}}});
        }
        page.add(GroupEnd{});
    }

    // The zones, each named at its top.
    page.add(GroupStart{"zones", {}});
    for (const analysis::ZoneCharacteristic& zone : picture.zones) {
        const Stroke stroke{std::string(kZoneColour), 1.5 * u,
                            zone.loops == analysis::ZoneLoops::Both
                                ? std::vector<double>{}
                                : std::vector<double>{6 * u, 3 * u}};
        Point top{};
        if (const auto* mho = std::get_if<analysis::MhoShape>(&zone.shape)) {
            const Complex centre =
                0.5 * (mho->reach - mho->offset) * std::polar(1.0, radians(mho->angleDegrees));
            const double radius = 0.5 * (mho->reach + mho->offset);
            appendCircle(page, at(centre), radius * scale, stroke, plot);
            top = at(centre + Complex(0.0, radius));
        } else {
            const std::vector<Complex> outline =
                analysis::outlineOf(std::get<analysis::QuadrilateralShape>(zone.shape));
            top = at(outline.empty() ? Complex{} : outline.front());
            for (std::size_t i = 0; i < outline.size(); ++i) {
                const Point a = at(outline[i]);
                if (a.y < top.y) {
                    top = a;
                }
                if (const auto seen = clipped(a, at(outline[(i + 1) % outline.size()]), plot)) {
                    page.add(LineShape{"zone", seen->first, seen->second, stroke});
                }
            }
        }
        if (!inside(top, plot)) {
            continue;  // its name would stand over the scale
        }
        std::string name = zone.zone;
        if (zone.loops != analysis::ZoneLoops::Both) {
            name += zone.loops == analysis::ZoneLoops::Ground ? " ground" : " phase";
        }
        const PlacedText placed =
            labels.choose({placeBeside(top.x, top.y - 2 * u, 0.0, -1.0, name, 0.95 * t, true),
                           placeBeside(top.x + 4 * u, top.y, 1.0, 0.0, name, 0.95 * t, true),
                           placeBeside(top.x, top.y + 2 * u, 0.0, 1.0, name, 0.95 * t, true)});
        page.text(placed, name, 0.95 * t, true, std::string(kZoneColour));
    }
    page.add(GroupEnd{});

    // Each loop's way, one mark per window, and its fault window named.
    const bool offPlot = wayLeavesPlot(picture, frame);
    for (std::size_t k = 0; k < picture.trajectories.size(); ++k) {
        const RxTrajectory& trajectory = picture.trajectories[k];
        page.add(GroupStart{"trajectory-" + std::to_string(k + 1), "trajectory"});
        const Stroke line = loopStroke(trajectory.loop, 1.5 * u, u);
        const Stroke mark{line.colour, 1.2 * u, {}};
        for (std::size_t i = 0; i < trajectory.points.size(); ++i) {
            const auto& z = trajectory.points[i];
            if (!z) {
                continue;
            }
            const Point p = at(*z);
            if (i + 1 < trajectory.points.size() && trajectory.points[i + 1]) {
                if (const auto seen = clipped(p, at(*trajectory.points[i + 1]), plot)) {
                    page.add(LineShape{"path", seen->first, seen->second, line});
                    appendDirection(page, seen->first, seen->second, line.colour, u);
                }
            }
            if (inside(p, plot)) {
                page.add(CircleShape{p, 2.2 * u, mark});
            }
        }
        if (trajectory.labelled && *trajectory.labelled < trajectory.points.size() &&
            trajectory.points[*trajectory.labelled] &&
            inside(at(*trajectory.points[*trajectory.labelled]), plot)) {
            const Complex z = *trajectory.points[*trajectory.labelled];
            const Point p = at(z);
            page.add(CircleShape{p, 5.0 * u, {line.colour, 2.0 * u, {}}});
            std::string label = trajectory.name + ": " + impedanceText(z, picture);
            if (*trajectory.labelled < trajectory.seconds.size()) {
                label += " at " +
                         number(trajectory.seconds[*trajectory.labelled], 4, picture.decimalPoint) +
                         " s";
            }
            std::vector<PlacedText> places;
            for (int turn = 0; turn < 8; ++turn) {
                const double angle = std::numbers::pi / 4 * turn;
                places.push_back(placeBeside(p.x + 8 * u * std::cos(angle),
                                             p.y - 8 * u * std::sin(angle), std::cos(angle),
                                             -std::sin(angle), label, t, false));
            }
            page.text(labels.choose(places), label, t, false, line.colour);
        }
        page.add(GroupEnd{});
    }

    // Where each loop stands at the marked moment, over its way.
    if (!picture.marks.empty()) {
        page.add(GroupStart{"marks", {}});
        for (const RxMark& mark : picture.marks) {
            appendMark(page, at(mark.at), loopStroke(mark.loop, 1.0, 1.0).colour, plot, u);
        }
        page.add(GroupEnd{});
    }

    // The legend: each trajectory's line, then the line's own; the notes.
    page.add(GroupStart{"legend", {}});
    const double sample = 28.0 * u;
    for (const Entry& entry : layout.entries) {
        const double ly = layout.legendTop + entry.at.y;
        if (entry.kind == Entry::Kind::Mark) {
            appendMark(page, {entry.at.x + sample / 2, ly}, entry.stroke.colour,
                       {entry.at.x, ly - t, entry.at.x + sample, ly + t}, u);
        } else {
            page.add(LineShape{{}, {entry.at.x, ly}, {entry.at.x + sample, ly}, entry.stroke});
        }
        if (entry.kind == Entry::Kind::Way) {
            page.add(CircleShape{
                {entry.at.x + sample / 2, ly}, 2.2 * u, {entry.stroke.colour, 1.2 * u, {}}});
        }
        page.text(placeText(entry.at.x + sample + 8 * u, ly + 0.35 * t, Anchor::Start, entry.text,
                            t, false),
                  entry.text, t);
    }
    double ly = layout.notesTop;
    for (const std::string_view note :
         {std::string_view(picture.note), offPlot ? kOffPlotNote : std::string_view()}) {
        for (const std::string& line : wrapped(note, 0.9 * t, layout.notesWidth)) {
            page.text(
                placeText(layout.notesLeft, ly + 0.35 * t, Anchor::Start, line, 0.9 * t, false),
                line, 0.9 * t);
            ly += 1.4 * t;
        }
    }
    page.add(GroupEnd{});
    return drawing;
}

RxPicture rxPictureOf(const std::vector<analysis::LoopTrajectory>& trajectories,
                      const analysis::EventSummary& summary,
                      const std::vector<analysis::LoopSource>& sources,
                      const recording::EstimateRun& analysis, const RxSettings& settings) {
    RxPicture picture;
    picture.line = settings.line;
    picture.zones = settings.zones;
    picture.decimals = settings.decimals;
    picture.decimalPoint = settings.decimalPoint;
    const std::string& point = settings.decimalPoint;
    if (settings.stepSeconds > 0.0) {
        picture.note = "one mark per window, the windows " +
                       number(settings.stepSeconds * 1000.0, 2, point) + " ms apart";
    }
    const auto& groups = analysis.groups();
    std::vector<std::size_t> faults;
    std::vector<std::size_t> drawnSources;
    for (const analysis::LoopTrajectory& t : trajectories) {
        if (std::find(faults.begin(), faults.end(), t.fault) == faults.end()) {
            faults.push_back(t.fault);
        }
        if (std::find(drawnSources.begin(), drawnSources.end(), t.source) == drawnSources.end()) {
            drawnSources.push_back(t.source);
        }
    }
    for (const analysis::LoopTrajectory& t : trajectories) {
        RxTrajectory drawn{t.loop, std::string(analysis::loopName(t.loop)), t.points, t.seconds,
                           t.faultWindow};
        if (drawnSources.size() > 1) {
            drawn.name = comtrade::visibleText(groups[sources[t.source].currentGroup].name) + " " +
                         drawn.name;
        }
        if (faults.size() > 1) {
            drawn.name += ", fault " + std::to_string(t.fault + 1);
        }
        picture.trajectories.push_back(std::move(drawn));
    }

    picture.title = "R-X diagram";
    if (drawnSources.size() == 1) {
        picture.title += " of group " +
                         comtrade::visibleText(groups[sources[drawnSources[0]].currentGroup].name);
    }
    if (faults.size() == 1) {
        const analysis::FaultFinding& fault = summary.faults[faults[0]];
        picture.title += ": " + fault.kind->name() + " fault at " +
                         number(fault.detection.inceptionSeconds, 4, point) + " s";
    } else if (faults.empty()) {
        picture.title += summary.faults.empty() ? ": no fault found" : ": no fault's loops known";
    } else {
        picture.title += ": " + std::to_string(faults.size()) + " faults";
    }
    const comtrade::ValueBasis basis = analysis.settings().basis;
    picture.subtitle = basis == comtrade::ValueBasis::Primary     ? "Primary values"
                       : basis == comtrade::ValueBasis::Secondary ? "Secondary values"
                                                                  : "Values as recorded";
    if (settings.compensation) {
        std::string compensation = recording::compensationText(*settings.compensation);
        if (point != ".") {
            for (std::size_t at = compensation.find('.'); at != std::string::npos;
                 at = compensation.find('.', at + point.size())) {
                compensation.replace(at, 1, point);
            }
        }
        picture.subtitle += "; ground loops with " + compensation;
    } else {
        picture.subtitle += "; ground loops not drawn: no k0";
    }
    for (const std::size_t s : drawnSources) {
        if (!sources[s].inOhms) {
            const auto& config = analysis.source().config;
            picture.unit = comtrade::visibleText(
                               config.analog[groups[sources[s].voltageGroup].channels[0]].unit) +
                           "/" +
                           comtrade::visibleText(
                               config.analog[groups[sources[s].currentGroup].channels[0]].unit);
        }
    }
    return picture;
}

std::string rxDiagramSvg(const RxPicture& picture) {
    return svgOf(rxDiagram(picture));
}

}  // namespace trivane
