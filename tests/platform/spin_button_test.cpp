// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/CSpinButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace {

// Drives the spin button with simulated mouse events and checks which handler fires, when, and how
// often. The fixture's handlers append each call to one list, with the half, the sender and the
// time, and the tests compare that list after a press, a hold, a move or a release. Clicks are
// covered by a table, the repeat while held by real waiting and by looking at the button's own
// timer. Further tests cover disabling, loss of the active window, keyboard focus, drawing, and a
// handler that deletes the button.
struct Fired {
    std::string half;
    QObject* sender;
    qint64 atMs;
};

// Positions are relative to the button: row 4 is in the upper half, row 16 in the lower, and row
// 40 lies below the button's 21 rows.
constexpr QPoint kUp{7, 4};
constexpr QPoint kDown{7, 16};
constexpr QPoint kOutside{7, 40};

// A shown window holding the button at its designed size, 15 x 21: the upper
// half is rows 0 to 9, the lower half rows 10 to 20.
class SpinButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(100, 60);
        // The window is the parent and deletes the button with itself. A button deleted earlier
        // takes itself off the parent's list, so it is not deleted twice.
        button_ = new TCSpinButton(&window_);
        button_->setGeometry(40, 0, 15, 21);
        button_->OnUpClick = [this](QObject* sender) { record("up", sender); };
        button_->OnDownClick = [this](QObject* sender) { record("down", sender); };
        window_.show();
        // The clock starts only once the window is on screen, so the wait does not count in the
        // recorded times.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        clock_.start();
    }

    void record(const char* half, QObject* sender) {
        fired_.push_back({half, sender, clock_.elapsed()});
    }

    void moveTo(QPoint position) {
        // With a button held, QTest delivers the move straight to the widget.
        QTest::mouseMove(button_, position);
    }

    // Drops sender and time, leaving a list that can be compared with the expected order of
    // halves.
    std::vector<std::string> firedHalves() const {
        std::vector<std::string> halves;
        for (const Fired& event : fired_) {
            halves.push_back(event.half);
        }
        return halves;
    }

    // Looks for the timer among the button's child objects, so the timer has to remain a child of
    // the button. Gives null if there is none.
    QTimer* repeatTimer() const { return button_->findChild<QTimer*>(); }

    QWidget window_;
    TCSpinButton* button_ = nullptr;
    QElapsedTimer clock_;
    std::vector<Fired> fired_;
};

struct ClickCase {
    const char* name;
    Qt::MouseButton mouseButton;
    QPoint pressAt;
    QPoint releaseAt;
    std::vector<std::string> expected;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

// SpinButtonTest is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SpinButtonClickTest : public SpinButtonTest,
                            public ::testing::WithParamInterface<ClickCase> {};

TEST_P(SpinButtonClickTest, FiresOnReleaseOverThePressedHalf) {
    const ClickCase& c = GetParam();
    QTest::mousePress(button_, c.mouseButton, Qt::NoModifier, c.pressAt);
    // Holds only because the release follows at once, well before the initial repeat delay.
    EXPECT_TRUE(fired_.empty()) << "nothing fires on the press itself";
    QTest::mouseRelease(button_, c.mouseButton, Qt::NoModifier, c.releaseAt);

    EXPECT_EQ(firedHalves(), c.expected);
    for (const Fired& event : fired_) {
        EXPECT_EQ(event.sender, button_);
    }
}

// TopRow and BottomRow press in one corner of a half and release in the opposite one, so the whole
// half counts, not the same spot. Their rows 9 and 10 also fix the border between the halves.
// Crossing to the other half fires neither handler.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SpinButtonClickTest,
    ::testing::Values(ClickCase{"UpperHalf", Qt::LeftButton, kUp, kUp, {"up"}},
                      ClickCase{"LowerHalf", Qt::LeftButton, kDown, kDown, {"down"}},
                      ClickCase{"TopRow", Qt::LeftButton, QPoint(14, 0), QPoint(0, 9), {"up"}},
                      ClickCase{
                          "BottomRow", Qt::LeftButton, QPoint(0, 10), QPoint(14, 20), {"down"}},
                      ClickCase{"PressUpReleaseDown", Qt::LeftButton, kUp, kDown, {}},
                      ClickCase{"PressDownReleaseUp", Qt::LeftButton, kDown, kUp, {}},
                      ClickCase{"ReleaseOutside", Qt::LeftButton, kUp, kOutside, {}},
                      ClickCase{"RightButton", Qt::RightButton, kUp, kUp, {}},
                      ClickCase{"MiddleButton", Qt::MiddleButton, kDown, kDown, {}}),
    [](const ::testing::TestParamInfo<ClickCase>& row) { return std::string(row.param.name); });

TEST_F(SpinButtonTest, DisabledButtonFiresNothing) {
    button_->setEnabled(false);
    QTest::mouseClick(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    QTest::mouseClick(button_, Qt::LeftButton, Qt::NoModifier, kDown);
    EXPECT_TRUE(fired_.empty());
}

TEST_F(SpinButtonTest, DisablingWhileHeldStopsTheRepeat) {
    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    button_->setEnabled(false);
    // 400 + 2 * 100 = 600 ms, long enough for a repeat that was still running to show itself.
    QTest::qWait(TCSpinButton::kInitialRepeatDelayMs + 2 * TCSpinButton::kRepeatIntervalMs);
    // Enabled again before the release, so the release does reach a working button. That nothing
    // fires then shows that disabling ended the hold itself, not just the timer.
    button_->setEnabled(true);
    QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    EXPECT_TRUE(fired_.empty());
}

TEST_F(SpinButtonTest, AnotherWindowTakingOverStopsTheRepeat) {
    window_.activateWindow();
    // The window must be active first, otherwise there would be no activation to lose when the
    // other window opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);

    // What a message box opened by a handler does: the release goes to it.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // A slow machine may fire once before the other window is active; from
    // then on nothing may fire.
    const std::size_t firedBeforeTakeover = fired_.size();
    QTest::qWait(TCSpinButton::kInitialRepeatDelayMs + 2 * TCSpinButton::kRepeatIntervalMs);

    EXPECT_EQ(fired_.size(), firedBeforeTakeover);
    // The timer must really be stopped, not merely run without firing a handler.
    EXPECT_FALSE(repeatTimer()->isActive());
}

TEST_F(SpinButtonTest, ClickLeavesTheKeyboardFocusWhereItWas) {
    auto* edit = new QLineEdit(&window_);
    // Ends before column 40, where the button starts, so the click cannot land on the edit field.
    edit->setGeometry(0, 0, 39, 21);
    edit->show();
    window_.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // Focus takes effect only in the active window, hence the check after the wait. Without it the
    // last checks would have no starting point.
    ASSERT_TRUE(edit->hasFocus());

    QTest::mouseClick(button_, Qt::LeftButton, Qt::NoModifier, kUp);

    EXPECT_EQ(firedHalves(), std::vector<std::string>{"up"});
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(button_->focusPolicy(), Qt::NoFocus);
}

TEST_F(SpinButtonTest, HeldHalfRepeatsAfterTheDelay) {
    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    // Chosen between two repeats, the one at 700 ms and the next at 800 ms, so small delays do not
    // change the count.
    QTest::qWait(750);
    const std::size_t whileHeld = fired_.size();
    QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, kUp);

    // 400, 500, 600 and 700 ms after the press; a loaded machine may lose some.
    EXPECT_GE(whileHeld, 2U);
    // Four repeats are due; the fifth allows for a wait that lasts a little longer than asked.
    EXPECT_LE(whileHeld, 5U);
    ASSERT_FALSE(fired_.empty());
    // The clock started before the press, so it reads at least the time held. The 50 ms below the
    // delay of 400 leave room for the timer's tolerance.
    EXPECT_GE(fired_.front().atMs, 350);
    ASSERT_EQ(fired_.size(), whileHeld + 1) << "the release fires once more";
    for (const Fired& event : fired_) {
        EXPECT_EQ(event.half, "up");
        EXPECT_EQ(event.sender, button_);
    }

    QTest::qWait(3 * TCSpinButton::kRepeatIntervalMs);
    EXPECT_EQ(fired_.size(), whileHeld + 1) << "nothing fires after the release";
}

TEST_F(SpinButtonTest, RepeatWaitsFirstForTheInitialDelayThenTheInterval) {
    // The timer exists before any press and is the same one for every press, so the pointer can be
    // kept through the test.
    QTimer* timer = repeatTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kDown);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), TCSpinButton::kInitialRepeatDelayMs);
    EXPECT_EQ(TCSpinButton::kInitialRepeatDelayMs, 400);

    QSignalSpy timeouts(timer, &QTimer::timeout);
    // Returns after the timeout signal has been fully delivered, so the button's own reaction, the
    // handler call and the new interval, can be checked right away.
    ASSERT_TRUE(timeouts.wait(2000));
    EXPECT_EQ(firedHalves(), std::vector<std::string>{"down"});
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), TCSpinButton::kRepeatIntervalMs);
    EXPECT_EQ(TCSpinButton::kRepeatIntervalMs, 100);

    QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, kDown);
    EXPECT_FALSE(timer->isActive());

    // A new press starts over with the initial delay.
    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    EXPECT_EQ(timer->interval(), TCSpinButton::kInitialRepeatDelayMs);
    QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, kUp);
}

TEST_F(SpinButtonTest, RepeatPausesWhileThePointerIsOffThePressedHalf) {
    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    // Moved off before the first 400 ms are over, so no repeat has fired yet and the list must
    // stay empty.
    moveTo(kDown);
    QTest::qWait(TCSpinButton::kInitialRepeatDelayMs + 2 * TCSpinButton::kRepeatIntervalMs);
    EXPECT_TRUE(fired_.empty()) << "the other half does not count";

    moveTo(kUp);
    // 250 ms hold at least two intervals, but only one call is required, which leaves room for a
    // slow machine.
    QTest::qWait(2 * TCSpinButton::kRepeatIntervalMs + 50);
    EXPECT_FALSE(fired_.empty()) << "back over the pressed half, the repeat resumes";

    moveTo(kOutside);
    // Taken after the pointer has left, so any increase could come only from the release.
    const std::size_t beforeRelease = fired_.size();
    QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, kOutside);
    EXPECT_EQ(fired_.size(), beforeRelease);
    // As many entries "up" as were counted: passing over the lower half must not have added a
    // "down".
    EXPECT_EQ(firedHalves(), std::vector<std::string>(beforeRelease, "up"));
}

TEST_F(SpinButtonTest, DrawsThePressedHalfSunkenAndTheDisabledButtonGreyed) {
    // The rectangles have 10 and 11 rows, 21 together, and split the picture where the mouse
    // handling splits the button.
    const QRect upper(0, 0, 15, 10);
    const QRect lower(0, 10, 15, 11);
    const QImage normal = button_->grab().toImage();

    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    const QImage upPressed = button_->grab().toImage();
    // The mouse button is still held here; only the pointer has left, and that alone must bring
    // back the normal picture.
    moveTo(kOutside);
    const QImage pointerAway = button_->grab().toImage();
    QTest::mouseRelease(button_, Qt::LeftButton, Qt::NoModifier, kOutside);

    EXPECT_NE(upPressed.copy(upper), normal.copy(upper));
    // Comparing the halves separately shows that pressing one leaves the other untouched.
    EXPECT_EQ(upPressed.copy(lower), normal.copy(lower));
    EXPECT_EQ(pointerAway, normal) << "a half is drawn pressed only while the pointer is on it";
    EXPECT_EQ(button_->grab().toImage(), normal);

    button_->setEnabled(false);
    EXPECT_NE(button_->grab().toImage(), normal);
}

// The first repeat calls the handler, which deletes the button while it is still held. The call is
// recorded before the deletion, because the list belongs to the fixture and stays valid.
TEST_F(SpinButtonTest, HandlerMayDeleteTheButton) {
    button_->OnUpClick = [this](QObject*) {
        record("up", button_);
        delete button_;
        button_ = nullptr;
    };
    QTest::mousePress(button_, Qt::LeftButton, Qt::NoModifier, kUp);
    // Waits beyond the first repeat for another 200 ms, in which a timer that survived the button
    // would fire again. No release is sent, since there is no button left to receive it.
    QTest::qWait(TCSpinButton::kInitialRepeatDelayMs + 2 * TCSpinButton::kRepeatIntervalMs);
    EXPECT_EQ(button_, nullptr);
    // Exactly one call: the repeat ended together with the button.
    EXPECT_EQ(fired_.size(), 1U);
}

}  // namespace
