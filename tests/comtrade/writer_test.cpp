// SPDX-License-Identifier: GPL-3.0-or-later
// The COMTRADE writer: a record written in every revision and data format and
// read again holds what it held; channels whose steps a format cannot hold
// get the finest it allows; text follows each revision's rules; a record is
// cut to a stretch of time or to some channels; and no file of the record
// read, nor any file already there, is ever left half written.

#include "comtrade/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "comtrade/calendar.h"
#include "comtrade/record.h"
#include "comtrade/record_content.h"
#include "comtrade/record_error.h"
#include "record_writer.h"
#include "temp_dir.h"

namespace trivane::comtrade {
namespace {

namespace fs = std::filesystem;
using recording::testing::TempDir;
using recording::testing::WriterOptions;
using recording::testing::WriterRecord;

constexpr std::size_t kSamples = 60;
const std::string kHeader = "Relais \xC3\xA9tat: trip\r\nsecond line\r\n";

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A record of what a recorder writes: a channel on secondary values, one whose
// P/S flag is blank, a skew, a missing sample, two rate sections, eighteen
// status channels (two binary words) and a header and information text.
std::string writeSource(const std::string& dir, DataFormat format = DataFormat::Binary) {
    WriterRecord record;
    record.analog = {{"IA", "A", "A", 0.01, -2.5, 600, 1, 'P', 12.5},
                     {"IB", "B", "A", 0.02, 0.0, 600, 5, 'S'},
                     {"VC", "C", "kV", 0.5, 1.0, 1000, 0.1, ' '}};
    for (int s = 0; s < 18; ++s) {
        record.status.push_back("S" + std::to_string(s + 1));
    }
    for (std::size_t n = 0; n < kSamples; ++n) {
        const double x = std::sin(0.7 * static_cast<double>(n));
        record.values.push_back({200.0 * x, -100.0 * x, 2000.0 * x * x});
        std::vector<int> bits;
        for (int s = 0; s < 18; ++s) {
            bits.push_back(static_cast<int>((n + static_cast<std::size_t>(s)) % 3 == 0));
        }
        record.statusValues.push_back(bits);
        record.timestamps.push_back(static_cast<std::int64_t>(n * 250));
    }
    record.values[7][1] = std::nan("");
    WriterOptions options;
    options.format = format;
    options.rates = {{4000.0, 25}, {2000.0, kSamples}};
    const std::string path = recording::testing::writeRecord(dir, "source", record, options);
    writeBytes(dir + "/source.hdr", kHeader);
    writeBytes(dir + "/source.inf", "[Public Record]\nx=1\n");
    return path;
}

RecordContent contentOf(const std::string& path) {
    return readRecordContent(openRecord(path));
}

// A configuration of one date, the least a record's clock needs.
RecordConfig dated() {
    RecordConfig config;
    config.start = {2020, 1, 1, 0, 0, 0, 0, 6, true, {}, {}};
    config.trigger = config.start;
    return config;
}

bool sameValue(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

// --- written and read again -------------------------------------------------

struct Target {
    const char* name;
    int revision;
    DataFormat format;
    const char* extension;
};

std::ostream& operator<<(std::ostream& out, const Target& t) {
    return out << t.name;
}

class WrittenAgain : public ::testing::TestWithParam<Target> {};

TEST_P(WrittenAgain, HoldsEverythingTheRecordHeld) {
    const Target& t = GetParam();
    TempDir dir;
    const RecordContent source = contentOf(writeSource(dir.path()));
    const std::string out = dir.path() + "/copy" + t.extension;
    WriteOptions options;
    options.revision = t.revision;
    options.format = t.format;
    const WrittenRecord written = writeRecord(source, out, options);

    const RecordContent copy = contentOf(out);
    const RecordConfig& a = source.config;
    const RecordConfig& b = copy.config;
    EXPECT_EQ(b.revision, t.revision);
    EXPECT_EQ(b.format, t.format);
    EXPECT_EQ(b.station, a.station);
    EXPECT_EQ(b.device, a.device);
    ASSERT_EQ(b.analog.size(), a.analog.size());
    for (std::size_t c = 0; c < a.analog.size(); ++c) {
        EXPECT_EQ(b.analog[c].name, a.analog[c].name);
        EXPECT_EQ(b.analog[c].phase, a.analog[c].phase);
        EXPECT_EQ(b.analog[c].circuit, a.analog[c].circuit);
        EXPECT_EQ(b.analog[c].unit, a.analog[c].unit);
        EXPECT_EQ(b.analog[c].skewMicroseconds, a.analog[c].skewMicroseconds);
        EXPECT_EQ(b.analog[c].primary, a.analog[c].primary);
        EXPECT_EQ(b.analog[c].secondary, a.analog[c].secondary);
        EXPECT_EQ(b.analog[c].scaling, a.analog[c].scaling);
        EXPECT_EQ(b.analog[c].scalingGiven, a.analog[c].scalingGiven) << a.analog[c].name;
    }
    ASSERT_EQ(b.status.size(), a.status.size());
    for (std::size_t s = 0; s < a.status.size(); ++s) {
        EXPECT_EQ(b.status[s].name, a.status[s].name);
        EXPECT_EQ(b.status[s].circuit, a.status[s].circuit);
        EXPECT_EQ(b.status[s].normalState, a.status[s].normalState);
    }
    EXPECT_EQ(b.nominalFrequency, a.nominalFrequency);
    ASSERT_EQ(b.rates.size(), a.rates.size());
    for (std::size_t r = 0; r < a.rates.size(); ++r) {
        EXPECT_EQ(b.rates[r].rateHz, a.rates[r].rateHz);
        EXPECT_EQ(b.rates[r].lastSample, a.rates[r].lastSample);
    }
    EXPECT_EQ(b.start.isoText(), a.start.isoText());
    EXPECT_EQ(b.trigger.isoText(), a.trigger.isoText());
    EXPECT_EQ(b.timeMultiplier, a.timeMultiplier);

    // The 16-bit steps of the record fit every format: nothing is lost.
    ASSERT_EQ(copy.size(), source.size());
    for (std::size_t n = 0; n < source.size(); ++n) {
        EXPECT_EQ(copy.seconds[n], source.seconds[n]);
        EXPECT_EQ(copy.timestamps[n], source.timestamps[n]);
        for (std::size_t c = 0; c < source.analog.size(); ++c) {
            EXPECT_TRUE(sameValue(copy.analog[c][n], source.analog[c][n]))
                << "channel " << c << " sample " << n + 1 << ": " << copy.analog[c][n] << " for "
                << source.analog[c][n];
        }
        for (std::size_t s = 0; s < source.status.size(); ++s) {
            EXPECT_EQ(copy.status[s][n], source.status[s][n]);
        }
    }
    ASSERT_TRUE(copy.information.has_value());
    EXPECT_EQ(*copy.information, *source.information);
    ASSERT_TRUE(copy.header.has_value());
    if (t.revision == 2013) {
        EXPECT_EQ(b.timeCode, a.timeCode);
        EXPECT_EQ(b.localCode, a.localCode);
        EXPECT_EQ(b.timeQuality, a.timeQuality);
        EXPECT_EQ(*copy.header, kHeader);
        if (t.format == DataFormat::Float32) {
            ASSERT_EQ(written.notes.size(), 1U);
            EXPECT_EQ(written.notes[0].rfind("FLOAT32 does not say the steps", 0), 0U)
                << written.notes[0];
        } else {
            EXPECT_TRUE(written.notes.empty()) << written.notes.front();
        }
    } else {
        EXPECT_EQ(*copy.header, "Relais etat: trip\r\nsecond line\r\n");
        EXPECT_TRUE(b.timeCode.empty());
        ASSERT_EQ(written.notes.size(), 2U);
        EXPECT_NE(written.notes[0].find("the time code \"+1h\""), std::string::npos)
            << written.notes[0];
        EXPECT_NE(written.notes[1].find("the header holds characters beyond ASCII"),
                  std::string::npos)
            << written.notes[1];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WrittenAgain,
    ::testing::Values(Target{"r2013_ascii", 2013, DataFormat::Ascii, ".cfg"},
                      Target{"r2013_binary", 2013, DataFormat::Binary, ".cfg"},
                      Target{"r2013_binary32", 2013, DataFormat::Binary32, ".cfg"},
                      Target{"r2013_float32", 2013, DataFormat::Float32, ".cfg"},
                      Target{"r2013_ascii_combined", 2013, DataFormat::Ascii, ".cff"},
                      Target{"r2013_binary32_combined", 2013, DataFormat::Binary32, ".cff"},
                      Target{"r1999_ascii", 1999, DataFormat::Ascii, ".cfg"},
                      Target{"r1999_binary", 1999, DataFormat::Binary, ".CFG"}),
    [](const auto& row) { return std::string(row.param.name); });

// --- the steps each channel is written in -----------------------------------

struct ScaleCase {
    const char* name;
    DataFormat recorded;
    double a;
    double b;
    double peak;  ///< the values swing ±peak around `centre`
    double centre;
    DataFormat written;
    bool keepsOwnSteps;
    const char* note = "";  ///< the start of the one note expected; "" for none
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) {
    return out << c.name;
}

constexpr const char* kRescaled = "channel IA: written in steps of";

class ChannelSteps : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ChannelSteps, AreTheChannelsOwnOrTheFinestTheFormatAllows) {
    const ScaleCase& c = GetParam();
    RecordContent content;
    content.config = dated();
    content.config.format = c.recorded;
    content.config.rates = {{1000.0, 200}};
    AnalogChannel channel;
    channel.name = "IA";
    channel.unit = "A";
    channel.multiplier = c.a;
    channel.offset = c.b;
    channel.primary = 1.0;
    channel.secondary = 1.0;
    content.config.analog = {channel};
    content.analog.assign(1, {});
    for (std::size_t n = 0; n < 200; ++n) {
        content.seconds.push_back(static_cast<double>(n) / 1000.0);
        content.timestamps.push_back(static_cast<std::int64_t>(n) * 1000);
        double v = c.centre + c.peak * std::sin(0.3 * static_cast<double>(n));
        if (c.recorded == DataFormat::Float32) {
            v = c.a * static_cast<double>(static_cast<float>((v - c.b) / c.a)) + c.b;
        } else {
            v = c.a * std::round((v - c.b) / c.a) + c.b;
        }
        content.analog[0].push_back(n == 9 ? std::nan("") : v);
    }
    WriteOptions options;
    options.format = c.written;
    const EncodedRecord encoded = encodeRecord(content, options);
    const AnalogChannel& w = encoded.analog[0];

    TempDir dir;
    writeFilesWhole(
        {{dir.path() + "/x.cfg", encoded.configuration}, {dir.path() + "/x.dat", encoded.data}});
    const RecordContent back = contentOf(dir.path() + "/x.cfg");
    double worst = 0.0;
    for (std::size_t n = 0; n < 200; ++n) {
        ASSERT_EQ(std::isnan(back.analog[0][n]), n == 9) << "sample " << n + 1;
        if (n != 9) {
            worst = std::max(worst, std::abs(back.analog[0][n] - content.analog[0][n]));
        }
    }
    // A FLOAT32 copy of whole steps also says that the steps are gone.
    std::vector<std::string> notes = encoded.notes;
    if (c.written == DataFormat::Float32 && c.recorded != DataFormat::Float32) {
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().rfind("FLOAT32 does not say the steps", 0), 0U) << notes.back();
        notes.pop_back();
    }
    if (std::string(c.note).empty()) {
        EXPECT_TRUE(notes.empty()) << notes.front();
    } else {
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_EQ(notes[0].rfind(c.note, 0), 0U) << notes[0];
    }
    if (c.keepsOwnSteps) {
        EXPECT_EQ(w.multiplier, c.a);
        EXPECT_EQ(w.offset, c.b);
        if (c.written != DataFormat::Float32) {
            EXPECT_EQ(worst, 0.0);
        }
    } else {
        // The whole range spans the values: the finest step the format allows.
        const double range = c.written == DataFormat::Binary  ? 32767.0
                             : c.written == DataFormat::Ascii ? 99998.0
                                                              : 2147483647.0;
        double low = 1e300;
        double high = -1e300;
        for (const double v : content.analog[0]) {
            if (!std::isnan(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        EXPECT_DOUBLE_EQ(w.multiplier, (high - low) / 2 / range);
        EXPECT_DOUBLE_EQ(w.offset, (high + low) / 2);
        EXPECT_LE(worst, w.multiplier / 2 * (1 + 1e-9));
        EXPECT_NEAR(std::max(std::abs(w.minimum), std::abs(w.maximum)), range, 1.0);
    }
    if (c.written == DataFormat::Float32) {
        EXPECT_LE(worst, 1e-7 * (c.peak + std::abs(c.centre)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ChannelSteps,
    ::testing::Values(ScaleCase{"binary_in_binary32", DataFormat::Binary, 0.01, 0.0, 300.0, 0.0,
                                DataFormat::Binary32, true},
                      ScaleCase{"binary_in_ascii", DataFormat::Binary, 0.01, 0.0, 300.0, 0.0,
                                DataFormat::Ascii, true},
                      ScaleCase{"binary32_in_binary", DataFormat::Binary32, 1e-6, 0.0, 2000.0, 0.0,
                                DataFormat::Binary, false, kRescaled},
                      ScaleCase{"binary32_in_ascii", DataFormat::Binary32, 1e-6, 0.0, 2000.0, 0.0,
                                DataFormat::Ascii, false, kRescaled},
                      ScaleCase{"float32_in_binary32", DataFormat::Float32, 1.0, 0.0, 40000.0, 0.0,
                                DataFormat::Binary32, false, kRescaled},
                      // A direct current with a ripple: the steps go to the ripple.
                      ScaleCase{"offset_signal_in_binary", DataFormat::Float32, 1.0, 0.0, 2.0,
                                110.0, DataFormat::Binary, false, kRescaled},
                      ScaleCase{"binary32_in_float32", DataFormat::Binary32, 1e-6, 0.5, 2000.0, 0.0,
                                DataFormat::Float32, true,
                                "channel IA: FLOAT32 holds about seven digits"}),
    [](const auto& row) { return std::string(row.param.name); });

// --- text --------------------------------------------------------------------

RecordContent namedContent(const std::string& station, const std::string& channel) {
    RecordContent content;
    content.config = dated();
    content.config.station = station;
    content.config.device = "R1";
    content.config.rates = {{1000.0, 1}};
    AnalogChannel a;
    a.name = channel;
    a.unit = "A";
    a.primary = 1.0;
    a.secondary = 1.0;
    content.config.analog = {a};
    content.config.status = {{1, "52A", "", "Bay 1", 0}};
    content.seconds = {0.0};
    content.timestamps = {0};
    content.analog = {{1.0}};
    content.status = {{1}};
    return content;
}

TEST(TextFields, TakeTheRevisionsCharactersAndSayWhatChanged) {
    TempDir dir;
    const RecordContent content =
        namedContent("Esta\xC3\xA7\xC3\xA3o Nord", "Ia\xE5\xAF\xB9\xE4\xBE\xA7");
    WriteOptions options;
    options.format = DataFormat::Binary;
    options.revision = 1999;
    const WrittenRecord old = writeRecord(content, dir.path() + "/old.cfg", options);
    const RecordConfig oldBack = openRecord(dir.path() + "/old.cfg").config;
    EXPECT_EQ(oldBack.station, "Estacao Nord");
    EXPECT_EQ(oldBack.analog[0].name, "Ia??");
    ASSERT_EQ(old.notes.size(), 1U);
    EXPECT_NE(old.notes[0].find("2 fields held characters beyond ASCII"), std::string::npos)
        << old.notes[0];
    EXPECT_NE(old.notes[0].find("\"Ia\xE5\xAF\xB9\xE4\xBE\xA7\" as \"Ia??\""), std::string::npos)
        << old.notes[0];

    options.revision = 2013;
    const WrittenRecord current = writeRecord(content, dir.path() + "/new.cfg", options);
    const RecordConfig newBack = openRecord(dir.path() + "/new.cfg").config;
    EXPECT_EQ(newBack.station, content.config.station);
    EXPECT_EQ(newBack.analog[0].name, content.config.analog[0].name);
    EXPECT_TRUE(current.notes.empty());

    // A comma in a name would split its line.
    RecordContent comma = namedContent("A,B", "I,A");
    const WrittenRecord split = writeRecord(comma, dir.path() + "/comma.cfg", options);
    const RecordConfig commaBack = openRecord(dir.path() + "/comma.cfg").config;
    EXPECT_EQ(commaBack.station, "A,B");
    EXPECT_EQ(commaBack.analog[0].name, "I;A");
    EXPECT_EQ(split.notes.size(), 1U);
}

// --- what is refused ---------------------------------------------------------

struct Refusal {
    const char* name;
    int revision;
    DataFormat format;
    const char* file;
    const char* message;  ///< after the folder
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithAMessageAndNoFile) {
    const Refusal& r = GetParam();
    TempDir dir;
    WriteOptions options;
    options.revision = r.revision;
    options.format = r.format;
    try {
        writeRecord(namedContent("S", "IA"), dir.path() + "/" + r.file, options);
        ADD_FAILURE() << "written";
    } catch (const WriteError& error) {
        std::string message = error.what();
        const auto at = message.find(dir.path() + "/");
        if (at != std::string::npos) {
            message.erase(at, dir.path().size() + 1);
        }
        EXPECT_EQ(message, r.message);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, Refused,
    ::testing::Values(Refusal{"float32_in_1999", 1999, DataFormat::Float32, "x.cfg",
                              "FLOAT32 is a 2013 data format; a 1999 record is ASCII or BINARY"},
                      Refusal{"binary32_in_1999", 1999, DataFormat::Binary32, "x.cfg",
                              "BINARY32 is a 2013 data format; a 1999 record is ASCII or BINARY"},
                      Refusal{"combined_in_1999", 1999, DataFormat::Binary, "x.cff",
                              "x.cff: one .cff file is a 2013 form; write a .cfg for 1999"},
                      Refusal{"other_extension", 2013, DataFormat::Binary, "x.dat",
                              "x.dat: a record is written as FILE.cfg (with its .dat) or FILE.cff"},
                      Refusal{"no_such_revision", 2001, DataFormat::Ascii, "x.cfg",
                              "there is no revision 2001 (1991, 1999 or 2013)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WritingSafely, NeverReplacesTheRecordRead) {
    TempDir dir;
    const std::string path = writeSource(dir.path());
    const RecordContent source = contentOf(path);
    const std::string config = bytesOf(path);
    const std::string data = bytesOf(dir.path() + "/source.dat");
    for (const char* target : {"/source.cfg", "/./source.cfg"}) {
        try {
            writeRecord(source, dir.path() + target, {});
            ADD_FAILURE() << "written over " << target;
        } catch (const WriteError& error) {
            EXPECT_NE(std::string(error.what()).find("is a file of the record being read"),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(bytesOf(path), config);
    EXPECT_EQ(bytesOf(dir.path() + "/source.dat"), data);
}

TEST(WritingSafely, LeavesTheOldRecordWhereAFileCannotBeReplaced) {
    TempDir dir;
    const RecordContent source = contentOf(writeSource(dir.path()));
    const std::string out = dir.path() + "/out.cfg";
    writeBytes(out, "an earlier record");
    // A folder where the data should go: nothing can be renamed over it.
    fs::create_directory(dir.path() + "/out.dat");
    EXPECT_THROW(writeRecord(source, out, {}), WriteError);
    EXPECT_EQ(bytesOf(out), "an earlier record");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos)
            << entry.path();
    }
}

// --- cut and picked ------------------------------------------------------------

TEST(CutRecords, StartWhereTheirFirstSampleIsAndKeepTheirRates) {
    TempDir dir;
    const RecordContent source = contentOf(writeSource(dir.path()));
    // Samples 21 to 40: five at 4 kHz, fifteen at 2 kHz.
    const RecordContent cut = samplesBetween(source, source.seconds[20], source.seconds[39], "f");
    ASSERT_EQ(cut.size(), 20U);
    ASSERT_EQ(cut.config.rates.size(), 2U);
    EXPECT_EQ(cut.config.rates[0].lastSample, 5U);
    EXPECT_EQ(cut.config.rates[1].lastSample, 20U);
    EXPECT_EQ(cut.config.start.isoText(), "2011-03-24T12:30:00.005000");
    EXPECT_EQ(cut.config.trigger.isoText(), source.config.trigger.isoText());

    const std::string out = dir.path() + "/cut.cff";
    writeRecord(cut, out, {});
    const RecordContent back = contentOf(out);
    ASSERT_EQ(back.size(), 20U);
    for (std::size_t n = 0; n < 20; ++n) {
        EXPECT_NEAR(back.seconds[n], source.seconds[20 + n] - source.seconds[20], 1e-12);
        EXPECT_EQ(back.timestamps[n], source.timestamps[20 + n] - source.timestamps[20]);
        EXPECT_TRUE(sameValue(back.analog[2][n], source.analog[2][20 + n]));
        EXPECT_EQ(back.status[17][n], source.status[17][20 + n]);
    }
    try {
        samplesBetween(source, 1.0, 2.0, "f.cfg");
        ADD_FAILURE() << "cut to nothing";
    } catch (const RecordError& error) {
        EXPECT_STREQ(error.what(),
                     "f.cfg: no sample lies between 1 s and 2 s (the samples run from 0 to "
                     "0.02325 s)");
    }
}

TEST(PickedChannels, AreTheNamedAnalogAndStatusChannelsInTheRecordsOrder) {
    TempDir dir;
    const RecordContent source = contentOf(writeSource(dir.path()));
    const RecordContent picked = channelsNamed(source, {"s2", "VC", " IA "}, "f");
    ASSERT_EQ(picked.config.analog.size(), 2U);
    EXPECT_EQ(picked.config.analog[0].name, "IA");
    EXPECT_EQ(picked.config.analog[1].name, "VC");
    ASSERT_EQ(picked.config.status.size(), 1U);
    EXPECT_EQ(picked.config.status[0].name, "S2");
    EXPECT_EQ(picked.status[0], source.status[1]);
    EXPECT_TRUE(sameValue(picked.analog[1][3], source.analog[2][3]));

    const std::string out = dir.path() + "/picked.cfg";
    writeRecord(picked, out, {});
    EXPECT_EQ(openRecord(out).config.status.size(), 1U);
    try {
        channelsNamed(source, {"IX"}, "f.cfg");
        ADD_FAILURE() << "picked a channel the record lacks";
    } catch (const RecordError& error) {
        EXPECT_STREQ(error.what(), "f.cfg: no channel is called \"IX\"");
    }
}

// --- the calendar a cut moves the start on ----------------------------------------

TEST(Calendar, CountsNanosecondsAcrossDaysAndLeapYearsAndReadsTimeCodes) {
    const DateTime leapDay{2024, 2, 29, 23, 59, 59, 999999, 6, true, {}, {}};
    const auto at = nanosecondsOf(leapDay);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(dateTimeAt(*at + 1000, 6).isoText(), "2024-03-01T00:00:00.000000");
    EXPECT_EQ(dateTimeAt(*at, 9).isoText(), "2024-02-29T23:59:59.999999000");
    EXPECT_EQ(dateTimeAt(*at + 500, 6).isoText(), "2024-03-01T00:00:00.000000");
    EXPECT_EQ(dateTimeAt(0, 3).isoText(), "1970-01-01T00:00:00.000");
    EXPECT_FALSE(nanosecondsOf({2023, 2, 29, 0, 0, 0, 0, 6, true, {}, {}}).has_value());
    EXPECT_FALSE(nanosecondsOf({2023, 1, 1, 0, 0, 0, 0, 6, false, {}, {}}).has_value());

    const std::pair<const char*, std::optional<int>> codes[] = {{"+1h", 3600},
                                                                {"-5h30", -19800},
                                                                {"+10", 36000},
                                                                {"0", 0},
                                                                {"Z", 0},
                                                                {" -3 ", -10800},
                                                                {"", std::nullopt},
                                                                {"+1h7", 4020},
                                                                {"UTC", std::nullopt},
                                                                {"+15", std::nullopt}};
    for (const auto& [code, seconds] : codes) {
        EXPECT_EQ(timeCodeSeconds(code), seconds) << code;
    }
}

}  // namespace
}  // namespace trivane::comtrade
