// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

namespace trivane::platform {

/// The "#0.00" pattern: rounded to 18 significant digits, then to two decimals
/// with halves away from zero; all integer digits, no grouping, no minus sign
/// on a value that rounds to zero, and the decimal separator of `locale`.
QString formatTwoDecimals(long double value, const QLocale& locale = QLocale::system());

}  // namespace trivane::platform
