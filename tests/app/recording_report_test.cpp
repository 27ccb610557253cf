// SPDX-License-Identifier: GPL-3.0-or-later
// The recording window on paper: a report laid out for the page it is
// printed or saved on (A4 or Letter, either way up), within the page's
// printable area, on as many pages as it takes; and the PDF on the paper
// chosen, drawn as lines rather than as a picture of the screen.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "app/recording/record_report.h"
#include "app/recording/record_view.h"
#include "app/recording/recording_window.h"
#include "app/recording/report_layout.h"
#include "app/recording/view_output.h"
#include "calculator_with_records.h"
#include "record_writer.h"

namespace {

using trivane::app::PlacedBlock;
using trivane::app::RecordingWindow;
using trivane::app::ReportBlock;
namespace rt = trivane::recording::testing;

constexpr int kDpi = 96;

class RecordingReport : public trivane::test::CalculatorWithRecords {
protected:
    // A fault record whose `status` status channels each change `changes`
    // times.
    RecordingWindow& open(int status, int changes) {
        rt::FaultScenario scenario;
        scenario.seconds = 0.4;
        rt::WriterRecord record =
            rt::faultRecord(scenario, trivane::comtrade::DataFormat::Binary32);
        record.status.clear();
        for (int k = 0; k < status; ++k) {
            record.status.push_back("OUT " + std::to_string(k + 1));
        }
        for (std::size_t n = 0; n < record.statusValues.size(); ++n) {
            std::vector<int> bits;
            for (int k = 0; k < status; ++k) {
                const auto period =
                    static_cast<std::size_t>(record.statusValues.size() / (changes + 1));
                bits.push_back(static_cast<int>((n / period) % 2));
            }
            record.statusValues[n] = bits;
        }
        rt::WriterOptions options;
        options.rates = {{scenario.rate, record.values.size()}};
        RecordingWindow* window =
            openRecording(rt::writeRecord(dir.path(), "fault", record, options));
        EXPECT_NE(window, nullptr);
        window->resize(1200, 900);
        window->show();
        return *window;
    }
};

struct PaperCase {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
};

void PrintTo(const PaperCase& c, std::ostream* out) {
    *out << c.name;
}

class ReportPages : public RecordingReport, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(ReportPages, LieWithinThePrintableAreaInTheirOrderWithoutOverlapping) {
    const PaperCase& c = GetParam();
    RecordingWindow& window = open(6, 30);
    window.record().toggleReferenceCursor();
    window.record().stepCursor(1, true);
    const QPageLayout layout(QPageSize(c.size), c.orientation, QMarginsF(12, 12, 12, 12),
                             QPageLayout::Millimeter);
    const trivane::app::RecordReport& report = window.report();
    const QSizeF area = report.blockArea(layout, kDpi);
    ASSERT_GT(area.width(), 0.0);
    const std::vector<PlacedBlock> placed = report.layOut(area);
    const std::vector<QString> names = report.blockNames(area);
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(names.front(), QStringLiteral("header"));
    for (const char* name :
         {"panes", "diagram", "figures", "measures", "status changes", "what happened"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromLatin1(name)), names.end())
            << name;
    }
    EXPECT_EQ(placed.front().page, 0);
    EXPECT_EQ(placed.front().block, 0U);
    const double edge = 1e-6;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PlacedBlock& p = placed[i];
        EXPECT_GE(p.rect.left(), -edge) << names[p.block].toStdString();
        EXPECT_GE(p.rect.top(), -edge) << names[p.block].toStdString();
        EXPECT_LE(p.rect.right(), area.width() + edge) << names[p.block].toStdString();
        EXPECT_LE(p.rect.bottom(), area.height() + edge)
            << names[p.block].toStdString() << " on page " << p.page;
        if (i > 0) {
            const PlacedBlock& before = placed[i - 1];
            EXPECT_GE(p.block, before.block) << "in their order";
            EXPECT_GE(p.page, before.page);
            if (p.page == before.page) {
                EXPECT_GE(p.rect.top(), before.rect.bottom() - edge) << "no overlap";
            }
        }
    }
    // The panes in view are all on paper, as wide as the page.
    const auto panes = std::find(names.begin(), names.end(), QStringLiteral("panes"));
    int paneRows = 0;
    for (const PlacedBlock& p : placed) {
        if (p.block == static_cast<std::size_t>(panes - names.begin())) {
            paneRows += p.rowCount;
            EXPECT_NEAR(p.rect.width(), area.width(), edge);
        }
    }
    EXPECT_EQ(paneRows, 5)
        << "two groups, the sequence components, the frequency and the status channels";
}

INSTANTIATE_TEST_SUITE_P(
    Papers, ReportPages,
    ::testing::Values(PaperCase{"a4_portrait", QPageSize::A4, QPageLayout::Portrait},
                      PaperCase{"a4_landscape", QPageSize::A4, QPageLayout::Landscape},
                      PaperCase{"letter_portrait", QPageSize::Letter, QPageLayout::Portrait},
                      PaperCase{"letter_landscape", QPageSize::Letter, QPageLayout::Landscape}),
    [](const auto& row) { return std::string(row.param.name); });

struct LayoutCase {
    const char* name;
    std::vector<ReportBlock> blocks;
    double pageHeight;
    int pages;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class ReportLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ReportLayout, BreaksRowsBetweenPagesAndRepeatsTheirHeadings) {
    const LayoutCase& c = GetParam();
    const std::vector<PlacedBlock> placed =
        trivane::app::layOutReport(c.blocks, QSizeF(500, c.pageHeight), 10);
    EXPECT_EQ(trivane::app::pageCount(placed), c.pages);
    std::vector<int> rows(c.blocks.size(), 0);
    for (const PlacedBlock& p : placed) {
        const ReportBlock& block = c.blocks[p.block];
        EXPECT_EQ(p.firstRow, rows[p.block]) << "every row once, in order";
        rows[p.block] += p.rowCount;
        double height = block.footer;
        for (int r = 0; p.continued && r < block.headingRows; ++r) {
            height += block.rows[static_cast<std::size_t>(r)];
        }
        for (const double h : p.heights) {
            height += h;
        }
        EXPECT_NEAR(p.rect.height(), height, 1e-9);
        EXPECT_LE(p.rect.bottom(), c.pageHeight + 1e-9);
        EXPECT_GT(p.rowCount, 0);
    }
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
        EXPECT_EQ(rows[b], static_cast<int>(c.blocks[b].rows.size())) << "block " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ReportLayout,
    ::testing::Values(
        LayoutCase{"all_on_one_page", {{{100}}, {{50, 50}, 0, 20}}, 400, 1},
        // 1 + 30 rows of 20 on pages of 200: the heading and 9 rows, then the
        // heading again and 9 more, ...
        LayoutCase{"a_long_table", {{std::vector<double>(31, 20.0), 1}}, 200, 4},
        LayoutCase{"a_whole_that_does_not_fit_goes_to_the_next_page", {{{150}}, {{100}}}, 200, 2},
        LayoutCase{"taller_than_a_page_is_shrunk_to_it", {{{500}}}, 200, 1},
        LayoutCase{
            "a_title_stays_with_what_follows", {{{150}}, {{20}, 0, 0, true}, {{100}}}, 200, 2},
        LayoutCase{"panes_over_an_axis_on_every_page", {{{120, 120, 120}, 0, 30}}, 200, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RecordingReport, SavesAPdfOnThePaperChosenDrawnAsLines) {
    RecordingWindow& window = open(2, 4);
    desktop.savePath = QString::fromStdString(dir.path() + "/report.pdf");
    desktop.saveFilter = QStringLiteral("PDF on Letter landscape (*.pdf)");
    window.findChild<QAction*>(QStringLiteral("savePdf"))->trigger();
    ASSERT_TRUE(desktop.messageBoxes.empty());
    ASSERT_EQ(desktop.saves.size(), 1U);
    EXPECT_TRUE(desktop.saves[0].filters.contains(QStringLiteral("PDF on A4 portrait (*.pdf)")));
    QFile file(desktop.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 792.000000 612.000000]")) << "Letter, landscape";
    const QSizeF area =
        window.report().blockArea(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                              QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter),
                                  window.logicalDpiY());
    const int pages = trivane::app::pageCount(window.report().layOut(area));
    EXPECT_GE(pages, 2);
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type /Page\\b"))),
              pages);
    EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "the panes drawn as lines, not pictures";

    // The paper chosen is offered first next time.
    window.findChild<QAction*>(QStringLiteral("savePdf"))->trigger();
    ASSERT_EQ(desktop.saves.size(), 2U);
    EXPECT_TRUE(desktop.saves[1].filters.startsWith(QStringLiteral("PDF on Letter landscape")));
}

}  // namespace
