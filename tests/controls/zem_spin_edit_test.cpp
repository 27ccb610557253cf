// SPDX-License-Identifier: GPL-3.0-or-later

#include "controls/ZemSpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CSpinButton.h"
#include "platform/posix_format.h"

namespace {

// What one handler saw while it ran.
struct Notification {
    // Holds the name that SetUp passed to recorder(), so one log can mix several events and still
    // show their order.
    std::string event;
    // Read through GetValue() during the call, not afterwards. A later re-read of the text may
    // already have changed it by the time the test checks.
    double value;
    QString text;
    // True when the sender passed to the handler is the spin-edit itself, not its inner text box
    // or button.
    bool fromControl;

    // Lets a test compare a whole log with an expected vector. The doubles are compared exactly,
    // so expected values are written out to the last digit of the single-precision result.
    bool operator==(const Notification&) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it in failure messages. Without it a
// mismatch would print as raw bytes.
void PrintTo(const Notification& n, std::ostream* os) {
    *os << n.event << "(value " << n.value << ", text \"" << n.text.toStdString() << "\""
        << (n.fromControl ? "" : ", foreign sender") << ")";
}

// A form with one spin-edit and a button to move the focus to. It records the
// keys that propagate up to it, which shows whether the text box dropped one.
class TestForm : public QWidget {
public:
    // Both children have the form as parent, so it deletes them. The gap between them matters: the
    // spin-edit starts at x 10, and even when a test widens it to 100 it ends at 110, short of the
    // button at 120, so clicks on either do not overlap.
    TestForm() {
        resize(240, 60);
        spin = new TZemSpinEdit(this);
        spin->move(10, 10);
        other = new QPushButton(QStringLiteral("Other"), this);
        other->setGeometry(120, 10, 80, 25);
    }

    TZemSpinEdit* spin;
    QPushButton* other;
    std::vector<int> keysReceived;

protected:
    // Qt hands a key to the parent when the focused child ignores it, so an entry here means that
    // neither the text box nor the spin-edit accepted the key.
    void keyPressEvent(QKeyEvent* event) override {
        keysReceived.push_back(event->key());
        QWidget::keyPressEvent(event);
    }
};

// Shows first, because a hidden window cannot become active, and then waits, because activation
// may arrive later through the event loop. Returns false on timeout. Focus checks depend on this,
// since hasFocus() is true only in the active window.
bool showAndActivate(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

class SpinEditTest : public ::testing::Test {
protected:
    // Handlers are attached after the form is shown, so whatever showing it triggers stays out of
    // the log. The assertions come before any use of the two pointers, and a failure here keeps
    // the test body from running.
    void SetUp() override {
        ASSERT_TRUE(showAndActivate(form_));
        // The inner widgets are looked up by type among the control's children, so the tests rely
        // on the first match being the one the user works with.
        edit_ = spin()->findChild<QLineEdit*>();
        button_ = spin()->findChild<TCSpinButton*>();
        ASSERT_NE(edit_, nullptr);
        ASSERT_NE(button_, nullptr);
        spin()->OnChange = recorder("OnChange");
        spin()->OnUpButtonPress = recorder("OnUpButtonPress");
        spin()->OnDownButtonPress = recorder("OnDownButtonPress");
    }

    TZemSpinEdit* spin() const { return form_.spin; }

    // The settings of a magnitude input of the main window.
    void useMagnitudeSettings() {
        // With precision 2 a value of 7 is shown as "7.00". Tests that need other bounds call this
        // first and then override them.
        spin()->SetMin(0);
        spin()->SetMax(5000);
        spin()->SetIncrement(1);
        spin()->SetPrecision(2);
    }

    // Leaves the new text unconfirmed: no Enter is sent and the focus stays in the text box. An
    // empty argument is useful too, because the Backspace on the selection has already cleared the
    // box.
    void replaceText(const QString& text) {
        edit_->setFocus();
        edit_->selectAll();
        QTest::keyClick(edit_, Qt::Key_Backspace);
        // Typing key by key sends the text through the box's own input handling, including its
        // length limit, which setText() would bypass.
        for (const QChar c : text) {
            // QTest types only ASCII by key; other characters arrive as a
            // keyboard layout would deliver them, as text without a key code.
            if (c.unicode() < 0x80) {
                QTest::keyClick(edit_, c.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, edit_, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
    }
    void pressEnter() { QTest::keyClick(edit_, Qt::Key_Return); }
    // The click gives the other button the focus, and that focus change is what makes the
    // spin-edit see an exit.
    void leaveControl() { QTest::mouseClick(form_.other, Qt::LeftButton); }
    // Aims at the middle of the upper half. With the default button height of 21 that is y = 21 /
    // 4 = 5, while clickDown() hits y = 63 / 4 = 15.
    void clickUp() {
        QTest::mouseClick(button_, Qt::LeftButton, {},
                          QPoint(button_->width() / 2, button_->height() / 4));
    }
    void clickDown() {
        QTest::mouseClick(button_, Qt::LeftButton, {},
                          QPoint(button_->width() / 2, button_->height() * 3 / 4));
    }

    // Counts OnChange alone, because a step also logs a button-press event.
    long changes() const {
        return std::count_if(log_.begin(), log_.end(),
                             [](const Notification& n) { return n.event == "OnChange"; });
    }

    // Declared before form_ and therefore destroyed after it, so a handler that runs while the
    // form is torn down still has a log to write to.
    std::vector<Notification> log_;
    TestForm form_;
    // Not owned: both pointers refer to children of the spin-edit and are valid as long as form_
    // lives.
    QLineEdit* edit_ = nullptr;
    TCSpinButton* button_ = nullptr;

private:
    // The returned handler holds its own copy of the name but reads the value and text when it is
    // called. That is how the log can show whether the text was rewritten before or after an
    // event.
    TNotifyEvent recorder(std::string event) {
        return [this, event](QObject* sender) {
            log_.push_back({event, spin()->GetValue(), edit_->text(), sender == spin()});
        };
    }
};

// Leave means clicking the other button; the rest are keys sent to the text box.
enum class Confirm { Enter, CtrlEnter, Escape, Leave };

// One row: the control starts at start, receives typed and confirm, and must end with value, text
// and the given number of OnChange events. The defaults are the magnitude range without units or
// wrapping.
struct TypedCase {
    std::string name;
    double start;
    // An empty string differs from nullptr: it clears the box first, so the control meets no text
    // at all.
    const char* typed;  // nullptr: the key meets the text that the control wrote
    Confirm confirm;
    double value;
    QString text;
    long changes;
    const char* units = "";
    bool wrap = false;
    double min = 0;
    double max = 5000;
    const char* locale = "C";
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedText : public SpinEditTest, public ::testing::WithParamInterface<TypedCase> {};

// Setters come first and fire nothing, so each logged event stems from the typing or the
// confirmation.
TEST_P(TypedText, IsReadBackOnConfirmation) {
    const TypedCase& tc = GetParam();
    // Copies the current default locale, so it must be taken before setDefault() replaces it.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QString::fromLatin1(tc.locale)));
    // A guard is needed because a failed ASSERT returns early. Without it a comma locale would
    // leak into the tests that follow.
    const auto restoreLocale =
        qScopeGuard([previousLocale] { QLocale::setDefault(previousLocale); });
    // Stops the row if the locale name did not yield the expected decimal point; the result would
    // then say nothing about comma handling.
    ASSERT_EQ(QLocale().decimalPoint(), tc.locale == std::string("C") ? "." : ",");
    useMagnitudeSettings();
    spin()->SetMin(tc.min);
    spin()->SetMax(tc.max);
    spin()->SetWrapValue(tc.wrap);
    spin()->SetUnits(QString::fromUtf8(tc.units));
    // SetValue() does not clamp, so a row can start outside its bounds, as the one with 9999 and a
    // maximum of 5000 does.
    spin()->SetValue(tc.start);
    QSignalSpy returnPressed(edit_, &QLineEdit::returnPressed);

    if (tc.typed != nullptr) {
        replaceText(QString::fromUtf8(tc.typed));
    } else {
        // The confirming key still has to reach a focused text box, even though nothing is typed.
        edit_->setFocus();
    }
    switch (tc.confirm) {
        case Confirm::Enter:
            pressEnter();
            break;
        case Confirm::CtrlEnter:
            QTest::keyClick(edit_, Qt::Key_Return, Qt::ControlModifier);
            break;
        case Confirm::Escape:
            QTest::keyClick(edit_, Qt::Key_Escape);
            break;
        case Confirm::Leave:
            leaveControl();
            // Without a real focus change the control would never have been left, and the checks
            // below would blame the wrong thing.
            ASSERT_TRUE(form_.other->hasFocus());
            break;
    }

    // Exact comparison is intended. Typing 1234.567 must give 1234.5670166015625, the nearest
    // single-precision number, and not the double nearest to 1234.567.
    EXPECT_EQ(spin()->GetValue(), tc.value);
    EXPECT_EQ(edit_->text(), tc.text);
    EXPECT_EQ(changes(), tc.changes);
    for (const Notification& n : log_) {
        EXPECT_TRUE(n.fromControl);
    }
    // Searches the keys that climbed up to the form.
    const auto reached = [&](int key) {
        return std::find(form_.keysReceived.begin(), form_.keysReceived.end(), key) !=
               form_.keysReceived.end();
    };
    // Enter must end in the control: neither the form nor listeners to the text box's
    // returnPressed signal may see it. Escape, by contrast, has to restore the text and still
    // travel on.
    if (tc.confirm == Confirm::Enter || tc.confirm == Confirm::CtrlEnter) {
        EXPECT_FALSE(reached(Qt::Key_Return)) << "Enter went on past the text box";
        EXPECT_EQ(returnPressed.count(), 0) << "the text box saw Enter";
    }
    if (tc.confirm == Confirm::Escape) {
        EXPECT_TRUE(reached(Qt::Key_Escape)) << "Escape was swallowed";
    }
}

// Columns are name, start, typed text, confirmation, value, text and OnChange count. With min 10
// and max 0, typing 5 violates both bounds and gives 10, which shows that the minimum is tested
// first. Two rows start at 0.1, which single precision cannot hold exactly: re-reading "0.10"
// moves the value to 0.10000000149011612 without an event, while "abc" keeps 0.1 yet fires once.
// The same "abc" at 7, which is exact, fires nothing.
INSTANTIATE_TEST_SUITE_P(
    SpinEdit, TypedText,
    ::testing::Values(
        TypedCase{"TrailingLettersAreIgnored", 5000, "12abc", Confirm::Enter, 12, "12.00", 1},
        TypedCase{"NoNumberKeepsValue", 7, "abc", Confirm::Enter, 7, "7.00", 0},
        TypedCase{"EmptyTextKeepsValue", 7, "", Confirm::Enter, 7, "7.00", 0},
        TypedCase{"AboveMaxIsPulledToMax", 7, "6000", Confirm::Enter, 5000, "5000.00", 1},
        TypedCase{"AboveMaxIsPulledToMaxEvenWithWrap", 7, "6000", Confirm::Enter, 5000, "5000.00",
                  1, "", true},
        TypedCase{"BelowMinIsPulledToMin", 7, "-1", Confirm::Enter, 0, "0.00", 1},
        TypedCase{"MinAboveMaxTestsMinFirst", 3, "5", Confirm::Enter, 10, "10.00", 1, "", false, 10,
                  0},
        TypedCase{"CommaEndsTheNumber", 7, "2,5", Confirm::Enter, 2, "2.00", 1},
        TypedCase{"CommaIsTheDecimalPointInACommaLocale", 7, "5,5", Confirm::Enter, 5.5, "5.50", 1,
                  "", false, 0, 5000, "de_DE.UTF-8"},
        TypedCase{"PointStillReadsInACommaLocale", 7, "5.5", Confirm::Enter, 5.5, "5.50", 1, "",
                  false, 0, 5000, "de_DE.UTF-8"},
        TypedCase{"OnlyTheFirstCommaIsThePointInACommaLocale", 7, "1,5,5", Confirm::Leave, 1.5,
                  "1.50", 1, "", false, 0, 5000, "de_DE.UTF-8"},
        TypedCase{"CommaLocaleStillPullsToMax", 7, "6000,5", Confirm::Enter, 5000, "5000.00", 1, "",
                  false, 0, 5000, "de_DE.UTF-8"},
        TypedCase{"TypographicMinusIsAMinus", 7, "\u2212120", Confirm::Enter, -120, "-120.00", 1,
                  "", false, -720, 720},
        TypedCase{"EnDashIsAMinus", 7,
                  "\u2013"
                  "45.5",
                  Confirm::Leave, -45.5, "-45.50", 1, "", false, -720, 720},
        TypedCase{"TypographicMinusInTheExponent", 7, "5e\u22121", Confirm::Enter, 0.5, "0.50", 1},
        TypedCase{"LeadingBlanksAreSkipped", 5000, "  7", Confirm::Enter, 7, "7.00", 1},
        TypedCase{"UnitsAreIgnored", 7, "5000.00 V", Confirm::Enter, 5000, "5000.00 V", 1, " V"},
        TypedCase{"ReadsInSinglePrecision", 5000, "1234.567", Confirm::Enter, 1234.5670166015625,
                  "1234.57", 1},
        TypedCase{"NanIsPulledToMin", 7, "nan", Confirm::Enter, 0, "0.00", 1},
        TypedCase{"InfinityIsPulledToMax", 7, "inf", Confirm::Enter, 5000, "5000.00", 1},
        TypedCase{"CtrlEnterConfirmsLikeEnter", 7, "12", Confirm::CtrlEnter, 12, "12.00", 1},
        TypedCase{"UnchangedTextFiresNothing", 5000, nullptr, Confirm::Enter, 5000, "5000.00", 0},
        TypedCase{"SetValueLosesDoublePrecisionSilently", 0.1, nullptr, Confirm::Enter,
                  0.10000000149011612, "0.10", 0},
        TypedCase{"UnreadableTextAfterSetValueStillFires", 0.1, "abc", Confirm::Enter, 0.1, "0.10",
                  1},
        TypedCase{"SetValueOutOfBoundsIsPulledOnEnter", 9999, nullptr, Confirm::Enter, 5000,
                  "5000.00", 1},
        TypedCase{"EscapeRestoresTheText", 7, "1234", Confirm::Escape, 7, "7.00", 0},
        TypedCase{"LeavingRedrawsUnreadableText", 7, "abc", Confirm::Leave, 7, "7.00", 0},
        TypedCase{"LeavingPullsToMax", 7, "6000", Confirm::Leave, 5000, "5000.00", 1}),
    [](const ::testing::TestParamInfo<TypedCase>& row) { return row.param.name; });

// Two roundings happen in turn. Enter reads 1234.567 and rewrites the text as "1234.57"; leaving
// then reads that shorter text, gets 1234.5699462890625, and fires again because the value
// differs.
TEST_F(SpinEditTest, EnterThenLeavingRereadsTheRoundedText) {
    useMagnitudeSettings();
    spin()->SetValue(5000);

    replaceText("1234.567");
    pressEnter();
    ASSERT_EQ(spin()->GetValue(), 1234.5670166015625);
    leaveControl();

    EXPECT_EQ(spin()->GetValue(), 1234.5699462890625);
    EXPECT_EQ(edit_->text(), "1234.57");
    const std::vector<Notification> expected{
        {"OnChange", 1234.5670166015625, "1234.57", true},
        {"OnChange", 1234.5699462890625, "1234.57", true},
    };
    EXPECT_EQ(log_, expected);
}

// Same input as the Enter case but one event fewer. The handler sees 1234.5670166015625, while the
// value left afterwards is 1234.5699462890625, so a handler's reading need not match the final
// state.
TEST_F(SpinEditTest, LeavingWithoutEnterRereadsSilently) {
    useMagnitudeSettings();
    spin()->SetValue(5000);

    replaceText("1234.567");
    leaveControl();

    // The text box's exit fires for the typed number; the control's exit then
    // reads the rounded text without an event.
    EXPECT_EQ(spin()->GetValue(), 1234.5699462890625);
    const std::vector<Notification> expected{{"OnChange", 1234.5670166015625, "1234.57", true}};
    EXPECT_EQ(log_, expected);
}

// Shared by two suites: HandlersSee uses all four, Stepping only the first two.
enum class Action { Up, Down, TypeThenEnter, TypeThenLeave };

struct HandlerCase {
    std::string name;
    Action action;
    // The full log in order, so an extra, missing or swapped event fails the row.
    std::vector<Notification> expected;
};

void PrintTo(const HandlerCase& c, std::ostream* os) {
    *os << c.name;
}

class HandlersSee : public SpinEditTest, public ::testing::WithParamInterface<HandlerCase> {};

// SetValue(7) logs nothing, so the log holds just what the action caused.
TEST_P(HandlersSee, TheStateOfTheirMoment) {
    const HandlerCase& tc = GetParam();
    useMagnitudeSettings();
    spin()->SetValue(7);

    switch (tc.action) {
        case Action::Up:
            clickUp();
            break;
        case Action::Down:
            clickDown();
            break;
        case Action::TypeThenEnter:
            replaceText("12");
            pressEnter();
            break;
        case Action::TypeThenLeave:
            replaceText("12");
            leaveControl();
            break;
    }

    EXPECT_EQ(log_, tc.expected);
}

// Stepping and confirming differ in order. An up click from 7 fires OnChange with value 8 while
// the box still shows "7.00", and the text is "8.00" by the time of OnUpButtonPress. After typing
// 12, OnChange already finds "12.00".
INSTANTIATE_TEST_SUITE_P(SpinEdit, HandlersSee,
                         ::testing::Values(HandlerCase{"UpClickChangesBeforeTheTextIsRewritten",
                                                       Action::Up,
                                                       {{"OnChange", 8, "7.00", true},
                                                        {"OnUpButtonPress", 8, "8.00", true}}},
                                           HandlerCase{"DownClickChangesBeforeTheTextIsRewritten",
                                                       Action::Down,
                                                       {{"OnChange", 6, "7.00", true},
                                                        {"OnDownButtonPress", 6, "6.00", true}}},
                                           HandlerCase{"EnterRewritesTheTextBeforeTheChange",
                                                       Action::TypeThenEnter,
                                                       {{"OnChange", 12, "12.00", true}}},
                                           HandlerCase{"LeavingRewritesTheTextBeforeTheChange",
                                                       Action::TypeThenLeave,
                                                       {{"OnChange", 12, "12.00", true}}}),
                         [](const ::testing::TestParamInfo<HandlerCase>& row) {
                             return row.param.name;
                         });

// The three ways a user steps the value; each must take the button's path.
enum class StepBy { Click, ArrowKey, Wheel };

// Supplies the suffix of the test names. Wheel leaves the switch and is returned at the end, so
// the function has a return on every path.
std::string nameOf(StepBy by) {
    switch (by) {
        case StepBy::Click:
            return "Click";
        case StepBy::ArrowKey:
            return "ArrowKey";
        case StepBy::Wheel:
            break;
    }
    return "Wheel";
}

struct StepCase {
    std::string name;
    double min;
    double max;
    bool wrap;
    double start;
    Action direction;
    double value;
    QString text;
};

class Stepping : public SpinEditTest,
                 public ::testing::WithParamInterface<std::tuple<StepCase, StepBy>> {
protected:
    // Click needs no focus, but the arrow key goes to the text box and therefore sets it first.
    // Any direction other than Up counts as down.
    void step(Action direction, StepBy by) {
        const bool up = direction == Action::Up;
        switch (by) {
            case StepBy::Click:
                up ? clickUp() : clickDown();
                break;
            case StepBy::ArrowKey:
                edit_->setFocus();
                QTest::keyClick(edit_, up ? Qt::Key_Up : Qt::Key_Down);
                break;
            case StepBy::Wheel: {
                // One notch, sent over the text box as a mouse would.
                const QPoint at(edit_->width() / 2, edit_->height() / 2);
                // Qt counts wheel angles in eighths of a degree, and 120 is one notch of a common
                // mouse. The sign gives the direction, and the empty pixel delta leaves the angle
                // as the only measure.
                QWheelEvent wheel(at, edit_->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(edit_, &wheel);
                break;
            }
        }
    }
};

// Runs the same row through each way of stepping and expects identical results, so a path that
// handled bounds or events differently would fail.
TEST_P(Stepping, StopsOrWrapsAtTheBound) {
    const auto& [tc, by] = GetParam();
    useMagnitudeSettings();
    spin()->SetMin(tc.min);
    spin()->SetMax(tc.max);
    spin()->SetWrapValue(tc.wrap);
    spin()->SetValue(tc.start);

    step(tc.direction, by);

    EXPECT_EQ(spin()->GetValue(), tc.value);
    EXPECT_EQ(edit_->text(), tc.text);
    // A step fires both events even when it cannot move the value.
    const std::string press = tc.direction == Action::Up ? "OnUpButtonPress" : "OnDownButtonPress";
    // Must be an ASSERT, since the two lines below index the log.
    ASSERT_EQ(log_.size(), 2U);
    EXPECT_EQ(log_[0].event, "OnChange");
    EXPECT_EQ(log_[1].event, press);
}

// Nine cases times three ways of stepping make 27 tests. From 4999.5 an up step would reach
// 5000.5: without wrapping it stops at 5000, with wrapping it goes to 0 and not to 0.5, so the
// excess is dropped. Landing exactly on 5000 from 4999 is still inside the range.
INSTANTIATE_TEST_SUITE_P(
    SpinEdit, Stepping,
    ::testing::Combine(
        ::testing::Values(
            StepCase{"UpAtMaxStays", 0, 5000, false, 5000, Action::Up, 5000, "5000.00"},
            StepCase{"UpAtMaxWrapsToMin", 0, 5000, true, 5000, Action::Up, 0, "0.00"},
            StepCase{"DownAtMinStays", -720, 720, false, -720, Action::Down, -720, "-720.00"},
            StepCase{"DownAtMinWrapsToMax", -720, 720, true, -720, Action::Down, 720, "720.00"},
            StepCase{"UpLandingOnMaxIsTaken", 0, 5000, false, 4999, Action::Up, 5000, "5000.00"},
            StepCase{"UpPastMaxStopsAtMax", 0, 5000, false, 4999.5, Action::Up, 5000, "5000.00"},
            StepCase{"UpPastMaxWrapsWithoutOvershoot", 0, 5000, true, 4999.5, Action::Up, 0,
                     "0.00"},
            StepCase{"DownPastMinWrapsWithoutOvershoot", -720, 720, true, -719.5, Action::Down, 720,
                     "720.00"},
            StepCase{"DownInsideTheRange", 0, 5000, false, 7, Action::Down, 6, "6.00"}),
        ::testing::Values(StepBy::Click, StepBy::ArrowKey, StepBy::Wheel)),
    [](const ::testing::TestParamInfo<std::tuple<StepCase, StepBy>>& row) {
        // Builds names such as UpAtMaxStays_ByClick. GoogleTest requires them to be unique and
        // limited to letters, digits and underscores.
        return std::get<0>(row.param).name + "_By" + nameOf(std::get<1>(row.param));
    });

// Fine-grained wheels send fractions of a notch. Four parts of 30 make 120: after three the sum is
// 90 and nothing may fire, and the fourth moves 7 to 8.
TEST_F(SpinEditTest, PartsOfAWheelNotchAddUpToOneStep) {
    useMagnitudeSettings();
    spin()->SetValue(7);
    const QPoint at(edit_->width() / 2, edit_->height() / 2);
    for (int part = 0; part < 4; ++part) {
        QWheelEvent wheel(at, edit_->mapToGlobal(at), QPoint(), QPoint(0, 30), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit_, &wheel);
        EXPECT_EQ(changes(), part < 3 ? 0 : 1) << "after part " << part;
    }
    EXPECT_EQ(spin()->GetValue(), 8);
}

// The pending 100 is read before the increment is added, giving 101. Taking it over fires no event
// of its own, so a single OnChange covers the move from 0 to 101.
TEST_F(SpinEditTest, ArrowKeyStepsFromUnconfirmedText) {
    useMagnitudeSettings();
    replaceText("100");
    QTest::keyClick(edit_, Qt::Key_Up);
    EXPECT_EQ(spin()->GetValue(), 101);
    EXPECT_EQ(edit_->text(), "101.00");
    EXPECT_EQ(changes(), 1);
}

// Leaves out useMagnitudeSettings() on purpose. The value stays at 0, yet each click must still
// produce its pair of events in the usual order.
TEST_F(SpinEditTest, DefaultControlStepsByNothingButStillNotifies) {
    EXPECT_EQ(edit_->text(), "0");

    clickUp();
    clickDown();

    EXPECT_EQ(spin()->GetValue(), 0);
    EXPECT_EQ(edit_->text(), "0");
    const std::vector<Notification> expected{
        {"OnChange", 0, "0", true},
        {"OnUpButtonPress", 0, "0", true},
        {"OnChange", 0, "0", true},
        {"OnDownButtonPress", 0, "0", true},
    };
    EXPECT_EQ(log_, expected);
}

// The focus check belongs to the event count: if the click pulled the focus away, leaving the text
// box could confirm the 100 with an OnChange of its own.
TEST_F(SpinEditTest, StepStartsFromUnconfirmedText) {
    useMagnitudeSettings();
    replaceText("100");

    clickUp();

    EXPECT_EQ(spin()->GetValue(), 101);
    EXPECT_EQ(edit_->text(), "101.00");
    EXPECT_EQ(changes(), 1);
    EXPECT_TRUE(edit_->hasFocus()) << "the click took the focus from the text box";
}

// The reverse situation: the click must step from 0 to 1 without drawing the focus into the
// control.
TEST_F(SpinEditTest, ClickingTheButtonLeavesTheFocusElsewhere) {
    useMagnitudeSettings();
    form_.other->setFocus();

    clickUp();

    EXPECT_TRUE(form_.other->hasFocus());
    EXPECT_EQ(spin()->GetValue(), 1);
}

// 9999 exceeds the maximum of 5000 when it is set, and lowering the maximum to 100 afterwards does
// not pull it down either. Bounds take effect when the user confirms or steps.
TEST_F(SpinEditTest, SettersNeitherClampNorNotify) {
    useMagnitudeSettings();

    spin()->SetValue(9999);
    spin()->SetMax(100);

    EXPECT_EQ(spin()->GetValue(), 9999);
    EXPECT_EQ(edit_->text(), "9999.00");
    EXPECT_TRUE(log_.empty());
}

struct DisplayCase {
    std::string name;
    TZemSpinEdit::display_type_e type;
    QString text;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayType : public SpinEditTest, public ::testing::WithParamInterface<DisplayCase> {};

// The type is changed after the value, so the change itself has to redraw the text. Enter then
// reads that text back, and since "5.00e+03" still means 5000 no event may follow.
TEST_P(DisplayType, FormatsAndReadsBack) {
    const DisplayCase& tc = GetParam();
    useMagnitudeSettings();
    spin()->SetValue(5000);

    spin()->SetDisplayType(tc.type);
    ASSERT_EQ(edit_->text(), tc.text);
    edit_->setFocus();
    pressEnter();

    EXPECT_EQ(spin()->GetValue(), 5000);
    EXPECT_EQ(edit_->text(), tc.text);
    EXPECT_EQ(changes(), 0);
}

// The automatic form behaves like printf's %g with two significant digits: the exponent 3 is not
// below the precision 2, so it switches to exponent style and drops the trailing zeros.
INSTANTIATE_TEST_SUITE_P(
    SpinEdit, DisplayType,
    ::testing::Values(DisplayCase{"Fixed", TZemSpinEdit::FLOAT, "5000.00"},
                      DisplayCase{"Exponent", TZemSpinEdit::EXPONENT, "5.00e+03"},
                      DisplayCase{"Automatic", TZemSpinEdit::AUTO, "5e+03"}),
    [](const ::testing::TestParamInfo<DisplayCase>& row) { return row.param.name; });

// The button keeps a width of 15 with a gap of one pixel before it, so the text box gets the width
// minus 16: 70 gives 54 and 100 gives 84. GetWidth() reports one less than the widget's width.
TEST_F(SpinEditTest, LayoutFollowsTheControlsSize) {
    EXPECT_EQ(spin()->size(), QSize(70, 21));
    EXPECT_EQ(spin()->GetWidth(), 69);
    EXPECT_EQ(spin()->GetHeight(), edit_->height());
    EXPECT_EQ(edit_->geometry(), QRect(0, 0, 54, 21));
    EXPECT_EQ(button_->geometry(), QRect(55, 0, 15, 21));

    // Typed but not confirmed, so the resize below discards it and shows the stored 0 again.
    replaceText("123");
    spin()->resize(100, 30);

    EXPECT_EQ(spin()->GetWidth(), 99);
    EXPECT_EQ(spin()->GetHeight(), 30);
    EXPECT_EQ(edit_->geometry(), QRect(0, 0, 84, 30));
    EXPECT_EQ(button_->geometry(), QRect(85, 0, 15, 30));
    EXPECT_EQ(edit_->text(), "0") << "a resize redisplays the value";
}

// Works without the fixture, because that shows its form before a test could resize the control.
// At width 120 the button must start at 120 - 15 = 105.
TEST(SpinEditCreation, SizeSetBeforeShowIsLaidOutOnShow) {
    QWidget form;
    auto* spin = new TZemSpinEdit(&form);
    spin->resize(120, 25);

    ASSERT_TRUE(showAndActivate(form));

    EXPECT_EQ(spin->GetWidth(), 119);
    EXPECT_EQ(spin->GetHeight(), 25);
    EXPECT_EQ(spin->findChild<TCSpinButton*>()->geometry(), QRect(105, 0, 15, 25));
}

// The name is set on the outer control, but the focus lands in the text box, so a screen reader
// needs to find the name there.
TEST(SpinEditCreation, TextBoxCarriesTheControlsAccessibleName) {
    QWidget form;
    auto* spin = new TZemSpinEdit(&form);
    spin->setAccessibleName(QStringLiteral("Phase A magnitude"));

    ASSERT_TRUE(showAndActivate(form));

    EXPECT_EQ(spin->findChild<QLineEdit*>()->accessibleName(), QStringLiteral("Phase A magnitude"));
}

// The other button was created last, so Tab wraps round to the spin-edit. Focus is then moved away
// again, or the second check would pass on what the first one left behind.
TEST_F(SpinEditTest, FocusGoesToTheTextBox) {
    form_.other->setFocus();
    QTest::keyClick(form_.other, Qt::Key_Tab);
    EXPECT_TRUE(edit_->hasFocus()) << "tabbing did not land in the text box";

    form_.other->setFocus();
    spin()->setFocus();
    EXPECT_TRUE(edit_->hasFocus());
}

// Losing the active window also takes the focus from the text box, but it must not confirm the
// entry. The 123 stays pending until the user comes back and really leaves the control.
TEST_F(SpinEditTest, AnotherWindowTakingOverIsNotLeaving) {
    useMagnitudeSettings();
    replaceText("123");
    QWidget otherWindow;

    ASSERT_TRUE(showAndActivate(otherWindow));
    EXPECT_EQ(edit_->text(), "123");
    EXPECT_EQ(spin()->GetValue(), 0);
    EXPECT_TRUE(log_.empty());

    ASSERT_TRUE(showAndActivate(form_));
    ASSERT_TRUE(edit_->hasFocus());
    leaveControl();
    EXPECT_EQ(spin()->GetValue(), 123);
}

// Of 70 typed digits 64 remain. SetUnits() then redraws from the stored 0, so the unconfirmed
// digits vanish and the box shows 1 + 70 = 71 characters, beyond the typing limit. Text written by
// the control has a limit of its own, 255.
TEST_F(SpinEditTest, OnlyTypingIsLimitedTo64Characters) {
    replaceText(QString(70, '1'));
    EXPECT_EQ(edit_->text(), QString(64, '1'));

    const QString longUnits = " " + QString(69, 'V');
    spin()->SetUnits(longUnits);
    EXPECT_EQ(edit_->text(), "0" + longUnits) << "the written text was cut";

    spin()->SetUnits(QString(300, 'V'));
    EXPECT_EQ(edit_->text().size(), 255);
}

TEST_F(SpinEditTest, PropertiesAreSettableByName) {
    // setProperty() returns false for a name that is not a declared property, so these assertions
    // catch a renamed or missing one.
    ASSERT_TRUE(spin()->setProperty("Min", -720.0));
    ASSERT_TRUE(spin()->setProperty("Max", 720.0));
    ASSERT_TRUE(spin()->setProperty("Increment", 0.5));
    ASSERT_TRUE(spin()->setProperty("WrapValue", true));
    ASSERT_TRUE(spin()->setProperty("Precision", 1));
    ASSERT_TRUE(spin()->setProperty("Units", QStringLiteral(" deg")));
    ASSERT_TRUE(spin()->setProperty("Value", 12.25));

    EXPECT_EQ(spin()->GetMin(), -720);
    EXPECT_EQ(spin()->GetMax(), 720);
    EXPECT_EQ(spin()->GetIncrement(), 0.5);
    EXPECT_TRUE(spin()->GetWrapValue());
    EXPECT_EQ(spin()->GetPrecision(), 1);
    EXPECT_EQ(spin()->GetUnits(), " deg");
    EXPECT_EQ(spin()->property("Value").toDouble(), 12.25);
    // 12.25 lies exactly between 12.2 and 12.3, and the tie goes to the even digit. The stored
    // value keeps its full 12.25.
    EXPECT_EQ(edit_->text(), "12.2 deg");

    // The display type is accepted in three forms: as an enum value, by the name of its
    // enumerator, and as a plain integer, where 0 is FLOAT.
    ASSERT_TRUE(spin()->setProperty("DisplayType", QVariant::fromValue(TZemSpinEdit::EXPONENT)));
    EXPECT_EQ(spin()->GetDisplayType(), TZemSpinEdit::EXPONENT);
    ASSERT_TRUE(spin()->setProperty("DisplayType", QStringLiteral("AUTO")));
    EXPECT_EQ(spin()->GetDisplayType(), TZemSpinEdit::AUTO);
    ASSERT_TRUE(spin()->setProperty("DisplayType", 0));
    EXPECT_EQ(spin()->GetDisplayType(), TZemSpinEdit::FLOAT);
}

// Takes the generator by reference, so each call continues the sequence. About seven characters in
// ten come from the number-like set and the rest from any code up to 0x2ff, control characters
// included. Lengths run from 0 to 64, so empty text occurs too.
QString randomText(std::mt19937& random) {
    static const QString numberish = QStringLiteral("0123456789+-.eE  infaINFAN,x");
    std::uniform_int_distribution<int> length(0, 64);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<qsizetype> pick(0, numberish.size() - 1);
    std::uniform_int_distribution<int> anyCode(0, 0x2ff);
    QString text;
    for (int i = length(random); i > 0; --i) {
        text += kind(random) < 7 ? numberish[pick(random)] : QChar(anyCode(random));
    }
    return text;
}

// The value starts at 0, inside the bounds, so "unchanged or within bounds" after each round means
// that it never gets outside. A NaN would fail the check as well, because it compares unequal to
// everything.
TEST_F(SpinEditTest, RandomTextKeepsValueWithinBoundsOrUnchanged) {
    spin()->SetMin(-720);
    spin()->SetMax(720);
    spin()->SetIncrement(1);
    spin()->SetPrecision(2);
    edit_->setFocus();
    // The fixed seed repeats the same texts on each run, so a failing round can be reproduced.
    std::mt19937 random(20240611);
    int moved = 0;

    for (int i = 0; i < 3000; ++i) {
        const QString text = randomText(random);
        const double before = spin()->GetValue();
        // Every tenth round, 300 in all, goes through real key events; the others use the much
        // faster setText(), which also delivers characters that have no key.
        if (i % 10 == 0) {
            QString printable = text;
            // Keeps codes 0x20 to 0x7e, the characters that can be sent as plain key clicks.
            printable.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() > 0x7e; });
            replaceText(printable);
        } else {
            edit_->setText(text);
        }
        pressEnter();

        const double after = spin()->GetValue();
        ASSERT_TRUE(after == before || (after >= -720 && after <= 720))
            << "value " << after << " after \"" << text.toStdString() << "\"";
        // Whatever was entered, Enter must leave the box showing the stored value in fixed
        // notation with two decimals.
        ASSERT_EQ(edit_->text().toStdString(),
                  trivane::platform::formatPosix(trivane::platform::PrintfConversion::Fixed, 2,
                                                 after, ""));
        moved += after != before ? 1 : 0;
    }
    // Guards the generator: most texts must have been read as numbers.
    EXPECT_GT(moved, 500);
}

}  // namespace
