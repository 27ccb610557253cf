// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "comtrade/record.h"
#include "comtrade/record_error.h"
#include "record_writer.h"
#include "temp_dir.h"

// Damaged records: each row breaks one thing in a good record and expects the
// reader to say exactly where and what, never to crash or read past the end.

namespace trivane::comtrade {
namespace {

using recording::testing::TempDir;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

struct Damage {
    const char* name;
    DataFormat format;
    void (*damage)(std::string& cfg, std::string& dat);
    const char* file;    ///< "cfg" or "dat": which file the message names
    std::string reason;  ///< the message after "<path>:"
};

// The good record: 2013, 2 analog + 1 status channel, 5 samples at 1000 Hz.
void writeGood(const std::string& dir, DataFormat format) {
    recording::testing::WriterRecord record;
    record.analog = {{"IA", "A", "A", 0.5, 0.0}, {"IB", "B", "A", 0.5, 0.0}};
    record.status = {"TRIP"};
    for (int n = 0; n < 5; ++n) {
        record.values.push_back({1.0 * n, -2.0 * n});
        record.statusValues.push_back({n % 2});
        record.timestamps.push_back(n * 1000);
    }
    recording::testing::WriterOptions options;
    options.format = format;
    options.rates = {{1000.0, 5}};
    recording::testing::writeRecord(dir, "rec", record, options);
}

void writeDamaged(const std::string& dir, const Damage& d) {
    writeGood(dir, d.format);
    std::string cfg = readFile(dir + "/rec.cfg");
    std::string dat = readFile(dir + "/rec.dat");
    d.damage(cfg, dat);
    writeFile(dir + "/rec.cfg", cfg);
    writeFile(dir + "/rec.dat", dat);
}

class DamagedRecord : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRecord, IsReportedWithItsPlace) {
    const Damage& d = GetParam();
    TempDir dir;
    writeDamaged(dir.path(), d);
    try {
        const RecordSource source = openRecord(dir.path() + "/rec.cfg");
        RecordReader reader(source, ValueBasis::AsRecorded);
        SampleBlock block;
        while (reader.read(block, 2)) {
        }
        FAIL() << "read without an error";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()), dir.path() + "/rec." + d.file + ":" + d.reason);
    }
}

// The analysis decodes the chosen channels only; damage must be reported
// there exactly as above.
TEST_P(DamagedRecord, IsReportedAlikeWhenOnlySomeChannelsAreRead) {
    const Damage& d = GetParam();
    TempDir dir;
    writeDamaged(dir.path(), d);
    try {
        const RecordSource source = openRecord(dir.path() + "/rec.cfg");
        RecordReader reader(source, ValueBasis::AsRecorded);
        ChannelBlock block;
        while (reader.readChannels(block, {source.config.analog.size() - 1}, 2)) {
        }
        FAIL() << "read without an error";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()), dir.path() + "/rec." + d.file + ":" + d.reason);
    }
}

const Damage kDamages[] = {
    {"total_count_disagrees", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "3,2A,1D", "4,2A,1D"); }, "cfg",
     "2: total 4 is not 2 analog + 1 status channels"},
    {"huge_channel_count_meets_the_next_line", DataFormat::Binary,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, "3,2A,1D", "4000000001,4000000000A,1D");
     },
     "cfg", "5: analog channel: expected 10 or 13 fields, found 5"},
    {"huge_channel_count_runs_out_of_lines", DataFormat::Binary,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, "3,2A,1D", "4000000001,4000000000A,1D");
         cfg.resize(cfg.find("1,IA"));
     },
     "cfg", "3: the configuration ends before an analog channel line"},
    {"channel_counts_whose_sum_overflows", DataFormat::Ascii,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, "3,2A,1D", "3,3A,9223372036854775807D");
     },
     "cfg", "2: total 3 is not 3 analog + 9223372036854775807 status channels"},
    {"negative_total_that_an_overflowing_sum_would_meet", DataFormat::Ascii,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, "3,2A,1D", "-9223372036854775807,2A,9223372036854775807D");
     },
     "cfg", "2: total -9223372036854775807 is not 2 analog + 9223372036854775807 status channels"},
    {"count_without_letter", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "3,2A,1D", "3,2,1D"); }, "cfg",
     "2: channel count \"2\" does not end in A"},
    {"analog_line_short", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "2,IB,B,LINE1,A,", "2,IB,B,A,"); },
     "cfg", "4: analog channel: expected 10 or 13 fields, found 12"},
    {"multiplier_not_a_number", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "A,0.5,", "A,x5,"); }, "cfg",
     "3: multiplier a \"x5\" is not a number"},
    {"scaling_flag_unknown", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "32767,1,1,P", "32767,1,1,X"); }, "cfg",
     "3: primary/secondary flag \"X\" is neither P nor S"},
    {"status_state_not_binary", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "TRIP,,LINE1,0", "TRIP,,LINE1,7"); },
     "cfg", "5: normal state 7 is neither 0 nor 1"},
    {"negative_rate_count", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "\n1\n1000", "\n-1\n1000"); }, "cfg",
     "7: negative number of sampling rates"},
    {"rate_zero", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "1000,5", "0,5"); }, "cfg",
     "8: sampling rate 0 is not positive"},
    {"many_rates_meet_the_start_time", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "\n1\n1000", "\n999999999\n1000"); },
     "cfg", "9: sampling rate \"24/03/2011\" is not a number"},
    {"format_unknown", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "\nASCII\n", "\nBCD\n"); }, "cfg",
     "11: data file type \"BCD\" is not ASCII, BINARY, BINARY32 or FLOAT32"},
    {"nul_byte_in_the_revision_year", DataFormat::Ascii,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, ",2013\n",
                     std::string(",20\0"
                                 "13\n",
                                 7));
     },
     "cfg", "1: unknown revision year \"20\\x0013\" (1991, 1999 or 2013)"},
    {"configuration_cut_short", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { cfg.resize(cfg.find("1000,5")); }, "cfg",
     "8: the configuration ends before a sampling rate line"},
    {"binary_data_short", DataFormat::Binary,
     [](std::string&, std::string& dat) { dat.resize(dat.size() - 3); }, "dat",
     " sample 5: the data ends after 4 of the 5 samples the configuration declares, at 0.003 s; "
     "what follows is not in the file"},
    {"binary_data_long", DataFormat::Binary32,
     [](std::string&, std::string& dat) { dat += "\x01\x02\x03"; }, "dat",
     " sample 6: 3 bytes of data beyond the 5 samples the configuration declares"},
    {"binary_sample_count_huge", DataFormat::Binary,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "1000,5", "1000,9000000000000000000"); },
     "dat",
     " sample 6: the data ends after 5 of the 9000000000000000000 samples the configuration "
     "declares, at 0.004 s; what follows is not in the file"},
    {"ascii_data_short", DataFormat::Ascii,
     [](std::string&, std::string& dat) { dat.resize(dat.rfind("5,")); }, "dat",
     " sample 5: the data ends after 4 of the 5 samples the configuration declares, at 0.003 s; "
     "what follows is not in the file"},
    {"ascii_data_long", DataFormat::Ascii,
     [](std::string&, std::string& dat) { dat += "6,5000,1,1,0\n"; }, "dat",
     " sample 6: data beyond the 5 samples the configuration declares"},
    {"ascii_field_missing", DataFormat::Ascii,
     [](std::string&, std::string& dat) { replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4,0"); }, "dat",
     " sample 3: expected 5 fields, found 4"},
    {"ascii_value_not_a_number", DataFormat::Ascii,
     [](std::string&, std::string& dat) { replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4,-8e,0"); },
     "dat", " sample 3: channel IB: \"-8e\" is not a number"},
    {"ascii_value_with_a_nul_byte", DataFormat::Ascii,
     [](std::string&, std::string& dat) {
         replaceOnce(dat, "3,2000,4,-8,0",
                     std::string("3,2000,4,-\0"
                                 "8,0",
                                 14));
     },
     "dat", " sample 3: channel IB: \"-\\x008\" is not a number"},
    {"ascii_scaling_beyond_the_range_of_numbers", DataFormat::Ascii,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, "2,IB,B,LINE1,A,0.5,", "2,IB,B,LINE1,A,1e308,");
     },
     "dat",
     " sample 2: channel IB: a·x + b is beyond the range of numbers (a = 1e+308, b = 0): the "
     "channel's scaling is wrong"},
    {"binary_scaling_beyond_the_range_of_numbers", DataFormat::Binary,
     [](std::string& cfg, std::string&) {
         replaceOnce(cfg, "2,IB,B,LINE1,A,0.5,", "2,IB,B,LINE1,A,1e308,");
     },
     "dat",
     " sample 2: channel IB: a·x + b is beyond the range of numbers (a = 1e+308, b = 0): the "
     "channel's scaling is wrong"},
    {"ascii_status_not_binary", DataFormat::Ascii,
     [](std::string&, std::string& dat) { replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4,-8,2"); },
     "dat", " sample 3: status channel TRIP: 2 is neither 0 nor 1"},
    // Bytes from the file are quoted so that none reaches the terminal as a
    // control: an escape sequence could clear it or retitle it.
    {"escape_in_revision_year", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, ",2013\n", ",20\x1B[2J13\n"); }, "cfg",
     "1: unknown revision year \"20\\x1B[2J13\" (1991, 1999 or 2013)"},
    {"bell_in_data_file_type", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "\nASCII\n", "\nASC\x1B]0;t\x07II\n"); },
     "cfg", "11: data file type \"ASC\\x1B]0;T\\x07II\" is not ASCII, BINARY, BINARY32 or FLOAT32"},
    // A Latin-1 byte 0x9B is the one-byte escape sequence introducer, U+009B.
    {"latin1_sequence_introducer_in_a_number", DataFormat::Ascii,
     [](std::string& cfg, std::string&) { replaceOnce(cfg, "A,0.5,", "A,0.5\x9B,"); }, "cfg",
     "3: multiplier a \"0.5\\xC2\\x9B\" is not a number"},
    {"escape_in_a_sample_value", DataFormat::Ascii,
     [](std::string&, std::string& dat) {
         replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4,-8\x1B[2J,0");
     },
     "dat", " sample 3: channel IB: \"-8\\x1B[2J\" is not a number"},
    {"escape_in_the_name_of_a_channel_with_a_bad_value", DataFormat::Ascii,
     [](std::string& cfg, std::string& dat) {
         replaceOnce(cfg, "2,IB,", "2,IB\x1B[8m,");
         replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4,x,0");
     },
     "dat", " sample 3: channel IB\\x1B[8m: \"x\" is not a number"},
    {"escape_in_the_name_of_a_status_channel", DataFormat::Ascii,
     [](std::string& cfg, std::string& dat) {
         replaceOnce(cfg, "TRIP,", "TRIP\x1B[8m,");
         replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4,-8,2");
     },
     "dat", " sample 3: status channel TRIP\\x1B[8m: 2 is neither 0 nor 1"},
    {"long_damaged_value_is_cut", DataFormat::Ascii,
     [](std::string&, std::string& dat) {
         replaceOnce(dat, "3,2000,4,-8,0", "3,2000,4," + std::string(50, 'x') + ",0");
     },
     "dat", " sample 3: channel IB: \"" + std::string(40, 'x') + "...\" is not a number"},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRecord, ::testing::ValuesIn(kDamages),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DamagedRecord, MissingDataFileIsNamed) {
    TempDir dir;
    writeGood(dir.path(), DataFormat::Ascii);
    std::filesystem::remove(dir.path() + "/rec.dat");
    try {
        openRecord(dir.path() + "/rec.cfg");
        FAIL() << "opened without its data";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()), dir.path() + "/rec.dat: the data file is missing");
    }
}

TEST(DamagedRecord, CombinedFileWhoseSectionDisagreesWithItsConfiguration) {
    TempDir dir;
    writeGood(dir.path(), DataFormat::Binary);
    const std::string cfg = readFile(dir.path() + "/rec.cfg");
    const std::string dat = readFile(dir.path() + "/rec.dat");
    writeFile(dir.path() + "/rec.cff",
              "--- file type: CFG ---\n" + cfg + "--- file type: DAT FLOAT32: 70 ---\n" + dat);
    try {
        openRecord(dir.path() + "/rec.cff");
        FAIL() << "opened a disagreeing record";
    } catch (const RecordError& error) {
        EXPECT_EQ(std::string(error.what()),
                  dir.path() +
                      "/rec.cff:16: the data section is FLOAT32, the configuration says "
                      "BINARY");
    }
}

}  // namespace
}  // namespace trivane::comtrade
