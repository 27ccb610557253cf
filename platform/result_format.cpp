// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/result_format.h"

#include "engine/decimal_format.h"

namespace trivane::platform {

QString formatTwoDecimals(long double value, const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    const QChar single = separator.size() == 1 ? separator.front() : QChar();
    if (single.unicode() != 0 && single.unicode() < 0x80) {
        return QString::fromStdString(formatDecimal(value, 2, static_cast<char>(single.unicode())));
    }
    // A separator beyond ASCII (or of several characters) cannot travel as a
    // char; the engine's '.' is its only dot, so it is replaced afterwards.
    return withDecimalSeparator(QString::fromStdString(formatDecimal(value, 2, '.')), locale);
}

QString withDecimalSeparator(QString number, const QLocale& locale) {
    return number.replace(QLatin1Char('.'), locale.decimalPoint());
}

std::string decimalSeparatorUtf8(const QLocale& locale) {
    return locale.decimalPoint().toStdString();
}

}  // namespace trivane::platform
