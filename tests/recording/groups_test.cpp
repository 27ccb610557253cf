// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "comtrade/record_error.h"
#include "recording/groups.h"

namespace trivane::recording {
namespace {

struct Channel {
    const char* name;
    const char* phase = "";
    const char* unit = "";
    const char* circuit = "";
};

comtrade::RecordConfig configWith(const std::vector<Channel>& channels) {
    comtrade::RecordConfig config;
    for (const Channel& c : channels) {
        comtrade::AnalogChannel analog;
        analog.name = c.name;
        analog.phase = c.phase;
        analog.unit = c.unit;
        analog.circuit = c.circuit;
        config.analog.push_back(analog);
    }
    return config;
}

struct GroupCase {
    const char* name;
    std::vector<Channel> channels;
    /// "name:quantity:a,b,c" per expected group
    std::vector<std::string> groups;
};

std::string describe(const ChannelGroup& g) {
    return g.name + ":" + (g.quantity == Quantity::Current ? "I" : "V") + ":" +
           std::to_string(g.channels[0]) + "," + std::to_string(g.channels[1]) + "," +
           std::to_string(g.channels[2]);
}

class GroupFinding : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupFinding, FindsTheThreePhaseGroups) {
    const GroupCase& c = GetParam();
    std::vector<std::string> found;
    for (const ChannelGroup& g : findGroups(configWith(c.channels), "r.cfg")) {
        found.push_back(describe(g));
    }
    EXPECT_EQ(found, c.groups);
}

INSTANTIATE_TEST_SUITE_P(
    Names, GroupFinding,
    ::testing::Values(
        GroupCase{"plain", {{"IA"}, {"IB"}, {"IC"}, {"IN"}}, {"I:I:0,1,2"}},
        GroupCase{"lower_case_out_of_order", {{"Ic"}, {"Ia"}, {"Ib"}}, {"I:I:1,2,0"}},
        GroupCase{"underscore", {{"I_A"}, {"I_B"}, {"I_C"}}, {"I:I:0,1,2"}},
        GroupCase{"units_in_brackets",
                  {{"VA(kV)"}, {"VB(kV)"}, {"VC(kV)"}, {"IA (A)"}, {"IB (A)"}, {"IC (A)"}},
                  {"V:V:0,1,2", "I:I:3,4,5"}},
        GroupCase{"two_sets_by_suffix",
                  {{"IAW"}, {"IBW"}, {"ICW"}, {"IAX"}, {"IBX"}, {"ICX"}, {"VAY"}, {"VBY"}, {"VCY"}},
                  {"IW:I:0,1,2", "IX:I:3,4,5", "VY:V:6,7,8"}},
        GroupCase{"prefixed_names",
                  {{"Line1 IA"}, {"Line1 IB"}, {"Line1 IC"}, {"3I0"}},
                  {"Line1 I:I:0,1,2"}},
        GroupCase{"iec_u_for_voltage", {{"UA"}, {"UB"}, {"UC"}}, {"U:V:0,1,2"}},
        GroupCase{"from_phase_field_and_unit",
                  {{"CH1", "A", "kV", "BUS"}, {"CH2", "B", "kV", "BUS"}, {"CH3", "C", "kV", "BUS"}},
                  {"V BUS:V:0,1,2"}},
        GroupCase{
            "incomplete_group_left_out", {{"IA"}, {"IB"}, {"IC"}, {"VA"}, {"VB"}}, {"I:I:0,1,2"}},
        // The names engineers use outside North America.
        GroupCase{"il1_il2_il3_and_ul1_ul2_ul3",
                  {{"UL1"}, {"UL2"}, {"UL3"}, {"IL1"}, {"IL2"}, {"IL3"}},
                  {"U:V:0,1,2", "I:I:3,4,5"}},
        GroupCase{"l1_l2_l3_by_their_unit",
                  {{"L1", "", "kV"},
                   {"L2", "", "kV"},
                   {"L3", "", "kV"},
                   {"L1", "", "A"},
                   {"L2", "", "A"},
                   {"L3", "", "A"}},
                  {"V:V:0,1,2", "I:I:3,4,5"}},
        GroupCase{"r_s_t",
                  {{"IR"}, {"IS"}, {"IT"}, {"R", "", "V"}, {"S", "", "V"}, {"T", "", "V"}},
                  {"I:I:0,1,2", "V:V:3,4,5"}},
        GroupCase{"u_v_w",
                  {{"IU"}, {"IV"}, {"IW"}, {"U", "", "kV"}, {"V", "", "kV"}, {"W", "", "kV"}},
                  {"I:I:0,1,2", "V:V:3,4,5"}},
        GroupCase{"lower_case_a_b_c_by_their_unit",
                  {{"a", "", "A"}, {"b", "", "A"}, {"c", "", "A"}},
                  {"I:I:0,1,2"}},
        GroupCase{"ia_and_ua",
                  {{"Ua"}, {"Ub"}, {"Uc"}, {"Ia"}, {"Ib"}, {"Ic"}},
                  {"U:V:0,1,2", "I:I:3,4,5"}},
        GroupCase{"phase_field_l1",
                  {{"CH1", "L1", "A", "F1"}, {"CH2", "L2", "A", "F1"}, {"CH3", "L3", "A", "F1"}},
                  {"I F1:I:0,1,2"}},
        GroupCase{"alphabets_do_not_mix",
                  {{"IA"}, {"IL2"}, {"IT"}, {"VA"}, {"VB"}, {"VC"}},
                  {"V:V:3,4,5"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GroupFinding, WithoutACompleteGroupSaysWhatItFound) {
    try {
        findGroups(configWith({{"IA"}, {"IB"}, {"3I0"}, {"VC"}}), "r.cfg");
        FAIL() << "found a group";
    } catch (const comtrade::RecordError& error) {
        EXPECT_STREQ(error.what(),
                     "r.cfg: no complete three-phase group of channels; found IA (current, phase "
                     "A), IB (current, phase B), VC (voltage, phase C)");
    }
}

TEST(GroupFinding, NamedChannelsFormAGroupAndUnknownNamesAreErrors) {
    const comtrade::RecordConfig config = configWith({{"X1"}, {"X2"}, {"X3 "}});
    const ChannelGroup group = namedGroup(config, "r.cfg", Quantity::Current, {"X3", "x1", "X2"});
    EXPECT_EQ(describe(group), "I:I:2,0,1");
    EXPECT_THROW(namedGroup(config, "r.cfg", Quantity::Voltage, {"X1", "X2", "X4"}),
                 comtrade::RecordError);
}

}  // namespace
}  // namespace trivane::recording
