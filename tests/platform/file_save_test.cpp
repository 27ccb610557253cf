// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_save.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace trivane::platform {
namespace {

// Runs saveFileWhole against a table of targets, each in a temporary directory of its own. A row
// first prepares what stands at the target, then the save is made, and its returned text decides:
// empty means saved, anything else is the reason for failure. Afterwards the test compares the
// target's content and the directory listing, so a damaged old file or a leftover temporary one is
// noticed. Reading a file back gives an empty array when it cannot be opened, the same as for an
// empty file.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SaveCase {
    const char* name;
    const char* target;    ///< inside a fresh directory
    const char* existing;  ///< what the target holds before; null: nothing there
    bool targetIsDirectory;
    bool readOnlyDirectory;
    // Selects which half of the checks applies: new content and no message, or a message and the
    // old content.
    bool saved;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(FileSave, WritesTheWholeContentOrSaysWhyAndLeavesTheTargetAlone) {
    const SaveCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(c.target));
    // The directory takes the very name the file should get, so the save cannot put a file there.
    if (c.targetIsDirectory) {
        ASSERT_TRUE(QDir().mkpath(path));
    }
    // The block closes the file on leaving, so the old content is on disk before the save begins.
    if (c.existing != nullptr) {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write(c.existing);
    }
    if (c.readOnlyDirectory) {
        // Without write permission no new file can be created in the directory. Some users, such
        // as root, are not bound by that; the probe finds out by trying, and the row is skipped
        // for them.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (QFile probe(dir.filePath(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
            GTEST_SKIP() << "this user writes into read-only directories";
        }
    }
    const QByteArray content("time_s,group\n0.02,I\n");

    const QString why = saveFileWhole(path, content);

    if (c.saved) {
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(contentOf(path), content);
    } else {
        EXPECT_TRUE(why.startsWith(path + QStringLiteral(" could not be written: ")))
            << why.toStdString();
        // The fixed text after the path has 23 characters, so exceeding 24 demands at least two
        // characters of reason.
        EXPECT_GT(why.size(), path.size() + 24) << "and the reason: " << why.toStdString();
        if (c.existing != nullptr) {
            EXPECT_EQ(contentOf(path), QByteArray(c.existing));
        }
    }
    // Nothing is left beside the target, saved or not.
    const QStringList expected = c.saved || c.existing != nullptr
                                     ? QStringList{QString::fromLatin1(c.target)}
                                     : QStringList{};
    // Lists files only, hidden ones included, so a temporary file with a leading dot would show
    // up. The directory used as a target does not count, which is why that row expects an empty
    // list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expected);
    // Gives write permission back so that QTemporaryDir can delete the content when it goes out of
    // scope.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// In the replacing row the old text has 26 bytes and the new one 20, so overwriting without
// truncating would leave a tail of 6 old bytes and fail the comparison.
INSTANTIATE_TEST_SUITE_P(
    Targets, FileSave,
    ::testing::Values(SaveCase{"new_file", "table.csv", nullptr, false, false, true},
                      SaveCase{"replaces_a_longer_file", "table.csv", "an older and longer table\n",
                               false, false, true},
                      SaveCase{"directory_missing", "missing/table.csv", nullptr, false, false,
                               false},
                      SaveCase{"target_is_a_directory", "table.csv", nullptr, true, false, false},
                      SaveCase{"read_only_directory_keeps_the_old_file", "table.csv",
                               "the old table\n", false, true, false}),
    [](const ::testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trivane::platform
