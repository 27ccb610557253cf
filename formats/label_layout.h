// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

// Where a picture's texts go: each text's box estimated from its characters
// with no font at hand, and each placed at the first of its candidate places
// where it overlaps no other text, crosses no line and stays in its area.

namespace trivane {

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

/// Whether the segment crosses the box.
bool crosses(const Segment& s, const Box& box);

/// A width that holds `text` drawn in DejaVu Sans, or in any of the fonts a
/// picture lists after it, at `fontSize`.
double textWidth(std::string_view text, double fontSize, bool bold);

/// Which point of the text its x names, as SVG's text-anchor says.
enum class Anchor { Start, Middle, End };

/// "start", "middle" or "end".
std::string_view anchorName(Anchor anchor);

struct PlacedText {
    double x;
    double y;  ///< baseline
    Anchor anchor;
    Box box;
};

/// `text` with its baseline at (x, baseline).
PlacedText placeText(double x, double baseline, Anchor anchor, std::string_view text,
                     double fontSize, bool bold);

/// `text` beside the point (px, py), away from it in the direction (dx, dy).
PlacedText placeBeside(double px, double py, double dx, double dy, std::string_view text,
                       double fontSize, bool bold);

/// The texts of one area, placed so that none overlaps another, crosses one
/// of the area's lines or leaves the area.
class LabelLayout {
public:
    LabelLayout(const Box& area, std::vector<Segment> lines)
        : area_(area), lines_(std::move(lines)) {}

    /// Keeps other texts off `box`.
    void reserve(const Box& box) { taken_.push_back(box); }

    bool fits(const PlacedText& placed) const;

    /// The first candidate that fits, else the first; taken from then on.
    PlacedText choose(const std::vector<PlacedText>& candidates);

private:
    Box area_;
    std::vector<Segment> lines_;
    std::vector<Box> taken_;
};

}  // namespace trivane
