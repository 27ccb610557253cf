// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/report_layout.h"

#include <algorithm>
#include <numeric>

namespace trivane::app {
namespace {

// What a part of `block` needs at the least: its heading where continued,
// its first row and its footer.
double leastOf(const ReportBlock& block, bool continued, double pageHeight) {
    double heading = 0.0;
    for (int r = 0; continued && r < block.headingRows; ++r) {
        heading += block.rows[static_cast<std::size_t>(r)];
    }
    const int first = continued ? 0 : std::min<int>(block.headingRows, block.rows.size() - 1);
    double least = heading + block.footer;
    for (int r = 0; r <= first && r < static_cast<int>(block.rows.size()); ++r) {
        least += block.rows[static_cast<std::size_t>(r)];
    }
    return std::min(least, pageHeight);
}

}  // namespace

std::vector<PlacedBlock> layOutReport(const std::vector<ReportBlock>& blocks, const QSizeF& area,
                                      double gap) {
    std::vector<PlacedBlock> placed;
    const double pageHeight = area.height();
    int page = 0;
    double y = 0.0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const ReportBlock& block = blocks[b];
        if (block.rows.empty()) {
            continue;
        }
        double start = y > 0.0 ? y + gap : 0.0;
        double needed = leastOf(block, false, pageHeight);
        if (block.keepWithNext && b + 1 < blocks.size() && !blocks[b + 1].rows.empty()) {
            double whole = block.footer;
            for (const double row : block.rows) {
                whole += row;
            }
            needed = whole + gap + leastOf(blocks[b + 1], false, pageHeight);
        }
        if (start > 0.0 && start + needed > pageHeight) {
            ++page;
            start = 0.0;
        }
        y = start;
        double heading = 0.0;
        for (int r = 0; r < block.headingRows; ++r) {
            heading += block.rows[static_cast<std::size_t>(r)];
        }
        std::size_t row = 0;
        bool continued = false;
        while (row < block.rows.size()) {
            PlacedBlock part{b, page, {}, static_cast<int>(row), 0, continued, {}};
            double height = continued ? heading : 0.0;
            const double room = pageHeight - y - block.footer;
            while (row < block.rows.size()) {
                double rowHeight = block.rows[row];
                if (height + rowHeight > room) {
                    if (part.rowCount > 0 || y > 0.0) {
                        break;
                    }
                    // Taller than a whole page: drawn at the page's height.
                    rowHeight = std::max(0.0, room - height);
                }
                part.heights.push_back(rowHeight);
                height += rowHeight;
                ++part.rowCount;
                ++row;
            }
            if (part.rowCount == 0) {
                ++page;
                y = 0.0;
                continue;
            }
            part.rect = QRectF(0.0, y, area.width(), height + block.footer);
            placed.push_back(std::move(part));
            y += height + block.footer;
            if (row < block.rows.size()) {
                ++page;
                y = 0.0;
                continued = true;
            }
        }
    }
    return placed;
}

int pageCount(const std::vector<PlacedBlock>& placed) {
    int pages = 0;
    for (const PlacedBlock& p : placed) {
        pages = std::max(pages, p.page + 1);
    }
    return pages;
}

}  // namespace trivane::app
