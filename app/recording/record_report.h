// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <vector>

#include "app/recording/report_layout.h"
#include "app/recording/view_output.h"

class QWidget;

namespace trivane::app {

class PaneColumn;
class RecordView;

/// A record's window as a report on paper rather than a picture of the
/// screen: a header (the file, station, device, times, the settings and the
/// cursor), the panes in view with their scales over the time axis, the
/// diagram of the chosen group at the cursor, every group's figures, the
/// measures between the cursors, the status changes listed and what
/// happened, laid out for the page the device has, on as many pages as they
/// take, each numbered.
class RecordReport final : public PagedReport {
public:
    /// `window`'s font and palette are the report's. All must outlive it.
    RecordReport(const RecordView& record, const PaneColumn& panes, QWidget& window, QString title);

    int paint(QPagedPaintDevice& device) const override;

    /// Where the blocks go on `layout`'s page at `dpi`: its printable area
    /// less the line at its foot that numbers it.
    QSizeF blockArea(const QPageLayout& layout, int dpi) const;
    /// The blocks as laid out on `area` (see blockArea), with what each one
    /// is called.
    std::vector<PlacedBlock> layOut(const QSizeF& area) const;
    std::vector<QString> blockNames(const QSizeF& area) const;

private:
    struct Block;
    std::vector<Block> blocks(const QSizeF& area) const;
    static std::vector<ReportBlock> shapesOf(const std::vector<Block>& blocks);

    const RecordView& record_;
    const PaneColumn& panes_;
    QWidget& window_;
    QString title_;
};

}  // namespace trivane::app
