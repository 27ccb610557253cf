// SPDX-License-Identifier: GPL-3.0-or-later
// The windows paint the diagram from the same shapes the SVG file is written
// from: drawn side by side at one size, the window's picture and Qt's own
// rendering of the file must put their ink in the same places.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSvgRenderer>
#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/diagram/drawing_painter.h"
#include "engine/sequence_components.h"
#include "formats/phase_styles.h"
#include "formats/phasor_diagram.h"

namespace {

struct PaintCase {
    std::string name;
    std::array<trivane::Phasor, 3> phasors;
    trivane::PhaseRotation rotation;
};

void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.name;
}

trivane::Drawing diagramOf(const PaintCase& c) {
    return trivane::phasorDiagram({c.phasors,
                                   {trivane::Phase::A, trivane::Phase::B, trivane::Phase::C},
                                   trivane::decompose(c.phasors[0], c.phasors[1], c.phasors[2]),
                                   trivane::DiagramReference::PhaseA,
                                   2,
                                   c.rotation});
}

QImage svgImage(const std::string& svg, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    EXPECT_TRUE(renderer.isValid());
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

bool isInk(QRgb pixel) {
    return qGray(pixel) < 200;
}

// Pixels close to `colour`, as a phase's lines and letters are drawn.
bool isPhase(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) + std::abs(qGreen(pixel) - colour.green()) +
               std::abs(qBlue(pixel) - colour.blue()) <
           60;
}

QRect boundsOf(const QImage& image, QColor colour) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isPhase(image.pixel(x, y), colour)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Which blocks of `block` pixels hold any ink.
std::vector<bool> inkedBlocks(const QImage& image, int block) {
    const int columns = image.width() / block;
    const int rows = image.height() / block;
    std::vector<bool> inked(static_cast<std::size_t>(columns * rows), false);
    for (int y = 0; y < rows * block; ++y) {
        for (int x = 0; x < columns * block; ++x) {
            if (isInk(image.pixel(x, y))) {
                inked[static_cast<std::size_t>((y / block) * columns + x / block)] = true;
            }
        }
    }
    return inked;
}

class PaintedDiagram : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PaintedDiagram, PutsItsInkWhereTheSvgDoes) {
    const trivane::Drawing drawing = diagramOf(GetParam());
    const QSize size(1040, 480);  // the page's own size: one unit, one pixel
    const QImage painted = trivane::app::drawingImage(drawing, size);
    const QImage rendered = svgImage(trivane::svgOf(drawing), size);
    ASSERT_EQ(painted.size(), size);

    for (const trivane::PhaseStyle& style : trivane::kPhaseStyles) {
        const QColor colour(QString::fromUtf8(style.line.colour.data(),
                                              static_cast<qsizetype>(style.line.colour.size())));
        const QRect fromSvg = boundsOf(rendered, colour);
        const QRect fromPainter = boundsOf(painted, colour);
        ASSERT_FALSE(fromSvg.isEmpty()) << style.letter;
        for (const auto& [a, b] : {std::pair{fromSvg.left(), fromPainter.left()},
                                   {fromSvg.top(), fromPainter.top()},
                                   {fromSvg.right(), fromPainter.right()},
                                   {fromSvg.bottom(), fromPainter.bottom()}}) {
            EXPECT_NEAR(a, b, 3) << "phase " << style.letter;
        }
    }

    // Texts, circles and frames: the same 8-pixel blocks hold ink in both,
    // but for a few along the edges of glyphs.
    const std::vector<bool> svgBlocks = inkedBlocks(rendered, 8);
    const std::vector<bool> paintedBlocks = inkedBlocks(painted, 8);
    int differ = 0;
    int inked = 0;
    for (std::size_t i = 0; i < svgBlocks.size(); ++i) {
        differ += svgBlocks[i] != paintedBlocks[i] ? 1 : 0;
        inked += svgBlocks[i] ? 1 : 0;
    }
    EXPECT_GT(inked, 500);
    EXPECT_LT(differ, inked / 50) << differ << " of " << inked << " inked blocks differ";
}

INSTANTIATE_TEST_SUITE_P(
    Sets, PaintedDiagram,
    ::testing::Values(
        PaintCase{"Unbalanced", {{{10, 0}, {10, -120}, {5, 120}}}, trivane::PhaseRotation::ABC},
        PaintCase{"OnePhaseDead", {{{10, 0}, {0, 0}, {0, 0}}}, trivane::PhaseRotation::ABC},
        PaintCase{"ShortBesideLong",
                  {{{26.83, 63.4}, {7.21, -123.7}, {5, 90}}},
                  trivane::PhaseRotation::ABC},
        PaintCase{
            "OtherRotation", {{{10, 0}, {10, 120}, {10, -120}}}, trivane::PhaseRotation::ACB}),
    [](const ::testing::TestParamInfo<PaintCase>& row) { return row.param.name; });

// Fitted into a narrow area, the page keeps its proportions and is centred.
TEST(FittedPage, KeepsProportionsAndCentres) {
    const QRectF page = trivane::app::fittedPage(1040, 480, QRectF(0, 0, 520, 480));
    EXPECT_DOUBLE_EQ(page.width(), 520);
    EXPECT_DOUBLE_EQ(page.height(), 240);
    EXPECT_DOUBLE_EQ(page.top(), 120);
    EXPECT_TRUE(trivane::app::fittedPage(1040, 480, QRectF()).isEmpty());
    EXPECT_TRUE(trivane::app::drawingImage(trivane::Drawing{}, QSize()).isNull());
}

}  // namespace
