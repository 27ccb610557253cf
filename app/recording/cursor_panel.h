// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace trivane::app {

class RecordView;

/// Where the cursor stands and how far from the reference cursor, above the
/// figures of its window.
class CursorPanel : public QLabel {
    Q_OBJECT
public:
    CursorPanel(RecordView& record, QWidget* parent);

private:
    void showCursor();

    RecordView& record_;
};

}  // namespace trivane::app
