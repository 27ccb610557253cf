// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QSizeF>
#include <cstddef>
#include <vector>

namespace trivane::app {

/// One block of a report as the page layout sees it: rows that break
/// between pages (a table's rows, a text's lines, the panes), or a single
/// row that moves whole to the next page where it does not fit (the header,
/// the diagram). A part of a block after the first repeats its heading
/// rows at its top; every part ends with the block's footer (the time axis
/// under the panes).
struct ReportBlock {
    std::vector<double> rows;  ///< their heights
    int headingRows = 0;
    double footer = 0.0;
    /// A title and the first row of the block after it stay on one page.
    bool keepWithNext = false;
};

/// Where one part of a block lands.
struct PlacedBlock {
    std::size_t block = 0;
    int page = 0;  ///< from 0
    QRectF rect;   ///< within the page's printable area, from its top left
    int firstRow = 0;
    int rowCount = 0;
    /// Not the block's first part: its heading rows are drawn above its rows.
    bool continued = false;
    /// The heights the part's rows are drawn at: their own, or for a row
    /// taller than a page, the page's.
    std::vector<double> heights;
};

/// The blocks laid out down pages whose printable area is `area`, `gap`
/// apart, in their order; nothing lies outside the area.
std::vector<PlacedBlock> layOutReport(const std::vector<ReportBlock>& blocks, const QSizeF& area,
                                      double gap);

/// How many pages the placed blocks take.
int pageCount(const std::vector<PlacedBlock>& placed);

}  // namespace trivane::app
