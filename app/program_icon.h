// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace trivane {

/// The program's icon in every size it is drawn at, from 16 to 256 pixels.
QIcon programIcon();

}  // namespace trivane
