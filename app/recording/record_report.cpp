// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_report.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "app/diagram/drawing_painter.h"
#include "app/recording/cursor_figures.h"
#include "app/recording/cursor_samples.h"
#include "app/recording/cursor_text.h"
#include "app/recording/pane_column.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/status_event_rows.h"
#include "app/recording/status_plot.h"
#include "app/recording/time_axis.h"
#include "app/recording/time_view.h"
#include "formats/phasor_diagram.h"
#include "platform/result_format.h"

namespace trivane::app {

/// A block as the layout sees it, with what draws each of its rows and its
/// footer; a row's painter is told whether it heads a part after the first.
struct RecordReport::Block {
    QString name;
    ReportBlock shape;
    std::function<void(QPainter&, const QRectF&, int row, bool continued)> row;
    std::function<void(QPainter&, const QRectF&)> footer;
};

namespace {

const QColor kRuleColour(0x88, 0x88, 0x88);

// Draws `widget` into `rect` at that size, as it would draw itself on
// screen so sized, and puts it back as it was.
void renderAt(QPainter& painter, QWidget& widget, const QRectF& rect) {
    const QRect before = widget.geometry();
    widget.resize(rect.size().toSize());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), rect.size()));
    widget.render(&painter, QPoint(), QRegion(),
                  QWidget::DrawChildren | QWidget::DrawWindowBackground);
    painter.restore();
    widget.setGeometry(before);
}

bool readsAsNumber(const QString& cell) {
    QString plain = cell;
    plain.remove(QStringLiteral(" %"));
    plain.replace(QLocale().decimalPoint(), QStringLiteral("."));
    bool number = false;
    plain.toDouble(&number);
    return number;
}

// A table's columns: as wide as their widest cell where the page has room
// for them; else the headings wrap, each column as wide as its widest data
// and its heading's widest word, the room left going to the headings, and
// all narrowed alike where even that is too wide.
std::vector<double> columnWidths(const QList<QStringList>& rows, const QFontMetricsF& metrics,
                                 double width) {
    const double pad = metrics.averageCharWidth() * 2;
    const auto widest = [&](bool wrapHeading) {
        std::vector<double> widths;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QStringList& row = rows[r];
            widths.resize(std::max(widths.size(), static_cast<std::size_t>(row.size())), 0.0);
            for (qsizetype c = 0; c < row.size(); ++c) {
                double needed = metrics.horizontalAdvance(row[c]);
                if (r == 0 && wrapHeading) {
                    needed = 0.0;
                    for (const QString& word : row[c].split(QLatin1Char(' '))) {
                        needed = std::max(needed, metrics.horizontalAdvance(word));
                    }
                }
                double& w = widths[static_cast<std::size_t>(c)];
                w = std::max(w, needed + pad);
            }
        }
        return widths;
    };
    const auto sum = [](const std::vector<double>& widths) {
        double total = 0.0;
        for (const double w : widths) {
            total += w;
        }
        return total;
    };
    const std::vector<double> whole = widest(false);
    if (sum(whole) <= width || rows.size() < 2) {
        std::vector<double> widths = whole;
        if (sum(widths) > width) {
            for (double& w : widths) {
                w *= width / sum(whole);
            }
        }
        return widths;
    }
    std::vector<double> widths = widest(true);
    const double total = sum(widths);
    if (total > width) {
        for (double& w : widths) {
            w *= width / total;
        }
        return widths;
    }
    // What the headings would take more, shared out of what is left.
    double wanted = 0.0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        wanted += whole[c] - widths[c];
    }
    const double share = std::min(1.0, (width - total) / wanted);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        widths[c] += (whole[c] - widths[c]) * share;
    }
    return widths;
}

// Lines no wider than `width`, broken at a blank where one is near enough,
// else where they reach it.
QStringList wrapped(const QString& text, const QFontMetricsF& metrics, double width) {
    const auto most =
        static_cast<qsizetype>(std::max(8.0, width / metrics.horizontalAdvance(QLatin1Char('0'))));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString rest = line;
        while (rest.size() > most) {
            qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), most);
            if (cut < most / 2) {
                cut = most;
            }
            lines << rest.left(cut);
            rest = QStringLiteral("  ") + rest.mid(cut).trimmed();
        }
        lines << rest;
    }
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

}  // namespace

std::vector<ReportBlock> RecordReport::shapesOf(const std::vector<Block>& blocks) {
    std::vector<ReportBlock> shapes;
    shapes.reserve(blocks.size());
    for (const Block& block : blocks) {
        shapes.push_back(block.shape);
    }
    return shapes;
}

RecordReport::RecordReport(const RecordView& record, const PaneColumn& panes, QWidget& window,
                           QString title)
    : record_(record), panes_(panes), window_(window), title_(std::move(title)) {}

std::vector<RecordReport::Block> RecordReport::blocks(const QSizeF& area) const {
    const double width = area.width();
    const QFont font = window_.font();
    QFont bold = font;
    bold.setBold(true);
    QFont big = bold;
    big.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.3 : 13.0);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetricsF metrics(font, &window_);
    const QFontMetricsF bigMetrics(big, &window_);
    const QFontMetricsF monoMetrics(mono, &window_);
    const double line = metrics.lineSpacing();
    const recording::RecordingSession& session = record_.session();
    const comtrade::RecordConfig& config = session.source().config;
    std::vector<Block> blocks;

    // The header: the file, then what the record and the window say of it.
    {
        const std::optional<double> trigger = record_.events().events().triggerSeconds;
        const std::optional<double> hz = record_.cycleHertz();
        QString values = basisName(session.basis());
        if (session.rmsScaled()) {
            values += QStringLiteral(", the groups' samples multiplied by \u221A2");
        }
        const std::vector<std::pair<QString, QString>> pairs{
            {QStringLiteral("Station"), record_.station()},
            {QStringLiteral("Device"), recordText(config.device)},
            {QStringLiteral("Start"), recordText(config.start.isoText())},
            {QStringLiteral("Trigger"),
             trigger ? QStringLiteral("%1 ms after the first sample").arg(milliseconds(*trigger))
                     : QStringLiteral("not placed by the record")},
            {QStringLiteral("Samples"), QStringLiteral("%1, %2 ms")
                                            .arg(session.samples().size())
                                            .arg(milliseconds(session.samples().seconds.back() -
                                                              session.samples().seconds.front()))},
            {QStringLiteral("Frequency"), hz ? hertz(*hz) : QStringLiteral("not given")},
            {QStringLiteral("Values"), values},
            {QStringLiteral("Filter"), filterName(session.filter())},
            {QStringLiteral("Rotation"), session.rotation() == PhaseRotation::ACB
                                             ? QStringLiteral("A-C-B")
                                             : QStringLiteral("A-B-C")},
            {QStringLiteral("Times from"), record_.countsFromTrigger()
                                               ? QStringLiteral("the trigger")
                                               : QStringLiteral("the first sample")}};
        const QStringList cursor = cursorText(record_).split(QLatin1Char('\n'));
        const int rows = static_cast<int>((pairs.size() + 1) / 2);
        const double height = bigMetrics.lineSpacing() + line * 0.5 +
                              line * (rows + static_cast<int>(cursor.size())) + line * 0.5;
        Block header{QStringLiteral("header"), {{height}}, {}, {}};
        header.row = [=, title = title_](QPainter& p, const QRectF& r, int, bool) {
            p.setFont(big);
            p.setPen(Qt::black);
            p.drawText(QRectF(r.left(), r.top(), r.width(), bigMetrics.lineSpacing()),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       bigMetrics.elidedText(title, Qt::ElideMiddle, r.width()));
            double y = r.top() + bigMetrics.lineSpacing() + line * 0.5;
            const double half = r.width() / 2;
            double nameWidth = 0.0;
            for (const auto& [name, value] : pairs) {
                nameWidth = std::max(nameWidth, QFontMetricsF(bold).horizontalAdvance(name));
            }
            nameWidth += metrics.averageCharWidth() * 2;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                // Two pairs to a line, the first of each at the left.
                const std::size_t lineOfPair = i / 2;
                const double x = r.left() + (i % 2 == 0 ? 0.0 : half);
                const double top = y + line * static_cast<double>(lineOfPair);
                p.setFont(bold);
                p.drawText(QRectF(x, top, nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                           pairs[i].first);
                p.setFont(font);
                p.drawText(QRectF(x + nameWidth, top, half - nameWidth, line),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(pairs[i].second, Qt::ElideRight,
                                              half - nameWidth - metrics.averageCharWidth()));
            }
            y += line * rows;
            p.setFont(font);
            for (const QString& text : cursor) {
                p.drawText(QRectF(r.left(), y, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(text, Qt::ElideRight, r.width()));
                y += line;
            }
            p.setPen(kRuleColour);
            p.drawLine(QPointF(r.left(), r.bottom() - 1), QPointF(r.right(), r.bottom() - 1));
        };
        blocks.push_back(std::move(header));
    }

    // The panes in view over the time axis at each part's foot: as tall as
    // on screen (the status channels all of them), or where they are taller
    // together than the page holds under the header, shorter alike, down to
    // what each needs to keep its scale.
    {
        std::vector<QWidget*> shown;
        std::vector<double> least;
        Block panes{QStringLiteral("panes"), {}, {}, {}};
        for (QWidget* pane : panes_.panes()) {
            if (pane->isHidden()) {
                continue;
            }
            const auto* status = qobject_cast<const StatusPlot*>(pane);
            const int height = status != nullptr
                                   ? status->heightForAllLines()
                                   : std::max(pane->height(), pane->minimumSizeHint().height());
            shown.push_back(pane);
            panes.shape.rows.push_back(height);
            // The status channels keep every line; a trace pane, three ticks.
            least.push_back(status != nullptr ? height
                                              : std::min(height, pane->minimumSizeHint().height()));
        }
        if (!shown.empty()) {
            auto* axis = const_cast<TimeAxis*>(&panes_.axis());
            panes.shape.footer = axis->sizeHint().height();
            const double room =
                area.height() - blocks.front().shape.rows.front() - line - panes.shape.footer;
            double asked = 0.0;
            double spare = 0.0;
            for (std::size_t k = 0; k < shown.size(); ++k) {
                asked += panes.shape.rows[k];
                spare += panes.shape.rows[k] - least[k];
            }
            if (asked > room && spare > 0.0) {
                const double cut = std::min(1.0, (asked - room) / spare);
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    panes.shape.rows[k] -= (panes.shape.rows[k] - least[k]) * cut;
                }
            }
            panes.row = [shown](QPainter& p, const QRectF& r, int row, bool) {
                renderAt(p, *shown[static_cast<std::size_t>(row)], r);
            };
            panes.footer = [axis](QPainter& p, const QRectF& r) { renderAt(p, *axis, r); };
            blocks.push_back(std::move(panes));
        }
    }

    const auto table = [&](const QString& name, const QString& title,
                           const QList<QStringList>& rows) {
        Block block{name, {}, {}, {}};
        block.shape.headingRows = 2;
        block.shape.rows.push_back(line * 1.5);
        // Measured in bold, as the headings are drawn; a heading narrowed
        // with its column goes onto a second line.
        const QFontMetricsF boldMetrics(bold, &window_);
        const std::vector<double> widths = columnWidths(rows, boldMetrics, width);
        double headingHeight = line;
        for (qsizetype c = 0; !rows.isEmpty() && c < rows.front().size(); ++c) {
            const double w = widths[static_cast<std::size_t>(c)] - 2 * metrics.averageCharWidth();
            headingHeight =
                std::max(headingHeight, boldMetrics
                                            .boundingRect(QRectF(0, 0, std::max(1.0, w), 1e6),
                                                          Qt::TextWordWrap, rows.front()[c])
                                            .height());
        }
        for (qsizetype r = 0; r < rows.size(); ++r) {
            block.shape.rows.push_back(r == 0 ? std::ceil(headingHeight) : line);
        }
        block.row = [=](QPainter& p, const QRectF& r, int row, bool continued) {
            if (row == 0) {
                p.setFont(bold);
                p.setPen(Qt::black);
                p.drawText(r.adjusted(0, 0, 0, -line * 0.25), Qt::AlignLeft | Qt::AlignBottom,
                           continued ? title + QStringLiteral(" (continued)") : title);
                return;
            }
            const QStringList& cells = rows[row - 1];
            p.setFont(row == 1 ? bold : font);
            p.setPen(Qt::black);
            double x = r.left();
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const double w = widths[static_cast<std::size_t>(c)];
                const double pad = metrics.averageCharWidth();
                const bool right = c > 0 && (row == 1 ? readsAsNumber(rows.value(1).value(c))
                                                      : readsAsNumber(cells[c]));
                const QRectF cell(x + pad, r.top(), w - 2 * pad, r.height());
                const Qt::Alignment align =
                    (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                if (row == 1 && r.height() > line * 1.01) {
                    p.drawText(cell, int(align) | Qt::TextWordWrap, cells[c]);
                } else {
                    p.drawText(
                        cell, align,
                        QFontMetricsF(p.font()).elidedText(cells[c], Qt::ElideRight, cell.width()));
                }
                x += w;
            }
            if (row == 1) {
                p.setPen(kRuleColour);
                p.drawLine(QPointF(r.left(), r.bottom()), QPointF(x, r.bottom()));
            }
        };
        return block;
    };

    // The chosen group's diagram at the cursor, then every group's figures.
    if (session.estimates()) {
        const CursorFigures chosen = cursorFigures(record_);
        const QString heading = QStringLiteral("Phasors of %1 at the cursor")
                                    .arg(groupLabel(*record_.chosen(), config));
        Block title{QStringLiteral("diagram title"), {{line * 1.5}}, {}, {}};
        title.shape.keepWithNext = true;
        title.row = [=](QPainter& p, const QRectF& r, int, bool) {
            p.setFont(bold);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(0, 0, 0, -line * 0.25), Qt::AlignLeft | Qt::AlignBottom, heading);
        };
        blocks.push_back(std::move(title));
        if (chosen.diagram) {
            DiagramSet set = *chosen.diagram;
            set.decimalPoint = platform::decimalSeparatorUtf8();
            const double textSize = QFontInfo(font).pixelSize();
            const Drawing drawing = phasorDiagram(set, DiagramRoom{width, width * 0.45, textSize});
            Block diagram{QStringLiteral("diagram"), {{drawing.height}}, {}, {}};
            diagram.row = [drawing](QPainter& p, const QRectF& r, int, bool) {
                paintDrawing(p, drawing, r);
            };
            blocks.push_back(std::move(diagram));
        } else {
            const QStringList why = wrapped(chosen.none, metrics, width);
            Block none{
                QStringLiteral("diagram"), {{line * static_cast<double>(why.size())}}, {}, {}};
            none.row = [=](QPainter& p, const QRectF& r, int, bool) {
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignLeft | Qt::AlignTop, why.join(QLatin1Char('\n')));
            };
            blocks.push_back(std::move(none));
        }
        for (std::size_t g = 0; g < session.groups().size(); ++g) {
            const recording::ChannelGroup& group = session.groups()[g];
            const CursorFigures figures = cursorFigures(record_, g, false);
            const QString unit = unitOf(group, config);
            const QString name =
                unit.isEmpty() ? groupLabel(group, config)
                               : QStringLiteral("%1 in %2").arg(groupLabel(group, config), unit);
            blocks.push_back(
                table(QStringLiteral("figures"), QStringLiteral("Figures of %1").arg(name),
                      figures.rows.isEmpty() ? QList<QStringList>{{figures.none}} : figures.rows));
        }
    }
    if (const QList<QStringList> measures = measureCells(record_); !measures.isEmpty()) {
        blocks.push_back(table(QStringLiteral("measures"), measuredSpan(record_), measures));
    }
    if (!config.status.empty()) {
        const std::vector<StatusEventRow> events = record_.statusEvents();
        if (!events.empty()) {
            blocks.push_back(table(QStringLiteral("status changes"),
                                   QStringLiteral("Status changes"),
                                   statusEventCells(events, config, record_.time().origin(),
                                                    record_.countsFromTrigger())));
        }
    }

    // What happened, line by line, so that a long summary goes on over pages.
    {
        const QStringList lines = wrapped(record_.eventText(), monoMetrics, width);
        Block summary{QStringLiteral("what happened"), {}, {}, {}};
        summary.shape.headingRows = 1;
        summary.shape.rows.push_back(line * 1.5);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            summary.shape.rows.push_back(monoMetrics.lineSpacing());
        }
        summary.row = [=](QPainter& p, const QRectF& r, int row, bool continued) {
            p.setPen(Qt::black);
            if (row == 0) {
                p.setFont(bold);
                p.drawText(r.adjusted(0, 0, 0, -line * 0.25), Qt::AlignLeft | Qt::AlignBottom,
                           continued ? QStringLiteral("What happened (continued)")
                                     : QStringLiteral("What happened"));
                return;
            }
            p.setFont(mono);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, lines[row - 1]);
        };
        blocks.push_back(std::move(summary));
    }
    return blocks;
}

std::vector<PlacedBlock> RecordReport::layOut(const QSizeF& area) const {
    return layOutReport(shapesOf(blocks(area)), area, window_.fontMetrics().lineSpacing() * 0.8);
}

std::vector<QString> RecordReport::blockNames(const QSizeF& area) const {
    const std::vector<Block> all = blocks(area);
    std::vector<QString> names;
    names.reserve(all.size());
    for (const Block& block : all) {
        names.push_back(block.name);
    }
    return names;
}

QSizeF RecordReport::blockArea(const QPageLayout& layout, int dpi) const {
    // A line at each page's foot for the page's number.
    const double foot = QFontMetricsF(window_.font(), &window_).lineSpacing() * 1.5;
    const QSizeF printable = layout.paintRectPixels(dpi).size();
    return {printable.width(), printable.height() - foot};
}

int RecordReport::paint(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    const QSizeF area = blockArea(device.pageLayout(), device.logicalDpiY());
    const double foot = device.height() - area.height();
    const std::vector<Block> all = blocks(area);
    const std::vector<PlacedBlock> placed =
        layOutReport(shapesOf(all), area, window_.fontMetrics().lineSpacing() * 0.8);
    const int pages = pageCount(placed);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            device.newPage();
        }
        for (const PlacedBlock& part : placed) {
            if (part.page != page) {
                continue;
            }
            const Block& block = all[part.block];
            double y = part.rect.top();
            if (part.continued) {
                for (int r = 0; r < block.shape.headingRows; ++r) {
                    const double h = block.shape.rows[static_cast<std::size_t>(r)];
                    block.row(painter, QRectF(0, y, area.width(), h), r, true);
                    y += h;
                }
            }
            for (int i = 0; i < part.rowCount; ++i) {
                const double h = part.heights[static_cast<std::size_t>(i)];
                block.row(painter, QRectF(0, y, area.width(), h), part.firstRow + i, false);
                y += h;
            }
            if (block.footer) {
                block.footer(painter, QRectF(0, y, area.width(), block.shape.footer));
            }
        }
        painter.setFont(window_.font());
        painter.setPen(kRuleColour);
        painter.drawText(
            QRectF(0, device.height() - foot, area.width(), foot), Qt::AlignRight | Qt::AlignBottom,
            QStringLiteral("%1 \u2014 page %2 of %3").arg(title_).arg(page + 1).arg(pages));
    }
    return pages;
}

}  // namespace trivane::app
