// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/label_layout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace trivane {

// Liang-Barsky clipping: the part of the segment inside each edge's half
// plane, narrowed edge by edge.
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

std::string_view anchorName(Anchor anchor) {
    constexpr std::array<std::string_view, 3> kNames = {"start", "middle", "end"};
    return kNames[static_cast<std::size_t>(anchor)];
}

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

bool LabelLayout::fits(const PlacedText& placed) const {
    if (!placed.box.inside(area_)) {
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

PlacedText LabelLayout::choose(const std::vector<PlacedText>& candidates) {
    const auto fitting = std::find_if(candidates.begin(), candidates.end(),
                                      [this](const PlacedText& c) { return fits(c); });
    const PlacedText chosen = fitting != candidates.end() ? *fitting : candidates.front();
    taken_.push_back(chosen.box);
    return chosen;
}

}  // namespace trivane
