// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "formats/label_layout.h"

// A picture as a list of what is drawn where: frames, paths, circles, lines,
// arrowheads and texts on a page of the picture's own units (y down). The
// SVG writer and the windows' painter draw from the same list, so the file a
// user saves and the picture a window shows cannot tell different stories.

namespace trivane {

struct Point {
    double x, y;
};

/// How a line is stroked.
struct Stroke {
    std::string colour;  ///< "#rrggbb"
    double width = 1.0;
    /// Lengths of dash and gap, in the page's units; empty: solid.
    std::vector<double> dashes;
};

/// An unfilled rectangle, stroked one unit wide.
struct FrameShape {
    Box box;
    std::string colour;
};

/// A run of straight strokes, each a move or a horizontal or vertical line
/// from where the last ended.
struct PathStep {
    enum class Kind { MoveTo, HorizontalTo, VerticalTo };
    Kind kind;
    double x;  ///< for MoveTo and HorizontalTo
    double y;  ///< for MoveTo and VerticalTo
};

struct PathShape {
    std::vector<PathStep> steps;
    Stroke stroke;
};

/// An unfilled circle.
struct CircleShape {
    Point centre;
    double radius;
    Stroke stroke;
};

struct LineShape {
    std::string classes;  ///< what a style sheet or a test finds it by; may be empty
    Point from, to;
    Stroke stroke;
};

/// A filled triangle, its corners sharp.
struct TriangleShape {
    std::string classes;
    std::array<Point, 3> corners;
    std::string fill;
    Stroke stroke;
};

/// How a text's size is written into a file: most sizes come from a layout
/// and keep two places; the scale's and the legend's are whole numbers.
enum class SizeForm { TwoPlaces, Shortest };

struct TextShape {
    PlacedText place;
    std::string text;  ///< UTF-8
    double size;       ///< the font's em, in the page's units
    SizeForm sizeForm = SizeForm::TwoPlaces;
    bool bold = false;
    std::string colour;  ///< empty: black
};

/// Shapes between a GroupStart and its GroupEnd belong together.
struct GroupStart {
    std::string id;
    std::string classes;
};
struct GroupEnd {};

using Shape = std::variant<FrameShape, PathShape, CircleShape, LineShape, TriangleShape, TextShape,
                           GroupStart, GroupEnd>;

struct Drawing {
    double width = 0.0;
    double height = 0.0;
    std::string fontFamily;  ///< a list, first choice first
    std::string title;
    std::string description;
    std::vector<Shape> shapes;  ///< in drawing order, later over earlier
};

/// `drawing` as a standalone SVG document, on white. Every <text> carries an
/// id of its own ("text-1", ...), in drawing order.
std::string svgOf(const Drawing& drawing);

}  // namespace trivane
