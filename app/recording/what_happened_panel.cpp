// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/what_happened_panel.h"

#include <QFontDatabase>
#include <QLabel>

#include "app/recording/record_view.h"

namespace trivane::app {

WhatHappenedPanel::WhatHappenedPanel(RecordView& record, QWidget* parent)
    : QScrollArea(parent), record_(record), text_(new QLabel(this)) {
    text_->setObjectName(QStringLiteral("eventText"));
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(text_);
    setWidgetResizable(true);
    showEvents();
    connect(&record_, &RecordView::eventsChanged, this, &WhatHappenedPanel::showEvents);
    // Its times count as the window's do.
    connect(&record_, &RecordView::originChanged, this, &WhatHappenedPanel::showEvents);
}

void WhatHappenedPanel::showEvents() {
    text_->setText(record_.eventText());
}

}  // namespace trivane::app
