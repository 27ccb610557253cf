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
    const Drawing sized = rxDiagram(lineAndZone(), {500.0, 0.0, 12.0});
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
