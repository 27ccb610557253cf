// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/cursor_panel.h"

#include "app/recording/cursor_text.h"
#include "app/recording/record_view.h"

namespace trivane::app {

CursorPanel::CursorPanel(RecordView& record, QWidget* parent) : QLabel(parent), record_(record) {
    setObjectName(QStringLiteral("cursorText"));
    showCursor();
    connect(&record_, &RecordView::cursorMoved, this, &CursorPanel::showCursor);
    connect(&record_, &RecordView::referenceMoved, this, &CursorPanel::showCursor);
    connect(&record_, &RecordView::originChanged, this, &CursorPanel::showCursor);
}

void CursorPanel::showCursor() {
    setText(cursorText(record_));
}

}  // namespace trivane::app
