// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/cli/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/temporary_file.h"

namespace {

using trivane::cli::LineReader;

using File = trivane::cli::test::TemporaryFile;
using trivane::cli::test::temporaryFileWith;

// Each line as "number:text", or "number:TOO LONG".
std::vector<std::string> linesOf(const std::string& content) {
    const File file = temporaryFileWith(content);
    LineReader reader(file.get());
    std::vector<std::string> lines;
    // The result of next() tests false at the end of the file, which ends the loop; an empty line
    // still tests true and is kept as "3:".
    while (const auto line = reader.next()) {
        lines.push_back(std::to_string(line->number) + ":" +
                        (line->tooLong ? std::string("TOO LONG") : std::string(line->text)));
    }
    return lines;
}

TEST(LineReader, EndsLinesAtLfOrCrLfAndKeepsAnUnterminatedLastLine) {
    // Four lines from one input: CR LF, LF, an empty line, and a last one without a line break.
    EXPECT_EQ(linesOf("a\r\nb\n\nc"), (std::vector<std::string>{"1:a", "2:b", "3:", "4:c"}));
    EXPECT_TRUE(linesOf("").empty());
}

TEST(LineReader, DropsAByteOrderMarkOnlyAtTheStart) {
    // The second mark is a line of its own and must come back as its three bytes.
    EXPECT_EQ(linesOf("\xEF\xBB\xBFmagA\n\xEF\xBB\xBF"),
              (std::vector<std::string>{"1:magA", "2:\xEF\xBB\xBF"}));
}

TEST(LineReader, SkipsAnOverlongLineAndCountsOn) {
    const std::string huge(3 * LineReader::kMaxLineLength, 'x');
    EXPECT_EQ(linesOf("first\n" + huge + "\nlast\n"),
              (std::vector<std::string>{"1:first", "2:TOO LONG", "3:last"}));
    // Without a line break after it, the overlong line is still reported once.
    EXPECT_EQ(linesOf("first\n" + huge), (std::vector<std::string>{"1:first", "2:TOO LONG"}));
}

TEST(LineReader, JoinsLinesThatStraddleItsBuffer) {
    std::string content;
    std::vector<std::string> expected;
    // Numbers of four to nine digits shift the line breaks against any fixed block size. The first
    // entry is "1:7919", and a line split or lost anywhere changes the vector.
    for (int i = 1; i <= 120000; ++i) {
        const std::string line = std::to_string(i * 7919);
        content += line + "\n";
        expected.push_back(std::to_string(i) + ":" + line);
    }
    EXPECT_EQ(linesOf(content), expected);
}

TEST(LineReader, ReportsAReadFailure) {
    File file(std::fopen(::testing::TempDir().c_str(), "rb"));  // a directory: reading fails
    ASSERT_NE(file, nullptr);
    LineReader reader(file.get());
    EXPECT_THROW(reader.next(), trivane::cli::StreamError);
}

}  // namespace
