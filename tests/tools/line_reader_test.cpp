// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/cli/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/temporary_file.h"

namespace {

using trivane::cli::InputLine;
using trivane::cli::LineReader;

using File = trivane::cli::test::TemporaryFile;
using trivane::cli::test::temporaryFileWith;

// Each line as "number:text", "number:TOO LONG" or "number:UNCLOSED:text".
std::vector<std::string> linesOf(const std::string& content) {
    // Writes `content` to a temporary file and reads it back through a LineReader until End. A
    // test can then compare numbers, texts and problems in one vector comparison.
    const File file = temporaryFileWith(content);
    LineReader reader(file.get());
    std::vector<std::string> lines;
    InputLine line;
    for (;;) {
        const LineReader::Status status = reader.next(line);
        if (status == LineReader::Status::End) {
            return lines;
        }
        // WouldWait brings no line, so `line` is not looked at; the loop waits for input and asks
        // again.
        if (status == LineReader::Status::WouldWait) {
            reader.wait();
            continue;
        }
        const std::string prefix = std::to_string(line.number) + ":";
        // The text goes into a new string before the next round fills the same `line` again.
        switch (line.problem) {
            case InputLine::Problem::TooLong:
                lines.push_back(prefix + "TOO LONG");
                break;
            case InputLine::Problem::UnclosedQuote:
                lines.push_back(prefix + "UNCLOSED:" + std::string(line.text));
                break;
            case InputLine::Problem::None:
                lines.push_back(prefix + std::string(line.text));
                break;
        }
    }
}

TEST(LineReader, EndsLinesAtLfOrCrLfAndKeepsAnUnterminatedLastLine) {
    // CR LF leaves no CR behind, the empty third line still gets a number, and "c" counts without
    // a line break.
    EXPECT_EQ(linesOf("a\r\nb\n\nc"), (std::vector<std::string>{"1:a", "2:b", "3:", "4:c"}));
    EXPECT_TRUE(linesOf("").empty());
}

TEST(LineReader, DropsAByteOrderMarkOnlyAtTheStart) {
    EXPECT_EQ(linesOf("\xEF\xBB\xBFmagA\n\xEF\xBB\xBF"),
              (std::vector<std::string>{"1:magA", "2:\xEF\xBB\xBF"}));
}

TEST(LineReader, SkipsAnOverlongLineAndCountsOn) {
    const std::string huge(3 * LineReader::kMaxLineLength, 'x');
    EXPECT_EQ(linesOf("first\n" + huge + "\nlast\n"),
              (std::vector<std::string>{"1:first", "2:TOO LONG", "3:last"}));
    // Here the end of the file, not a line break, ends the overlong line.
    EXPECT_EQ(linesOf("first\n" + huge), (std::vector<std::string>{"1:first", "2:TOO LONG"}));
}

TEST(LineReader, KeepsLineBreaksInsideQuotesAndNumbersByTheFirstLine) {
    EXPECT_EQ(linesOf("1,\"two\nlines\",3\r\n4,\"\"\"\",5\nlast"),
              (std::vector<std::string>{"1:1,\"two\nlines\",3", "3:4,\"\"\"\",5", "4:last"}));
}

// A stray quote must not swallow the rest of the file: its line is reported
// and reading goes on with the next.
TEST(LineReader, ReportsAQuoteThatClosesNowhereNear) {
    // Ten such lines make 10/8 of the limit, so the quote in the last line comes too late to close
    // the first. 1 + 10 + 1 lines give 12.
    const std::string filler(LineReader::kMaxLineLength / 8, 'x');
    std::string content = "1,\"oops,2\n";
    for (int i = 0; i < 10; ++i) {
        content += filler + "\n";
    }
    const auto lines = linesOf(content + "3,\"ok\"\n");
    ASSERT_EQ(lines.size(), 12U);
    EXPECT_EQ(lines.front(), "1:UNCLOSED:1,\"oops,2");
    EXPECT_EQ(lines.back(), "12:3,\"ok\"");
    EXPECT_EQ(linesOf("a\n\"open\nb"),
              (std::vector<std::string>{"1:a", "2:UNCLOSED:\"open", "3:b"}));
}

TEST(LineReader, JoinsLinesThatStraddleItsBuffer) {
    std::string content;
    std::vector<std::string> expected;
    // The largest product, 120000 * 7919 = 950280000, fits a 32-bit int. The text exceeds 1 MB.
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
    // Built outside EXPECT_THROW: the failure must come from next(), not from the constructor.
    LineReader reader(file.get());
    InputLine line;
    EXPECT_THROW(reader.next(line), trivane::cli::StreamError);
}

}  // namespace
