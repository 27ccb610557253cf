// SPDX-License-Identifier: GPL-3.0-or-later
// Every record of the sample folders that the reader takes, written again in
// every revision and data format and read back: the same samples, to the
// resolution of the format written, and the same summary of what happened.
// A record the reader refuses is named and skipped, so that it is covered
// from the day it reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/event_summary.h"
#include "comtrade/record.h"
#include "comtrade/record_content.h"
#include "comtrade/record_error.h"
#include "comtrade/writer.h"
#include "formats/event_summary_rows.h"
#include "temp_dir.h"

namespace trivane::comtrade {
namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int revision;
    DataFormat format;
    const char* extension;
};

constexpr Target kTargets[] = {
    {"r2013_ascii", 2013, DataFormat::Ascii, ".cfg"},
    {"r2013_binary", 2013, DataFormat::Binary, ".cfg"},
    {"r2013_binary32", 2013, DataFormat::Binary32, ".cfg"},
    {"r2013_float32", 2013, DataFormat::Float32, ".cfg"},
    {"r2013_binary32_combined", 2013, DataFormat::Binary32, ".cff"},
    {"r1999_ascii", 1999, DataFormat::Ascii, ".cfg"},
    {"r1999_binary", 1999, DataFormat::Binary, ".cfg"},
};

struct Row {
    std::string record;
    Target target;
    std::string name;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.record << " as " << row.target.name;
}

std::vector<std::string> folders() {
    std::vector<std::string> found;
    std::stringstream list(TRIVANE_RECORD_FOLDERS);
    for (std::string folder; std::getline(list, folder, '|');) {
        if (fs::is_directory(folder)) {
            found.push_back(folder);
        }
    }
    return found;
}

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const std::string& folder : folders()) {
        std::vector<fs::path> records;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (entry.is_regular_file() && (extension == ".cfg" || extension == ".cff")) {
                records.push_back(entry.path());
            }
        }
        std::sort(records.begin(), records.end());
        const std::string group = fs::path(folder).filename().string();
        for (const fs::path& record : records) {
            for (const Target& target : kTargets) {
                std::string name = group + "_" + record.stem().string() + "_" +
                                   record.extension().string().substr(1) + "_" + target.name;
                for (char& c : name) {
                    c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                }
                all.push_back({record.string(), target, name});
            }
        }
    }
    return all;
}

bool sameValue(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

// The summary as the command line writes it, or why there is none; with the
// no-signal levels of `levelsOf`, the record the copy was written from.
std::string summaryOf(const RecordSource& source, const RecordSource& levelsOf) {
    try {
        const recording::EstimateRun analysis(source, {});
        analysis::EventSummarySettings settings;
        for (const recording::ChannelGroup& group : analysis.groups()) {
            settings.floors.push_back(
                analysis::resolutionFloor(levelsOf.config, group, ValueBasis::AsRecorded));
        }
        const analysis::EventSummary summary = analysis::summariseEvents(analysis, settings);
        return recording::summaryJson(summary, analysis, settings, 4);
    } catch (const RecordError& error) {
        return std::string("no summary: ") + error.what();
    }
}

// The tokens of a JSON text: strings, numbers, literals and punctuation.
std::vector<std::string> tokensOf(const std::string& json) {
    static const std::regex token(
        R"re("(?:[^"\\]|\\.)*"|-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?|null|true|false|[{}\[\],:])re");
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), token);
         it != std::sregex_iterator(); ++it) {
        tokens.push_back(it->str());
    }
    return tokens;
}

// The same summary: the same members in the same order, numbers within
// `tolerance` of each other (relative, and as much absolute); the reader's
// warnings, and names where `namesMayDiffer` (a revision's text rules may
// change them), left aside.
void expectSameFigures(const std::string& before, const std::string& after, double tolerance,
                       bool namesMayDiffer) {
    const auto withoutWarnings = [](std::vector<std::string> tokens) {
        const auto at = std::find(tokens.begin(), tokens.end(), "\"warnings\"");
        if (at != tokens.end()) {
            const auto end = std::find(at, tokens.end(), "]");
            tokens.erase(at, end == tokens.end() ? end : end + 1);
        }
        return tokens;
    };
    const std::vector<std::string> a = withoutWarnings(tokensOf(before));
    const std::vector<std::string> b = withoutWarnings(tokensOf(after));
    ASSERT_EQ(a.size(), b.size()) << before << "\n" << after;
    std::string key;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool isKey = i + 1 < a.size() && a[i + 1] == ":";
        if (isKey) {
            key = a[i];
        }
        const char first = a[i].front();
        if (first == '-' || (first >= '0' && first <= '9')) {
            ASSERT_FALSE(b[i].empty());
            const double x = std::stod(a[i]);
            const double y = std::stod(b[i]);
            EXPECT_LE(std::abs(x - y), tolerance * (1.0 + std::abs(x)))
                << key << ": " << a[i] << " and " << b[i];
        } else if (!(first == '"' && !isKey && namesMayDiffer)) {
            EXPECT_EQ(a[i], b[i]) << "after " << key;
        }
    }
}

class RoundTrip : public ::testing::TestWithParam<Row> {};

TEST_P(RoundTrip, GivesTheSameSamplesAndFigures) {
    const Row& row = GetParam();
    RecordSource source;
    RecordContent content;
    try {
        source = openRecord(row.record);
        content = readRecordContent(source);
    } catch (const RecordError& error) {
        GTEST_SKIP() << "not readable yet: " << error.what();
    }
    recording::testing::TempDir dir;
    const std::string out = dir.path() + "/copy" + row.target.extension;
    WriteOptions options;
    options.revision = row.target.revision;
    options.format = row.target.format;
    const WrittenRecord written = writeRecord(content, out, options);
    const RecordSource copySource = openRecord(out);
    const RecordContent copy = readRecordContent(copySource);
    EXPECT_TRUE(copy.breaksOff.empty()) << copy.breaksOff;

    ASSERT_EQ(copy.size(), content.size());
    ASSERT_EQ(copy.analog.size(), content.analog.size());
    ASSERT_EQ(copy.status, content.status);
    for (std::size_t n = 0; n < content.size(); ++n) {
        ASSERT_NEAR(copy.seconds[n], content.seconds[n], 1e-12 * (1.0 + content.seconds[n]))
            << "sample " << n + 1;
    }
    // Whole steps of the channel's own a and b come back as they were; any
    // other value within half a step of what the copy is written in, or,
    // for FLOAT32, within its seven digits.
    bool lossless = true;
    for (std::size_t c = 0; c < content.analog.size(); ++c) {
        const AnalogChannel& was = content.config.analog[c];
        const AnalogChannel& now = copySource.config.analog[c];
        const bool ownSteps = now.multiplier == was.multiplier && now.offset == was.offset;
        for (std::size_t n = 0; n < content.size(); ++n) {
            const double v = content.analog[c][n];
            const double w = copy.analog[c][n];
            ASSERT_EQ(std::isnan(v), std::isnan(w)) << "channel " << c << " sample " << n + 1;
            if (ownSteps && row.target.format != DataFormat::Float32) {
                ASSERT_TRUE(sameValue(v, w)) << "channel " << c << " sample " << n + 1;
            } else if (row.target.format == DataFormat::Float32) {
                ASSERT_LE(std::abs(w - v), 6e-8 * (std::abs(v) + std::abs(now.offset)) + 1e-300)
                    << "channel " << c << " sample " << n + 1;
            } else {
                ASSERT_LE(std::abs(w - v), now.multiplier / 2 * (1 + 1e-9))
                    << "channel " << c << " sample " << n + 1;
            }
            lossless = lossless && sameValue(v, w);
        }
    }
    // A FLOAT32 copy no longer says the steps its values were recorded in,
    // which the no-signal level comes from: the copy is summarised with the
    // record's own.
    const std::string before = summaryOf(source, source);
    const std::string after = summaryOf(copySource, source);
    if (before.rfind("no summary: ", 0) == 0) {
        // A record that breaks off may not be summarised, where its copy of
        // the samples before the break is whole.
        if (content.breaksOff.empty()) {
            EXPECT_EQ(after.rfind("no summary: ", 0), 0U) << after;
        }
        return;
    }
    ASSERT_NE(after.rfind("{", 0), std::string::npos) << after;
    std::string notes;
    for (const std::string& note : written.notes) {
        notes += note + "\n";
    }
    expectSameFigures(before, after, lossless ? 0.0 : 1e-3, row.target.revision != 2013);
    if (HasFailure()) {
        ADD_FAILURE() << "written with the notes:\n" << notes;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleFolders, RoundTrip, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RoundTrip);

}  // namespace
}  // namespace trivane::comtrade
