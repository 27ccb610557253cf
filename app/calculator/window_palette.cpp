// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/calculator/window_palette.h"

#include <QColor>

namespace trivane::app {
namespace {

constexpr QColor kSilver{192, 192, 192};
constexpr QColor kBlack{0, 0, 0};
constexpr QColor kWhite{255, 255, 255};
// Disabled text stays legible on silver and on the white boxes.
constexpr QColor kDisabledText{96, 96, 96};
constexpr QColor kNavy{0, 0, 128};

}  // namespace

QPalette silverWindowPalette() {
    // Starting from the colours alone, not from the application palette, so
    // that no role of a dark or high-contrast theme leaks into the window.
    QPalette palette(kBlack, kSilver, kWhite, QColor(128, 128, 128), QColor(160, 160, 160), kBlack,
                     kWhite, kWhite, kSilver);
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::AlternateBase, QColor(224, 224, 224));
    palette.setColor(QPalette::Highlight, kNavy);
    palette.setColor(QPalette::HighlightedText, kWhite);
    palette.setColor(QPalette::Link, kNavy);
    palette.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, kBlack);
    palette.setColor(QPalette::PlaceholderText, kDisabledText);

    for (const QPalette::ColorRole text :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, text, kDisabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, kSilver);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, kWhite);
    return palette;
}

QPalette resultTextPalette() {
    QPalette palette = silverWindowPalette();
    palette.setColor(QPalette::Window, kWhite);
    palette.setColor(QPalette::Disabled, QPalette::Window, kWhite);
    return palette;
}

}  // namespace trivane::app
