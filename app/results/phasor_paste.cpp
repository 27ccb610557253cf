// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results/phasor_paste.h"

#include <QChar>
#include <QList>
#include <QStringList>
#include <string>

#include "formats/phasor_text.h"
#include "recording/text_fields.h"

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

QString quoted(const QString& value) {
    return QString::fromStdString(trivane::recording::quoteForMessage(value.toStdString()));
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
    const trivane::NumberSyntax syntax{.decimalComma = decimalComma};
    const QStringList values = valuesOf(text, decimalComma);

    bool anyPhasor = false;
    for (const QString& value : values) {
        anyPhasor = anyPhasor || looksLikePhasor(value);
    }

    std::array<Phasor, 3> phases;
    if (anyPhasor) {
        if (values.size() != 3) {
            return refused(QStringLiteral("The clipboard holds %1 values where three phasors "
                                          "belong. ")
                               .arg(values.size()) +
                           kWhatToPaste);
        }
        for (std::size_t i = 0; i < phases.size(); ++i) {
            try {
                phases[i] =
                    trivane::parsePhasor(values[static_cast<qsizetype>(i)].toStdString(), syntax);
            } catch (const trivane::PhasorSyntaxError& error) {
                return refused(QStringLiteral("Phase %1: %2.")
                                   .arg(QChar(u'A' + static_cast<char16_t>(i)),
                                        QString::fromStdString(error.what())));
            }
        }
        return {phases, QString()};
    }

    if (values.size() != 6) {
        return refused(
            QStringLiteral("The clipboard holds %1 numbers where six belong. ").arg(values.size()) +
            kWhatToPaste);
    }
    std::array<double, 6> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const QString& value = values[static_cast<qsizetype>(i)];
        const trivane::NumberRead read = trivane::readNumber(value.toStdString(), syntax);
        if (read.status != trivane::NumberStatus::Ok) {
            return refused(
                QStringLiteral("Phase %1's %2 %3 %4.")
                    .arg(QChar(u'A' + static_cast<char16_t>(i / 2)),
                         i % 2 == 0 ? QStringLiteral("magnitude") : QStringLiteral("angle"),
                         quoted(value), QString::fromUtf8(trivane::describeProblem(read.status))));
        }
        numbers[i] = read.value;
    }
    for (std::size_t i = 0; i < phases.size(); ++i) {
        phases[i] = {numbers[2 * i], numbers[2 * i + 1]};
    }
    return {phases, QString()};
}

}  // namespace trivane::app
