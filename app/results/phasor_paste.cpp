// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/phasor_paste.h"

#include <QChar>
#include <QList>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>

#include "formats/phasor_cells.h"
#include "formats/phasor_text.h"

namespace trivane::app {
namespace {

// Far beyond six numbers of any length; a whole document pasted by mistake
// is named as such instead of being split into thousands of words.
constexpr qsizetype kMaxPastedLength = 4096;

const QString kWhatToPaste = QStringLiteral(
    "Copy three phasors (as 10@-120, 10\u2220-120 or 12+j24) or six numbers (magnitude and "
    "angle of phases A, B and C), separated by tabs, line breaks, semicolons or blanks.");

bool isFieldSeparator(QChar c, bool decimalComma) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u';' || (c == u',' && !decimalComma);
}

bool isPolarSign(QChar c) {
    return c == u'@' || c == u'<' || c == QChar(0x2220);
}

bool isLoneSign(const QString& word) {
    return word == u"+" || word == u"-" || word == QString(QChar(0x2212));
}

// A phasor written with blanks inside ("10 ∠ -120", "12 + j24") is one value:
// a word that is a lone sign, or that a polar sign begins or ends, joins its
// neighbours.
QStringList wordsOfField(const QString& field) {
    QStringList values;
    bool joinNext = false;
    for (const QString& word : field.split(QChar(u' '), Qt::SkipEmptyParts)) {
        const bool joinsPrevious = isLoneSign(word) || isPolarSign(word.front());
        if (!values.isEmpty() && (joinNext || joinsPrevious)) {
            values.back() += word;
        } else {
            values.push_back(word);
        }
        joinNext = isLoneSign(word) || isPolarSign(word.back());
    }
    return values;
}

QStringList valuesOf(const QString& text, bool decimalComma) {
    QString spaced = text;
    // Blanks of every kind separate alike (a no-break space from a report, too).
    for (QChar& c : spaced) {
        if (c.isSpace() && !isFieldSeparator(c, decimalComma)) {
            c = u' ';
        }
    }
    QStringList values;
    QString field;
    for (const QChar c : spaced + QChar(u'\n')) {
        if (isFieldSeparator(c, decimalComma)) {
            values += wordsOfField(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return values;
}

bool looksLikePhasor(const QString& value) {
    for (const QChar c : value) {
        if (isPolarSign(c) || c == u'j' || c == u'i' || c == u'J' || c == u'I') {
            return true;
        }
    }
    return false;
}

PastedPhasors refused(const QString& problem) {
    return {std::nullopt, problem};
}

}  // namespace

PastedPhasors readPastedPhasors(const QString& text, const QLocale& locale) {
    if (text.trimmed().isEmpty()) {
        return refused(QStringLiteral("The clipboard holds no text. ") + kWhatToPaste);
    }
    if (text.size() > kMaxPastedLength) {
        return refused(QStringLiteral("The clipboard holds %1 characters, far more than three "
                                      "phasors take. ")
                           .arg(text.size()) +
                       kWhatToPaste);
    }
    const bool decimalComma = locale.decimalPoint() == QStringLiteral(",");
    const QStringList values = valuesOf(text, decimalComma);

    bool anyPhasor = false;
    for (const QString& value : values) {
        anyPhasor = anyPhasor || looksLikePhasor(value);
    }

    const CellLayout layout = anyPhasor ? CellLayout::Phasors : CellLayout::Polar;
    const std::size_t count = cellCount(layout);
    if (static_cast<std::size_t>(values.size()) != count) {
        return refused((anyPhasor ? QStringLiteral("The clipboard holds %1 values where three "
                                                   "phasors belong. ")
                                  : QStringLiteral("The clipboard holds %1 numbers where six "
                                                   "belong. "))
                           .arg(values.size()) +
                       kWhatToPaste);
    }
    std::array<std::string, 6> texts;
    std::array<std::string_view, 6> cells;
    for (std::size_t i = 0; i < count; ++i) {
        texts[i] = values[static_cast<qsizetype>(i)].toStdString();
        cells[i] = texts[i];
    }
    const CellsRead read = readPhasorCells(std::span(cells.data(), count), layout,
                                           NumberSyntax{.decimalComma = decimalComma});
    if (!read.problem) {
        return {read.phases, QString()};
    }
    const CellProblem& problem = *read.problem;
    const QChar phase(u'A' + static_cast<char16_t>(problem.phase));
    const QString what = QString::fromStdString(problem.text);
    if (layout == CellLayout::Phasors || problem.kind == CellProblem::Kind::Overflow) {
        return refused(QStringLiteral("Phase %1: %2.").arg(phase, what));
    }
    const QString part = QString::fromUtf8(cellPart(layout, problem.cell));
    if (problem.kind == CellProblem::Kind::Empty) {
        return refused(QStringLiteral("Phase %1's %2 is empty.").arg(phase, part));
    }
    return refused(QStringLiteral("Phase %1's %2 %3.").arg(phase, part, what));
}

}  // namespace trivane::app
