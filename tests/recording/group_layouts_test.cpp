// SPDX-License-Identifier: GPL-3.0-or-later
// Records written in the channel layouts other devices use and read back, so
// that a run's groups and what it says it left out are held to each layout's
// names, phase fields, units and circuit fields as the reader gives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comtrade/record.h"
#include "record_writer.h"
#include "recording/estimate_run.h"
#include "temp_dir.h"

namespace trivane::recording {
namespace {

struct LayoutChannel {
    const char* name;
    const char* phase;
    const char* unit;
    const char* circuit;
};

struct LayoutCase {
    const char* name;
    int revision;
    std::vector<LayoutChannel> channels;
    /// "name: channel, channel, channel" per group
    std::vector<std::string> groups;
    std::vector<std::string> warnings;
};

class RecordLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayouts, GroupAsTheirChannelsSay) {
    const LayoutCase& c = GetParam();
    std::vector<testing::SineChannel> sines;
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const LayoutChannel& channel = c.channels[i];
        testing::WriterChannel written;
        written.name = channel.name;
        written.phase = channel.phase;
        written.unit = channel.unit;
        written.circuit = channel.circuit;
        sines.push_back({written, {1.0, -120.0 * static_cast<double>(i % 3)}});
    }
    testing::WriterRecord record = testing::sineRecord(sines, 50.0, testing::evenTimes(1000.0, 100),
                                                       comtrade::DataFormat::Ascii);
    testing::WriterOptions options;
    options.revision = c.revision;
    options.format = comtrade::DataFormat::Ascii;
    options.omitYear = c.revision == 1991;
    options.rates = {{1000.0, record.values.size()}};
    testing::TempDir dir;
    const comtrade::RecordSource source =
        comtrade::openRecord(testing::writeRecord(dir.path(), "layout", record, options));
    const EstimateRun run(source, {});
    std::vector<std::string> groups;
    for (const ChannelGroup& group : run.groups()) {
        std::string text = group.name + ":";
        for (const std::size_t channel : group.channels) {
            text += (text.back() == ':' ? " " : ", ") + source.config.analog[channel].name;
        }
        groups.push_back(text);
    }
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(run.warnings(), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, RecordLayouts,
    ::testing::Values(
        LayoutCase{"phase_words_and_circuits_repeating_the_names",
                   1991,
                   {{"I Phase A", "A", "A", "I Phase A"},
                    {"I Phase B", "B", "A", "I Phase B"},
                    {"I Phase C", "C", "A", "I Phase C"},
                    {"V Phase A", "A", "V", "V Phase A"},
                    {"V Phase B", "B", "V", "V Phase B"},
                    {"V Phase C", "C", "V", "V Phase C"}},
                   {"I: I Phase A, I Phase B, I Phase C", "V: V Phase A, V Phase B, V Phase C"},
                   {}},
        LayoutCase{"numbered_circuits_and_voltages_between_phases",
                   1999,
                   {{"I L1", "", "A", "1"},
                    {"I L2", "", "A", "2"},
                    {"I L3", "", "A", "3"},
                    {"I LN", "", "A", "4"},
                    {"V L1E", "", "V", "5"},
                    {"V L2E", "", "V", "6"},
                    {"V L3E", "", "V", "7"},
                    {"v AB", "", "V", "105"},
                    {"v BC", "", "V", "106"},
                    {"v CA", "", "V", "107"}},
                   {"I: I L1, I L2, I L3", "VE: V L1E, V L2E, V L3E"},
                   {}},
        LayoutCase{"circuits_per_group_with_direct_currents",
                   2013,
                   {{"220kV母线_Ua", "A", "V", "220kV母线U"},
                    {"220kV母线_Ub", "B", "V", "220kV母线U"},
                    {"220kV母线_Uc", "C", "V", "220kV母线U"},
                    {"220kV母线_3U0", "N", "V", "220kV母线U"},
                    {"220kV hh1x_211开关_Ia", "A", "A", "hh1x"},
                    {"220kV hh1x_211开关_Ib", "B", "A", "hh1x"},
                    {"220kV hh1x_211开关_Ic", "C", "A", "hh1x"},
                    {"220kV hh1x_211开关_3I0", "N", "A", "hh1x"},
                    {"#3充电柜直流1+", "A", "V", "直流1+"},
                    {"#3充电柜直流1-", "B", "V", "直流1+"},
                    {"直流2+", "C", "V", "直流1+"},
                    {"直流2-", "N", "V", "直流1+"}},
                   {"220kV母线_U: 220kV母线_Ua, 220kV母线_Ub, 220kV母线_Uc",
                    "220kV hh1x_211开关_I: 220kV hh1x_211开关_Ia, 220kV hh1x_211开关_Ib, 220kV "
                    "hh1x_211开关_Ic"},
                   {"channels #3充电柜直流1+, #3充电柜直流1-, 直流2+ were left out of every group: "
                    "they are direct-current channels"}},
        LayoutCase{"a_relay_s_computed_channels_beside_its_samples",
                   2013,
                   {{"IA", "", "A", ""},
                    {"IB", "", "A", ""},
                    {"IC", "", "A", ""},
                    {"VA", "", "kV", ""},
                    {"VB", "", "kV", ""},
                    {"VC", "", "kV", ""},
                    {"SRC 1  Vag Mag", "", "kV", ""},
                    {"SRC 1  Vbg Mag", "", "kV", ""},
                    {"SRC 1  Vcg Mag", "", "kV", ""},
                    {"SRC 1  Vag Angle", "", "deg", ""},
                    {"SRC 1  Vbg Angle", "", "deg", ""},
                    {"SRC 1  Vcg Angle", "", "deg", ""},
                    {"FREQ", "", "Hz", ""},
                    {"VDC", "", "V", ""}},
                   {"I: IA, IB, IC", "V: VA, VB, VC"},
                   {"channels SRC 1  Vag Mag, SRC 1  Vbg Mag, SRC 1  Vcg Mag, SRC 1  Vag Angle, "
                    "SRC 1  Vbg Angle, SRC 1  Vcg Angle were left out of every group: they hold "
                    "computed values, not samples"}},
        LayoutCase{"a_device_s_input_numbers_in_front",
                   1999,
                   {{"F1-IA", "", "A", ""},
                    {"F2-IB", "", "A", ""},
                    {"F3-IC", "", "A", ""},
                    {"F4-VA", "", "V", ""},
                    {"F5-VB", "", "V", ""},
                    {"F6-VC", "", "V", ""}},
                   {"I: F1-IA, F2-IB, F3-IC", "V: F4-VA, F5-VB, F6-VC"},
                   {}},
        LayoutCase{"a_simulation_s_branches_and_nodes",
                   1999,
                   {{"SBUS A 25   A I-branch", "A", "A", ""},
                    {"SBUS B 25   B I-branch", "B", "A", ""},
                    {"SBUS C 25   C I-branch", "C", "A", ""},
                    {"FLT  A       I-branch", "A", "A", ""},
                    {"FLT  B       I-branch", "B", "A", ""},
                    {"FLT  C       I-branch", "C", "A", ""},
                    {"SBUS A       V-node", "A", "V", ""},
                    {"SBUS B       V-node", "B", "V", ""},
                    {"SBUS C       V-node", "C", "V", ""}},
                   {"SBUS 25 I-branch: SBUS A 25   A I-branch, SBUS B 25   B I-branch, SBUS C 25   "
                    "C I-branch",
                    "FLT I-branch: FLT  A       I-branch, FLT  B       I-branch, FLT  C       "
                    "I-branch",
                    "SBUS V-node: SBUS A       V-node, SBUS B       V-node, SBUS C       V-node"},
                   {}},
        LayoutCase{"the_same_names_on_two_circuits",
                   1999,
                   {{"IA", "", "A", "W1"},
                    {"IB", "", "A", "W1"},
                    {"IC", "", "A", "W1"},
                    {"IA", "", "A", "W2"},
                    {"IB", "", "A", "W2"},
                    {"IC", "", "A", "W2"},
                    {"VA", "", "V", "W1"},
                    {"VB", "", "V", "W1"}},
                   {"I W1: IA, IB, IC", "I W2: IA, IB, IC"},
                   {"channels VA, VB were left out of every group: they lack phase C"}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trivane::recording
