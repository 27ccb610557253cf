// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/phasor_paste.h"

#include <QChar>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <array>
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

bool holdsDigit(const QStringList& values) {
    for (const QString& value : values) {
        for (const QChar c : value) {
            if (c.isDigit()) {
                return true;
            }
        }
    }
    return false;
}

// The phase a label names, as engineers write them: "A", "IA", "Ia", "I_a",
// "Va", "Phase A"; none for a label such as "Vab" or "I1".
std::optional<std::size_t> phaseNamed(const QString& label) {
    static const QRegularExpression pattern(QStringLiteral("^(?:phase\\s+|[ivue]_?)?([abc])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(label.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(match.captured(1).toLower().front().unicode() - u'a');
}

// The values of the clipboard's text in the order A, B, C, or why they
// cannot be put in that order.
struct OrderedValues {
    QStringList values;
    QString problem;
};

// Each phase's values, joined in the order A, B, C.
OrderedValues joinedByPhase(const std::array<std::optional<QStringList>, 3>& phases) {
    OrderedValues ordered;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (!phases[i]) {
            return {{},
                    QStringLiteral("No value is labelled as phase %1.")
                        .arg(QChar(u'A' + static_cast<char16_t>(i)))};
        }
        ordered.values += *phases[i];
    }
    return ordered;
}

// The window's own Copy Results table: a row per phase, its name in the
// first cell ("Phase A"), magnitude and angle in the next two; the rows of
// the components and ratios below are no inputs. None where no row of the
// text begins with a phase's name and a tab.
std::optional<OrderedValues> valuesOfTable(const QString& text, bool decimalComma) {
    std::array<std::optional<QStringList>, 3> phases;
    bool anyRow = false;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            continue;
        }
        const std::optional<std::size_t> phase = phaseNamed(line.left(tab));
        if (!phase) {
            continue;
        }
        anyRow = true;
        if (phases[*phase]) {
            return OrderedValues{{},
                                 QStringLiteral("Phase %1 has two rows.")
                                     .arg(QChar(u'A' + static_cast<char16_t>(*phase)))};
        }
        phases[*phase] = valuesOf(line.mid(tab + 1), decimalComma);
    }
    if (!anyRow) {
        return std::nullopt;
    }
    return joinedByPhase(phases);
}

// Values that each follow a label ("IA = 10∠0, IB = 10∠-120, IC = 5∠120",
// "Va: 10 0"): each label's values are the text up to the next label. A
// label that nothing follows is a heading ("Currents:"). None where the text
// has no label.
std::optional<OrderedValues> valuesOfLabels(const QString& text, bool decimalComma) {
    static const QRegularExpression label(
        QStringLiteral("(?<![\\w.])((?:phase\\s+)?[a-z_][a-z0-9_]*)\\s*[=:]"),
        QRegularExpression::CaseInsensitiveOption);
    std::array<std::optional<QStringList>, 3> phases;
    QRegularExpressionMatchIterator it = label.globalMatch(text);
    if (!it.hasNext()) {
        return std::nullopt;
    }
    QRegularExpressionMatch match = it.next();
    if (const QStringList before = valuesOf(text.left(match.capturedStart()), decimalComma);
        !before.isEmpty()) {
        return OrderedValues{{},
                             QStringLiteral("\"%1\" stands before the first label: label "
                                            "every phase or none.")
                                 .arg(before.front())};
    }
    while (match.hasMatch()) {
        const QRegularExpressionMatch next = it.hasNext() ? it.next() : QRegularExpressionMatch();
        const qsizetype end = next.hasMatch() ? next.capturedStart() : text.size();
        const QStringList values =
            valuesOf(text.mid(match.capturedEnd(), end - match.capturedEnd()), decimalComma);
        if (!values.isEmpty()) {
            const QString name = match.captured(1);
            const std::optional<std::size_t> phase = phaseNamed(name);
            if (!phase) {
                return OrderedValues{{},
                                     QStringLiteral("The label \"%1\" names no phase: "
                                                    "label them A, B and C (as IA, Vb or "
                                                    "Phase C).")
                                         .arg(name)};
            }
            if (phases[*phase]) {
                return OrderedValues{{},
                                     QStringLiteral("Phase %1 is labelled twice.")
                                         .arg(QChar(u'A' + static_cast<char16_t>(*phase)))};
            }
            phases[*phase] = values;
        }
        match = next;
    }
    return joinedByPhase(phases);
}

OrderedValues orderedValuesOf(const QString& text, bool decimalComma) {
    if (auto table = valuesOfTable(text, decimalComma)) {
        return *table;
    }
    if (auto labelled = valuesOfLabels(text, decimalComma)) {
        return *labelled;
    }
    return {valuesOf(text, decimalComma), QString()};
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
    const OrderedValues ordered = orderedValuesOf(text, decimalComma);
    if (!ordered.problem.isEmpty()) {
        return refused(ordered.problem);
    }
    const QStringList& values = ordered.values;
    if (!holdsDigit(values)) {
        return refused(QStringLiteral("No numbers were found on the clipboard. ") + kWhatToPaste);
    }

    bool anyPhasor = false;
    for (const QString& value : values) {
        anyPhasor = anyPhasor || looksLikePhasor(value);
    }

    const CellLayout layout = anyPhasor ? CellLayout::Phasors : CellLayout::Polar;
    const std::size_t count = cellCount(layout);
    if (static_cast<std::size_t>(values.size()) != count) {
        const bool one = values.size() == 1;
        const QString held = anyPhasor
                                 ? (one ? QStringLiteral("value") : QStringLiteral("values"))
                                 : (one ? QStringLiteral("number") : QStringLiteral("numbers"));
        const QString wanted = anyPhasor ? QStringLiteral("three phasors") : QStringLiteral("six");
        return refused(QStringLiteral("The clipboard holds %1 %2 where %3 belong. ")
                           .arg(QString::number(values.size()), held, wanted) +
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
