// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the size that the main window lays itself out to on this display and
// with this font: "<window width> <window height> <client width> <client height>".
// The end-to-end test compares the real program's window against it.
#include <QApplication>
#include <QMenuBar>
#include <cstdio>

#include "app/calculator/GUI.h"
#include "app/calculator_commands.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TGUI_F window;
    trivane::app::installCalculatorCommands(window);
    window.show();
    QApplication::processEvents();
    const QWidget* client = window.centralWidget();
    std::printf("%d %d %d %d\n", window.width(), window.height(), client->width(),
                client->height());
    return 0;
}
