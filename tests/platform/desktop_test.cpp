// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/desktop.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

namespace trivane::platform {
namespace {

// Stands in for the desktop's launcher, so that no test starts a real viewer.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;

public slots:
    // Must stay a slot with this signature: QDesktopServices finds it by the name "open" and
    // passes the URL.
    void open(const QUrl& url) { opened.push_back(url); }
};

class OpenWithViewerTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, so no test runs without the directory.
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        // The launcher API takes the handler by name; there is no other form.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder_, "open");
    }
    // The handler registration is global to the process. It is removed while recorder_ still
    // exists, so no later file URL is sent to a destroyed object.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QString pathInside(const QString& name) const { return directory_.filePath(name); }

    QTemporaryDir directory_;
    UrlRecorder recorder_;
    SystemDesktop desktop_;
};

// The directory is fresh and nothing creates help.htm in it. The empty recorder shows that the
// refusal came before any URL was opened.
TEST_F(OpenWithViewerTest, MissingFileFailsWithoutAskingTheDesktop) {
    EXPECT_FALSE(desktop_.openWithViewer(nullptr, pathInside(QStringLiteral("help.htm"))));
    EXPECT_TRUE(recorder_.opened.empty());
}

// The path exists here, so a check for mere existence would not be enough to refuse it.
TEST_F(OpenWithViewerTest, DirectoryFailsWithoutAskingTheDesktop) {
    ASSERT_TRUE(QDir(directory_.path()).mkdir(QStringLiteral("help")));
    EXPECT_FALSE(desktop_.openWithViewer(nullptr, pathInside(QStringLiteral("help"))));
    EXPECT_TRUE(recorder_.opened.empty());
}

TEST_F(OpenWithViewerTest, EmptyPathFailsWithoutAskingTheDesktop) {
    EXPECT_FALSE(desktop_.openWithViewer(nullptr, QString()));
    EXPECT_TRUE(recorder_.opened.empty());
}

TEST_F(OpenWithViewerTest, ExistingFileIsHandedToTheDesktopAsAFileUrl) {
    // The space in the name makes the test cover a path that needs care when turned into a URL.
    const QString path = pathInside(QStringLiteral("help page.htm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, since only its presence matters to the viewer call.
    file.close();

    EXPECT_TRUE(desktop_.openWithViewer(nullptr, path));
    ASSERT_EQ(recorder_.opened.size(), 1U);
    // Comparing with fromLocalFile fixes both the file scheme and the full path, not just the file
    // name.
    EXPECT_EQ(recorder_.opened.front(), QUrl::fromLocalFile(path));
}

}  // namespace
}  // namespace trivane::platform

#include "desktop_test.moc"
