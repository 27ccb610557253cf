// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace trivane::platform {

/// Full file name of the running program, symbolic links resolved.
QString programFileName();

/// The directory of programFileName(), ending in '/'.
QString programDirectory();

}  // namespace trivane::platform
