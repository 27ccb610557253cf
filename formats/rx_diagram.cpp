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

std::string number(double value, int decimals) {
    return formatDecimal(static_cast<long double>(value), decimals);
}

std::string impedanceText(Complex z, int decimals, std::string_view unit) {
    const double x = z.imag();
    return number(z.real(), decimals) + (x < 0 ? " - j" : " + j") + number(std::abs(x), decimals) +
           " " + std::string(unit);
}

std::string tickText(double value, double step) {
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    std::string text = formatDecimal(static_cast<long double>(value), decimals);
    return text == "-0" ? "0" : text;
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

}  // namespace

Drawing rxDiagram(const RxPicture& picture, const RxRoom& room) {
    const double t = room.textSize;
    const double u = t / 12.0;
    const double margin = 16.0 * u;
    Drawing drawing{room.width,    room.height,      std::string(kFont),
                    picture.title, picture.subtitle, {}};
    Page page(drawing);

    // Title and subtitle, the plot with its scale on the left and below,
    // and under it the legend and the notes.
    const double titleSize = 1.4 * t;
    const double subtitleSize = 1.05 * t;
    double y = margin + titleSize;
    page.text(placeText(room.width / 2, y, Anchor::Middle, picture.title, titleSize, true),
              picture.title, titleSize, true);
    if (!picture.subtitle.empty()) {
        y += 1.5 * subtitleSize;
        page.text(
            placeText(room.width / 2, y, Anchor::Middle, picture.subtitle, subtitleSize, false),
            picture.subtitle, subtitleSize);
    }
    const double plotTop = y + 2.0 * t;

    struct Entry {
        std::string text;
        Stroke stroke;
        bool marked;
        Point at{};
    };
    std::vector<Entry> entries;
    for (const RxTrajectory& trajectory : picture.trajectories) {
        entries.push_back({trajectory.name, loopStroke(trajectory.loop, 2.0 * u, u), true});
    }
    if (picture.line) {
        entries.push_back({"line " + impedanceText(*picture.line, picture.decimals, picture.unit),
                           {std::string(kLineColour), 2.5 * u, {}},
                           false});
    }
    const double scaleRoom = 4.5 * t;  // the X scale's numbers
    const double plotLeft = margin + scaleRoom;
    const double usable = room.width - plotLeft - margin;
    // The legend's entries flow into rows under the plot.
    const double sample = 28.0 * u;
    const double rowStep = 1.6 * t;
    double entryX = 0.0;
    double entryRow = 0.0;
    for (Entry& entry : entries) {
        const double width = sample + 8.0 * u + textWidth(entry.text, t, false);
        if (entryX > 0.0 && entryX + width > usable) {
            entryX = 0.0;
            entryRow += rowStep;
        }
        entry.at = {plotLeft + entryX, entryRow};
        entryX += width + 24.0 * u;
    }
    const double scaleBelow = 3.2 * t;  // the R scale's numbers and name
    const double legendHeight = (entries.empty() ? 0.0 : entryRow + rowStep) + 2 * 1.4 * t;
    const double roomForPlot =
        room.height > 0.0 ? room.height - plotTop - scaleBelow - legendHeight - margin : usable;
    const double side = std::max(100.0 * u, std::min(usable, roomForPlot));
    const Box plot{plotLeft, plotTop, plotLeft + side, plotTop + side};
    const double legendTop = plot.bottom + scaleBelow + 0.5 * t;
    drawing.height = room.height > 0.0 ? room.height : std::ceil(legendTop + legendHeight + margin);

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
    const double scale = side / span;
    const auto at = [&](Complex z) {
        return Point{plot.left + (z.real() - left) * scale,
                     plot.bottom - (z.imag() - bottom) * scale};
    };

    // Grid, axes through the origin, the frame and the scale.
    page.add(GroupStart{"grid", {}});
    for (const double r : ticksOver(left, left + span, step)) {
        const double x = at({r, 0.0}).x;
        page.add(
            LineShape{{}, {x, plot.top}, {x, plot.bottom}, {std::string(kGridColour), 1.0, {}}});
        const std::string label = tickText(r, step);
        page.text(placeText(x, plot.bottom + 1.2 * t, Anchor::Middle, label, 0.9 * t, false), label,
                  0.9 * t);
    }
    for (const double xv : ticksOver(bottom, bottom + span, step)) {
        const double yv = at({0.0, xv}).y;
        page.add(
            LineShape{{}, {plot.left, yv}, {plot.right, yv}, {std::string(kGridColour), 1.0, {}}});
        const std::string label = tickText(xv, step);
        page.text(placeText(plot.left - 0.4 * t, yv + 0.35 * t, Anchor::End, label, 0.9 * t, false),
                  label, 0.9 * t);
    }
    const Point origin = at({0.0, 0.0});
    if (inside(origin, plot)) {
        page.add(LineShape{"axis",
                           {plot.left, origin.y},
                           {plot.right, origin.y},
                           {std::string(kAxisColour), 1.0, {}}});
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
            page.add(CircleShape{at(centre), radius * scale, stroke});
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
    bool offPlot = false;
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
            offPlot = offPlot || !inside(p, plot);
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
            trajectory.points[*trajectory.labelled]) {
            const Complex z = *trajectory.points[*trajectory.labelled];
            const Point p = at(z);
            page.add(CircleShape{p, 5.0 * u, {line.colour, 2.0 * u, {}}});
            std::string label =
                trajectory.name + ": " + impedanceText(z, picture.decimals, picture.unit);
            if (*trajectory.labelled < trajectory.seconds.size()) {
                label += " at " + number(trajectory.seconds[*trajectory.labelled], 4) + " s";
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

    // The legend: each trajectory's line, then the line's own; the notes.
    page.add(GroupStart{"legend", {}});
    for (const Entry& entry : entries) {
        const double ly = legendTop + entry.at.y;
        page.add(LineShape{{}, {entry.at.x, ly}, {entry.at.x + sample, ly}, entry.stroke});
        if (entry.marked) {
            page.add(CircleShape{
                {entry.at.x + sample / 2, ly}, 2.2 * u, {entry.stroke.colour, 1.2 * u, {}}});
        }
        page.text(placeText(entry.at.x + sample + 8 * u, ly + 0.35 * t, Anchor::Start, entry.text,
                            t, false),
                  entry.text, t);
    }
    double ly = legendTop + (entries.empty() ? 0.0 : entryRow + rowStep);
    for (const std::string& note :
         {picture.note, offPlot
                            ? std::string("a line that leaves the plot runs on to points beyond it")
                            : std::string()}) {
        if (!note.empty()) {
            page.text(placeText(plotLeft, ly + 0.35 * t, Anchor::Start, note, 0.9 * t, false), note,
                      0.9 * t);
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
    if (settings.stepSeconds > 0.0) {
        picture.note = "one mark per window, the windows " +
                       number(settings.stepSeconds * 1000.0, 2) + " ms apart";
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
                         number(fault.detection.inceptionSeconds, 4) + " s";
    } else if (faults.empty()) {
        picture.title += summary.faults.empty() ? ": no fault found" : ": no fault's loops known";
    } else {
        picture.title += ": " + std::to_string(faults.size()) + " faults";
    }
    const comtrade::ValueBasis basis = analysis.settings().basis;
    picture.subtitle = basis == comtrade::ValueBasis::Primary     ? "Primary values"
                       : basis == comtrade::ValueBasis::Secondary ? "Secondary values"
                                                                  : "Values as recorded";
    picture.subtitle +=
        settings.compensation
            ? "; ground loops with " + recording::compensationText(*settings.compensation)
            : std::string("; ground loops not drawn: no k0");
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
