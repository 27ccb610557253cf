// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/program_path.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace trivane::platform {
namespace {

// Checks that programFileName gives the absolute, link-free path of the running executable, and
// that programDirectory is that path without the file name. Both tests contain the name
// platform_tests, so they fail if the test executable is renamed.
TEST(ProgramPathTest, NamesThisTestProgram) {
    const QFileInfo program(programFileName());
    EXPECT_TRUE(program.isAbsolute());
    EXPECT_TRUE(program.isFile());
    EXPECT_EQ(program.fileName(), QStringLiteral("platform_tests"));
    EXPECT_EQ(program.canonicalFilePath(), programFileName()) << "links are resolved";
    EXPECT_EQ(programFileName(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST(ProgramPathTest, DirectoryEndsInASeparatorAndHoldsTheProgram) {
    const QString directory = programDirectory();
    ASSERT_TRUE(directory.endsWith(QLatin1Char('/')));
    // Callers can append a file name directly, as the last check does, so exactly one separator
    // must end the directory.
    EXPECT_FALSE(directory.endsWith(QStringLiteral("//")));
    EXPECT_EQ(directory + QStringLiteral("platform_tests"), programFileName());
}

}  // namespace
}  // namespace trivane::platform
