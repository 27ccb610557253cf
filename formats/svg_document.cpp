// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/svg_document.h"

#include <charconv>

#include "engine/number_conversion.h"

namespace trivane {

// Builds an SVG document front to back in one string. The constructor writes the prolog, the root
// element and a white background, callers then append markup, numbers and escaped text, and finish
// closes the root. Escaping works character by character, so an entity already in the text has its
// ampersand escaped again.
void appendEscapedXml(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

std::string escapeXml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendEscapedXml(escaped, text);
    return escaped;
}

// The value must fit 32 characters with its two decimals, as picture coordinates do; 262.5 becomes
// "262.50".
void appendSvgNumber(std::string& out, double value) {
    char digits[32];
    out.append(
        digits,
        numberToChars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr);
}

SvgDocument::SvgDocument(const SvgFrame& frame) {
    *this << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << frame.width << "\" height=\""
          << frame.height << "\" viewBox=\"0 0 " << frame.width << ' ' << frame.height
          << "\" font-family=\"";
    // This text lands inside an attribute, where a bare quote would end the value.
    escaped(frame.fontFamily) << "\">\n";
    if (!frame.title.empty()) {
        *this << "<title>";
        escaped(frame.title) << "</title>\n";
    }
    if (!frame.description.empty()) {
        *this << "<desc>";
        escaped(frame.description) << "</desc>\n";
    }
    *this << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

SvgDocument& SvgDocument::stroke(const LineStyle& style, std::string_view width) {
    *this << " stroke=\"" << style.colour << "\" stroke-width=\"" << width << '"';
    // A solid line has no dashes and gets no attribute.
    if (!style.dashes.empty()) {
        *this << " stroke-dasharray=\"" << style.dashes << '"';
    }
    return *this;
}

// Call it once and last: the text is moved out, so a reference taken from text() no longer shows
// the document.
std::string SvgDocument::finish() {
    text_ += "</svg>\n";
    return std::move(text_);
}

}  // namespace trivane
