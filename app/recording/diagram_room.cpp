// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/diagram_room.h"

#include <algorithm>
#include <cmath>

namespace trivane::app {

QList<int> widthsForPicture(const QList<int>& sizes, QSize picture, double pageWidth,
                            double pageHeight) {
    if (sizes.size() != 2 || picture.isEmpty() || pageWidth <= 0.0 || pageHeight <= 0.0) {
        return sizes;
    }
    const int whole = sizes[0] + sizes[1];
    const int wanted = static_cast<int>(std::lround(picture.height() * pageWidth / pageHeight));
    const int second =
        std::clamp(sizes[1] + wanted - picture.width(), sizes[1], std::max(sizes[1], whole / 2));
    return {whole - second, second};
}

}  // namespace trivane::app
