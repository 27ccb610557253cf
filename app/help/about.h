// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QPixmap>

#include "ui_about.h"

/// The About box: picture, product name, version and the maker's notices; OK
/// (the default button, focused when the box opens) closes it.
class TAboutBox : public QDialog, public Ui::TAboutBox {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

namespace trivane::app {

/// The About picture for a screen of `devicePixelRatio`: 362 x 172 on the box,
/// with twice the pixels from a ratio of 1.5 on.
QPixmap aboutPicture(qreal devicePixelRatio);

}  // namespace trivane::app

/// The About box made at start-up; the About command points it at its own box
/// while that box is open.
extern TAboutBox* AboutBox;
