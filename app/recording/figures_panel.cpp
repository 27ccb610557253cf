// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/figures_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/diagram/phasor_diagram_view.h"
#include "app/recording/cursor_figures.h"
#include "app/recording/record_view.h"

namespace trivane::app {

FiguresPanel::FiguresPanel(RecordView& record, QWidget* parent)
    : QWidget(parent),
      record_(record),
      heading_(new QLabel(this)),
      diagram_(new PhasorDiagramView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(heading_);
    diagram_->setObjectName(QStringLiteral("diagram"));
    // Narrower than the diagram window's: the plots need the width more.
    diagram_->setMinimumPictureSize(QSize(360, 166));
    // The height goes to the diagram, whose four panels need it to keep
    // their text at the window's size.
    layout->addWidget(diagram_, 1);
    table()->setObjectName(QStringLiteral("figures"));
    showFigures();
    connect(&record_, &RecordView::cursorMoved, this, &FiguresPanel::showFigures);
    connect(&record_, &RecordView::groupChosen, this, &FiguresPanel::showFigures);
}

QWidget* FiguresPanel::table() const {
    return diagram_->figuresWidget();
}

void FiguresPanel::showFigures() {
    CursorFigures figures = cursorFigures(record_);
    heading_->setText(figures.heading);
    figures_ = figures.rows;
    if (figures.diagram) {
        diagram_->showDiagram(std::move(*figures.diagram), figures_);
    } else {
        diagram_->clearDiagram(figures.none);
    }
}

QString FiguresPanel::figuresText() const {
    QStringList lines;
    for (const QStringList& row : figures_) {
        lines << row.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace trivane::app
