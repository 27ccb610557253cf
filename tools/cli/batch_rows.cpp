// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/batch_rows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "comtrade/text_fields.h"
#include "formats/phasor_cells.h"
#include "formats/phasor_text.h"

namespace trivane::cli {

using comtrade::quoteForMessage;

namespace {

// Plain loops: the generic find_first_not_of costs more than the rest of a
// field's parsing.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text, char delimiter) {
    const char* first = text.data();
    const char* last = first + text.size();
    // A tab that delimits is no blank.
    while (first != last && isBlank(*first) && *first != delimiter) {
        ++first;
    }
    while (last != first && isBlank(last[-1]) && last[-1] != delimiter) {
        --last;
    }
    return {first, static_cast<std::size_t>(last - first)};
}

}  // namespace

const std::vector<std::string_view>& FieldSplitter::split(std::string_view row, char delimiter) {
    fields_.clear();
    unescaped_.clear();
    // Unquoting only ever shortens a field, so the views into this string
    // stay valid while it is filled.
    unescaped_.reserve(row.size());
    const char* p = row.data();
    const char* const end = p + row.size();
    for (;;) {
        const char* fieldStart = p;
        while (p != end && isBlank(*p) && *p != delimiter) {
            ++p;
        }
        if (p != end && *p == '"') {
            // Quoted: up to the quote that is not doubled.
            const char* q = p + 1;
            const std::size_t start = unescaped_.size();
            bool closed = false;
            bool doubled = false;
            const char* contentEnd = q;
            while (q != end) {
                if (*q == '"') {
                    if (q + 1 != end && q[1] == '"') {
                        doubled = true;
                        q += 2;
                        continue;
                    }
                    closed = true;
                    contentEnd = q;
                    ++q;
                    break;
                }
                ++q;
            }
            if (!closed) {
                contentEnd = end;
            }
            const char* after = q;
            while (after != end && *after != delimiter && isBlank(*after)) {
                ++after;
            }
            if (closed && (after == end || *after == delimiter)) {
                std::string_view content(p + 1, static_cast<std::size_t>(contentEnd - p - 1));
                if (doubled) {
                    for (std::size_t i = 0; i < content.size(); ++i) {
                        unescaped_.push_back(content[i]);
                        if (content[i] == '"') {
                            ++i;
                        }
                    }
                    content = std::string_view(unescaped_).substr(start);
                }
                fields_.push_back(content);
                p = after;
            } else {
                // Text after the closing quote, or no closing quote: the field
                // is kept as written, so that its message shows it.
                while (after != end && *after != delimiter) {
                    ++after;
                }
                fields_.push_back(
                    trimmed({fieldStart, static_cast<std::size_t>(after - fieldStart)}, delimiter));
                p = after;
            }
        } else {
            while (p != end && *p != delimiter) {
                ++p;
            }
            fields_.push_back(
                trimmed({fieldStart, static_cast<std::size_t>(p - fieldStart)}, delimiter));
        }
        if (p == end) {
            return fields_;
        }
        ++p;  // the delimiter
    }
}

char detectDelimiter(std::string_view row) {
    bool quoted = false;
    bool semicolon = false;
    bool comma = false;
    for (const char c : row) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '\t') {
                return '\t';
            }
            semicolon = semicolon || c == ';';
            comma = comma || c == ',';
        }
    }
    return semicolon ? ';' : ',';
}

bool holdsANumber(std::string_view row, char delimiter, bool decimalComma) {
    FieldSplitter splitter;
    const auto& fields = splitter.split(row, delimiter);
    const NumberSyntax syntax{decimalComma};
    return std::any_of(fields.begin(), fields.end(), [&](std::string_view field) {
        if (readNumber(field, syntax).status != NumberStatus::NotANumber) {
            return true;
        }
        try {
            parsePhasor(field, syntax);
            return true;
        } catch (const PhasorSyntaxError&) {
            return false;
        }
    });
}

bool hasContent(std::string_view row) {
    for (const char c : row) {
        if (!isBlank(c)) {
            return c != '#';
        }
    }
    return false;
}

namespace {

bool sameIgnoringCase(std::string_view x, std::string_view y) {
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char a, char b) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

std::optional<std::size_t> fieldNumber(std::string_view text) {
    std::size_t number = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || stop != end || error != std::errc{}) {
        return std::nullopt;
    }
    return number;
}

// The 0-based field that `choice` names: a 1-based number, or a header name
// (exactly as written, else ignoring case when only one field matches).
std::size_t resolveColumn(std::string_view choice, const std::vector<std::string_view>* header,
                          std::string_view option) {
    if (const auto number = fieldNumber(choice)) {
        if (*number == 0) {
            throw LayoutError(std::string(option) + ": field numbers start at 1");
        }
        return *number - 1;
    }
    if (header == nullptr) {
        throw LayoutError(std::string(option) + ": the input has no header line to find " +
                          quoteForMessage(choice) + " in");
    }
    const auto exact = std::find(header->begin(), header->end(), choice);
    if (exact != header->end()) {
        return static_cast<std::size_t>(exact - header->begin());
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < header->size(); ++i) {
        if (sameIgnoringCase((*header)[i], choice)) {
            if (found) {
                throw LayoutError(std::string(option) + ": " + quoteForMessage(choice) +
                                  " names more than one column of the header");
            }
            found = i;
        }
    }
    if (!found) {
        throw LayoutError(std::string(option) + ": the header has no column " +
                          quoteForMessage(choice));
    }
    return *found;
}

}  // namespace

LayoutDecision decideLayout(const BatchSettings& settings, std::string_view firstRow,
                            std::optional<std::string_view> secondRow) {
    LayoutDecision decision;
    BatchLayout& layout = decision.layout;
    layout.delimiter = settings.delimiter.value_or(detectDelimiter(firstRow));
    layout.decimalComma = settings.decimalComma;
    layout.rectangular = settings.rectangular;

    FieldSplitter firstSplitter;
    const auto& firstFields = firstSplitter.split(firstRow, layout.delimiter);
    if (secondRow && !holdsANumber(firstRow, layout.delimiter, layout.decimalComma)) {
        FieldSplitter secondSplitter;
        decision.firstIsHeader =
            secondSplitter.split(*secondRow, layout.delimiter).size() == firstFields.size();
    }
    const std::vector<std::string_view>* header = decision.firstIsHeader ? &firstFields : nullptr;

    if (!settings.columns.empty()) {
        const std::size_t count = settings.columns.size();
        if (count != 6 && (count != 3 || settings.rectangular)) {
            throw LayoutError(std::string("--columns: name six columns") +
                              (settings.rectangular ? "" : ", or three that hold whole phasors") +
                              " (" + std::to_string(count) + " given)");
        }
        layout.phasorFields = count == 3;
        for (std::size_t i = 0; i < count; ++i) {
            layout.valueFields[i] = resolveColumn(settings.columns[i], header, "--columns");
        }
    } else if (!settings.rectangular) {
        // A data row of exactly three fields holds three whole phasors.
        FieldSplitter dataSplitter;
        const std::string_view firstData = decision.firstIsHeader ? *secondRow : firstRow;
        layout.phasorFields = dataSplitter.split(firstData, layout.delimiter).size() == 3;
    }
    if (layout.phasorFields) {
        std::fill(layout.valueFields.begin() + 3, layout.valueFields.end(), layout.valueFields[0]);
    }
    for (const std::string& choice : settings.keep) {
        const std::size_t field = resolveColumn(choice, header, "--keep");
        layout.keptFields.push_back(field);
        layout.keptNames.push_back(header != nullptr && field < header->size()
                                       ? std::string((*header)[field])
                                       : "column_" + std::to_string(field + 1));
    }
    layout.exactFieldCount = settings.columns.empty() && settings.keep.empty();
    std::size_t highest = *std::max_element(layout.valueFields.begin(), layout.valueFields.end());
    for (const std::size_t field : layout.keptFields) {
        highest = std::max(highest, field);
    }
    layout.fieldCount = highest + 1;
    if (layout.phasorFields && layout.exactFieldCount) {
        layout.fieldCount = 3;
    }
    return decision;
}

RowParser::RowParser(BatchLayout layout) : layout_(std::move(layout)) {}

namespace {

void setBad(BatchLine& line, std::string problem) {
    line.kind = BatchLine::Kind::Bad;
    line.problem = std::move(problem);
}

}  // namespace

void RowParser::parse(std::string_view row, FieldSplitter& splitter, BatchLine& line) const {
    line.kept.clear();
    line.problem.clear();
    if (!hasContent(row)) {
        line.kind = BatchLine::Kind::Skipped;
        return;
    }
    const auto& fields = splitter.split(row, layout_.delimiter);
    const CellLayout cellLayout = layout_.phasorFields  ? CellLayout::Phasors
                                  : layout_.rectangular ? CellLayout::Rectangular
                                                        : CellLayout::Polar;
    const std::size_t count = cellCount(cellLayout);
    if (layout_.exactFieldCount ? fields.size() != layout_.fieldCount
                                : fields.size() < layout_.fieldCount) {
        std::string expected;
        if (!layout_.exactFieldCount) {
            expected = "expected at least " + std::to_string(layout_.fieldCount) + " fields";
        } else if (layout_.phasorFields) {
            expected = "expected 3 fields (phasors A, B and C)";
        } else {
            expected = "expected 6 fields (";
            for (std::size_t i = 0; i < count; ++i) {
                expected += i == 0 ? "" : ",";
                expected += cellName(cellLayout, i);
            }
            expected += ")";
        }
        setBad(line, expected + ", found " + std::to_string(fields.size()));
        return;
    }

    std::array<std::string_view, 6> cells;
    for (std::size_t i = 0; i < count; ++i) {
        cells[i] = fields[layout_.valueFields[i]];
    }
    const CellsRead read = readPhasorCells(std::span(cells.data(), count), cellLayout,
                                           NumberSyntax{layout_.decimalComma});
    if (const auto& problem = read.problem) {
        const std::string where = "field " +
                                  std::to_string(layout_.valueFields[problem->cell] + 1) + " (" +
                                  std::string(cellName(cellLayout, problem->cell)) + ")";
        switch (problem->kind) {
            case CellProblem::Kind::Empty:
                setBad(line, where + " is empty");
                break;
            case CellProblem::Kind::Unread:
                setBad(line, where + ": " + problem->text);
                break;
            case CellProblem::Kind::Overflow:
                setBad(line, std::string("phase ") + "ABC"[problem->phase] + ": " + problem->text);
                break;
        }
        return;
    }
    line.phases = read.phases;
    for (const std::size_t field : layout_.keptFields) {
        line.kept.push_back(fields[field]);
    }
    line.kind = BatchLine::Kind::Set;
}

}  // namespace trivane::cli
