// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QRectF>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "app/calculator/GUI.h"
#include "app/diagram/phasor_diagram_window.h"
#include "app/results/result_commands.h"
#include "engine/sequence_components.h"
#include "formats/phasor_diagram.h"
#include "platform/frame_placement.h"
#include "tests/app/shown_window.h"

namespace {

using trivane::test::enterInputs;
using trivane::test::ShownWindowTest;
using trivane::test::SixInputs;

// What an SVG document draws, read back from its text.
struct DrawnText {
    QString text;
    QRectF box;  // as DejaVu Sans lays it out
    // Id of the enclosing group whose id starts with "panel-", or empty for text that stands
    // outside the panels.
    QString panel;
};
struct DrawnLine {
    // From tail to head, in the document's own units with y pointing down.
    QLineF line;
    // Starts false and is set when an arrowhead polygon follows the line within the same group.
    bool arrowhead;
};
struct DrawnSvg {
    std::vector<DrawnText> texts;
    std::map<QString, std::vector<DrawnLine>> groups;  // lines by phasor group id
    // Frame of each panel by its id, taken from the first rectangle inside the group.
    std::map<QString, QRectF> panels;
};

// Estimates the area a text element covers. Only attributes on the element itself are read, and
// the numbers must be plain: a size such as "12px" would convert to 0.
QRectF textBox(const QXmlStreamAttributes& a, const QString& text) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(a.value(QLatin1String("font-size")).toDouble()));
    // Bold glyphs are wider, so measuring them as regular text would let real overlaps pass.
    font.setBold(a.value(QLatin1String("font-weight")) == u"bold");
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double left = a.value(QLatin1String("x")).toDouble();
    // x marks the start, the middle or the end of the text according to its anchor. A text 40 wide
    // at x = 100 starts at 100, at 80 when anchored in the middle and at 60 when anchored at its
    // end.
    if (a.value(QLatin1String("text-anchor")) == u"middle") {
        left -= width / 2;
    } else if (a.value(QLatin1String("text-anchor")) == u"end") {
        left -= width;
    }
    const double baseline = a.value(QLatin1String("y")).toDouble();
    // The y of an SVG text is its baseline, not its top. With a baseline of 50, an ascent of 11
    // and a descent of 3 the box runs from 39 to 53.
    return {left, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()};
}

// Reads the document in one pass, keeping a stack of open groups so that each line and text can be
// filed under the group around it. Coordinates are taken as written: a transform on a group would
// not be applied.
DrawnSvg readSvg(const QByteArray& svg) {
    DrawnSvg drawn;
    QXmlStreamReader xml(svg);
    QStringList groups;  // ids of the open <g> elements
    // Searches from the outermost group inwards and returns the first id with the prefix, or an
    // empty string.
    const auto within = [&groups](QLatin1String prefix) {
        for (const QString& id : groups) {
            if (id.startsWith(prefix)) {
                return id;
            }
        }
        return QString();
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("g")) {
            // Balanced by the push for every opening group, including those without an id, for
            // which an empty string is pushed. Skipping those would make this remove the wrong
            // entry.
            groups.removeLast();
        }
        if (!xml.isStartElement()) {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const auto name = xml.name();
        const QString panel = within(QLatin1String("panel-"));
        if (name == QLatin1String("g")) {
            groups.push_back(a.value(QLatin1String("id")).toString());
        } else if (name == QLatin1String("rect") && !panel.isEmpty() &&
                   !drawn.panels.contains(panel)) {
            // Only the first rectangle of a panel is its frame; the condition above leaves later
            // ones, whatever they mark, out of the map.
            drawn.panels[panel] = QRectF(a.value(QLatin1String("x")).toDouble(),
                                         a.value(QLatin1String("y")).toDouble(),
                                         a.value(QLatin1String("width")).toDouble(),
                                         a.value(QLatin1String("height")).toDouble());
        } else if (name == QLatin1String("line") &&
                   a.value(QLatin1String("class")).startsWith(QLatin1String("phasor"))) {
            // Filed under the innermost open group, so a phasor line has to stand inside a group:
            // back() needs a stack that is not empty.
            drawn.groups[groups.back()].push_back({QLineF(a.value(QLatin1String("x1")).toDouble(),
                                                          a.value(QLatin1String("y1")).toDouble(),
                                                          a.value(QLatin1String("x2")).toDouble(),
                                                          a.value(QLatin1String("y2")).toDouble()),
                                                   false});
        } else if (name == QLatin1String("polygon") &&
                   a.value(QLatin1String("class")).startsWith(QLatin1String("arrowhead")) &&
                   !groups.isEmpty() && !drawn.groups[groups.back()].empty()) {
            // An arrowhead belongs to the phasor drawn just before it.
            drawn.groups[groups.back()].back().arrowhead = true;
        } else if (name == QLatin1String("text")) {
            // This reads on to the closing tag of the text. An element nested in the text is an
            // error to the reader and shows up in the check after the loop.
            const QString text = xml.readElementText();
            drawn.texts.push_back({text, textBox(a, text), panel});
        }
    }
    // Malformed or empty input ends the loop with an error. It is counted against the running
    // test, while whatever was read so far is still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return drawn;
}

// Takes magnitude and angle in turn for A, B and C, and keeps that order with phase A as
// reference. The lead is not worked out, so a case's numbers go to the drawing in the order in
// which they are written.
trivane::DiagramSet diagramOf(const SixInputs& in, int decimals = 2) {
    const std::array<trivane::Phasor, 3> phases{{{in[0], in[1]}, {in[2], in[3]}, {in[4], in[5]}}};
    return {phases,
            {trivane::Phase::A, trivane::Phase::B, trivane::Phase::C},
            trivane::decompose(phases[0], phases[1], phases[2]),
            trivane::DiagramReference::PhaseA,
            decimals};
}

// One set of phases to draw. The sets aim at crowded or degenerate pictures: in tiny_I2 the
// magnitudes 100, 100 and 99 give a positive sequence of 299 / 3 = 99.67 but a negative one of
// only 1 / 3, hardly a dot beside it.
struct DiagramCase {
    std::string name;
    SixInputs inputs;
    // Decimals in the labels. The case with 12 makes them as long as they get in this table, which
    // leaves the least room between them.
    int decimals;
};

void PrintTo(const DiagramCase& c, std::ostream* out) {
    *out << c.name;
}

class DiagramTexts : public ::testing::TestWithParam<DiagramCase> {};

TEST_P(DiagramTexts, NeitherOverlapNorLeaveTheirPanelsAndShortPhasorsHaveNoHeads) {
    const DiagramCase& c = GetParam();
    const QByteArray svg =
        QByteArray::fromStdString(trivane::phasorDiagramSvg(diagramOf(c.inputs, c.decimals)));
    const DrawnSvg drawn = readSvg(svg);
    // Must hold before the loops: a text's panel is looked up with at(), which throws for a panel
    // whose frame was not found.
    ASSERT_EQ(drawn.panels.size(), 4U);

    for (std::size_t i = 0; i < drawn.texts.size(); ++i) {
        const DrawnText& t = drawn.texts[i];
        // Text outside the panels has no frame to stay in, but still takes part in the overlap
        // check below.
        if (!t.panel.isEmpty()) {
            EXPECT_TRUE(drawn.panels.at(t.panel).contains(t.box))
                << t.text.toStdString() << " leaves " << t.panel.toStdString();
        }
        // Starting at i + 1 compares each pair once and never a text with itself. Texts of
        // different panels are compared too.
        for (std::size_t j = i + 1; j < drawn.texts.size(); ++j) {
            EXPECT_FALSE(t.box.intersects(drawn.texts[j].box))
                << '"' << t.text.toStdString() << "\" overlaps \""
                << drawn.texts[j].text.toStdString() << '"';
        }
    }
    for (const auto& [group, lines] : drawn.groups) {
        for (const DrawnLine& line : lines) {
            // A phasor shorter than 12 units must be drawn without a head, one of 12 or more with
            // it. Zero phasors, if drawn as lines of length 0, fall under the first rule.
            if (line.line.length() < 12.0) {
                EXPECT_FALSE(line.arrowhead)
                    << "an arrowhead on a short phasor in " << group.toStdString();
            } else {
                EXPECT_TRUE(line.arrowhead) << "no arrowhead in " << group.toStdString();
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sets, DiagramTexts,
    ::testing::Values(
        DiagramCase{"worked_example", {10, 0, 10, -120, 5, 120}, 2},
        DiagramCase{"balanced_no_I0_no_I2", {100, 0, 100, -120, 100, 120}, 2},
        DiagramCase{"single_phase_fault_B_C_zero", {10, 0, 0, 0, 0, 0}, 2},
        DiagramCase{"I0_near_zero_degrees", {10, 0, 5, 0, 5, 2}, 2},
        DiagramCase{"reversed_set_no_I1", {100, 0, 100, 120, 100, -120}, 2},
        DiagramCase{"all_zero", {0, 0, 0, 0, 0, 0}, 2},
        DiagramCase{"tiny_I2", {100, 0, 100, -120, 99, 120}, 2},
        DiagramCase{"short_C_beside_a_long_A", {26.8328157, 63.4349488, 7.2111026, -123.6900675, 5, 90}, 2},
        DiagramCase{"fault_currents_under_a_tenth_of_the_largest", {280, -20, 119, -140, 2400, 95}, 2},
        DiagramCase{"long_numbers", {4999.123456789012, -179.987654321098, 4998.5, 60.25, 1.5, 179.5}, 12}),
    [](const auto& row) { return row.param.name; });
// clang-format on

// The same rules laid out for a window's room: every text at least the
// room's size, none over another or out of its panel, whatever arrangement
// the room's shape calls for.
struct RoomCase {
    const char* name;
    trivane::DiagramRoom room;
};

class DiagramInRoom : public ::testing::TestWithParam<std::tuple<DiagramCase, RoomCase>> {};

TEST_P(DiagramInRoom, KeepsTheRoomsTextSizeAndNoTextOverlaps) {
    const auto& [c, room] = GetParam();
    const trivane::Drawing drawing =
        trivane::phasorDiagram(diagramOf(c.inputs, c.decimals), room.room);
    const DrawnSvg drawn = readSvg(QByteArray::fromStdString(trivane::svgOf(drawing)));
    ASSERT_EQ(drawn.panels.size(), 4U);
    EXPECT_EQ(drawing.width, room.room.width);
    EXPECT_LE(drawing.height, room.room.height) << "the page outgrew a room that holds it";
    for (const trivane::Shape& shape : drawing.shapes) {
        if (const auto* text = std::get_if<trivane::TextShape>(&shape)) {
            EXPECT_GE(text->size, room.room.textSize) << text->text;
        }
    }
    for (std::size_t i = 0; i < drawn.texts.size(); ++i) {
        const DrawnText& t = drawn.texts[i];
        if (!t.panel.isEmpty()) {
            EXPECT_TRUE(drawn.panels.at(t.panel).contains(t.box))
                << t.text.toStdString() << " leaves " << t.panel.toStdString();
        }
        EXPECT_LE(t.box.right(), drawing.width) << t.text.toStdString();
        for (std::size_t j = i + 1; j < drawn.texts.size(); ++j) {
            EXPECT_FALSE(t.box.intersects(drawn.texts[j].box))
                << '"' << t.text.toStdString() << "\" overlaps \""
                << drawn.texts[j].text.toStdString() << '"';
        }
    }
}

// The rooms: a recording window's side at 96 and at 144 dpi, the diagram
// window, a wide strip and a tall column; each as tall as its shape needs
// for the largest of the cases at the smallest circles, and some more.
INSTANTIATE_TEST_SUITE_P(
    Rooms, DiagramInRoom,
    ::testing::Combine(
        ::testing::Values(DiagramCase{"worked_example", {10, 0, 10, -120, 5, 120}, 2},
                          DiagramCase{"single_phase_fault_B_C_zero", {10, 0, 0, 0, 0, 0}, 2},
                          DiagramCase{"short_C_beside_a_long_A",
                                      {26.8328157, 63.4349488, 7.2111026, -123.6900675, 5, 90},
                                      2},
                          DiagramCase{"fault_currents_under_a_tenth_of_the_largest",
                                      {280, -20, 119, -140, 2400, 95},
                                      2},
                          DiagramCase{"balanced_no_I0_no_I2", {100, 0, 100, -120, 100, 120}, 2}),
        ::testing::Values(RoomCase{"side_at_96_dpi", {470, 600, 12}},
                          RoomCase{"side_at_144_dpi", {600, 900, 18}},
                          RoomCase{"diagram_window", {860, 520, 12}},
                          RoomCase{"wide_strip", {1240, 380, 13}},
                          RoomCase{"tall_column", {300, 1500, 12}})),
    [](const auto& row) {
        return std::get<0>(row.param).name + "_in_" + std::get<1>(row.param).name;
    });

// The window

class DiagramWindow : public ShownWindowTest {
protected:
    trivane::app::PhasorDiagramWindow& openDiagram(TGUI_F& w) {
        // Opens the diagram the way a user does, through the action found by its object name, so
        // the wiring from the action to the window is tested along the way.
        w.findChild<QAction*>(QStringLiteral("PhasorDiagram1"))->trigger();
        auto* diagram = commands->results.phasorDiagramWindow();
        // ASSERT macros work only in functions that return void; this one returns a reference,
        // hence EXPECT.
        EXPECT_NE(diagram, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(diagram));
        return *diagram;
    }
};

TEST_F(DiagramWindow, IsMadeOnlyWhenFirstOpened) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    EXPECT_EQ(commands->results.phasorDiagramWindow(), nullptr);
    // Looks among the children of the main window as well, so a diagram made early but not handed
    // to the result commands would be noticed.
    EXPECT_TRUE(w.findChildren<trivane::app::PhasorDiagramWindow*>().isEmpty());
}

TEST_F(DiagramWindow, DrawsTheLastCalculateRedrawsAndEmptiesOnClear) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {5, 120, 10, 0, 10, -120});  // B leads
    click(w.Calculate_B);
    trivane::app::PhasorDiagramWindow& diagram = openDiagram(w);

    EXPECT_FALSE(diagram.isModal());
    const QByteArray first = diagram.svg();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.contains("Components of phase B, which leads"));
    EXPECT_FALSE(diagram.picture().isNull()) << "the painter drew nothing";
    // Taken in the order B, C, A the phases are 10∠0, 10∠-120 and 5∠120. Their sum is 5∠-60, so
    // 3I0 is 5.00 and I0 is 1.67 at -60.00. I1 is (10 + 10 + 5) / 3 = 8.33, and |I0|/|I1| is 1.67
    // / 8.33 = 20.00 %.
    for (const char* figure : {"1.67", "8.33", "-60.00", "3I0", "5.00", "3I2", "IEC factor",
                               "|I0|/|I1|", "20.00 %", "NEMA LVUR", "IEEE PVUR"}) {
        EXPECT_TRUE(diagram.figuresText().contains(QLatin1String(figure))) << figure;
    }

    // Moved and resized away from where it opened, so that a window replaced or placed anew by the
    // next Calculate would show a different geometry.
    diagram.move(diagram.pos() + QPoint(30, 20));
    diagram.resize(diagram.size() + QSize(40, 30));
    const QRect placed = diagram.geometry();
    enterInputs(w, {10, 0, 0, 0, 0, 0});
    click(w.Calculate_B);
    EXPECT_NE(diagram.svg(), first);
    EXPECT_EQ(diagram.geometry(), placed);
    EXPECT_TRUE(diagram.isVisible());

    // B = C = 0: |A|, |B|, |C| = 10, 0, 0 stray from their mean by twice the mean.
    EXPECT_TRUE(diagram.figuresText().contains(QLatin1String("200.00 %")))
        << diagram.figuresText().toStdString();

    click(w.Clear_B);
    // Clear empties the contents but leaves the window where it is: no SVG, a null picture and no
    // figures, rather than a drawing of zeros.
    EXPECT_TRUE(diagram.svg().isEmpty());
    EXPECT_TRUE(diagram.picture().isNull());
    EXPECT_TRUE(diagram.figuresText().isEmpty());
    EXPECT_EQ(diagram.geometry(), placed);
}

TEST_F(DiagramWindow, SavesSvgThatHoldsTheSixPhasorsAndPngOfItsSize) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    trivane::app::PhasorDiagramWindow& diagram = openDiagram(w);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Stands for the path the user picks in the save dialog; the test desktop hands it back and
    // records the request in saves.
    desktop.savePath = folder.filePath(QStringLiteral("diagram.svg"));
    diagram.saveAs();
    ASSERT_EQ(desktop.saves.size(), 1U);
    // The dialog must belong to the diagram window, not to the main window behind it.
    EXPECT_EQ(desktop.saves[0].owner, &diagram);
    QFile svgFile(desktop.savePath);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray saved = svgFile.readAll();
    EXPECT_TRUE(QSvgRenderer(saved).isValid());
    const DrawnSvg drawn = readSvg(saved);
    // An input is a single phasor, while each sequence component is drawn as three, one for each
    // phase.
    const std::map<QString, std::size_t> phasors{{"input-a", 1}, {"input-b", 1}, {"input-c", 1},
                                                 {"i0", 3},      {"i1", 3},      {"i2", 3}};
    for (const auto& [group, count] : phasors) {
        ASSERT_TRUE(drawn.groups.contains(group)) << group.toStdString();
        EXPECT_EQ(drawn.groups.at(group).size(), count) << group.toStdString();
    }
    // Phase B's input points to -120 degrees (the page's y axis points down).
    EXPECT_NEAR(drawn.groups.at("input-b")[0].line.angle(), 240.0, 0.01);

    // No suffix: the chosen filter gives it.
    desktop.savePath = folder.filePath(QStringLiteral("diagram"));
    desktop.saveFilter = QStringLiteral("PNG picture (*.png)");
    diagram.saveAs();
    // Read under the name with the suffix added, and as PNG, so a file saved as SVG under this
    // name would not load.
    const QImage png(folder.filePath(QStringLiteral("diagram.png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), diagram.picture().size());
    EXPECT_GE(png.width(), 520);
    EXPECT_TRUE(desktop.messageBoxes.empty());
}

TEST_F(DiagramWindow, ReportsAFailedSaveAndKeepsWhatWasThere) {
    TGUI_F& w = openWindow(false);
    // A fresh window holds six zeros, and Calculate on these is enough to have a diagram to save.
    click(w.Calculate_B);
    trivane::app::PhasorDiagramWindow& diagram = openDiagram(w);
    desktop.savePath = QStringLiteral("/nonexistent-folder/diagram.svg");
    diagram.saveAs();
    // One box, no more and no less; the size is asserted because the next lines index the entry.
    ASSERT_EQ(desktop.messageBoxes.size(), 1U);
    EXPECT_EQ(desktop.messageBoxes[0].caption, "Save Phasor Diagram");
    EXPECT_TRUE(desktop.messageBoxes[0].text.contains("/nonexistent-folder/diagram.svg"));

    desktop.savePath.clear();  // cancelled
    diagram.saveAs();
    // The list keeps growing over the test, so an unchanged size of 1 shows that cancelling raises
    // no message of its own.
    EXPECT_EQ(desktop.messageBoxes.size(), 1U);
}

TEST_F(DiagramWindow, CopiesThePictureAsImageAndSvg) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    trivane::app::PhasorDiagramWindow& diagram = openDiagram(w);
    diagram.copyPicture();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Asserted first because the cast below gives a null image, of size 0 by 0, when the clipboard
    // holds none.
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), diagram.picture().size());
    // The vector form goes along under its own type, byte for byte the same as the window's, so a
    // program that accepts SVG can paste it without loss.
    EXPECT_EQ(data->data(QStringLiteral("image/svg+xml")), diagram.svg());
}

// The window and its frame open within the screen's free area, its buttons
// in sight, wherever the diagram's text size would want more room. Also run
// on a 1280x1024 screen at 96 and at 144 dpi (see CMakeLists.txt).
TEST_F(DiagramWindow, OpensWithinTheScreensAvailableArea) {
    TGUI_F& w = openWindow(false);
    enterInputs(w, {10, 0, 10, -120, 5, 120});
    click(w.Calculate_B);
    trivane::app::PhasorDiagramWindow& diagram = openDiagram(w);
    ASSERT_NE(diagram.screen(), nullptr);
    const QRect available = diagram.screen()->availableGeometry();
    const QMargins frame = trivane::platform::kTypicalFrame;
    EXPECT_TRUE(available.contains(QRect(diagram.pos(), diagram.size().grownBy(frame))))
        << diagram.x() << "," << diagram.y() << " " << diagram.width() << "x" << diagram.height()
        << " on " << available.width() << "x" << available.height();
    for (QPushButton* button : diagram.findChildren<QPushButton*>()) {
        const QRect onWindow(button->mapTo(&diagram, QPoint(0, 0)), button->size());
        EXPECT_TRUE(diagram.rect().contains(onWindow)) << button->text().toStdString();
    }
}

}  // namespace
