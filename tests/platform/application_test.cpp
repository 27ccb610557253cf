// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/application.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "platform/desktop.h"
#include "tests/support/recording_desktop.h"

namespace {

// Runs whatever it is told when it receives its event type.
class ScriptedReceiver : public QObject {
public:
    // Asks Qt for an unused event id once, at program start. All receivers share it, so a posted
    // script event cannot be mistaken for one of Qt's own.
    static inline const QEvent::Type kScriptEvent =
        static_cast<QEvent::Type>(QEvent::registerEventType());

    explicit ScriptedReceiver(std::function<void()> action) : action_(std::move(action)) {}

    // Runs the action without a try block, so whatever it throws leaves through here into the
    // application's event delivery, which is what the tests examine. Other event types go to
    // QObject::event, which keeps Qt's own handling of the object working.
    bool event(QEvent* event) override {
        if (event->type() == kScriptEvent) {
            action_();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> action_;
};

// Has no base class, so a handler for std::exception cannot catch it and only a catch-all can.
struct NotAStandardException {};

class TApplicationTest : public ::testing::Test {
protected:
    // The application is the one object main() creates and lives through all tests, so title and
    // desktop are set anew each time; one test changes the title to "Other". The recording desktop
    // is a member, so each test starts with an empty list of message boxes.
    void SetUp() override {
        application_ = qobject_cast<TApplication*>(QCoreApplication::instance());
        ASSERT_NE(application_, nullptr);
        application_->SetTitle(QStringLiteral("Trivane"));
        application_->setDesktop(desktop_);
    }
    // The application outlives the fixture. Without this it would go on using desktop_ after the
    // fixture is destroyed.
    void TearDown() override { application_->setDesktop(trivane::platform::systemDesktop()); }

    // Posts one event that runs `action`, then one that ends a nested event
    // loop, and runs that loop: the second event only arrives if the loop
    // survived the first.
    bool dispatchThroughTheLoop(std::function<void()> action) {
        ScriptedReceiver thrower(std::move(action));
        QEventLoop loop;
        bool secondEventHandled = false;
        ScriptedReceiver follower([&] {
            secondEventHandled = true;
            loop.quit();
        });
        // Both events are queued before the loop starts and have equal priority, so Qt delivers
        // them in this order. postEvent takes ownership, hence the heap allocation.
        QCoreApplication::postEvent(&thrower, new QEvent(ScriptedReceiver::kScriptEvent));
        QCoreApplication::postEvent(&follower, new QEvent(ScriptedReceiver::kScriptEvent));
        // If the second event never comes, this ends the loop after 5 s and the function returns
        // false instead of hanging. With the loop as context object, the timer does nothing once
        // the loop is gone.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        return secondEventHandled;
    }

    TApplication* application_ = nullptr;
    trivane::test::RecordingDesktop desktop_;
};

TEST_F(TApplicationTest, StandardExceptionShowsItsMessageAndTheLoopGoesOn) {
    EXPECT_TRUE(dispatchThroughTheLoop([] { throw std::runtime_error("boom"); }));

    ASSERT_EQ(desktop_.messageBoxes.size(), 1U);
    const auto& box = desktop_.messageBoxes.front();
    EXPECT_EQ(box.text, QStringLiteral("boom"));
    EXPECT_EQ(box.caption, QStringLiteral("Trivane"));
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
}

TEST_F(TApplicationTest, MessageKeepsItsUtf8Text) {
    EXPECT_TRUE(dispatchThroughTheLoop([] {
        // C3 BC is ü in UTF-8. The literal is split because a hex escape takes in every hex digit
        // that follows: in one piece, the b and e of "ber" would become part of the escape.
        throw std::runtime_error(
            "Spannung \xC3\xBC"
            "ber 5000 V");
    }));
    ASSERT_EQ(desktop_.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop_.messageBoxes.front().text, QStringLiteral(u"Spannung über 5000 V"));
}

TEST_F(TApplicationTest, OtherExceptionShowsAnEmptyMessage) {
    EXPECT_TRUE(dispatchThroughTheLoop([] { throw NotAStandardException{}; }));

    ASSERT_EQ(desktop_.messageBoxes.size(), 1U);
    // There is no what() to show, yet the box must still appear, with caption and icon as usual.
    EXPECT_TRUE(desktop_.messageBoxes.front().text.isEmpty());
    EXPECT_EQ(desktop_.messageBoxes.front().caption, QStringLiteral("Trivane"));
    EXPECT_EQ(desktop_.messageBoxes.front().icon, QMessageBox::Critical);
}

TEST_F(TApplicationTest, HandlerThatReturnsShowsNothing) {
    bool ran = false;
    EXPECT_TRUE(dispatchThroughTheLoop([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(desktop_.messageBoxes.empty());
}

TEST_F(TApplicationTest, SentEventThatThrowsReportsNotHandled) {
    ScriptedReceiver thrower([] { throw std::runtime_error("sent"); });
    QEvent event(ScriptedReceiver::kScriptEvent);
    // sendEvent delivers at once, without the queue, and does not own the event, so it can live on
    // the stack. The receiver never got to return true, so the result must be false.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    ASSERT_EQ(desktop_.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop_.messageBoxes.front().text, QStringLiteral("sent"));
}

TEST_F(TApplicationTest, ShowExceptionUsesTheCurrentTitle) {
    application_->SetTitle(QStringLiteral("Other"));
    application_->ShowException(QStringLiteral("text"));
    ASSERT_EQ(desktop_.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop_.messageBoxes.front().caption, QStringLiteral("Other"));
    EXPECT_EQ(desktop_.messageBoxes.front().owner, nullptr) << "no window is active";
}

}  // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must happen before the application object exists, since Qt picks its platform plugin
        // while constructing it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Has to exist before the tests run, as SetUp finds it through QCoreApplication::instance().
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
