// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/program_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace trivane::platform {

QString programFileName() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    if (!error) {
        return QString::fromStdString(executable.string());
    }
    // Without /proc (another Unix, a restricted sandbox) Qt's own answer,
    // which it derives from argv[0] where it must.
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

QString programDirectory() {
    QString directory = QFileInfo(programFileName()).absolutePath();
    if (!directory.endsWith(QLatin1Char('/'))) {
        directory += QLatin1Char('/');
    }
    return directory;
}

}  // namespace trivane::platform
