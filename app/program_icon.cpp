// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_icon.h"

#include <QSize>
#include <QString>

namespace trivane {

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/trivane/icons/trivane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace trivane
