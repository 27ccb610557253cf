// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>
#include <string>

// Numbers as the windows show them: each window writes every number with the
// user's decimal separator, in its texts, tables, axes and diagrams alike.

namespace trivane::platform {

/// The "#0.00" pattern: rounded to 18 significant digits, then to two decimals
/// with halves away from zero; all integer digits, no grouping, no minus sign
/// on a value that rounds to zero, and the decimal separator of `locale`.
QString formatTwoDecimals(long double value, const QLocale& locale = QLocale::system());

/// `number`, written with a decimal point and without grouping, with the
/// decimal separator of `locale` in the point's place.
QString withDecimalSeparator(QString number, const QLocale& locale = QLocale::system());

/// The decimal separator of `locale` in UTF-8, for the plain C++ writers whose
/// text a window shows (the phasor diagram).
std::string decimalSeparatorUtf8(const QLocale& locale = QLocale::system());

}  // namespace trivane::platform
