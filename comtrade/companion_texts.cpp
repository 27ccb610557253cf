// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/companion_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "comtrade/code_pages.h"
#include "comtrade/section_markers.h"
#include "comtrade/text_fields.h"

namespace trivane::comtrade {
namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file beside `config` with its stem and `extension`, in any letter case.
std::optional<std::filesystem::path> besideConfig(const std::filesystem::path& config,
                                                  const std::string& extension) {
    const std::filesystem::path folder =
        config.has_parent_path() ? config.parent_path() : std::filesystem::path(".");
    const std::string wanted = lowerCase(config.stem().string() + extension);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (lowerCase(entry.path().filename().string()) == wanted && entry.is_regular_file(error)) {
            return entry.path();
        }
    }
    return std::nullopt;
}

// At most kCompanionLimit bytes of `in`, and whether more followed.
std::string readBounded(std::istream& in, bool& cut) {
    std::string bytes(kCompanionLimit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    cut = bytes.size() > kCompanionLimit;
    if (cut) {
        bytes.resize(kCompanionLimit);
    }
    return bytes;
}

// Without `shown` the bytes are kept as they are, for a writer; with it they
// are decoded and made safe to show.
CompanionText fromFile(const std::string& kind, const std::filesystem::path& path,
                       const TextOptions* shown) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {kind, path.string(), "The file cannot be opened."};
    }
    bool cut = false;
    std::string bytes = readBounded(in, cut);
    return {kind, path.string(), shown ? shownCompanionText(bytes, cut, *shown) : std::move(bytes),
            cut};
}

std::vector<CompanionText> fromCombined(const std::string& path, const TextOptions* shown) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    struct Section {
        std::string kind;
        std::string bytes;
        bool cut = false;
    };
    std::vector<Section> sections;
    std::string section;
    std::string line;
    // The people's sections come before the data; nothing past the data's
    // header is read, so a large record costs no more than its head.
    std::size_t consumed = 0;
    while (std::getline(in, line) && consumed < 4 * kCompanionLimit) {
        consumed += line.size() + 1;
        const auto marker = sectionMarker(line);
        if (marker) {
            const std::string& kind = marker->kind;
            if (kind == "DAT") {
                break;
            }
            section = kind;
            if (section == "HDR" || section == "INF") {
                sections.push_back({section, {}, false});
            }
            continue;
        }
        if ((section == "HDR" || section == "INF") && !sections.empty()) {
            Section& s = sections.back();
            if (s.bytes.size() + line.size() + 1 > kCompanionLimit) {
                s.cut = true;
                continue;
            }
            s.bytes += line;
            s.bytes += '\n';
        }
    }
    std::vector<CompanionText> texts;
    for (const char* wanted : {"HDR", "INF"}) {
        for (const Section& s : sections) {
            if (s.kind == wanted) {
                texts.push_back({s.kind == "HDR" ? "Header" : "Information", path,
                                 shown ? shownCompanionText(s.bytes, s.cut, *shown) : s.bytes,
                                 s.cut});
            }
        }
    }
    return texts;
}

}  // namespace

std::string shownCompanionText(std::string_view bytes, bool cut, const TextOptions& options) {
    if (cut) {
        // A cut may fall inside a line or a character: the text ends at the
        // last whole line.
        const std::size_t lastLine = bytes.rfind('\n');
        bytes = bytes.substr(0, lastLine == std::string_view::npos ? 0 : lastLine + 1);
    }
    const std::string utf8 = decodeText(bytes, options.codePage).text;
    std::string out;
    out.reserve(utf8.size());
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) {
            end = utf8.size();
        }
        std::string_view line(utf8.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::string expanded;
        std::size_t column = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\t') {
                const std::size_t spaces = 8 - column % 8;
                expanded.append(spaces, ' ');
                column += spaces;
                ++i;
                continue;
            }
            char32_t codePoint = 0;
            const std::size_t length =
                std::max<std::size_t>(1, decodeUtf8(line.substr(i), codePoint));
            expanded.append(line.substr(i, length));
            ++column;
            i += length;
        }
        out += visibleText(expanded);
        out += '\n';
        start = end + 1;
    }
    if (cut) {
        out +=
            "[Cut: only the first " + std::to_string(kCompanionLimit / 1024) + " KiB are shown.]\n";
    }
    return out;
}

namespace {

std::vector<CompanionText> companionsOf(const std::string& configPath, const TextOptions* shown) {
    const std::filesystem::path config(configPath);
    if (lowerCase(config.extension().string()) == ".cff") {
        return fromCombined(configPath, shown);
    }
    std::vector<CompanionText> texts;
    using Companion = std::pair<std::string, std::string>;
    for (const auto& [extension, kind] :
         {Companion{".hdr", "Header"}, Companion{".inf", "Information"}}) {
        if (const auto path = besideConfig(config, extension)) {
            texts.push_back(fromFile(kind, *path, shown));
        }
    }
    return texts;
}

}  // namespace

std::vector<CompanionText> companionTexts(const std::string& configPath,
                                          const TextOptions& options) {
    return companionsOf(configPath, &options);
}

std::vector<CompanionText> companionBytes(const std::string& configPath) {
    return companionsOf(configPath, nullptr);
}

}  // namespace trivane::comtrade
