// SPDX-License-Identifier: GPL-3.0-or-later
// The recording window's R-X panel from the user's side, on a record written
// from a bolted fault on a known line: the faulted loop's way and its point
// at the cursor, which follows the cursor; the zones and k0 entered once per
// station; zoom and pan; and the zone entries as the command line lists them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <complex>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/recording/distance_settings.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_window.h"
#include "app/recording/rx_panel.h"
#include "app/recording/rx_plot.h"
#include "app/recording/zones_dialog.h"
#include "calculator_with_records.h"
#include "fault_network.h"
#include "record_writer.h"
#include "tests/tools/cli_process.h"

namespace {

using trivane::analysis::Loop;
using trivane::analysis::ZoneLoops;
using trivane::app::K0Source;
using trivane::app::K0Texts;
using trivane::app::RecordingWindow;
using trivane::app::RxPanel;
using trivane::app::RxPlot;
using trivane::app::ZonesDialog;
using trivane::app::ZoneTexts;
using Complex = std::complex<double>;
namespace rt = trivane::recording::testing;

constexpr double kInception = 0.103;
constexpr double kClearing = 0.183;
constexpr double kDistance = 0.4;
// A whole cycle into the fault: the window holds fault samples only.
constexpr double kSteadyFault = kInception + 0.035;
constexpr double kLoad = 0.06;

double degrees(Complex z) {
    return std::arg(z) * 180.0 / std::numbers::pi;
}

std::string polar(Complex z) {
    return std::to_string(std::abs(z)) + "@" + std::to_string(degrees(z));
}

class RxPanelTest : public trivane::test::CalculatorWithRecords {
protected:
    void SetUp() override {
        CalculatorWithRecords::SetUp();
        network.loadAngleDegrees = 20.0;
    }

    // A bolted B-to-ground fault 40 % down the line, cleared 80 ms on.
    std::string writeFault(const std::string& stem = "fault", const std::string& station = {}) {
        const auto before = rt::beforeFault(network);
        const auto during = rt::duringFault(network, {"BG", kDistance, 0.0});
        rt::WaveScenario s;
        s.seconds = 0.3;
        s.stretches = {{0.0, false}, {kInception, false}, {kClearing, false}};
        s.groups.push_back({"", true, {before.voltage, during.voltage, before.voltage}});
        s.groups.push_back({"", false, {before.current, during.current, {}}});
        rt::WriterRecord record = rt::waveRecord(s, trivane::comtrade::DataFormat::Binary32);
        rt::WriterOptions options;
        options.format = trivane::comtrade::DataFormat::Binary32;
        options.rates = {{1000.0, record.values.size()}};
        options.station = station;
        return rt::writeRecord(dir.path(), stem, record, options);
    }

    trivane::app::LineTexts lineTexts() const {
        return {QString::fromStdString(polar(network.lineZ1)),
                QString::fromStdString(polar(network.lineZ0)), QStringLiteral("80 km")};
    }

    /// The window of `path`, its line entered and its R-X tab shown.
    RecordingWindow& openShown(const std::string& path, bool withLine = true) {
        RecordingWindow* window = openRecording(path);
        EXPECT_NE(window, nullptr);
        if (withLine) {
            window->record().setLine(
                trivane::analysis::LineModel{network.lineZ1, network.lineZ0, 80.0, "km"},
                lineTexts());
        }
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("texts"));
        tabs->setCurrentWidget(&window->panel<RxPanel>());
        EXPECT_TRUE(window->panel<RxPanel>().isVisible());
        return *window;
    }

    static void moveTo(RecordingWindow& window, double seconds) {
        window.record().moveCursorTo(window.record().session().sampleNearest(seconds));
    }

    // What the dialog and the zones file both say: a mho of 80 % of the line
    // for every loop, and a quadrilateral for the ground loops.
    ZoneTexts firstZone() const {
        return {QStringLiteral("Z1"),
                ZoneLoops::Both,
                false,
                QString::number(0.8 * std::abs(network.lineZ1), 'f', 6),
                QString::number(degrees(network.lineZ1), 'f', 6),
                {},
                {},
                {}};
    }
    ZoneTexts secondZone() const {
        return {QStringLiteral("Z2"),
                ZoneLoops::Ground,
                true,
                QStringLiteral("48"),
                QString::number(degrees(network.lineZ1), 'f', 6),
                {},
                QStringLiteral("30"),
                QStringLiteral("-3")};
    }

    rt::Network network;
};

// The first of the diamond's halves the drawing marks a loop with: its
// middle is the point marked.
std::optional<trivane::Point> drawnMark(const trivane::Drawing& drawing) {
    bool inMarks = false;
    for (const trivane::Shape& shape : drawing.shapes) {
        if (const auto* start = std::get_if<trivane::GroupStart>(&shape)) {
            inMarks = start->id == "marks";
        } else if (const auto* half = std::get_if<trivane::TriangleShape>(&shape);
                   half != nullptr && inMarks) {
            return trivane::Point{(half->corners[0].x + half->corners[2].x) / 2,
                                  half->corners[0].y};
        }
    }
    return std::nullopt;
}

TEST_F(RxPanelTest, TheFaultedLoopsWayAndItsPointFollowTheCursor) {
    RecordingWindow& window = openShown(writeFault());
    const RxPanel& panel = window.panel<RxPanel>();
    const RxPlot& plot = panel.plot();

    // A BG fault: its loop alone by default, from before the fault on.
    ASSERT_EQ(plot.picture().trajectories.size(), 1U);
    EXPECT_EQ(plot.picture().trajectories[0].loop, Loop::BG);
    EXPECT_TRUE(panel.drawsLoop(Loop::BG));
    EXPECT_FALSE(panel.drawsLoop(Loop::AG));
    const auto way = plot.picture().trajectories[0].points;

    moveTo(window, kSteadyFault);
    ASSERT_EQ(plot.picture().marks.size(), 1U);
    const Complex atFault = plot.picture().marks[0].at;
    // The ground loop compensated by the line's own k0 sees the line up to
    // the fault.
    const Complex expected = kDistance * network.lineZ1;
    EXPECT_LE(std::abs(atFault - expected), 0.01 * std::abs(expected)) << atFault;
    EXPECT_TRUE(panel.cursorText().contains(QStringLiteral("BG: 1.60 + j16.00 \u03A9")))
        << panel.cursorText().toStdString();
    const auto faultMark = drawnMark(plot.shownDrawing());
    ASSERT_TRUE(faultMark.has_value());
    const trivane::Point faultAt = plot.shownFrame().at(atFault);
    EXPECT_NEAR(faultMark->x, faultAt.x, 1e-6);
    EXPECT_NEAR(faultMark->y, faultAt.y, 1e-6);

    // Back on the load: the point moves out to it, the way stays.
    moveTo(window, kLoad);
    ASSERT_EQ(plot.picture().marks.size(), 1U);
    EXPECT_GT(std::abs(plot.picture().marks[0].at), 5.0 * std::abs(expected));
    const auto loadMark = drawnMark(plot.shownDrawing());
    ASSERT_TRUE(loadMark.has_value());
    EXPECT_GT(std::hypot(loadMark->x - faultMark->x, loadMark->y - faultMark->y), 20.0);
    EXPECT_EQ(plot.picture().trajectories.at(0).points, way);

    // One step of the cursor moves the point with it.
    moveTo(window, kInception);
    const Complex before = plot.picture().marks.at(0).at;
    window.record().stepCursor(5, false);
    EXPECT_NE(plot.picture().marks.at(0).at, before);

    // Another loop chosen by its button: its way and its point too.
    auto* ab = panel.findChild<QToolButton*>(QStringLiteral("loopAB"));
    ASSERT_NE(ab, nullptr);
    QTest::mouseClick(ab, Qt::LeftButton);
    EXPECT_TRUE(panel.drawsLoop(Loop::AB));
    ASSERT_EQ(plot.picture().trajectories.size(), 2U);
    EXPECT_EQ(plot.picture().trajectories[1].loop, Loop::AB);
    EXPECT_EQ(plot.picture().marks.size(), 2U);
}

// Also run where the separator is a comma (see CMakeLists.txt): the
// panel's figures, the diagram's labels and the zone entries are written as
// the figures beside them are.
TEST_F(RxPanelTest, WritesItsNumbersWithTheUsersDecimalSeparator) {
    RecordingWindow& window = openShown(writeFault());
    const RxPanel& panel = window.panel<RxPanel>();
    moveTo(window, kSteadyFault);
    const auto inUserLocale = [](const char* text) {
        return QString::fromUtf8(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
    };
    EXPECT_TRUE(panel.cursorText().contains(inUserLocale("BG: 1.60 + j16.00 \u03A9")))
        << panel.cursorText().toStdString();
    bool lineLabelled = false;
    for (const trivane::Shape& shape : panel.plot().shownDrawing().shapes) {
        if (const auto* text = std::get_if<trivane::TextShape>(&shape)) {
            lineLabelled =
                lineLabelled ||
                QString::fromStdString(text->text).startsWith(inUserLocale("line 4.00 + j40.00"));
        }
    }
    EXPECT_TRUE(lineLabelled);
}

// The tabs under the phasor diagram are a few lines high at first: the R-X
// tab, chosen, takes what its diagram needs, leaving the diagram above a
// third of the side.
TEST_F(RxPanelTest, TakesTheRoomItsDiagramNeedsWhenFirstShown) {
    RecordingWindow* window = openRecording(writeFault());
    ASSERT_NE(window, nullptr);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("texts"));
    auto* split = window->findChild<QSplitter*>(QStringLiteral("diagramAndTexts"));
    ASSERT_NE(split, nullptr);
    const int before = tabs->height();
    tabs->setCurrentWidget(&window->panel<RxPanel>());
    QCoreApplication::processEvents();
    const QList<int> sizes = split->sizes();
    EXPECT_GT(tabs->height(), before);
    EXPECT_GE(sizes[0], (sizes[0] + sizes[1]) / 3 - 2);
}

TEST_F(RxPanelTest, WithoutAK0TheGroundLoopsHaveNoPointAndThePanelSaysWhy) {
    RecordingWindow& window = openShown(writeFault(), false);
    const RxPanel& panel = window.panel<RxPanel>();
    moveTo(window, kSteadyFault);
    EXPECT_TRUE(panel.plot().picture().marks.empty());
    EXPECT_TRUE(panel.cursorText().contains(QStringLiteral("BG: none")));
    EXPECT_TRUE(panel.notesText().contains(QStringLiteral("need a k0")))
        << panel.notesText().toStdString();
}

TEST_F(RxPanelTest, ZonesAndK0FromTheDialogAreRememberedForTheStation) {
    RecordingWindow& window = openShown(writeFault());
    QAction* zones = window.findChild<QAction*>(QStringLiteral("distanceZones"));
    ASSERT_NE(zones, nullptr);
    zones->trigger();
    auto* dialog = window.findChild<ZonesDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    dialog->fill(0, firstZone());
    dialog->fill(2, secondZone());  // a blank row between them is left out
    dialog->fillK0({K0Source::Given, QStringLiteral("0.5@10"), {}, {}});
    dialog->accept();
    QCoreApplication::processEvents();

    const RxPanel& panel = window.panel<RxPanel>();
    ASSERT_EQ(panel.plot().picture().zones.size(), 2U);
    EXPECT_EQ(panel.plot().picture().zones[1].zone, "Z2");
    EXPECT_EQ(panel.distance().k0.source, K0Source::Given);
    // The ground loop is now compensated by the k0 given, not the line's.
    moveTo(window, kSteadyFault);
    const Complex lineK0 = (network.lineZ0 - network.lineZ1) / (3.0 * network.lineZ1);
    ASSERT_GT(std::abs(lineK0 - std::polar(0.5, 10.0 * std::numbers::pi / 180.0)), 0.1);
    ASSERT_EQ(panel.plot().picture().marks.size(), 1U);
    EXPECT_GT(std::abs(panel.plot().picture().marks[0].at - kDistance * network.lineZ1), 0.1);

    // Another record of the station opens with them; one of another
    // station without.
    RecordingWindow& again = openShown(writeFault("again"));
    const RxPanel& next = again.panel<RxPanel>();
    ASSERT_EQ(next.plot().picture().zones.size(), 2U);
    EXPECT_EQ(next.distance().zones[0].reach, firstZone().reach);
    EXPECT_EQ(next.distance().k0.k0, QStringLiteral("0.5@10"));
    RecordingWindow& other = openShown(writeFault("other", "ANOTHER STATION"));
    EXPECT_TRUE(other.panel<RxPanel>().plot().picture().zones.empty());
    EXPECT_EQ(other.panel<RxPanel>().distance().k0.source, K0Source::Line);
}

struct ProblemCase {
    const char* name;
    std::vector<ZoneTexts> rows;
    K0Texts k0;
    const char* said;  ///< the start of what the dialog says
};

void PrintTo(const ProblemCase& c, std::ostream* out) {
    *out << c.name;
}

class ZonesDialogProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ZonesDialogProblems, StaysOpenAndSaysWhatIsWrong) {
    const ProblemCase& c = GetParam();
    ZonesDialog dialog({}, QStringLiteral("primary"), true, nullptr);
    dialog.open();
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        dialog.fill(r, c.rows[r]);
    }
    dialog.fillK0(c.k0);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    const auto* problem = dialog.findChild<QLabel*>(QStringLiteral("problem"));
    ASSERT_NE(problem, nullptr);
    EXPECT_TRUE(problem->text().startsWith(QString::fromUtf8(c.said)))
        << problem->text().toStdString();
    dialog.reject();
}

const ZoneTexts kMho{QStringLiteral("Z1"),
                     ZoneLoops::Both,
                     false,
                     QStringLiteral("10"),
                     QStringLiteral("80"),
                     {},
                     {},
                     {}};

INSTANTIATE_TEST_SUITE_P(
    Entries, ZonesDialogProblems,
    ::testing::Values(
        ProblemCase{"reach_not_a_number",
                    {{QStringLiteral("Z1"),
                      ZoneLoops::Both,
                      false,
                      QStringLiteral("ten"),
                      QStringLiteral("80"),
                      {},
                      {},
                      {}}},
                    {},
                    "zone Z1 (both): the reach \u201Cten\u201D is not a number"},
        ProblemCase{
            "quadrilateral_without_its_resistive_reach",
            {{{}, ZoneLoops::Ground, true, QStringLiteral("20"), QStringLiteral("80"), {}, {}, {}}},
            {},
            "zone Z1 (ground): the resistive reach is missing"},
        ProblemCase{"angle_no_relay_holds",
                    {{QStringLiteral("Z1"),
                      ZoneLoops::Both,
                      false,
                      QStringLiteral("10"),
                      QStringLiteral("200"),
                      {},
                      {},
                      {}}},
                    {},
                    "zone Z1 (both): the characteristic angle must lie between 0 and 180"},
        ProblemCase{"two_characteristics_for_one_loop",
                    {kMho,
                     {QStringLiteral("Z1"),
                      ZoneLoops::Ground,
                      true,
                      QStringLiteral("20"),
                      QStringLiteral("80"),
                      {},
                      QStringLiteral("10"),
                      {}}},
                    {},
                    "zone Z1 has two characteristics for its"},
        ProblemCase{"k0_not_a_k0",
                    {kMho},
                    {K0Source::Given, QStringLiteral("half"), {}, {}},
                    "k0: \u201Chalf\u201D is not a k0"},
        ProblemCase{"separate_without_xe_xl",
                    {},
                    {K0Source::Separate, {}, QStringLiteral("0.6"), {}},
                    "XE/XL is missing"}),
    [](const auto& row) { return std::string(row.param.name); });

// A pixel of the plot as a point of the plane, through the page as laid out.
Complex planeAtPixel(const RxPlot& plot, QPointF pixel) {
    const QRectF page = plot.shownPage();
    const double scale = plot.shownDrawing().width / page.width();
    return plot.shownFrame().planeAt(
        {(pixel.x() - page.left()) * scale, (pixel.y() - page.top()) * scale});
}

TEST_F(RxPanelTest, TheWheelZoomsAboutThePointerADragPansADoubleClickFits) {
    RecordingWindow& window = openShown(writeFault());
    RxPlot& plot = window.panel<RxPanel>().plot();
    const double fitted = plot.shownFrame().span;
    const QRectF page = plot.shownPage();
    const double pageScale = page.width() / plot.shownDrawing().width;
    const trivane::Box box = plot.shownFrame().plot;
    // A third of the way into the plot from its top left.
    const QPointF pointer(page.left() + (box.left + (box.right - box.left) / 3) * pageScale,
                          page.top() + (box.top + (box.bottom - box.top) / 3) * pageScale);
    const Complex under = planeAtPixel(plot, pointer);

    QWheelEvent wheel(pointer, plot.mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    ASSERT_TRUE(plot.view().has_value());
    EXPECT_NEAR(plot.shownFrame().span, fitted / (1.25 * 1.25), 1e-9 * fitted);
    EXPECT_NEAR(std::abs(planeAtPixel(plot, pointer) - under), 0.0, 1e-9 * fitted);

    // What lay under the pointer where the drag began lies under it where
    // the drag ends.
    const QPoint from = pointer.toPoint();
    const QPoint to = from + QPoint(40, -25);
    const Complex grabbed = planeAtPixel(plot, from);
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NEAR(std::abs(planeAtPixel(plot, to) - grabbed), 0.0, 1e-9 * fitted);

    // The cursor moving keeps the view the user left.
    const auto zoomed = plot.view();
    moveTo(window, kSteadyFault);
    ASSERT_TRUE(plot.view().has_value());
    EXPECT_EQ(plot.view()->centre, zoomed->centre);

    QTest::mouseDClick(&plot, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_FALSE(plot.view().has_value());
    EXPECT_NEAR(plot.shownFrame().span, fitted, 1e-12);
}

// The zone entries the panel lists are those of trivane-cli --summary
// --zones for the same record, line and zones.
TEST_F(RxPanelTest, ListsTheZoneEntriesTheCommandLineGives) {
    const std::string path = writeFault();
    const std::string zonesFile = dir.path() + "/zones.txt";
    trivane::cli::test::writeFile(zonesFile, "Z1 both mho " + firstZone().reach.toStdString() +
                                                 " " + firstZone().angle.toStdString() +
                                                 "\nZ2 ground quad 48 30 " +
                                                 secondZone().angle.toStdString() + " -3\n");
    const trivane::cli::test::ProcessRun cli = trivane::cli::test::runCli(
        dir.path(),
        {"--recording", path, "--summary", "-f", "json", "--zones", zonesFile, "--line-z1",
         polar(network.lineZ1), "--line-z0", polar(network.lineZ0), "--line-length", "80 km"});
    ASSERT_EQ(cli.code, 0) << cli.err;
    const auto entries = nlohmann::json::parse(cli.out).at("zones").at("entries");
    ASSERT_GE(entries.size(), 2U) << cli.out;

    RecordingWindow& window = openShown(path);
    window.panel<RxPanel>().editZones();
    auto* dialog = window.findChild<ZonesDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->fill(0, firstZone());
    dialog->fill(1, secondZone());
    dialog->accept();
    QCoreApplication::processEvents();

    const QStringList rows = window.panel<RxPanel>().zoneEntryRows();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QStringList cells = rows[static_cast<qsizetype>(i)].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 7);
        const auto& entry = entries[i];
        EXPECT_EQ(cells[0].toStdString(), entry.at("group").get<std::string>());
        EXPECT_EQ(cells[1].toStdString(), entry.at("loop").get<std::string>());
        EXPECT_EQ(cells[2].toStdString(), entry.at("zone").get<std::string>());
        EXPECT_NEAR(QLocale().toDouble(cells[3]), entry.at("entered_s").get<double>(), 1e-9);
        if (entry.at("left_s").is_null()) {
            EXPECT_EQ(cells[4], QStringLiteral("still inside"));
        } else {
            EXPECT_NEAR(QLocale().toDouble(cells[4]), entry.at("left_s").get<double>(), 1e-9);
            EXPECT_NEAR(QLocale().toDouble(cells[5]), entry.at("stayed_s").get<double>(), 1e-9);
        }
    }
}

}  // namespace
