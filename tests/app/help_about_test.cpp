// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/calculator/GUI.h"
#include "app/help/about.h"
#include "app/help/help_window.h"
#include "app/help/inline_figures.h"
#include "platform/program_path.h"
#include "tests/app/shown_window.h"
#include "tests/support/gui_test.h"

namespace {

using trivane::test::ShownWindowTest;

/// Runs `act` on the first modal window that becomes active. A modal window
/// still open five seconds later is closed, so a broken test fails instead of
/// hanging.
void whenModalWindowOpens(QObject* context, std::function<void(QWidget*)> act) {
    // Must be called before the modal window is opened, since exec() does not return until the
    // window closes; the timer then fires inside its event loop. The timer belongs to `context`
    // and ends with it. The flags are shared pointers because this function has returned long
    // before the lambda runs.
    auto* poll = new QTimer(context);
    auto waited = std::make_shared<QElapsedTimer>();
    auto acted = std::make_shared<bool>(false);
    waited->start();
    QObject::connect(poll, &QTimer::timeout, context, [poll, waited, acted, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Waits until the modal window is also the active one, because the actions rely on
        // keyboard focus. `acted` is set before the call, since `act` may process events and let
        // the timer fire again.
        if (!*acted && modal != nullptr && QApplication::activeWindow() == modal) {
            *acted = true;
            act(modal);
        } else if (waited->elapsed() > 5000) {
            // Stopped first, so that a timeout is reported once and not again on the next tick.
            poll->stop();
            if (modal != nullptr) {
                ADD_FAILURE() << "a modal window was left open: "
                              << modal->windowTitle().toStdString();
                // Closing the window makes the blocked exec() return, which lets the test run on
                // to its own checks.
                modal->close();
            } else if (!*acted) {
                ADD_FAILURE() << "no modal window became active";
            }
        }
    });
    poll->start(10);
}

void pressEnter() {
    // The key goes to the widget that has the focus, not to a chosen button, so the tests also
    // show that Enter works from where the box puts the focus. A focused widget must exist.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
}

TEST(AboutBoxTest, ShowsVersionOneAndThePictureAtItsOwnSize) {
    const TAboutBox box;
    EXPECT_EQ(box.Version->text(), "Version 1.0");
    EXPECT_EQ(box.windowTitle(), "About");
    // The label does not scale its contents, so the pixmap's size is the size at which the picture
    // is drawn.
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(362, 172));
    EXPECT_FALSE(box.Image1->hasScaledContents());
    // The reader is asked for the format it detects in the embedded resource, so the picture has
    // to be present and readable as a JPEG.
    EXPECT_EQ(QImageReader(QStringLiteral(":/trivane/about.jpg")).format(), "jpeg");
}

TEST(AboutBoxTest, NoticeIsReadOnly) {
    const TAboutBox box;
    EXPECT_TRUE(box.disclamer->isReadOnly());
}

// `pixels` is the expected size in real pixels; the size on the box is the same in all rows and
// stands in the test.
struct PictureCase {
    std::string name;
    qreal devicePixelRatio;
    QSize pixels;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class AboutPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(AboutPicture, KeepsItsSizeOnTheBoxWithThePixelsOfTheScreen) {
    const PictureCase& c = GetParam();
    const QPixmap picture = trivane::app::aboutPicture(c.devicePixelRatio);
    EXPECT_EQ(picture.size(), c.pixels);
    // The device-independent size is the pixel size divided by the pixmap's own ratio, so that
    // ratio must match the chosen picture and not the screen. At a screen ratio of 3 the picture
    // has 724 pixels and must carry ratio 2, giving 362; with ratio 3 it would shrink to about
    // 241.
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(362, 172));
}

// Two pixel sizes cover all the screens here: 1.25 still gets the 362 by 172 picture, and 3 gets
// the doubled one.
INSTANTIATE_TEST_SUITE_P(Screens, AboutPicture,
                         ::testing::Values(PictureCase{"normal", 1.0, {362, 172}},
                                           PictureCase{"one_and_a_quarter", 1.25, {362, 172}},
                                           PictureCase{"double", 2.0, {724, 344}},
                                           PictureCase{"triple", 3.0, {724, 344}}),
                         [](const ::testing::TestParamInfo<PictureCase>& row) {
                             return row.param.name;
                         });

TEST(AboutBoxTest, HasAFixedSizeWithoutMinimiseOrMaximise) {
    const TAboutBox box;
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), QSize(374, 323));
    EXPECT_EQ(box.maximumSize(), QSize(374, 323));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// The picture reaches below the top of the panel; the panel covers it there.
TEST(AboutBoxTest, PanelLiesAboveThePicture) {
    const TAboutBox box;
    const QPoint overlap(100, 180);
    // Both areas must contain the point, or the check below would pass without showing which of
    // the two lies on top.
    ASSERT_TRUE(box.Image1->geometry().contains(overlap));
    ASSERT_TRUE(box.Panel1->geometry().contains(overlap));
    // childAt() returns the topmost child at a point, so the answer depends on the stacking order
    // of picture and panel.
    EXPECT_EQ(box.childAt(overlap), box.Panel1);
}

TEST(AboutBoxTest, OkHasTheFocusAndEnterClosesTheBox) {
    const trivane::test::AllowModalWindows allow;
    TAboutBox box;
    QWidget* focusedOnOpen = nullptr;
    // The focus is noted before Enter is pressed, because the box closes on that key and the focus
    // is gone afterwards.
    whenModalWindowOpens(&box, [&focusedOnOpen](QWidget*) {
        focusedOnOpen = QApplication::focusWidget();
        pressEnter();
    });

    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(focusedOnOpen, box.OKButton);
}

class AboutCommand : public ShownWindowTest {
protected:
    // Counts the boxes that exist, shown or not: a dialog with a parent is still a top-level
    // window, so one that was merely hidden after use would be found too.
    static int aboutBoxesAlive() {
        int alive = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            alive += qobject_cast<TAboutBox*>(window) != nullptr ? 1 : 0;
        }
        return alive;
    }
};

// The global AboutBox points at a box made beforehand, which the command must not reuse. While the
// command runs, the global has to point at the new box, and afterwards at the old one again. Two
// rounds show that the first leaves nothing behind that changes the second.
TEST_F(AboutCommand, MakesAFreshBoxEachTimeAndLeavesNoneBehind) {
    TGUI_F& w = openWindow(false);
    TAboutBox startUpBox;
    AboutBox = &startUpBox;
    const int aliveBefore = aboutBoxesAlive();

    for (int command = 0; command < 2; ++command) {
        SCOPED_TRACE(command);
        const trivane::test::AllowModalWindows allow;
        // Becomes null by itself when the box is destroyed, so it can be tested after the command
        // without touching a dead object.
        QPointer<QWidget> shown;
        bool freshBoxOverTheWindow = false;
        bool globalPointedAtIt = false;
        // Starts at -1, which no distance can be, so the checks fail if the callback never ran.
        int horizontalOffCentre = -1;
        // What has to be known about the box is recorded in here, because it no longer exists once
        // trigger() returns.
        whenModalWindowOpens(&w, [&](QWidget* modal) {
            shown = modal;
            const auto* box = qobject_cast<TAboutBox*>(modal);
            freshBoxOverTheWindow = box != nullptr && box != &startUpBox &&
                                    box->parentWidget() == &w &&
                                    box->Version->text() == "Version 1.0";
            horizontalOffCentre =
                std::abs(modal->frameGeometry().center().x() - w.frameGeometry().center().x());
            globalPointedAtIt = AboutBox == modal;
            pressEnter();
        });

        w.About1->trigger();

        EXPECT_TRUE(freshBoxOverTheWindow);
        EXPECT_TRUE(globalPointedAtIt);
        EXPECT_GE(horizontalOffCentre, 0);
        // One pixel of tolerance, since the centre of a rectangle is rounded to whole pixels.
        EXPECT_LE(horizontalOffCentre, 1) << "centred over the main window";
        EXPECT_TRUE(shown.isNull()) << "the box outlived its command";
        EXPECT_EQ(AboutBox, &startUpBox);
        EXPECT_EQ(aboutBoxesAlive(), aliveBefore);
    }
    // `startUpBox` is local to this test, so the global would otherwise be left pointing at a
    // destroyed object.
    AboutBox = nullptr;
}

struct HelpPathCase {
    std::string name;
    QString directory;
};

void PrintTo(const HelpPathCase& c, std::ostream* out) {
    *out << c.name;
}

class HelpFilePath : public ::testing::TestWithParam<HelpPathCase> {};

// The directory must already end in a slash: the page's path is appended as it is, with no
// separator added.
TEST_P(HelpFilePath, IsTheWholeDirectoryFollowedByTheHelpPage) {
    const QString& directory = GetParam().directory;
    EXPECT_EQ(trivane::app::helpFilePath(directory), directory + "help/help.htm");
}

// The long directory has 302 characters, so a path cut at 255 would lose its end and with it the
// page's name.
INSTANTIATE_TEST_SUITE_P(
    Directories, HelpFilePath,
    ::testing::Values(HelpPathCase{"install_directory", "/usr/lib/trivane/"},
                      HelpPathCase{"root", "/"},
                      HelpPathCase{"longer_than_255", "/" + QString(300, QLatin1Char('d')) + "/"}),
    [](const ::testing::TestParamInfo<HelpPathCase>& row) { return row.param.name; });

TEST(HelpFilePathTest, BuiltProgramFindsItsHelpPage) {
    // The macro is a string literal, which the compiler joins with the "/" to give the closing
    // slash that helpFilePath expects.
    const QString programDirectory = QStringLiteral(TRIVANE_PROGRAM_DIR "/");
    EXPECT_TRUE(QFileInfo(trivane::app::helpFilePath(programDirectory)).isFile());
}

TEST_F(ShownWindowTest, ContentsOpensTheHelpPageBesideTheProgram) {
    TGUI_F& w = openWindow(false);
    // `desktop` stands in for the real desktop: it records what it is asked to open and answers
    // with this flag, which therefore has to be set before the command is triggered.
    desktop.openSucceeds = true;

    w.Contents1->trigger();

    ASSERT_EQ(desktop.opened.size(), 1U);
    EXPECT_EQ(desktop.opened.front().owner, &w);
    EXPECT_EQ(desktop.opened.front().filePath,
              trivane::platform::programDirectory() + "help/help.htm");
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

// The desktop is asked first, and its refusal alone is no error: the page is then shown in the
// program's own window without a message.
TEST_F(ShownWindowTest, ContentsShowsThePageInItsOwnWindowWhenTheDesktopCannot) {
    TGUI_F& w = openWindow(false);
    desktop.openSucceeds = false;
    const QString page = QStringLiteral(TRIVANE_PROGRAM_DIR "/help/help.htm");
    // Names the page in the built program's directory, which has to be readable here because the
    // window really loads it, whereas the desktop merely records a path.
    w.setHelpPage(page);

    w.Contents1->trigger();

    ASSERT_EQ(desktop.opened.size(), 1U);
    EXPECT_TRUE(desktop.messageBoxes.empty());
    ASSERT_NE(w.helpWindow(), nullptr);
    EXPECT_TRUE(w.helpWindow()->isVisible());
    const QTextBrowser* browser = w.helpWindow()->browser();
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    EXPECT_TRUE(browser->openLinks());
    EXPECT_TRUE(browser->toPlainText().contains("Which phase is the reference"));

    // A second Contents reuses the window.
    trivane::app::HelpWindow* const first = w.helpWindow();
    w.Contents1->trigger();
    EXPECT_EQ(w.helpWindow(), first);
}

TEST_F(ShownWindowTest, ContentsMakesNoHelpWindowWhenTheDesktopOpensThePage) {
    TGUI_F& w = openWindow(false);
    desktop.openSucceeds = true;
    w.Contents1->trigger();
    // The window is made on demand, so a desktop that opens the page leaves the pointer null.
    EXPECT_EQ(w.helpWindow(), nullptr);
}

// Both ways fail here, the desktop by its flag and the program's own window because the page does
// not exist. Only then does the user get the warning.
TEST_F(ShownWindowTest, ContentsWarnsWhenTheHelpPageCannotBeOpened) {
    TGUI_F& w = openWindow(false);
    desktop.openSucceeds = false;
    w.setHelpPage(QStringLiteral(TRIVANE_PROGRAM_DIR "/no-such-help/help.htm"));

    w.Contents1->trigger();

    ASSERT_EQ(desktop.opened.size(), 1U);
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    const auto& box = desktop.messageBoxes.front();
    EXPECT_EQ(box.owner, &w);
    EXPECT_EQ(box.caption, "Help File Open Error");
    EXPECT_EQ(box.text,
              "The help file that is distributed with the Trivane was not found.\n"
              "It may not have been installed or may have been erased.\n"
              "The Trivanemay have to be reinstalled\n"
              "to have access to these files.");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    // Whether a window was created for the attempt does not matter, as long as no empty one is
    // left on the screen.
    EXPECT_TRUE(w.helpWindow() == nullptr || !w.helpWindow()->isVisible());
}

// Each drawing is replaced by an image tag with a numbered name, and its source goes into
// `figures` at that index. Width and height are copied when the drawing has them. The title
// becomes the alternative text, with its quotation marks escaped because they would otherwise end
// the attribute.
TEST(InlineFiguresTest, DrawingsBecomeImagesOfTheSameSizeAndTheirTextIsKept) {
    const QString html = QStringLiteral(
        "<p>before</p><svg width=\"200\" height=\"150\" viewBox=\"0 0 200 150\">"
        "<title>Positive \"sequence\"</title><line x1=\"0\"/></svg>between"
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"3\"/></svg><p>after</p>");

    const trivane::app::PageWithFigures page = trivane::app::takeInlineFigures(html);

    EXPECT_EQ(page.html,
              "<p>before</p><img src=\"trivane-figure:0\" width=\"200\" height=\"150\" "
              "alt=\"Positive &quot;sequence&quot;\">between<img src=\"trivane-figure:1\" alt=\"\">"
              "<p>after</p>");
    ASSERT_EQ(page.figures.size(), 2);
    // A drawing inside HTML needs no namespace, but one read as a document of its own does, so it
    // is added here; the second drawing already has it and must not get it twice.
    EXPECT_TRUE(
        page.figures[0].startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\""));
    EXPECT_TRUE(page.figures[0].endsWith("<line x1=\"0\"/></svg>"));
    EXPECT_EQ(page.figures[1], "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"3\"/></svg>");
    EXPECT_EQ(trivane::app::figureSize(page.figures[0]), QSize(200, 150));
    // The second drawing states no width or height, so there is no size to report.
    EXPECT_FALSE(trivane::app::figureSize(page.figures[1]).isValid());
}

TEST_F(ShownWindowTest, HelpWindowDrawsThePagesFiguresAndGoesBackAndForward) {
    trivane::app::HelpWindow help;
    const QString page = QStringLiteral(TRIVANE_PROGRAM_DIR "/help/help.htm");
    ASSERT_TRUE(help.showPage(page));
    QTextDocument* document = help.browser()->document();

    // Every drawing of the page is an image whose pixels carry the phases'
    // colours; none is left as SVG text the viewer would print as words.
    QStringList images;
    // An image in a text document is a piece of text with an image format, so it is found by going
    // through the fragments of every block.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isImageFormat()) {
                images.append(format.toImageFormat().name());
            }
        }
    }
    ASSERT_EQ(images.size(), 2);
    for (const QString& name : images) {
        SCOPED_TRACE(name.toStdString());
        const QImage image =
            document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 200);
        bool phaseARed = false;
        for (int y = 0; y < image.height() && !phaseARed; ++y) {
            for (int x = 0; x < image.width() && !phaseARed; ++x) {
                // The colour must match exactly, which pixels inside a line do and blended edge
                // pixels need not. Both loops end at the first match.
                phaseARed = image.pixelColor(x, y).rgb() == QColor(0xc6, 0x28, 0x28).rgb();
            }
        }
        EXPECT_TRUE(phaseARed);
    }
    // The words of a drawing's title must not turn up in the page's text.
    EXPECT_FALSE(help.browser()->toPlainText().contains("Positive sequence: A at 0 degrees"));

    EXPECT_FALSE(help.backAction()->isEnabled());
    QUrl section = help.browser()->source();
    // Going to another section of the same page counts as a step in the history, so Back and
    // Forward can be tried without a second page.
    section.setFragment(QStringLiteral("leading"));
    help.browser()->setSource(section);
    EXPECT_TRUE(help.backAction()->isEnabled());
    EXPECT_FALSE(help.forwardAction()->isEnabled());

    help.backAction()->trigger();
    EXPECT_EQ(help.browser()->source().fragment(), QString());
    EXPECT_TRUE(help.forwardAction()->isEnabled());
    help.forwardAction()->trigger();
    EXPECT_EQ(help.browser()->source().fragment(), "leading");
}

}  // namespace
