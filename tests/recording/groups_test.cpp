// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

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
    /// "reason:channels" per reason channels are left out, the phases an
    /// incomplete set lacks after the reason ("incomplete C:3,4")
    std::vector<std::string> leftOut = {};
};

std::string indices(const std::vector<std::size_t>& channels) {
    std::string out;
    for (const std::size_t c : channels) {
        out += (out.empty() ? "" : ",") + std::to_string(c);
    }
    return out;
}

std::string describe(const ChannelGroup& g) {
    return g.name + ":" + (g.quantity == Quantity::Current ? "I" : "V") + ":" +
           indices({g.channels.begin(), g.channels.end()});
}

std::string describe(const LeftOut& out) {
    static const std::map<LeftOutReason, std::string> reasons{
        {LeftOutReason::ComputedValues, "computed"},
        {LeftOutReason::DirectCurrent, "dc"},
        {LeftOutReason::PhaseFieldDisagrees, "disagrees"},
        {LeftOutReason::IncompleteSet, "incomplete"},
        {LeftOutReason::RepeatedPhase, "repeated"},
        {LeftOutReason::UnlikeNames, "unlike"}};
    std::string text = reasons.at(out.reason);
    for (const std::string& phase : out.missingPhases) {
        text += " " + phase;
    }
    return text + ":" + indices(out.channels);
}

class GroupFinding : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupFinding, FindsEveryGroupAndSaysWhichChannelsAreLeftOut) {
    const GroupCase& c = GetParam();
    const GroupSearch search = searchGroups(configWith(c.channels));
    std::vector<std::string> found;
    for (const ChannelGroup& g : search.groups) {
        found.push_back(describe(g));
    }
    EXPECT_EQ(found, c.groups);
    std::vector<std::string> leftOut;
    for (const LeftOut& out : search.leftOut) {
        leftOut.push_back(describe(out));
    }
    EXPECT_EQ(leftOut, c.leftOut);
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
        GroupCase{"incomplete_group_left_out",
                  {{"IA"}, {"IB"}, {"IC"}, {"VA"}, {"VB"}},
                  {"I:I:0,1,2"},
                  {"incomplete C:3,4"}},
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
                  {"V:V:3,4,5"},
                  {"incomplete B C:0", "incomplete L1 L3:1", "incomplete R S:2"}},
        // The phase as a word of its own, the circuit field repeating the
        // name: the circuit differs per phase and names no circuit.
        GroupCase{"phase_as_a_word_circuit_repeating_the_name",
                  {{"I Phase A", "A", "A", "I Phase A"},
                   {"I Phase B", "B", "A", "I Phase B"},
                   {"I Phase C", "C", "A", "I Phase C"},
                   {"V Phase A", "A", "V", "V Phase A"},
                   {"V Phase B", "B", "V", "V Phase B"},
                   {"V Phase C", "C", "V", "V Phase C"}},
                  {"I:I:0,1,2", "V:V:3,4,5"}},
        GroupCase{"circuit_fields_numbering_the_channels",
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
                  {"I:I:0,1,2", "VE:V:4,5,6"}},
        GroupCase{"input_numbers_in_front",
                  {{"F1-IA"}, {"F2-IB"}, {"F3-IC"}, {"F4-VA"}, {"F5-VB"}, {"F6-VC"}, {"F7-IN"}},
                  {"I:I:0,1,2", "V:V:3,4,5"}},
        GroupCase{"input_numbers_by_the_phase_field",
                  {{"CH1", "A", "kV", "BUS1"},
                   {"CH2", "B", "kV", "BUS1"},
                   {"CH3", "C", "kV", "BUS1"},
                   {"CH4", "A", "kV", "BUS2"},
                   {"CH5", "B", "kV", "BUS2"},
                   {"CH6", "C", "kV", "BUS2"}},
                  {"V BUS1:V:0,1,2", "V BUS2:V:3,4,5"}},
        GroupCase{"numbers_of_different_lines_are_not_inputs",
                  {{"Line1 IA"}, {"Line1 IB"}, {"Line2 IC"}},
                  {},
                  {"unlike:0,1,2"}},
        // A simulation's branch currents: the phase twice in the name, and
        // the word I-branch, whose b is no phase.
        GroupCase{"branch_names_by_the_phase_field",
                  {{"SBUS A 25   A I-branch", "A", "A"},
                   {"SBUS B 25   B I-branch", "B", "A"},
                   {"SBUS C 25   C I-branch", "C", "A"},
                   {"FLT  A       I-branch", "A", "A"},
                   {"FLT  B       I-branch", "B", "A"},
                   {"FLT  C       I-branch", "C", "A"},
                   {"SBUS A       V-node", "A", "V"},
                   {"SBUS B       V-node", "B", "V"},
                   {"SBUS C       V-node", "C", "V"}},
                  {"SBUS 25 I-branch:I:0,1,2", "FLT I-branch:I:3,4,5", "SBUS V-node:V:6,7,8"}},
        GroupCase{"branch_names_without_phase_fields",
                  {{"SBUS A 25   A I-branch", "", "A"},
                   {"SBUS B 25   B I-branch", "", "A"},
                   {"SBUS C 25   C I-branch", "", "A"}},
                  {"SBUS 25 I-branch:I:0,1,2"}},
        GroupCase{"phase_words_in_another_script",
                  {{"A相电流", "A", "A"},
                   {"B相电流", "B", "A"},
                   {"C相电流", "C", "A"},
                   {"A相电压", "", "V"},
                   {"B相电压", "", "V"},
                   {"C相电压", "", "V"}},
                  {"相电流:I:0,1,2", "相电压:V:3,4,5"}},
        GroupCase{"per_phase_name_suffixes_in_another_script",
                  {{"Ia对侧", "A", "A"},
                   {"Ib对侧", "B", "A"},
                   {"Ic对侧", "C", "A"},
                   {"3I0", "N", "A"},
                   {"220kV母线_Ua", "A", "V", "220kV母线U"},
                   {"220kV母线_Ub", "B", "V", "220kV母线U"},
                   {"220kV母线_Uc", "C", "V", "220kV母线U"}},
                  {"I对侧:I:0,1,2", "220kV母线_U:V:4,5,6"}},
        GroupCase{"circuits_tell_alike_names_apart",
                  {{"IA", "", "A", "W1"},
                   {"IA", "", "A", "W2"},
                   {"IB", "", "A", "W1"},
                   {"IB", "", "A", "W2"},
                   {"IC", "", "A", "W1"},
                   {"IC", "", "A", "W2"}},
                  {"I W1:I:0,2,4", "I W2:I:1,3,5"}},
        GroupCase{"alike_names_in_runs_of_three",
                  {{"IA"}, {"IB"}, {"IC"}, {"IA"}, {"IB"}, {"IC"}},
                  {"I:I:0,1,2", "I (2):I:3,4,5"}},
        GroupCase{"alike_names_with_nothing_to_pair_them",
                  {{"IA"}, {"IA"}, {"IB"}, {"IB"}, {"IC"}, {"IC"}},
                  {},
                  {"repeated:0,1,2,3,4,5"}},
        // What a relay works out and records beside its samples.
        GroupCase{"computed_by_unit",
                  {{"VA", "", "pu"},
                   {"VB", "", "pu"},
                   {"VC", "", "pu"},
                   {"IA", "", "deg"},
                   {"IB", "", "deg"},
                   {"IC", "", "deg"},
                   {"IA", "", "A"},
                   {"IB", "", "A"},
                   {"IC", "", "A"},
                   {"F", "", "Hz"}},
                  {"I:I:6,7,8"},
                  {"computed:0,1,2,3,4,5"}},
        GroupCase{"computed_by_name",
                  {{"SRC 1  Vag Mag", "", "kV"},
                   {"SRC 1  Vbg Mag", "", "kV"},
                   {"SRC 1  Vcg Mag", "", "kV"},
                   {"SRC 1  Vag Angle", "", "kV"},
                   {"SRC 1  Vbg Angle", "", "kV"},
                   {"SRC 1  Vcg Angle", "", "kV"},
                   {"FREQ", "", "Hz"},
                   {"VDC", "", "V"},
                   {"Vag", "", "kV"},
                   {"Vbg", "", "kV"},
                   {"Vcg", "", "kV"}},
                  {"Vg:V:8,9,10"},
                  {"computed:0,1,2,3,4,5"}},
        GroupCase{"direct_current_with_phase_fields",
                  {{"VDC1", "A", "V"}, {"VDC2", "B", "V"}, {"VDC3", "C", "V"}, {"V DC", "", "V"}},
                  {},
                  {"dc:0,1,2"}},
        GroupCase{"neutrals_and_voltages_between_phases",
                  {{"IA"},
                   {"IB"},
                   {"IC"},
                   {"IN"},
                   {"3I0"},
                   {"I0"},
                   {"CH7", "N", "V"},
                   {"VAB"},
                   {"VBC"},
                   {"VCA"},
                   {"VAN"},
                   {"VBN"},
                   {"VCN"},
                   {"UL12"},
                   {"UL23"},
                   {"UL31"}},
                  {"I:I:0,1,2", "VN:V:10,11,12"}},
        // Alone, U is as likely the voltage's name as phase U: not said to
        // lack phases V and W.
        GroupCase{"a_lone_letter_is_no_incomplete_set",
                  {{"U", "", "kV"}, {"I", "", "A"}, {"R", "", "V"}, {"S", "", "V"}},
                  {},
                  {"incomplete T:2,3"}},
        GroupCase{"words_after_the_letter_are_no_phase",
                  {{"V Checksync"}, {"VBus"}, {"U_Adj_section"}, {"IAmp"}},
                  {}},
        GroupCase{"phase_field_disagreeing_with_the_name",
                  {{"IA", "A", "A"}, {"IB", "A", "A"}, {"IC", "C", "A"}},
                  {},
                  {"incomplete B:0,2", "disagrees:1"}},
        // "L1" here names the line, not a phase: the letter in VA says it.
        GroupCase{"line_numbers_beside_the_phase_field",
                  {{"L1 VA", "A", "kV"},
                   {"L1 VB", "B", "kV"},
                   {"L1 VC", "C", "kV"},
                   {"L2 VA", "A", "kV"},
                   {"L2 VB", "B", "kV"},
                   {"L2 VC", "C", "kV"}},
                  {"L1 V:V:0,1,2", "L2 V:V:3,4,5"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GroupFinding, WithoutACompleteGroupSaysWhatItFound) {
    const auto messageFor = [](const std::vector<Channel>& channels) -> std::string {
        try {
            findGroups(configWith(channels), "r.cfg");
        } catch (const comtrade::RecordError& error) {
            return error.what();
        }
        return "found a group";
    };
    EXPECT_EQ(messageFor({{"IA"}, {"IB"}, {"3I0"}, {"VC"}}),
              "r.cfg: no complete three-phase group of channels; found IA (current, phase A), IB "
              "(current, phase B), VC (voltage, phase C)");
    // Channels that name a phase but are none are not in the list: the
    // message says what they are instead.
    EXPECT_EQ(messageFor({{"IA"}, {"Ia Angle", "", "deg"}, {"IB", "A", "A"}}),
              "r.cfg: no complete three-phase group of channels; found IA (current, phase A); Ia "
              "Angle holds computed values, not samples; IB names one phase and its phase field "
              "another");
    EXPECT_EQ(messageFor({{"X1"}, {"FREQ", "", "Hz"}}),
              "r.cfg: no complete three-phase group of channels; found no phase channels");
}

struct WarningCase {
    const char* name;
    std::vector<Channel> channels;
    const char* warning;
};

class LeftOutWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(LeftOutWarning, NamesTheChannelsAndWhyInOneSentence) {
    const comtrade::RecordConfig config = configWith(GetParam().channels);
    EXPECT_EQ(leftOutWarning(config, searchGroups(config).leftOut), GetParam().warning);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, LeftOutWarning,
    ::testing::Values(
        WarningCase{"none_left_out", {{"IA"}, {"IB"}, {"IC"}, {"IN"}}, ""},
        WarningCase{"one_channel",
                    {{"IA"}, {"IB"}, {"IC"}, {"VA"}},
                    "channel VA was left out of every group: it lacks phases B, C"},
        WarningCase{"one_reason",
                    {{"IA"}, {"IB"}, {"IC"}, {"VA"}, {"VB"}},
                    "channels VA, VB were left out of every group: they lack phase C"},
        WarningCase{"several_reasons",
                    {{"IA"},
                     {"IB"},
                     {"IC"},
                     {"VA"},
                     {"VB"},
                     {"SRC 1 Vag Mag", "", "kV"},
                     {"VDC1", "A", "V"},
                     {"VDC2", "B", "V"}},
                    "channels VA, VB, SRC 1 Vag Mag, VDC1, VDC2 were left out of every group: VA, "
                    "VB lack phase C; SRC 1 Vag Mag holds computed values, not samples; VDC1, VDC2 "
                    "are direct-current channels"}),
    [](const auto& row) { return std::string(row.param.name); });

struct NamedCase {
    const char* name;
    std::optional<std::array<std::string, 3>> voltages;
    std::optional<std::array<std::string, 3>> currents;
    std::vector<std::string> groups;
    std::vector<std::string> leftOut;
};

class NamedGroups : public ::testing::TestWithParam<NamedCase> {};

// IA..IC and VA..VC make groups, X1..X3 none; IAW, IBW and VAY are sets
// that lack phases.
TEST_P(NamedGroups, ReplaceOnlyTheFoundGroupsOfTheirQuantity) {
    const NamedCase& c = GetParam();
    const comtrade::RecordConfig config = configWith({{"IA"},
                                                      {"IB"},
                                                      {"IC"},
                                                      {"VA"},
                                                      {"VB"},
                                                      {"VC"},
                                                      {"X1"},
                                                      {"X2"},
                                                      {"X3"},
                                                      {"IAW"},
                                                      {"IBW"},
                                                      {"VAY"}});
    std::vector<ChannelGroup> named;
    if (c.voltages) {
        named.push_back(namedGroup(config, "r.cfg", Quantity::Voltage, *c.voltages));
    }
    if (c.currents) {
        named.push_back(namedGroup(config, "r.cfg", Quantity::Current, *c.currents));
    }
    const GroupSearch search = withNamedGroups(searchGroups(config), named);
    std::vector<std::string> groups;
    for (const ChannelGroup& g : search.groups) {
        groups.push_back(describe(g));
    }
    EXPECT_EQ(groups, c.groups);
    std::vector<std::string> leftOut;
    for (const LeftOut& out : search.leftOut) {
        leftOut.push_back(describe(out));
    }
    EXPECT_EQ(leftOut, c.leftOut);
}

INSTANTIATE_TEST_SUITE_P(Rule, NamedGroups,
                         ::testing::Values(NamedCase{"none_named",
                                                     std::nullopt,
                                                     std::nullopt,
                                                     {"I:I:0,1,2", "V:V:3,4,5"},
                                                     {"incomplete C:9,10", "incomplete B C:11"}},
                                           NamedCase{"currents_keep_the_voltages",
                                                     std::nullopt,
                                                     std::array<std::string, 3>{"X1", "X2", "X3"},
                                                     {"I:I:6,7,8", "V:V:3,4,5"},
                                                     {"incomplete B C:11"}},
                                           NamedCase{"voltages_keep_the_currents",
                                                     std::array<std::string, 3>{"X1", "X2", "X3"},
                                                     std::nullopt,
                                                     {"V:V:6,7,8", "I:I:0,1,2"},
                                                     {"incomplete C:9,10"}},
                                           NamedCase{"both_named",
                                                     std::array<std::string, 3>{"VA", "VB", "VC"},
                                                     std::array<std::string, 3>{"X1", "X2", "X3"},
                                                     {"V:V:3,4,5", "I:I:6,7,8"},
                                                     {}},
                                           // Channels taken into a group of the other quantity
                                           // leave the group they were found in.
                                           NamedCase{"channels_taken_from_a_found_group",
                                                     std::array<std::string, 3>{"IA", "IB", "IC"},
                                                     std::nullopt,
                                                     {"V:V:0,1,2"},
                                                     {"incomplete C:9,10"}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GroupFinding, NamedChannelsFormAGroupAndUnknownNamesAreErrors) {
    const comtrade::RecordConfig config = configWith({{"X1"}, {"X2"}, {"X3 "}});
    const ChannelGroup group = namedGroup(config, "r.cfg", Quantity::Current, {"X3", "x1", "X2"});
    EXPECT_EQ(describe(group), "I:I:2,0,1");
    EXPECT_THROW(namedGroup(config, "r.cfg", Quantity::Voltage, {"X1", "X2", "X4"}),
                 comtrade::RecordError);
}

}  // namespace
}  // namespace trivane::recording
