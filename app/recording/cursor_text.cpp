// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/cursor_text.h"

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/time_view.h"
#include "platform/result_format.h"

namespace trivane::app {

QString cursorText(const RecordView& record) {
    const TimeView& time = record.time();
    const double seconds = record.session().cursorSeconds();
    QString at = QStringLiteral("Window ending at %1 ms%2 (sample %3)")
                     .arg(milliseconds(seconds - time.origin()))
                     .arg(time.origin() != 0.0 ? QStringLiteral(" from the trigger") : QString())
                     .arg(record.session().cursor() + 1);
    if (time.reference()) {
        // A protection's times are set and read in cycles as often as in
        // milliseconds.
        const double dt = seconds - *time.reference();
        const std::optional<double> hz = record.cycleHertz();
        const QString cycles =
            hz ? QStringLiteral(", %1 cycles at %2")
                     .arg(platform::withDecimalSeparator(QString::number(dt * *hz, 'f', 2)),
                          hertz(*hz))
               : QString();
        at += QStringLiteral("\n\u0394t = %1 ms%2 from the reference cursor")
                  .arg(milliseconds(dt), cycles);
    }
    return at;
}

}  // namespace trivane::app
