// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

class QWidget;

namespace trivane::app {

/// The program's icon in every size it is drawn at, from 16 to 256 pixels.
QIcon programIcon();

/// Gives `window` the program's icon, and the program too where it has none
/// yet, once the window's first frame is drawn. Handing every size to the
/// window system means decoding each picture, which would otherwise hold up
/// the window's first appearance.
void giveProgramIconAfterFirstFrame(QWidget& window);

}  // namespace trivane::app
