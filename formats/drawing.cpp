// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/drawing.h"

#include "engine/number_conversion.h"
#include "formats/svg_document.h"

namespace trivane {
namespace {

// Widths, dashes and whole sizes as short as they can be written: "2.5",
// "9 4", "11".
void appendShortest(std::string& out, double value) {
    // Only the end pointer of the result is used, so the buffer must hold the longest form; a
    // double in shortest round-trip notation needs at most 24 characters.
    char digits[32];
    out.append(digits, numberToChars(digits, digits + sizeof digits, value).ptr);
}

// Visitor with one overload for each alternative of Shape, so that std::visit picks the element to
// write. It carries the text count from shape to shape, which is why one writer has to serve a
// whole document.
class SvgWriter {
public:
    explicit SvgWriter(SvgDocument& svg) : svg_(svg) {}

    void operator()(const FrameShape& frame) {
        const Box& b = frame.box;
        // The box is kept as edges while SVG wants a size, so right must not lie left of left, nor
        // bottom above top. No stroke-width is written: SVG's default of 1 is the width a frame
        // has.
        svg_ << "<rect x=\"" << b.left << "\" y=\"" << b.top << "\" width=\"" << b.right - b.left
             << "\" height=\"" << b.bottom - b.top << "\" fill=\"none\" stroke=\"" << frame.colour
             << "\"/>\n";
    }

    void operator()(const PathShape& path) {
        svg_ << "<path d=\"";
        bool first = true;
        for (const PathStep& step : path.steps) {
            if (!first) {
                svg_ << ' ';
            }
            first = false;
            // H and V carry one coordinate and keep the other from the step before, so the step's
            // unused field is not read. A move, a horizontal and a vertical step give the pattern
            // "Mx,y Hx Vy"; SVG needs the first step to be a move.
            switch (step.kind) {
                case PathStep::Kind::MoveTo:
                    svg_ << 'M' << step.x << ',' << step.y;
                    break;
                case PathStep::Kind::HorizontalTo:
                    svg_ << 'H' << step.x;
                    break;
                case PathStep::Kind::VerticalTo:
                    svg_ << 'V' << step.y;
                    break;
            }
        }
        svg_ << '"';
        stroke(path.stroke);
        svg_ << "/>\n";
    }

    void operator()(const CircleShape& circle) {
        svg_ << "<circle cx=\"" << circle.centre.x << "\" cy=\"" << circle.centre.y << "\" r=\""
             << circle.radius << "\" fill=\"none\"";
        stroke(circle.stroke);
        svg_ << "/>\n";
    }

    void operator()(const LineShape& line) {
        svg_ << "<line ";
        classes(line.classes);
        svg_ << "x1=\"" << line.from.x << "\" y1=\"" << line.from.y << "\" x2=\"" << line.to.x
             << "\" y2=\"" << line.to.y << '"';
        stroke(line.stroke);
        svg_ << "/>\n";
    }

    void operator()(const TriangleShape& triangle) {
        svg_ << "<polygon ";
        classes(triangle.classes);
        svg_ << "points=\"";
        for (std::size_t i = 0; i < triangle.corners.size(); ++i) {
            if (i > 0) {
                svg_ << ' ';
            }
            svg_ << triangle.corners[i].x << ',' << triangle.corners[i].y;
        }
        svg_ << "\" fill=\"" << triangle.fill << '"';
        stroke(triangle.stroke);
        svg_ << " stroke-linejoin=\"miter\"/>\n";
    }

    void operator()(const TextShape& text) {
        // Incremented before use, so ids start at 1. The view points into a temporary string,
        // which lives until the end of this whole statement.
        svg_ << "<text id=\"text-" << std::string_view(std::to_string(++texts_)) << "\" x=\""
             << text.place.x << "\" y=\"" << text.place.y << "\" text-anchor=\""
             << anchorName(text.place.anchor) << "\" font-size=\"";
        // Shortest goes past the document's own number format and appends to its text directly,
        // giving "11" where the layout's sizes keep two places.
        if (text.sizeForm == SizeForm::Shortest) {
            appendShortest(svg_.text(), text.size);
        } else {
            svg_ << text.size;
        }
        svg_ << '"';
        if (text.bold) {
            svg_ << " font-weight=\"bold\"";
        }
        if (!text.colour.empty()) {
            svg_ << " fill=\"" << text.colour << '"';
        }
        svg_ << '>';
        svg_.escaped(text.text) << "</text>\n";
    }

    // Leaves the element open for the shapes that follow. No depth is tracked, so a GroupStart
    // without its GroupEnd gives a document that is not well-formed.
    void operator()(const GroupStart& group) {
        svg_ << "<g id=\"";
        svg_.escaped(group.id) << '"';
        if (!group.classes.empty()) {
            svg_ << " class=\"";
            svg_.escaped(group.classes) << '"';
        }
        svg_ << ">\n";
    }

    void operator()(const GroupEnd& /*end*/) { svg_ << "</g>\n"; }

private:
    // Ends with a blank, so the next attribute can follow at once whether or not a class was
    // written; stroke() starts with one instead.
    void classes(const std::string& names) {
        if (!names.empty()) {
            svg_ << "class=\"";
            svg_.escaped(names) << "\" ";
        }
    }

    void stroke(const Stroke& s) {
        svg_ << " stroke=\"" << s.colour << "\" stroke-width=\"";
        appendShortest(svg_.text(), s.width);
        svg_ << '"';
        if (!s.dashes.empty()) {
            svg_ << " stroke-dasharray=\"";
            for (std::size_t i = 0; i < s.dashes.size(); ++i) {
                if (i > 0) {
                    svg_ << ' ';
                }
                appendShortest(svg_.text(), s.dashes[i]);
            }
            svg_ << '"';
        }
    }

    SvgDocument& svg_;
    int texts_ = 0;
};

}  // namespace

// Shapes are written in list order because SVG paints later elements over earlier ones. The
// document is finished only after the last shape.
std::string svgOf(const Drawing& drawing) {
    SvgDocument svg(
        {drawing.width, drawing.height, drawing.fontFamily, drawing.title, drawing.description});
    SvgWriter writer(svg);
    for (const Shape& shape : drawing.shapes) {
        std::visit(writer, shape);
    }
    return svg.finish();
}

}  // namespace trivane
