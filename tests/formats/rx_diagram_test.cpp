// SPDX-License-Identifier: GPL-3.0-or-later
// The R-X diagram's shapes: one scale for R and X, a loop's way clipped to
// the plot where it comes from far off, and the loop impedance rows' text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <variant>
#include <vector>

#include "formats/impedance_rows.h"
#include "formats/rx_diagram.h"

namespace trivane {
namespace {

using Complex = std::complex<double>;

template <typename T>
std::vector<T> shapesOf(const Drawing& drawing) {
    std::vector<T> found;
    for (const Shape& shape : drawing.shapes) {
        if (const auto* s = std::get_if<T>(&shape)) {
            found.push_back(*s);
        }
    }
    return found;
}

// The shapes between the GroupStart of `id` and its GroupEnd.
Drawing groupOf(const Drawing& drawing, const std::string& id) {
    Drawing group;
    bool inside = false;
    for (const Shape& shape : drawing.shapes) {
        if (const auto* start = std::get_if<GroupStart>(&shape)) {
            inside = start->id == id;
        } else if (std::holds_alternative<GroupEnd>(shape)) {
            inside = false;
        } else if (inside) {
            group.shapes.push_back(shape);
        }
    }
    return group;
}

double length(const LineShape& line) {
    return std::hypot(line.to.x - line.from.x, line.to.y - line.from.y);
}

RxPicture lineAndZone() {
    RxPicture picture;
    picture.title = "R-X";
    picture.line = Complex{3.0, 40.0};
    picture.zones = {{"Z1", analysis::ZoneLoops::Both, analysis::MhoShape{10.0, 90.0, 0.0}}};
    return picture;
}

TEST(RxDiagram, DrawsRAndXToOneScale) {
    const Drawing drawing = rxDiagram(lineAndZone());
    const auto circles = shapesOf<CircleShape>(groupOf(drawing, "zones"));
    const auto lines = shapesOf<LineShape>(groupOf(drawing, "line"));
    ASSERT_EQ(circles.size(), 1U);
    ASSERT_EQ(lines.size(), 1U);
    // The mho's diameter is its 10-ohm reach; the line is 40.1 ohms long.
    EXPECT_NEAR(length(lines[0]) / circles[0].radius, std::abs(Complex{3.0, 40.0}) / 5.0, 1e-9);
    // Its centre straight above the line's start, half the reach up.
    EXPECT_NEAR(circles[0].centre.x, lines[0].from.x, 1e-9);
    EXPECT_NEAR(lines[0].from.y - circles[0].centre.y, circles[0].radius, 1e-9);
    const Drawing sized = rxDiagram(lineAndZone(), {500.0, 0.0, 12.0, std::nullopt});
    EXPECT_EQ(sized.width, 500.0);
    EXPECT_GT(sized.height, 400.0);
}

TEST(RxDiagram, ClipsAWayFromFarOffToThePlotAndSaysSo) {
    RxPicture picture = lineAndZone();
    // From a load of 200 ohms to a fault at 4 + j20.
    RxTrajectory way{analysis::Loop::BC, "BC", {}, {}, std::nullopt};
    for (const Complex z : {Complex{200.0, 5.0}, Complex{120.0, 12.0}, Complex{30.0, 18.0},
                            Complex{4.0, 20.0}, Complex{4.1, 20.1}}) {
        way.points.emplace_back(z);
        way.seconds.push_back(0.1 + 0.005 * static_cast<double>(way.seconds.size()));
    }
    way.points.insert(way.points.begin() + 2, std::nullopt);  // a window without impedance
    way.seconds.insert(way.seconds.begin() + 2, 0.1075);
    way.labelled = 4;
    picture.trajectories = {way};
    const Drawing drawing = rxDiagram(picture);
    const auto frames = shapesOf<FrameShape>(drawing);
    ASSERT_EQ(frames.size(), 1U);
    const Box& plot = frames[0].box;
    const Drawing drawn = groupOf(drawing, "trajectory-1");
    const auto segments = shapesOf<LineShape>(drawn);
    // The load's end lies wholly off the plot, and the gap breaks the line:
    // the segments left are those into the fault and within it.
    EXPECT_EQ(segments.size(), 2U);
    for (const LineShape& segment : segments) {
        for (const Point p : {segment.from, segment.to}) {
            EXPECT_GE(p.x, plot.left - 1e-9);
            EXPECT_LE(p.x, plot.right + 1e-9);
            EXPECT_GE(p.y, plot.top - 1e-9);
            EXPECT_LE(p.y, plot.bottom + 1e-9);
        }
    }
    std::vector<std::string> texts;
    for (const TextShape& text : shapesOf<TextShape>(drawing)) {
        texts.push_back(text.text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "a line that leaves the plot runs on to points beyond it"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BC: 4.00 + j20.00 \u03A9 at 0.1150 s"),
              texts.end());
}

bool within(Point p, const Box& box) {
    return p.x >= box.left - 1e-9 && p.x <= box.right + 1e-9 && p.y >= box.top - 1e-9 &&
           p.y <= box.bottom + 1e-9;
}

// A view zoomed in on part of the mho: the plot shows just that part, the
// zone's circle only as the arcs within the plot, and the frame maps the
// plane to the page and back.
TEST(RxDiagram, AZoomedViewShowsItsPartOfThePlaneAndNoMore) {
    RxRoom room{500.0, 500.0, 12.0, RxView{{0.0, 10.0}, 4.0}};
    const RxFrame frame = rxFrame(lineAndZone(), room);
    EXPECT_NEAR(frame.left, -2.0, 1e-12);
    EXPECT_NEAR(frame.bottom, 8.0, 1e-12);
    EXPECT_NEAR(frame.view().span, 4.0, 1e-12);
    const Complex z{1.25, 9.5};
    const Complex back = frame.planeAt(frame.at(z));
    EXPECT_NEAR(std::abs(back - z), 0.0, 1e-12);

    const Drawing drawing = rxDiagram(lineAndZone(), room);
    const Box plot = shapesOf<FrameShape>(drawing).at(0).box;
    EXPECT_NEAR(plot.left, frame.plot.left, 1e-12);
    const Drawing zones = groupOf(drawing, "zones");
    EXPECT_TRUE(shapesOf<CircleShape>(zones).empty());
    const auto arcs = shapesOf<LineShape>(zones);
    ASSERT_FALSE(arcs.empty());
    for (const LineShape& arc : arcs) {
        EXPECT_TRUE(within(arc.from, plot) && within(arc.to, plot));
        // On the circle of radius 5 about j5.
        EXPECT_NEAR(std::abs(frame.planeAt(arc.from) - Complex{0.0, 5.0}), 5.0, 0.01);
    }
}

// The cursor's points: a diamond at the point itself inside the plot, an
// arrowhead on the plot's edge towards one beyond it; each loop without a
// way of its own named in the legend.
TEST(RxDiagram, MarksEachLoopWhereItStandsAndPointsToOneBeyondThePlot) {
    RxPicture picture = lineAndZone();
    picture.marks = {{analysis::Loop::AG, "AG", {1.0, 6.0}},
                     {analysis::Loop::BC, "BC", {500.0, 6.0}}};
    picture.marksName = "at the cursor";
    const RxRoom room{500.0, 0.0, 12.0, std::nullopt};
    const RxFrame frame = rxFrame(picture, room);
    const Drawing drawing = rxDiagram(picture, room);
    const auto marks = shapesOf<TriangleShape>(groupOf(drawing, "marks"));
    ASSERT_EQ(marks.size(), 3U);  // two halves of a diamond, one arrowhead
    const Point ag = frame.at({1.0, 6.0});
    for (const TriangleShape& half : {marks[0], marks[1]}) {
        EXPECT_NEAR(half.corners[0].y, ag.y, 1e-9);
        EXPECT_NEAR((half.corners[0].x + half.corners[2].x) / 2, ag.x, 1e-9);
    }
    const Point tip = marks[2].corners[0];
    EXPECT_NEAR(tip.x, frame.plot.right, 1e-9);
    std::vector<std::string> legend;
    for (const TextShape& text : shapesOf<TextShape>(groupOf(drawing, "legend"))) {
        legend.push_back(text.text);
    }
    EXPECT_NE(std::find(legend.begin(), legend.end(), "AG"), legend.end());
    EXPECT_NE(std::find(legend.begin(), legend.end(), "at the cursor"), legend.end());
}

// A window's room wider than tall: the legend goes beside the plot, which
// is then larger than with the legend under it, and stays clear of it.
TEST(RxDiagram, AWideRoomHasItsLegendBesideTheLargerPlot) {
    RxPicture picture = lineAndZone();
    picture.note = "one mark per window, the windows 5.00 ms apart";
    const RxRoom wide{700.0, 360.0, 12.0, std::nullopt};
    const RxRoom square{360.0, 360.0, 12.0, std::nullopt};
    const Box besides = rxFrame(picture, wide).plot;
    const Box under = rxFrame(picture, square).plot;
    EXPECT_GT(besides.right - besides.left, under.right - under.left);
    const Drawing drawing = rxDiagram(picture, wide);
    for (const TextShape& text : shapesOf<TextShape>(groupOf(drawing, "legend"))) {
        EXPECT_GT(text.place.box.left, besides.right) << text.text;
        EXPECT_LE(text.place.box.right, wide.width) << text.text;
        EXPECT_LE(text.place.box.bottom, wide.height) << text.text;
    }
}

// Every number on the page with the separator the window writes beside it.
TEST(RxDiagram, WritesItsNumbersWithTheDecimalPointGiven) {
    RxPicture picture = lineAndZone();
    picture.decimalPoint = ",";
    picture.line = Complex{3.5, 40.25};
    std::vector<std::string> texts;
    for (const TextShape& text : shapesOf<TextShape>(rxDiagram(picture))) {
        texts.push_back(text.text);
        EXPECT_EQ(text.text.find_first_of("0123456789") != std::string::npos &&
                      text.text.find('.') != std::string::npos,
                  false)
            << text.text;
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "line 3,50 + j40,25 \u03A9"), texts.end());
}

TEST(ImpedanceRows, LeaveALoopWithoutImpedanceEmptyInEachFormat) {
    analysis::LoopWindow window;
    window.seconds = 0.125;
    window.impedances[static_cast<std::size_t>(analysis::Loop::BC)] = Complex{1.5, -20.25};
    const struct {
        RowFormat format;
        const char* row;
    } rows[] = {
        {RowFormat::Csv, "0.125000,I,,,,,,,,,1.50,-20.25,,\n"},
        {RowFormat::Json,
         "{\"time_s\":0.125000,\"group\":\"I\",\"z_ag_r_ohm\":null,\"z_ag_x_ohm\":null,"
         "\"z_bg_r_ohm\":null,\"z_bg_x_ohm\":null,\"z_cg_r_ohm\":null,\"z_cg_x_ohm\":null,"
         "\"z_ab_r_ohm\":null,\"z_ab_x_ohm\":null,\"z_bc_r_ohm\":1.50,\"z_bc_x_ohm\":-20.25,"
         "\"z_ca_r_ohm\":null,\"z_ca_x_ohm\":null}\n"},
        {RowFormat::Text,
         "    0.125000  I               -           -           -           -           -       "
         "    -           -           -        1.50      -20.25           -           -\n"},
    };
    for (const auto& row : rows) {
        std::string out;
        recording::ImpedanceRows(row.format, {"I"}, 2).appendRow(out, window);
        EXPECT_EQ(out, row.row);
    }
}

}  // namespace
}  // namespace trivane
