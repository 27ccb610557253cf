// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::comtrade {
namespace {

using recording::testing::TempDir;
using recording::testing::WriterOptions;
using recording::testing::WriterRecord;

struct ReadBack {
    RecordSource source;
    std::vector<std::vector<double>> values;
    std::vector<double> seconds;
    std::vector<std::vector<int>> status;
};

ReadBack readAll(const std::string& path, ValueBasis basis = ValueBasis::AsRecorded) {
    ReadBack back{openRecord(path), {}, {}, {}};
    RecordReader reader(back.source, basis);
    SampleBlock block;
    // A small block size, so that blocks and line ends do not coincide.
    while (reader.read(block, 7)) {
        for (std::size_t i = 0; i < block.count; ++i) {
            const double* row = block.analogRow(i);
            back.values.emplace_back(row, row + block.analogCount);
            back.seconds.push_back(block.seconds[i]);
            std::vector<int> bits;
            for (std::size_t s = 0; s < back.source.config.status.size(); ++s) {
                bits.push_back(block.statusBit(i, s) ? 1 : 0);
            }
            back.status.push_back(bits);
        }
    }
    return back;
}

// Chosen channels, channel-major: each chosen channel's values in sample order.
struct ColumnsBack {
    std::vector<std::vector<double>> values;
    std::vector<double> seconds;
};

ColumnsBack readColumns(const std::string& path, const std::vector<std::size_t>& channels) {
    const RecordSource source = openRecord(path);
    RecordReader reader(source, ValueBasis::AsRecorded);
    ColumnsBack back{std::vector<std::vector<double>>(channels.size()), {}};
    ChannelBlock block;
    while (reader.readChannels(block, channels, 7)) {
        back.seconds.insert(back.seconds.end(), block.seconds.begin(), block.seconds.end());
        for (std::size_t k = 0; k < channels.size(); ++k) {
            EXPECT_EQ(block.values[k].size(), block.count);
            back.values[k].insert(back.values[k].end(), block.values[k].begin(),
                                  block.values[k].end());
        }
    }
    return back;
}

// Equal values, or both missing.
bool sameValue(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

// A small record whose values exercise signs, offsets and the status words:
// 3 analog channels and 18 status channels (two binary words).
WriterRecord smallRecord(std::size_t samples, DataFormat format) {
    WriterRecord record;
    record.analog = {{"IA", "A", "A", 0.01, -2.5, 600, 1, 'P'},
                     {"IB", "B", "A", 0.02, 0.0, 600, 1, 'S'},
                     {"VC", "C", "kV", 0.5, 1.0, 1000, 0.1, 'P'}};
    for (int s = 0; s < 18; ++s) {
        record.status.push_back("S" + std::to_string(s + 1));
    }
    const double scale = format == DataFormat::Binary ? 100.0 : 1e5;
    for (std::size_t n = 0; n < samples; ++n) {
        const double x = std::sin(0.7 * static_cast<double>(n));
        record.values.push_back({scale * x, -scale * x / 2, scale * x * x});
        std::vector<int> bits;
        for (int s = 0; s < 18; ++s) {
            bits.push_back(static_cast<int>((n + static_cast<std::size_t>(s)) % 3 == 0));
        }
        record.statusValues.push_back(bits);
        record.timestamps.push_back(static_cast<std::int64_t>(n * 250));
    }
    return record;
}

struct ReaderCase {
    const char* name;
    WriterOptions options;
    double firstRate = 4000.0;  ///< for the expected times of rate sections
    /// Changes the small record before it is written.
    void (*adjust)(WriterRecord&) = nullptr;
    /// A part of the warnings the record must give; "" for none at all.
    const char* warning = "";
    /// A part of the error that converting to secondary values must give.
    const char* secondaryError = "";
};

WriterOptions options(int revision, DataFormat format) {
    WriterOptions o;
    o.revision = revision;
    o.format = format;
    o.rates = {{4000.0, 40}};
    return o;
}

WriterOptions with(WriterOptions o, void (*change)(WriterOptions&)) {
    change(o);
    return o;
}

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, ReadsBackWhatWasWritten) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord(40, c.options.format);
    recording::testing::stampByRates(record, c.options.rates);
    if (c.adjust != nullptr) {
        c.adjust(record);
    }
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record, c.options);

    const ReadBack back = readAll(path);
    const RecordConfig& config = back.source.config;
    EXPECT_EQ(config.revision, c.options.omitYear ? 1991 : c.options.revision);
    EXPECT_EQ(config.format, c.options.format);
    EXPECT_EQ(config.station, c.options.latin1Station ? "Esta\xC3\xA7\xC3\xA3o" : "TEST STATION");
    ASSERT_EQ(config.analog.size(), 3U);
    ASSERT_EQ(config.status.size(), 18U);
    EXPECT_EQ(config.analog[0].name, "IA");
    EXPECT_EQ(config.start.given, !c.options.blankStartTime);
    if (config.start.given) {
        EXPECT_EQ(config.start.day, 24);
        EXPECT_EQ(config.start.month, 3);
        EXPECT_EQ(config.start.year, 2011);
    }
    std::string warnings;
    for (const std::string& warning : config.warnings) {
        warnings += warning + "\n";
    }
    if (std::string(c.warning).empty()) {
        EXPECT_TRUE(config.warnings.empty()) << warnings;
    } else {
        EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    }
    if (!std::string(c.secondaryError).empty()) {
        try {
            readAll(path, ValueBasis::Secondary);
            ADD_FAILURE() << "converted without a ratio or a side to convert from";
        } catch (const RecordError& error) {
            EXPECT_NE(std::string(error.what()).find(c.secondaryError), std::string::npos)
                << error.what();
            // The fault is the configuration's, and so is the line it names.
            EXPECT_EQ(std::string(error.what()).rfind(path + ": ", 0), 0U) << error.what();
        }
    }
    ASSERT_EQ(back.values.size(), record.values.size());
    for (std::size_t n = 0; n < record.values.size(); ++n) {
        for (std::size_t ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(back.values[n][ch], record.values[n][ch]) << "sample " << n + 1;
        }
        EXPECT_EQ(back.status[n], record.statusValues[n]) << "sample " << n + 1;
    }
    // Times: from the rate sections, accumulating across them, or from the
    // timestamps times the multiplier.
    std::vector<double> expected;
    if (c.options.rates.empty()) {
        const double unit = c.options.timeMultiplier * (c.options.nanoseconds ? 1e-9 : 1e-6);
        for (const auto stamp : record.timestamps) {
            expected.push_back(static_cast<double>(stamp) * unit);
        }
    } else {
        double t = 0.0;
        std::uint64_t first = 1;
        for (const RateSection& section : c.options.rates) {
            for (std::uint64_t n = first; n <= section.lastSample; ++n) {
                expected.push_back(t + static_cast<double>(n - first) / section.rateHz);
            }
            t += static_cast<double>(section.lastSample - first + 1) / section.rateHz;
            first = section.lastSample + 1;
        }
    }
    ASSERT_EQ(back.seconds.size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        EXPECT_NEAR(back.seconds[n], expected[n], 1e-12) << "sample " << n + 1;
    }
}

const DataFormat kFormats[] = {DataFormat::Ascii, DataFormat::Binary, DataFormat::Binary32,
                               DataFormat::Float32};

std::vector<ReaderCase> readerCases() {
    std::vector<ReaderCase> cases;
    static std::vector<std::string> names;
    names.reserve(64);
    for (const int revision : {1991, 1999, 2013}) {
        for (const DataFormat format : kFormats) {
            names.push_back("r" + std::to_string(revision) + "_" + std::string(formatName(format)));
            cases.push_back({names.back().c_str(), options(revision, format)});
        }
    }
    for (const DataFormat format : kFormats) {
        const std::string f(formatName(format));
        names.push_back("cff_" + f);
        cases.push_back({names.back().c_str(),
                         with(options(2013, format), [](WriterOptions& o) { o.combined = true; })});
        names.push_back("crlf_eof_byte_" + f);
        cases.push_back({names.back().c_str(), with(options(1999, format), [](WriterOptions& o) {
                             o.crlf = true;
                             o.eofByte = true;
                         })});
        names.push_back("cff_crlf_" + f);
        cases.push_back({names.back().c_str(), with(options(2013, format), [](WriterOptions& o) {
                             o.combined = true;
                             o.crlf = true;
                         })});
    }
    cases.push_back(
        {"station_line_without_year",
         with(options(1991, DataFormat::Ascii), [](WriterOptions& o) { o.omitYear = true; })});
    cases.push_back({"blank_offset", with(options(1999, DataFormat::Binary),
                                          [](WriterOptions& o) { o.blankOffset = true; })});
    cases.push_back(
        {"two_rate_sections", with(options(1999, DataFormat::Binary32), [](WriterOptions& o) {
             o.rates = {{4000.0, 25}, {1000.0, 40}};
         })});
    cases.push_back({"no_rate_timestamps_and_multiplier",
                     with(options(1999, DataFormat::Binary), [](WriterOptions& o) {
                         o.rates.clear();
                         o.timeMultiplier = 2.5;
                     })});
    cases.push_back(
        {"nanosecond_timestamps", with(options(2013, DataFormat::Float32), [](WriterOptions& o) {
             o.rates.clear();
             o.nanoseconds = true;
         })});
    cases.push_back(
        {"latin1_station",
         with(options(2013, DataFormat::Ascii), [](WriterOptions& o) { o.latin1Station = true; }),
         4000.0, nullptr, "so it is read as Latin-1"});

    // What real writers do that no number needs: read, and said once.
    for (const DataFormat format : {DataFormat::Ascii, DataFormat::Binary}) {
        names.push_back("cr_only_line_ends_" + std::string(formatName(format)));
        cases.push_back({names.back().c_str(),
                         with(options(1999, format), [](WriterOptions& o) { o.crOnly = true; })});
    }
    cases.push_back({"utf16_configuration", with(options(2013, DataFormat::Binary32),
                                                 [](WriterOptions& o) { o.utf16 = true; })});
    cases.push_back(
        {"utf8_mark_before_the_configuration",
         with(options(2013, DataFormat::Ascii), [](WriterOptions& o) { o.byteOrderMark = true; })});
    cases.push_back({"utf8_mark_before_a_combined_file",
                     with(options(2013, DataFormat::Float32), [](WriterOptions& o) {
                         o.byteOrderMark = true;
                         o.combined = true;
                     })});
    cases.push_back({"data_file_named_in_other_letter_case",
                     with(options(1999, DataFormat::Binary),
                          [](WriterOptions& o) { o.upperCaseConfig = true; })});
    cases.push_back({"eight_end_of_file_bytes_after_the_data",
                     with(options(1999, DataFormat::Binary),
                          [](WriterOptions& o) { o.trailing = std::string(8, '\x1A'); }),
                     4000.0, nullptr, "8 bytes of padding (0x1A) after the 40 samples"});
    cases.push_back(
        {"zero_padding_to_a_block",
         with(options(2013, DataFormat::Binary32), [](WriterOptions& o) { o.padToBlock = 512; }),
         4000.0, nullptr, "bytes of padding (0x00) after the 40 samples"});
    cases.push_back({"text_range_that_holds_99999", options(1999, DataFormat::Ascii), 4000.0,
                     [](WriterRecord& r) {
                         // Six-digit text: 99999 is a sample, not the missing mark.
                         r.analog[0].minimum = 0;
                         r.analog[0].maximum = 999900;
                         r.values[5][0] = r.analog[0].a * 99999 + r.analog[0].b;
                     }});
    cases.push_back(
        {"date_month_first_in_a_later_revision",
         with(options(2013, DataFormat::Ascii), [](WriterOptions& o) { o.dateMonthFirst = true; }),
         4000.0, nullptr, "is not day/month/year; read as month/day/year"});
    cases.push_back(
        {"blank_start_time",
         with(options(1999, DataFormat::Binary), [](WriterOptions& o) { o.blankStartTime = true; }),
         4000.0, nullptr, "start time is blank"});
    cases.push_back({"blank_primary_secondary_flag", options(2013, DataFormat::Binary32), 4000.0,
                     [](WriterRecord& r) { r.analog[1].scaling = ' '; },
                     "channel IB: the primary/secondary flag is blank",
                     "IB (configuration line 4) does not say whether its values are primary or "
                     "secondary"});
    cases.push_back({"ratio_0_0", options(2013, DataFormat::Ascii), 4000.0,
                     [](WriterRecord& r) {
                         r.analog[0].primary = 0;
                         r.analog[0].secondary = 0;
                     },
                     "channel IA: the transformer ratio 0:0 is not positive",
                     "channel IA (configuration line 3) gives no transformer ratio"});
    cases.push_back(
        {"text_lines_ending_in_a_comma",
         with(options(1999, DataFormat::Ascii), [](WriterOptions& o) { o.trailingComma = true; }),
         4000.0, nullptr, "sample lines end in a comma"});
    cases.push_back({"fractional_timestamps_beside_a_rate",
                     with(options(2013, DataFormat::Ascii),
                          [](WriterOptions& o) { o.fractionalTimestamps = true; }),
                     4000.0, nullptr, "the timestamp \"0.5\" is not a whole number"});
    return cases;
}

// Decoding only some channels, straight into one array each, is a separate
// path through the binary formats; it must give what the whole samples give.
TEST_P(ReaderTable, ChosenChannelsReadAsInTheWholeSamples) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord(40, c.options.format);
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record, c.options);

    const std::vector<std::size_t> chosen = {2, 0};
    const ColumnsBack columns = readColumns(path, chosen);
    const ReadBack whole = readAll(path);
    ASSERT_EQ(columns.seconds, whole.seconds);
    for (std::size_t k = 0; k < chosen.size(); ++k) {
        ASSERT_EQ(columns.values[k].size(), record.values.size());
        for (std::size_t n = 0; n < record.values.size(); ++n) {
            EXPECT_EQ(columns.values[k][n], record.values[n][chosen[k]])
                << "channel " << chosen[k] << ", sample " << n + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ReaderTable, ::testing::ValuesIn(readerCases()),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ReaderScaling, ConvertsThroughTheRatioOnRequest) {
    TempDir dir;
    WriterRecord record = smallRecord(40, DataFormat::Binary32);
    const std::string path = recording::testing::writeRecord(dir.path(), "rec", record,
                                                             options(2013, DataFormat::Binary32));
    const ReadBack primary = readAll(path, ValueBasis::Primary);
    const ReadBack secondary = readAll(path, ValueBasis::Secondary);
    // IA is recorded as primary (600:1), IB as secondary (600:1), VC as primary (1000:0.1).
    EXPECT_DOUBLE_EQ(primary.values[3][0], record.values[3][0]);
    EXPECT_DOUBLE_EQ(primary.values[3][1], record.values[3][1] * 600.0);
    EXPECT_DOUBLE_EQ(secondary.values[3][0], record.values[3][0] / 600.0);
    EXPECT_DOUBLE_EQ(secondary.values[3][1], record.values[3][1]);
    EXPECT_DOUBLE_EQ(secondary.values[3][2], record.values[3][2] * 0.1 / 1000.0);
}

TEST(ReaderScaling, A1991RecordHasNoRatioToConvertWith) {
    TempDir dir;
    WriterRecord record = smallRecord(40, DataFormat::Ascii);
    const std::string path = recording::testing::writeRecord(dir.path(), "old", record,
                                                             options(1991, DataFormat::Ascii));
    EXPECT_EQ(readAll(path).values.size(), 40U);
    try {
        readAll(path, ValueBasis::Secondary);
        FAIL() << "expected a RecordError";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()),
                  dir.path() +
                      "/old.cfg: channel IA (configuration line 3) gives no transformer "
                      "ratio, so it has no secondary values");
    }
}

struct BasisOffer {
    const char* name;
    int revision;
    bool vcWithoutRatio;  ///< VC's line cut to the ten fields of a 1991 record
    ValueBasis basis;
    bool offered;
};

void PrintTo(const BasisOffer& c, std::ostream* os) {
    *os << c.name;
}

class BasisOffers : public ::testing::TestWithParam<BasisOffer> {};

// What a front end offers is what the reader then reads: a check of the
// grouped channels alone once offered values the reader refused for a channel
// outside every group.
TEST_P(BasisOffers, AreWhatTheReaderReads) {
    const BasisOffer& c = GetParam();
    TempDir dir;
    WriterRecord record = smallRecord(40, DataFormat::Ascii);
    const std::string path = recording::testing::writeRecord(
        dir.path(), "rec", record, options(c.revision, DataFormat::Ascii));
    if (c.vcWithoutRatio) {
        std::ifstream in(path, std::ios::binary);
        std::string cfg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto line = cfg.find("\n3,VC,") + 1;
        std::size_t cut = line;
        for (int field = 0; field < 10; ++field) {
            cut = cfg.find(',', cut) + 1;
        }
        cfg.erase(cut - 1, cfg.find('\n', line) - (cut - 1));
        std::ofstream(path, std::ios::binary) << cfg;
    }
    EXPECT_EQ(convertsTo(openRecord(path).config, c.basis), c.offered);
    bool read = true;
    try {
        readAll(path, c.basis);
    } catch (const RecordError&) {
        read = false;
    }
    EXPECT_EQ(read, c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BasisOffers,
    ::testing::Values(
        BasisOffer{"ratios_primary", 2013, false, ValueBasis::Primary, true},
        BasisOffer{"ratios_secondary", 2013, false, ValueBasis::Secondary, true},
        BasisOffer{"no_ratios_as_recorded", 1991, false, ValueBasis::AsRecorded, true},
        BasisOffer{"no_ratios_primary_as_recorded", 1991, false, ValueBasis::Primary, true},
        BasisOffer{"no_ratios_secondary", 1991, false, ValueBasis::Secondary, false},
        BasisOffer{"one_channel_without_ratio_primary", 2013, true, ValueBasis::Primary, true},
        BasisOffer{"one_channel_without_ratio_secondary", 2013, true, ValueBasis::Secondary,
                   false}),
    [](const auto& row) { return std::string(row.param.name); });

// The published samples, as other writers made them.
std::string sample(const std::string& name) {
    return std::string(TRIVANE_SAMPLE_RECORDS) + "/" + name;
}

TEST(SampleRecords, AsciiWith2013TimeLinesAndSecondaryValues) {
    const ReadBack back = readAll(sample("sample_ascii.cfg"));
    const RecordConfig& config = back.source.config;
    EXPECT_EQ(config.station, "SMARTSTATION");
    EXPECT_EQ(config.revision, 2013);
    EXPECT_EQ(config.timeCode, "-5h30");
    EXPECT_EQ(config.leapSecond, "3");
    ASSERT_EQ(back.values.size(), 40U);
    // Sample 1: IA = -83, 3I0 = -8; sample 14 sets status 51A.
    EXPECT_DOUBLE_EQ(back.values[0][0], 0.1138916015625 * -83 + 0.05694580078125);
    EXPECT_DOUBLE_EQ(back.values[0][3], 0.1138916015625 * -8 + 0.05694580078125);
    EXPECT_EQ(back.status[12][0], 0);
    EXPECT_EQ(back.status[13][0], 1);
    EXPECT_NEAR(back.seconds[39], 39.0 / 1200.0, 1e-15);
}

TEST(SampleRecords, MissingDataMarkersBecomeGaps) {
    TempDir dir;
    const auto readPair = [&](const char* cfg, const char* dat) {
        std::filesystem::copy_file(sample(cfg), dir.path() + "/m.cfg",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(sample(dat), dir.path() + "/m.dat",
                                   std::filesystem::copy_options::overwrite_existing);
        return readAll(dir.path() + "/m.cfg");
    };
    // The same gaps where the channels are read one array each, in reverse.
    const auto expectSameGapsByChannel = [&](const ReadBack& whole) {
        const std::size_t channels = whole.values.front().size();
        std::vector<std::size_t> reversed;
        for (std::size_t c = channels; c-- > 0;) {
            reversed.push_back(c);
        }
        const ColumnsBack columns = readColumns(dir.path() + "/m.cfg", reversed);
        for (std::size_t k = 0; k < channels; ++k) {
            ASSERT_EQ(columns.values[k].size(), whole.values.size());
            for (std::size_t n = 0; n < whole.values.size(); ++n) {
                EXPECT_TRUE(sameValue(columns.values[k][n], whole.values[n][reversed[k]]))
                    << "channel " << reversed[k] << ", sample " << n + 1;
            }
        }
    };
    // ASCII 99999: IA in sample 2, IB in sample 3.
    const ReadBack ascii = readPair("sample_ascii.cfg", "sample_ascii_missing.dat");
    EXPECT_FALSE(std::isnan(ascii.values[0][0]));
    EXPECT_TRUE(std::isnan(ascii.values[1][0]));
    EXPECT_FALSE(std::isnan(ascii.values[1][1]));
    EXPECT_TRUE(std::isnan(ascii.values[2][1]));
    expectSameGapsByChannel(ascii);
    // BINARY 0x8000: channel n in sample n.
    const ReadBack binary = readPair("sample_bin.cfg", "sample_bin_missing.dat");
    for (std::size_t n = 0; n < 4; ++n) {
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_EQ(std::isnan(binary.values[n][c]), n == c) << n << "," << c;
        }
    }
    expectSameGapsByChannel(binary);
}

TEST(SampleRecords, Binary1999WithSixteenStatusChannels) {
    const ReadBack back = readAll(sample("sample_bin.cfg"));
    ASSERT_EQ(back.values.size(), 5U);
    EXPECT_EQ(back.source.config.revision, 1999);
    EXPECT_EQ(back.source.config.status.size(), 16U);
    // Sample 1 VA raw 0x9E6D = -24979.
    EXPECT_DOUBLE_EQ(back.values[0][0], 0.000361849 * -24979);
}

TEST(SampleRecords, Float32CombinedFileWithoutNominalFrequency) {
    const ReadBack back = readAll(sample("sample_float32.cff"));
    const RecordConfig& config = back.source.config;
    EXPECT_EQ(config.format, DataFormat::Float32);
    EXPECT_FALSE(config.nominalFrequency.has_value());
    EXPECT_TRUE(config.nanosecondTimestamps);
    EXPECT_EQ(back.values.size(), 301U);
    EXPECT_EQ(config.analog[0].name, "test/out1");
}

TEST(SampleRecords, CombinedAsciiMatchesTheSeparateFiles) {
    const ReadBack combined = readAll(sample("sample_ascii.cff"));
    const ReadBack separate = readAll(sample("sample_ascii.cfg"));
    EXPECT_EQ(combined.values, separate.values);
    EXPECT_EQ(combined.status, separate.status);
}

TEST(SampleRecords, Latin1AndUtf8NamesComeOutAsUtf8) {
    EXPECT_EQ(openRecord(sample("sample_iso8859-1.cfg")).config.station,
              "Esta\xC3\xA7\xC3\xA3o de Medi\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(readAll(sample("sample_iso8859-1_bin.cfg")).values.size(), 40U);
    std::ifstream raw(sample("sample_ascii_utf-8.cfg"), std::ios::binary);
    std::ostringstream text;
    text << raw.rdbuf();
    const RecordConfig utf8 = parseConfig(text.str(), "sample_ascii_utf-8.cfg");
    EXPECT_EQ(utf8.device, "IED123");
    const std::string firstLine = text.str().substr(0, text.str().find('\n'));
    EXPECT_EQ(utf8.station, firstLine.substr(0, firstLine.find(",IED123")));
}

TEST(SampleRecords, SubstituteCharactersEndTheConfiguration) {
    std::ifstream file(sample("sample_sub_char.cfg"), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const RecordConfig config = parseConfig(text.str(), "sample_sub_char.cfg");
    EXPECT_EQ(config.timeQuality, "B");
    EXPECT_EQ(config.leapSecond, "3");
}

}  // namespace
}  // namespace trivane::comtrade
