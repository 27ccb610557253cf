// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/status_events_panel.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStringList>

#include "app/recording/record_view.h"
#include "app/recording/time_view.h"

namespace trivane::app {

StatusEventsPanel::StatusEventsPanel(RecordView& record, QWidget* parent)
    : QTableWidget(parent), record_(record) {
    setObjectName(QStringLiteral("statusEvents"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // A line a change, as many in sight as the tab's height holds.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(false);
    showEvents();
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { chooseRow(row); });
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous) {
            chooseRow(row);
        }
    });
    connect(&record_, &RecordView::statusFilterChanged, this, &StatusEventsPanel::showEvents);
    connect(&record_, &RecordView::originChanged, this, &StatusEventsPanel::showEvents);
    // The inception is the chosen group's fault's.
    connect(&record_, &RecordView::eventsChanged, this, &StatusEventsPanel::showEvents);
    connect(&record_, &RecordView::groupChosen, this, &StatusEventsPanel::showEvents);
}

void StatusEventsPanel::showEvents() {
    const QSignalBlocker quiet(this);
    rows_ = record_.statusEvents();
    const QList<QStringList> cells =
        statusEventCells(rows_, record_.session().source().config, record_.time().origin(),
                         record_.countsFromTrigger());
    clear();
    setColumnCount(static_cast<int>(cells.front().size()));
    setHorizontalHeaderLabels(cells.front());
    setRowCount(static_cast<int>(rows_.size()));
    for (qsizetype r = 1; r < cells.size(); ++r) {
        for (qsizetype c = 0; c < cells[r].size(); ++c) {
            auto* item = new QTableWidgetItem(cells[r][c]);
            // Times read down their column by the decimal point.
            if (c != 1) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            setItem(static_cast<int>(r - 1), static_cast<int>(c), item);
        }
    }
    resizeColumnsToContents();
}

QString StatusEventsPanel::eventsText() const {
    QStringList lines;
    QStringList heading;
    for (int c = 0; c < columnCount(); ++c) {
        heading << horizontalHeaderItem(c)->text();
    }
    lines << heading.join(QLatin1Char('\t'));
    for (int r = 0; r < rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columnCount(); ++c) {
            row << item(r, c)->text();
        }
        lines << row.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void StatusEventsPanel::chooseRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    const StatusEventRow chosen = rows_[static_cast<std::size_t>(row)];
    {
        const QSignalBlocker quiet(this);
        selectRow(row);
    }
    record_.chooseStatus(chosen.channel);
    record_.moveCursorTo(chosen.sample);
}

}  // namespace trivane::app
