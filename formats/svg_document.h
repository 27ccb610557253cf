// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "formats/phase_styles.h"

// The one writer of the program's SVG documents: every picture starts with
// the same prolog and white background, writes its numbers the same way and
// its strokes with the same attributes, and escapes its text once.

namespace trivane {

/// `text` with the five XML special characters replaced by entities.
std::string escapeXml(std::string_view text);

/// Appends `text` escaped as escapeXml does.
void appendEscapedXml(std::string& out, std::string_view text);

/// Appends a coordinate or length: two decimals, no locale.
void appendSvgNumber(std::string& out, double value);

/// The outer frame of a document.
struct SvgFrame {
    double width = 0.0;
    double height = 0.0;
    std::string_view fontFamily;
    std::string_view title;        ///< written as <title> unless empty
    std::string_view description;  ///< written as <desc> unless empty
};

/// One standalone document, written front to back: the prolog and
/// background on construction, then whatever the picture streams into it,
/// then the end on finish().
class SvgDocument {
public:
    explicit SvgDocument(const SvgFrame& frame);

    /// Markup, written as it is.
    SvgDocument& operator<<(std::string_view markup) {
        text_ += markup;
        return *this;
    }
    SvgDocument& operator<<(char c) {
        text_ += c;
        return *this;
    }
    /// A coordinate or length, as appendSvgNumber writes it.
    SvgDocument& operator<<(double value) {
        appendSvgNumber(text_, value);
        return *this;
    }

    /// Text content, escaped.
    SvgDocument& escaped(std::string_view text) {
        appendEscapedXml(text_, text);
        return *this;
    }

    /// The stroke attributes of a line in `style` that is `width` wide; each
    /// starts with a blank.
    SvgDocument& stroke(const LineStyle& style, std::string_view width);

    /// Where a picture that builds long runs of markup appends them.
    std::string& text() { return text_; }

    /// The whole document, closed.
    std::string finish();

private:
    std::string text_;
};

}  // namespace trivane
