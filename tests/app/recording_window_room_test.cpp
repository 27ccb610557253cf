// SPDX-License-Identifier: GPL-3.0-or-later
// How the recording window shares its width between the plots and the
// diagram, and that the seam between them can be found.
#include <gtest/gtest.h>

#include <QImage>
#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>
#include <ostream>
#include <string>

#include "app/recording/diagram_room.h"
#include "app/recording/gripped_splitter.h"

namespace {

using trivane::app::widthsForPicture;

struct RoomCase {
    std::string name;
    QList<int> sizes;
    QSize picture;
    QList<int> expected;
};

void PrintTo(const RoomCase& c, std::ostream* out) {
    *out << c.name;
}

class PictureRoom : public ::testing::TestWithParam<RoomCase> {};

// A page twice as wide as high.
TEST_P(PictureRoom, WidensTheSideToTheWidthItsHeightAllows) {
    const RoomCase& c = GetParam();
    EXPECT_EQ(widthsForPicture(c.sizes, c.picture, 1000.0, 500.0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureRoom,
                         ::testing::Values(
                             // 400 high takes 800 wide: 300 more than the picture has.
                             RoomCase{"Widened", {900, 520}, {500, 300}, {800, 620}},
                             RoomCase{"PlotsKeepHalf", {900, 520}, {500, 400}, {710, 710}},
                             // Already wider than its height needs: nothing is taken back.
                             RoomCase{"NeverNarrowed", {700, 700}, {680, 200}, {700, 700}},
                             RoomCase{"NotLaidOut", {900, 520}, {0, 0}, {900, 520}},
                             RoomCase{"OnePane", {900}, {500, 400}, {900}}),
                         [](const ::testing::TestParamInfo<RoomCase>& row) {
                             return row.param.name;
                         });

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
