// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "comtrade/companion_texts.h"
#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "comtrade/section_markers.h"
#include "record_writer.h"
#include "temp_dir.h"

// Records as other devices write them: each table holds one kind of oddity,
// one row per way a writer shows it, and checks what is read and what the
// reader says of it.

namespace trivane::comtrade {
namespace {

using recording::testing::TempDir;
using recording::testing::WriterOptions;
using recording::testing::WriterRecord;

std::string allWarnings(const RecordConfig& config) {
    std::string text;
    for (const std::string& warning : config.warnings) {
        text += warning + "\n";
    }
    return text;
}

void expectWarning(const RecordConfig& config, const std::string& part) {
    const std::string text = allWarnings(config);
    if (part.empty()) {
        EXPECT_EQ(text, "");
    } else {
        EXPECT_NE(text.find(part), std::string::npos) << text;
    }
}

// Two current channels and one status channel, 40 samples at 4 kHz.
WriterRecord smallRecord(std::size_t samples = 40) {
    WriterRecord record;
    record.analog = {{"IA", "A", "A", 0.01}, {"IB", "B", "A", 0.01}};
    record.status = {"TRIP"};
    for (std::size_t n = 0; n < samples; ++n) {
        const double x = std::round(1000.0 * std::sin(0.7 * static_cast<double>(n))) * 0.01;
        record.values.push_back({x, -x});
        record.statusValues.push_back({static_cast<int>(n >= samples / 2)});
        record.timestamps.push_back(static_cast<std::int64_t>(n * 250));
    }
    return record;
}

WriterOptions rated(int revision, DataFormat format) {
    WriterOptions options;
    options.revision = revision;
    options.format = format;
    options.rates = {{4000.0, 40}};
    return options;
}

struct SamplesRead {
    std::vector<std::vector<double>> values;
    std::vector<double> seconds;
};

SamplesRead readSamples(const RecordSource& source) {
    SamplesRead read;
    RecordReader reader(source, ValueBasis::AsRecorded);
    SampleBlock block;
    while (reader.read(block, 7)) {
        for (std::size_t i = 0; i < block.count; ++i) {
            read.values.emplace_back(block.analogRow(i), block.analogRow(i) + block.analogCount);
            read.seconds.push_back(block.seconds[i]);
        }
    }
    return read;
}

// ---- revision years ---------------------------------------------------------

struct RevisionYear {
    const char* name;
    int layout;        ///< the revision whose lines the file has
    const char* year;  ///< what its station line says
    int readAs;
    const char* warning;
};

void PrintTo(const RevisionYear& row, std::ostream* os) {
    *os << row.name;
}

class RevisionYears : public ::testing::TestWithParam<RevisionYear> {};

TEST_P(RevisionYears, AreReadByTheRulesTheirLinesFollow) {
    const RevisionYear& row = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord();
    WriterOptions options = rated(row.layout, DataFormat::Ascii);
    options.revisionYear = row.year;
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record, options);
    const RecordSource source = openRecord(path);
    EXPECT_EQ(source.config.revision, row.readAs);
    expectWarning(source.config, row.warning);
    // The writer dates the record 24 March 2011 in the order of its revision.
    EXPECT_EQ(source.config.start.day, 24);
    EXPECT_EQ(source.config.start.month, 3);
    EXPECT_EQ(source.config.timeCode, row.readAs == 2013 ? "+1h" : "");
    const SamplesRead read = readSamples(source);
    ASSERT_EQ(read.values.size(), record.values.size());
    EXPECT_EQ(read.values[5], record.values[5]);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, RevisionYears,
    ::testing::Values(
        RevisionYear{"year_2001_with_the_1999_layout", 1999, "2001", 1999,
                     "rec.cfg:1: the revision year \"2001\" is none of 1991, 1999 and 2013; the "
                     "file is read by the 1999 rules, as the 1999 layout of its channel lines "
                     "shows"},
        RevisionYear{"year_2000_with_the_1999_layout", 1999, "2000", 1999,
                     "the file is read by the 1999 rules"},
        RevisionYear{"year_1997_with_the_1991_layout", 1991, "1997", 1991,
                     "the file is read by the 1991 rules, as the 1991 layout of its channel "
                     "lines shows"},
        RevisionYear{"year_2020_with_the_2013_layout", 2013, "2020", 2013,
                     "the file is read by the 2013 rules, as the 2013 layout of its channel and "
                     "time lines shows"},
        RevisionYear{"year_1999_as_it_is", 1999, "1999", 1999, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- start and trigger times -------------------------------------------------

struct TriggerForm {
    const char* name;
    const char* start;
    const char* trigger;
    std::optional<double> triggerSeconds;
    const char* warning;
};

void PrintTo(const TriggerForm& row, std::ostream* os) {
    *os << row.name;
}

class TriggerForms : public ::testing::TestWithParam<TriggerForm> {};

TEST_P(TriggerForms, GiveTheTriggerWhereTheTimesTellIt) {
    const TriggerForm& row = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord();
    WriterOptions options = rated(1999, DataFormat::Binary);
    options.startLine = row.start;
    options.triggerLine = row.trigger;
    const RecordSource source =
        openRecord(recording::testing::writeRecord(dir.path(), "rec", record, options));
    ASSERT_EQ(source.triggerSeconds.has_value(), row.triggerSeconds.has_value())
        << allWarnings(source.config);
    if (row.triggerSeconds) {
        EXPECT_NEAR(*source.triggerSeconds, *row.triggerSeconds, 1e-9);
    }
    expectWarning(source.config, row.warning);
    // No time the samples have depends on the dates.
    EXPECT_EQ(readSamples(source).seconds.size(), 40U);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, TriggerForms,
    ::testing::Values(
        TriggerForm{"dates_of_the_calendar", "24/03/2011,12:30:00.000000",
                    "24/03/2011,12:30:00.005000", 0.005, ""},
        TriggerForm{"fractions_without_dates", ".447000", ".743250", 0.29625,
                    "rec.cfg:9: the start time \".447000\" and the trigger time \".743250\" "
                    "have no date: no absolute time is shown, and each is measured only against "
                    "a time written alike"},
        TriggerForm{"month_00_and_hour_544_alike", "00/00/0,544:00:00.000000",
                    "00/00/0,544:00:00.100000", 0.1, "are not dates and times of the calendar"},
        TriggerForm{"a_date_against_no_date", "24/03/2011,12:30:00.000000", ".5", std::nullopt,
                    "are not written so that one can be measured against the other; the "
                    "trigger is unknown"},
        TriggerForm{"placeholder_1970_before_a_2010_start", "22/02/2010,21:41:29.659551",
                    "01/01/1970,00:00:00.000000", std::nullopt,
                    "rec.cfg: the trigger time \"01/01/1970,00:00:00.000000\" lies 1.26687e+09 s "
                    "before the first sample, far outside the 0.01 s the record spans; it is "
                    "taken for a placeholder, and the trigger is unknown"},
        TriggerForm{"a_day_after_a_short_record", "24/03/2011,12:30:00.000000",
                    "25/03/2011,12:30:00.000000", std::nullopt, "taken for a placeholder"},
        TriggerForm{"before_the_start_within_reach", "24/03/2011,12:30:00.500000",
                    "24/03/2011,12:30:00.000000", -0.5, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- code pages ---------------------------------------------------------------

struct TextBytes {
    const char* name;
    int revision;
    std::string station;  ///< bytes as written
    std::string channel;  ///< the first channel's name, bytes as written
    std::optional<CodePage> named;
    std::string stationRead;  ///< UTF-8
    std::string channelRead;
    const char* warning;
};

void PrintTo(const TextBytes& row, std::ostream* os) {
    *os << row.name;
}

class TextEncodings : public ::testing::TestWithParam<TextBytes> {};

TEST_P(TextEncodings, AreReadByTheirBytesOrAsNamed) {
    const TextBytes& row = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord();
    record.analog[0].name = row.channel;
    WriterOptions options = rated(row.revision, DataFormat::Ascii);
    options.station = row.station;
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record, options);
    const RecordSource source = openRecord(path, TextOptions{row.named});
    EXPECT_EQ(source.config.station, row.stationRead);
    EXPECT_EQ(source.config.analog[0].name, row.channelRead);
    expectWarning(source.config, row.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, TextEncodings,
    ::testing::Values(
        TextBytes{"utf8", 1999, "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", "I\xE5\xAF\xB9\xE4\xBE\xA7",
                  std::nullopt, "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82", "I\xE5\xAF\xB9\xE4\xBE\xA7",
                  ""},
        // "терминал версия" and "ЗМН-1 пуск"
        TextBytes{"windows_1251", 1999, "\xF2\xE5\xF0\xEC\xE8\xED\xE0\xEB \xE2\xE5\xF0\xF1\xE8\xFF",
                  "\xC7\xCC\xCD-1 \xEF\xF3\xF1\xEA", std::nullopt,
                  "\xD1\x82\xD0\xB5\xD1\x80\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBB "
                  "\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F",
                  "\xD0\x97\xD0\x9C\xD0\x9D-1 \xD0\xBF\xD1\x83\xD1\x81\xD0\xBA",
                  "rec.cfg: the text is not UTF-8; read as Windows-1251, whose Cyrillic words its "
                  "bytes form"},
        // "厂站" and "Ia对侧"
        TextBytes{"gbk", 1991, "\xB3\xA7\xD5\xBE", "Ia\xB6\xD4\xB2\xE0", std::nullopt,
                  "\xE5\x8E\x82\xE7\xAB\x99", "Ia\xE5\xAF\xB9\xE4\xBE\xA7",
                  "rec.cfg: the text is not UTF-8; read as GBK, whose common Chinese characters "
                  "its bytes form"},
        TextBytes{"latin1", 1999, "Esta\xE7\xE3o", "Corrente", std::nullopt,
                  "Esta\xC3\xA7\xC3\xA3o", "Corrente",
                  "its bytes form neither Cyrillic words (Windows-1251) nor common Chinese "
                  "characters (GBK), so it is read as Latin-1"},
        TextBytes{"not_utf8_in_2013", 2013, "\xB3\xA7\xD5\xBE", "IA", std::nullopt,
                  "\xE5\x8E\x82\xE7\xAB\x99", "IA",
                  "the text is not UTF-8, as the revision says it is; read as GBK"},
        // The GBK bytes of "Ia对侧", read as the user says: "Ia¶ФІа".
        TextBytes{"named_over_what_the_bytes_fit", 1991, "\xB3\xA7\xD5\xBE", "Ia\xB6\xD4\xB2\xE0",
                  CodePage::Windows1251, "\xD1\x96\xC2\xA7\xD0\xA5\xD1\x95",
                  "Ia\xC2\xB6\xD0\xA4\xD0\x86\xD0\xB0",
                  "read as Windows-1251, the code page named"},
        TextBytes{"valid_utf8_before_a_named_page", 1999, "TEST", "I\xE5\xAF\xB9",
                  CodePage::Windows1251, "TEST", "I\xE5\xAF\xB9", ""},
        TextBytes{"bytes_the_named_page_does_not_map", 1999, "STATION\xFF", "IA", CodePage::Gbk,
                  "STATION\\xFF", "IA",
                  "read as GBK, the code page named, with the 1 bytes GBK does not map shown as "
                  "\\xNN"}),
    [](const auto& row) { return std::string(row.param.name); });

// A header is decoded by its own bytes, whatever the configuration's are.
TEST(CompanionEncodings, FollowTheirOwnBytes) {
    const struct {
        const char* name;
        std::string header;
        std::string shown;
    } rows[] = {
        {"utf8_beside_gbk", "\xE5\x8E\x82\xE7\xAB\x99\n", "\xE5\x8E\x82\xE7\xAB\x99\n"},
        {"windows_1251_beside_gbk", "\xEF\xF3\xF1\xEA\n", "\xD0\xBF\xD1\x83\xD1\x81\xD0\xBA\n"},
    };
    for (const auto& row : rows) {
        TempDir dir;
        WriterRecord record = smallRecord();
        record.analog[0].name = "Ia\xB6\xD4\xB2\xE0";
        WriterOptions options = rated(1991, DataFormat::Ascii);
        options.header = row.header;
        const std::string path =
            recording::testing::writeRecord(dir.path(), "rec", record, options);
        EXPECT_EQ(openRecord(path).config.analog[0].name, "Ia\xE5\xAF\xB9\xE4\xBE\xA7") << row.name;
        const std::vector<CompanionText> texts = companionTexts(path);
        ASSERT_EQ(texts.size(), 1U) << row.name;
        EXPECT_EQ(texts[0].text, row.shown) << row.name;
    }
}

// ---- combined files' section markers ------------------------------------------

struct MarkerStyle {
    const char* name;
    DataFormat format;
    std::array<std::string, 4> markers;
    const char* warning;
};

void PrintTo(const MarkerStyle& row, std::ostream* os) {
    *os << row.name;
}

class MarkerStyles : public ::testing::TestWithParam<MarkerStyle> {};

TEST_P(MarkerStyles, DivideTheCombinedFileAsTheyMean) {
    const MarkerStyle& row = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord();
    WriterOptions options = rated(2013, row.format);
    options.combined = true;
    options.markers = row.markers;
    options.header = "a header line\n";
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record, options);
    const RecordSource source = openRecord(path);
    expectWarning(source.config, row.warning);
    const SamplesRead read = readSamples(source);
    ASSERT_EQ(read.values.size(), record.values.size());
    EXPECT_EQ(read.values.back(), record.values.back());
    const std::vector<CompanionText> texts = companionTexts(path);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].kind, "Header");
    EXPECT_NE(texts[0].text.find("a header line"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, MarkerStyles,
    ::testing::Values(
        MarkerStyle{"standard", DataFormat::Binary, {}, ""},
        MarkerStyle{"two_spaces_and_two_dashes",
                    DataFormat::Ascii,
                    {"--- file type  CFG ---", "-- file type  INF ---", "-- file type  HDR ---",
                     "-- file type  DAT ---"},
                    "rec.cff: the section markers are not written \"--- file type: ... ---\" (the "
                    "first is \"--- file type  CFG ---\"); each is read as the marker it means"},
        MarkerStyle{"upper_case_and_four_dashes",
                    DataFormat::Binary32,
                    {"---- FILE TYPE: CFG ----", "---- FILE TYPE: INF ----",
                     "---- FILE TYPE: HDR ----", "---- FILE TYPE: DAT %s: %z ----"},
                    "the section markers are not written"},
        MarkerStyle{"spaces_around_the_colons",
                    DataFormat::Float32,
                    {"--- file type : CFG ---", "--- file type : INF ---",
                     "--- file type : HDR ---", "--- file type : DAT %s : %z ---"},
                    "the section markers are not written"},
        MarkerStyle{"binary_without_its_format_word",
                    DataFormat::Binary,
                    {"", "", "", "--- file type: DAT: %z ---"},
                    "(the first is \"--- file type: DAT: "},
        MarkerStyle{"binary_without_its_byte_count",
                    DataFormat::Binary,
                    {"", "", "", "--- file type: DAT %s ---"},
                    "rec.cff:21: the data section's marker gives no byte count; the BINARY data "
                    "is taken to run to the end of the file"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SectionMarkers, AreOnlyTheLinesThatNameASection) {
    for (const char* line : {"--- file type: XYZ ---", "-- CFG --", "- file type: CFG -",
                             "--- file type: DAT BINARY: x ---", "1,2,3,4,5,6,7,8,9,10,11,12",
                             "--- file kind: CFG ---"}) {
        EXPECT_FALSE(sectionMarker(line).has_value()) << line;
    }
    const auto marker = sectionMarker("  --- File Type:DAT binary32 : 4214 ---  ");
    ASSERT_TRUE(marker.has_value());
    EXPECT_EQ(marker->kind, "DAT");
    EXPECT_EQ(marker->format, "BINARY32");
    EXPECT_EQ(marker->size, 4214U);
}

// ---- timestamps against rates ---------------------------------------------------

// One channel of a 50.04 Hz sine at `times`, its timestamps their
// microseconds unless the row writes others.
WriterRecord sineAt(const std::vector<double>& times, DataFormat format, double hz = 50.04) {
    return recording::testing::sineRecord({{{"VA", "A", "V"}, {100.0, 0.0}}}, hz, times, format);
}

std::vector<double> evenly(double rate, std::size_t count) {
    return recording::testing::evenTimes(rate, count);
}

struct TimingRow {
    const char* name;
    DataFormat format;
    /// Writes the record's samples and timestamps and its declared rates;
    /// returns the times its samples must be read at.
    std::vector<double> (*write)(WriterRecord& record, WriterOptions& options);
    const char* warning;
};

void PrintTo(const TimingRow& row, std::ostream* os) {
    *os << row.name;
}

class StampsAgainstRates : public ::testing::TestWithParam<TimingRow> {};

TEST_P(StampsAgainstRates, TimeTheSamplesAsTheRecordShowsThem) {
    const TimingRow& row = GetParam();
    TempDir dir;
    WriterRecord record;
    WriterOptions options;
    options.revision = 1999;
    options.format = row.format;
    const std::vector<double> expected = row.write(record, options);
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record, options);
    const RecordSource source = openRecord(path);
    expectWarning(source.config, row.warning);
    const SamplesRead read = readSamples(source);
    ASSERT_EQ(read.seconds.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        ASSERT_NEAR(read.seconds[n], expected[n], 1e-6) << "sample " << n + 1;
    }
}

// Three sections at 1200 Hz, the second 3.28 s and the third 0.28 s after
// the one before ends.
std::vector<double> segments(WriterRecord& record, WriterOptions& options) {
    options.rates = {{1200.0, 120}, {1200.0, 240}, {1200.0, 360}};
    const std::vector<double> times =
        recording::testing::segmentTimes(options.rates, {0.0, 3.28, 0.28});
    record = sineAt(times, options.format);
    return times;
}

INSTANTIATE_TEST_SUITE_P(
    Writers, StampsAgainstRates,
    ::testing::Values(
        TimingRow{"segments_text", DataFormat::Ascii, segments,
                  "rec.dat: the timestamps jump between sampling-rate sections (by 3.28083 s "
                  "after sample 120 at 0.099167 s, by 0.280833 s after sample 240 at 3.47917 s), "
                  "so the record is 3 segments with gaps between them: each section is timed "
                  "from its first timestamp, and by its rate within it"},
        TimingRow{"segments_binary", DataFormat::Binary32, segments,
                  "so the record is 3 segments with gaps between them"},
        // Evenly 1249 µs apart, declared 802 Hz: 16 samples to a cycle of
        // 50.04 Hz by the stamps, of 50.13 Hz by the rate.
        TimingRow{"even_stamps_the_signal_confirms", DataFormat::Ascii,
                  [](WriterRecord& record, WriterOptions& options) {
                      std::vector<double> times;
                      for (std::size_t n = 0; n < 800; ++n) {
                          times.push_back(static_cast<double>(n) * 1249e-6);
                      }
                      record = sineAt(times, options.format);
                      options.rates = {{802.0, 800}};
                      return times;
                  },
                  "rec.dat: samples 1-800 lie evenly 1249 \u00B5s apart by their timestamps "
                  "(800.641 Hz), not at the declared 802 Hz; the signal's cycles come to 50.04 Hz "
                  "by the timestamps and 50.125 Hz by the rate, so the timestamps' rate, nearer "
                  "the nominal 50 Hz, times them"},
        // 24 samples to a cycle of 50 Hz at the declared 1200 Hz, stamped
        // as though at 600 Hz.
        TimingRow{"even_stamps_the_signal_refutes", DataFormat::Binary,
                  [](WriterRecord& record, WriterOptions& options) {
                      const std::vector<double> times = evenly(1200.0, 480);
                      record = sineAt(times, options.format, 50.0);
                      for (std::size_t n = 0; n < times.size(); ++n) {
                          record.timestamps[n] = static_cast<std::int64_t>(n) * 1667;
                      }
                      options.rates = {{1200.0, 480}};
                      return times;
                  },
                  "(599.88 Hz), not at the declared 1200 Hz; the signal's cycles come to 24.995 Hz "
                  "by the timestamps and 50 Hz by the rate, so the declared rate, nearer the "
                  "nominal 50 Hz, times them"},
        // Without a nominal frequency the signal's cycles tell nothing.
        TimingRow{"even_stamps_without_a_nominal_frequency", DataFormat::Float32,
                  [](WriterRecord& record, WriterOptions& options) {
                      const std::vector<double> times = evenly(1200.0, 480);
                      record = sineAt(times, options.format, 50.0);
                      for (std::size_t n = 0; n < times.size(); ++n) {
                          record.timestamps[n] = static_cast<std::int64_t>(n) * 1667;
                      }
                      options.rates = {{1200.0, 480}};
                      options.frequency = 0.0;
                      return times;
                  },
                  "not at the declared 1200 Hz, and the signal's cycles cannot tell which is "
                  "right; the declared rate times them"},
        TimingRow{"every_stamp_missing", DataFormat::Binary32,
                  [](WriterRecord& record, WriterOptions& options) {
                      const std::vector<double> times = evenly(1200.0, 240);
                      record = sineAt(times, options.format);
                      for (std::int64_t& stamp : record.timestamps) {
                          stamp = 0xFFFFFFFF;
                      }
                      options.rates = {{1200.0, 240}};
                      return times;
                  },
                  ""},
        TimingRow{"every_stamp_zero", DataFormat::Ascii,
                  [](WriterRecord& record, WriterOptions& options) {
                      const std::vector<double> times = evenly(800.0, 240);
                      record = sineAt(times, options.format);
                      for (std::int64_t& stamp : record.timestamps) {
                          stamp = 0;
                      }
                      options.rates = {{800.0, 240}};
                      return times;
                  },
                  "rec.dat: every timestamp is 0; the sampling rate times the samples"},
        // Stamps that step 10 ms ahead in the middle of a section.
        TimingRow{"stamps_that_step_within_a_section", DataFormat::Ascii,
                  [](WriterRecord& record, WriterOptions& options) {
                      const std::vector<double> times = evenly(1200.0, 400);
                      record = sineAt(times, options.format);
                      for (std::size_t n = 200; n < times.size(); ++n) {
                          record.timestamps[n] += 10000;
                      }
                      options.rates = {{1200.0, 400}};
                      return times;
                  },
                  "rec.dat: the timestamps and the sampling rates disagree by more than a sample "
                  "at 1 section end, at sample 400, where the timestamp is 10 ms later than the "
                  "rates make it; the rates time the samples"},
        // Nanosecond stamps of 32 bits wrap round every 4.29 s.
        TimingRow{"stamps_that_wrap_round", DataFormat::Binary32,
                  [](WriterRecord& record, WriterOptions& options) {
                      const std::vector<double> times = evenly(1000.0, 6000);
                      record = sineAt(times, options.format);
                      for (std::size_t n = 0; n < times.size(); ++n) {
                          record.timestamps[n] = static_cast<std::int64_t>(
                              static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * 1000000));
                      }
                      options.revision = 2013;
                      options.nanoseconds = true;
                      options.rates = {{1000.0, 3000}, {1000.0, 6000}};
                      return times;
                  },
                  ""},
        // A tracked rate whose period the stamps write in whole microseconds.
        TimingRow{"stamps_of_the_rates_periods_cut_to_microseconds", DataFormat::Ascii,
                  [](WriterRecord& record, WriterOptions& options) {
                      options.rates = {{2401.37, 2400}, {2401.37, 4800}};
                      const std::vector<double> times =
                          recording::testing::segmentTimes(options.rates, {});
                      record = sineAt(times, options.format);
                      for (std::size_t n = 0; n < times.size(); ++n) {
                          record.timestamps[n] = static_cast<std::int64_t>(n) * 416;
                      }
                      return times;
                  },
                  "(the timestamps step by the rates' periods in whole units, and so drift); the "
                  "rates time the samples"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trivane::comtrade
