// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/cursor_text.h"

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/time_view.h"

namespace trivane::app {

QString cursorText(const RecordView& record) {
    const TimeView& time = record.time();
    const double seconds = record.session().cursorSeconds();
    QString at = QStringLiteral("Window ending at %1 ms%2 (sample %3)")
                     .arg(milliseconds(seconds - time.origin()))
                     .arg(time.origin() != 0.0 ? QStringLiteral(" from the trigger") : QString())
                     .arg(record.session().cursor() + 1);
    if (time.reference()) {
        at += QStringLiteral("\n\u0394t = %1 ms from the reference cursor")
                  .arg(milliseconds(seconds - *time.reference()));
    }
    return at;
}

}  // namespace trivane::app
