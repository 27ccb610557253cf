// SPDX-License-Identifier: GPL-3.0-or-later
#include "comtrade/companion_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_dir.h"

// The header and information texts beside a record or inside a .cff: found
// in any letter case, read bounded, and made safe to show.

namespace {

using trivane::comtrade::companionTexts;
using trivane::comtrade::kCompanionLimit;
using trivane::comtrade::shownCompanionText;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct ShownCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

class ShownText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, IsUtf8WithoutRawControlBytes) {
    EXPECT_EQ(shownCompanionText(GetParam().bytes, false), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ShownText,
    ::testing::Values(
        ShownCase{"utf8_kept", "Relais \xC3\xA9tat\n", "Relais \xC3\xA9tat\n"},
        // An old recorder's Latin-1 reads as Latin-1, not as replacement marks.
        ShownCase{"latin1_read_as_latin1", "Relais \xE9tat\n", "Relais \xC3\xA9tat\n"},
        ShownCase{"crlf_lines", "one\r\ntwo\r\n", "one\ntwo\n"},
        ShownCase{"last_line_ended", "no end", "no end\n"},
        ShownCase{"tabs_to_eighth_columns", "a\tb\n\xC3\xA9t\tc\n",
                  "a       b\n\xC3\xA9t      c\n"},
        // An escape sequence would drive a terminal, a NUL end a C string.
        ShownCase{"controls_escaped", std::string("x\x1B[2Jy\0z\n", 9), "x\\x1B[2Jy\\x00z\n"},
        ShownCase{"reordering_escaped",
                  "a\xE2\x80\xAE"
                  "b\n",
                  "a\\xE2\\x80\\xAEb\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ShownTextCut, EndsAtTheLastWholeLineAndSaysSo) {
    // The cut falls inside a two-byte character of the second line.
    const std::string bytes = "first line\nsecond \xC3";
    const std::string shown = shownCompanionText(bytes, true);
    EXPECT_EQ(shown.rfind("first line\n", 0), 0U) << shown;
    EXPECT_EQ(shown.find("second"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Cut"), std::string::npos) << shown;
}

TEST(CompanionTexts, BesideAConfigurationInAnyLetterCase) {
    trivane::recording::testing::TempDir dir;
    writeFile(dir.path() + "/fault.cfg", "");
    writeFile(dir.path() + "/FAULT.HDR", "Trip 21 Z1\n");
    writeFile(dir.path() + "/fault.inf", "[Public Record_Information]\n");
    writeFile(dir.path() + "/other.hdr", "not this record's\n");
    const auto texts = companionTexts(dir.path() + "/fault.cfg");
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].kind, "Header");
    EXPECT_EQ(texts[0].text, "Trip 21 Z1\n");
    EXPECT_EQ(texts[0].file, dir.path() + "/FAULT.HDR");
    EXPECT_EQ(texts[1].kind, "Information");
    EXPECT_EQ(texts[1].text, "[Public Record_Information]\n");

    EXPECT_TRUE(companionTexts(dir.path() + "/other.cfg").size() == 1U);
    EXPECT_TRUE(companionTexts(dir.path() + "/alone.cfg").empty());
}

TEST(CompanionTexts, LargeFileIsReadOnlyToTheBound) {
    trivane::recording::testing::TempDir dir;
    const std::string line(99, 'x');
    std::string bytes;
    while (bytes.size() <= kCompanionLimit + 1000) {
        bytes += line + '\n';
    }
    writeFile(dir.path() + "/big.cfg", "");
    writeFile(dir.path() + "/big.hdr", bytes);
    const auto texts = companionTexts(dir.path() + "/big.cfg");
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_LT(texts[0].text.size(), kCompanionLimit + 200);
    EXPECT_NE(texts[0].text.find("Cut"), std::string::npos);
}

TEST(CompanionTexts, SectionsOfACombinedRecordBeforeItsData) {
    trivane::recording::testing::TempDir dir;
    const std::string path = dir.path() + "/fault.cff";
    writeFile(path,
              "--- file type: CFG ---\nstation,dev,2013\n"
              "--- file type: INF ---\n[info]\n"
              "--- file type: hdr ---\nTrip\tZ1\n"
              "--- file type: DAT ASCII ---\n1,0,5\n"
              "--- file type: HDR ---\nafter the data\n");
    const auto texts = companionTexts(path);
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0].kind, "Header");
    EXPECT_EQ(texts[0].text, "Trip    Z1\n");
    EXPECT_EQ(texts[1].kind, "Information");
    EXPECT_EQ(texts[1].text, "[info]\n");
}

}  // namespace
