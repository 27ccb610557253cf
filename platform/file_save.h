// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace trivane::platform {

/// Writes `content` to `path` whole or not at all: beside the target first,
/// then renamed over it, so that a failed save never leaves half a file where
/// a good one stood. Empty when saved; otherwise why not, in the words every
/// window shows for a failed save.
QString saveFileWhole(const QString& path, const QByteArray& content);

}  // namespace trivane::platform
