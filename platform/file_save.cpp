// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_save.h"

#include <QSaveFile>

namespace trivane::platform {

// The first failed open, write or commit ends the chain; without a commit() QSaveFile discards its
// temporary file, and errorString() gives the reason.
QString saveFileWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit()) {
        return {};
    }
    return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
}

}  // namespace trivane::platform
