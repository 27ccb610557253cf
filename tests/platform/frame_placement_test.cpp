// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trivane::platform {
namespace {

using Step = TopLeftFrameRule::Step;

/// One look at the frame, and what the rule must decide from it.
struct Look {
    // Widths of the frame around the client area. Empty or negative values stand for a frame that
    // is not known yet.
    QMargins frame;
    // Top left corner of the frame on the screen, not of the client area.
    QPoint framePosition;
    Step step;
    QPoint clientPosition = {};  ///< checked for Move only
};

struct PlacementCase {
    const char* name;
    // Fed in order to one rule, so a later look depends on the earlier ones.
    std::vector<Look> looks;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class FramePlacement : public ::testing::TestWithParam<PlacementCase> {};

// The rule object lives across all looks of a row because it counts what it has already asked for.
// The position is compared only for Move, as the other steps ask for none.
TEST_P(FramePlacement, DecidesEachLook) {
    TopLeftFrameRule rule;
    const std::vector<Look>& looks = GetParam().looks;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const TopLeftFrameRule::Decision decision =
            rule.look(looks[i].frame, looks[i].framePosition);
        EXPECT_EQ(decision.step, looks[i].step) << "look " << i;
        if (looks[i].step == Step::Move) {
            EXPECT_EQ(decision.clientPosition, looks[i].clientPosition) << "look " << i;
        }
    }
}

// A title bar 30 high and borders 4 wide, as a typical window manager frames.
const QMargins kFrame(4, 30, 4, 4);
// Where static gravity leaves the frame of a client area asked for at (0, 0).
const QPoint kAboveTheScreen(-4, -30);

// A Move asks for the client position that puts the frame's corner at (0, 0): with a left border
// of 4 and a title bar of 30 that is (4, 30). One negative margin is enough to make the rule wait.
// A frame still at (-4, -30) is asked for again, while one at (200, 150) after a request counts as
// moved by the user and ends the matter. With the frame staying at (10, 10), five looks give Move,
// the sixth only LookAgain, and the seventh finds it at the corner and gives Done.
INSTANTIATE_TEST_SUITE_P(
    Looks, FramePlacement,
    ::testing::Values(PlacementCase{"framed_at_the_corner_already",
                                    {{kFrame, {0, 0}, Step::Done}, {kFrame, {0, 0}, Step::Done}}},
                      PlacementCase{"moved_once_then_there",
                                    {{kFrame, kAboveTheScreen, Step::Move, {4, 30}},
                                     {kFrame, {0, 0}, Step::Done}}},
                      PlacementCase{"waits_for_the_frame",
                                    {{QMargins(), {0, 0}, Step::LookAgain},
                                     {QMargins(-1, 0, 0, 0), kAboveTheScreen, Step::LookAgain},
                                     {QMargins(4, -2, 4, 4), kAboveTheScreen, Step::LookAgain},
                                     {kFrame, kAboveTheScreen, Step::Move, {4, 30}}}},
                      PlacementCase{"request_still_on_its_way_is_asked_again",
                                    {{kFrame, kAboveTheScreen, Step::Move, {4, 30}},
                                     {kFrame, kAboveTheScreen, Step::Move, {4, 30}}}},
                      PlacementCase{"user_moved_the_frame_away",
                                    {{kFrame, kAboveTheScreen, Step::Move, {4, 30}},
                                     {kFrame, {200, 150}, Step::Done},
                                     {kFrame, {200, 150}, Step::Done}}},
                      PlacementCase{"five_requests_then_only_looks",
                                    {{kFrame, {10, 10}, Step::Move, {4, 30}},
                                     {kFrame, {10, 10}, Step::Move, {4, 30}},
                                     {kFrame, {10, 10}, Step::Move, {4, 30}},
                                     {kFrame, {10, 10}, Step::Move, {4, 30}},
                                     {kFrame, {10, 10}, Step::Move, {4, 30}},
                                     {kFrame, {10, 10}, Step::LookAgain},
                                     {kFrame, {0, 0}, Step::Done}}}),
    [](const ::testing::TestParamInfo<PlacementCase>& row) { return std::string(row.param.name); });

// Waiting for a frame is bounded: the first kLooks looks without one all answer LookAgain.
TEST(FramePlacementTest, GivesUpAfterItsLooks) {
    TopLeftFrameRule rule;
    for (int i = 0; i < TopLeftFrameRule::kLooks; ++i) {
        ASSERT_EQ(rule.look(QMargins(), {0, 0}).step, Step::LookAgain) << "look " << i;
    }
    // This look would give Move on a fresh rule, as the table shows. Done here proves that the
    // used-up looks end the rule for good, even when the frame finally appears.
    EXPECT_EQ(rule.look(kFrame, kAboveTheScreen).step, Step::Done);
}

}  // namespace
}  // namespace trivane::platform
