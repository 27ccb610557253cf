// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/status_filter.h"

#include <QRegularExpression>
#include <QStringList>

namespace trivane::app {

bool statusNameMatches(const QString& name, const QString& filter) {
    static const QRegularExpression kParts(QStringLiteral("[,;]"));
    bool anyTerm = false;
    for (const QString& part : filter.split(kParts)) {
        const QString term = part.trimmed();
        if (term.isEmpty()) {
            continue;
        }
        anyTerm = true;
        if (term.contains(QLatin1Char('*')) || term.contains(QLatin1Char('?'))) {
            // Any character, "/" too, which a file name pattern would not take.
            QString expression = QRegularExpression::escape(term);
            expression.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
            expression.replace(QStringLiteral("\\?"), QStringLiteral("."));
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(expression),
                                             QRegularExpression::CaseInsensitiveOption);
            if (pattern.match(name.trimmed()).hasMatch()) {
                return true;
            }
        } else if (name.contains(term, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return !anyTerm;
}

}  // namespace trivane::app
