// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

// What the program's SVG pictures draw, read back from their text with no
// XML library: the tests need only a few attributes of a few elements.

namespace trivane::test {

/// The value of `name` in the first element tag of `tag`, or "" without it.
inline std::string attributeOf(const std::string& tag, const std::string& name) {
    const std::regex pattern(" " + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(tag, match, pattern) ? match[1].str() : std::string();
}

/// Every start tag of `element` in `svg`, in document order.
inline std::vector<std::string> tagsOf(const std::string& svg, const std::string& element) {
    std::vector<std::string> tags;
    const std::regex pattern("<" + element + "[ >][^>]*>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        tags.push_back(it->str());
    }
    return tags;
}

/// The markup inside the <g> whose id is `id` (groups in the pictures do not
/// nest within a phasor group).
inline std::string groupWithId(const std::string& svg, const std::string& id) {
    const std::size_t start = svg.find("<g id=\"" + id + "\"");
    if (start == std::string::npos) {
        return {};
    }
    return svg.substr(start, svg.find("</g>", start) - start);
}

/// The text of every <text> element, entities left as written.
inline std::vector<std::string> textsOf(const std::string& svg) {
    std::vector<std::string> texts;
    const std::regex pattern("<text[^>]*>([^<]*)</text>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        texts.push_back((*it)[1].str());
    }
    return texts;
}

}  // namespace trivane::test
