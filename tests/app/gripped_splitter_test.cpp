// SPDX-License-Identifier: GPL-3.0-or-later
// The seam between the recording window's plots and its diagram can be
// found.
#include <gtest/gtest.h>

#include <QImage>
#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>
#include <cstdlib>

#include "app/recording/gripped_splitter.h"

namespace {

// The handle is wide enough to grab and draws something that stands out
// from the window's background.
TEST(GrippedSplitter, ShowsItsHandle) {
    QWidget window;
    auto* split = new trivane::app::GrippedSplitter(Qt::Horizontal, &window);
    split->addWidget(new QWidget(split));
    split->addWidget(new QWidget(split));
    split->resize(400, 300);
    window.resize(400, 300);
    window.show();
    QSplitterHandle* handle = split->handle(1);
    ASSERT_NE(handle, nullptr);
    EXPECT_GE(handle->width(), 5);
    EXPECT_GE(split->handleWidth(), 5);

    const QImage drawn = handle->grab().toImage();
    const QColor background = handle->palette().color(QPalette::Window);
    int standsOut = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            standsOut += std::abs(qGray(drawn.pixel(x, y)) - qGray(background.rgb())) > 60 ? 1 : 0;
        }
    }
    // A line down its length and a grip: far more than a stray pixel.
    EXPECT_GT(standsOut, drawn.height() / 2);
}

}  // namespace
