// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/distance_settings.h"

#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <cmath>
#include <complex>
#include <string>
#include <system_error>

#include "engine/number_conversion.h"
#include "engine/sequence_components.h"
#include "formats/phasor_text.h"
#include "platform/desktop.h"

namespace trivane::app {
namespace {

using analysis::ZoneLoops;

// A station's name may hold any character, "/" included, which settings
// would read as a group.
QString keyOf(const QString& station, const char* field) {
    return QStringLiteral("distance/%1/%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(station)), QLatin1String(field));
}

std::optional<double> numberIn(const QString& text) {
    const std::string written = text.trimmed().toStdString();
    double value = 0.0;
    const char* end = written.data() + written.size();
    const auto [stop, error] = numberFromChars(written.data(), end, value);
    if (written.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString quoted(const QString& text) {
    return QStringLiteral("\u201C%1\u201D").arg(text.trimmed());
}

// The field's number; a blank one is `blank` where it may be left out.
std::optional<double> fieldOf(const QString& text, const QString& field, QString& problem,
                              std::optional<double> blank = std::nullopt) {
    if (text.trimmed().isEmpty() && blank) {
        return blank;
    }
    const std::optional<double> value = numberIn(text);
    if (!value && problem.isEmpty()) {
        problem = text.trimmed().isEmpty()
                      ? QStringLiteral("%1 is missing").arg(field)
                      : QStringLiteral("%1 %2 is not a number").arg(field, quoted(text));
    }
    return value;
}

QString loopsWord(ZoneLoops loops) {
    return loops == ZoneLoops::Ground  ? QStringLiteral("ground")
           : loops == ZoneLoops::Phase ? QStringLiteral("phase")
                                       : QStringLiteral("both");
}

// A zone's problems are named as the zones' own checks name theirs.
QString where(const ZoneTexts& texts, const QString& name) {
    return QStringLiteral("zone %1 (%2): ").arg(name, loopsWord(texts.loops));
}

std::optional<analysis::ZoneCharacteristic> characteristicOf(const ZoneTexts& texts,
                                                             const QString& name,
                                                             QString& problem) {
    analysis::ZoneCharacteristic zone;
    zone.zone = name.toStdString();
    zone.loops = texts.loops;
    if (texts.quadrilateral) {
        const auto reach = fieldOf(texts.reach, QStringLiteral("the reactive reach"), problem);
        const auto resistive =
            fieldOf(texts.resistiveReach, QStringLiteral("the resistive reach"), problem);
        const auto angle = fieldOf(texts.angle, QStringLiteral("the line angle"), problem);
        const auto tilt = fieldOf(texts.tilt, QStringLiteral("the tilt"), problem, 0.0);
        if (!problem.isEmpty()) {
            problem = where(texts, name) + problem;
            return std::nullopt;
        }
        zone.shape = analysis::QuadrilateralShape{*reach, *resistive, *angle, *tilt};
    } else {
        const auto reach = fieldOf(texts.reach, QStringLiteral("the reach"), problem);
        const auto angle = fieldOf(texts.angle, QStringLiteral("the angle"), problem);
        const auto offset = fieldOf(texts.offset, QStringLiteral("the offset"), problem, 0.0);
        if (!problem.isEmpty()) {
            problem = where(texts, name) + problem;
            return std::nullopt;
        }
        zone.shape = analysis::MhoShape{*reach, *angle, *offset};
    }
    // Alone first, so that a setting no relay could hold is named with its zone.
    try {
        const analysis::ZoneSettings alone({zone});
    } catch (const analysis::ZoneError& error) {
        problem = QString::fromStdString(error.what());
        return std::nullopt;
    }
    return zone;
}

std::optional<analysis::GroundCompensation> givenK0(const K0Texts& texts, QString& problem) {
    switch (texts.source) {
        case K0Source::Line:
            return std::nullopt;
        case K0Source::Given:
            try {
                const Phasor k0 = parsePhasor(texts.k0.trimmed().toStdString());
                if (std::isfinite(k0.magnitude) && std::isfinite(k0.angleDegrees)) {
                    return analysis::GroundCompensation::ofK0(
                        std::polar(k0.magnitude, radiansOf(k0.angleDegrees)));
                }
            } catch (const PhasorSyntaxError&) {
            }
            problem =
                QStringLiteral("k0: %1 is not a k0 (MAG@DEG or RE+jIM)").arg(quoted(texts.k0));
            return std::nullopt;
        case K0Source::Separate: {
            const auto reRl = fieldOf(texts.reRl, QStringLiteral("RE/RL"), problem);
            const auto xeXl = fieldOf(texts.xeXl, QStringLiteral("XE/XL"), problem);
            if (!reRl || !xeXl) {
                return std::nullopt;
            }
            return analysis::GroundCompensation::ofSeparate(*reRl, *xeXl);
        }
    }
    return std::nullopt;
}

constexpr QChar kFieldSeparator = QLatin1Char('\t');

ZoneLoops loopsOf(const QString& word) {
    return word == QLatin1String("ground")  ? ZoneLoops::Ground
           : word == QLatin1String("phase") ? ZoneLoops::Phase
                                            : ZoneLoops::Both;
}

QString stored(const QString& text) {
    return text.trimmed().replace(kFieldSeparator, QLatin1Char(' '));
}

}  // namespace

bool ZoneTexts::blank() const {
    for (const QString* field : {&reach, &angle, &offset, &resistiveReach, &tilt}) {
        if (!field->trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

DistanceReading readDistance(const DistanceTexts& texts) {
    DistanceReading reading;
    std::vector<analysis::ZoneCharacteristic> zones;
    for (std::size_t row = 0; row < texts.zones.size(); ++row) {
        const ZoneTexts& zone = texts.zones[row];
        const QString name = zone.name.trimmed().isEmpty() ? QStringLiteral("Z%1").arg(row + 1)
                                                           : zone.name.trimmed();
        if (auto characteristic = characteristicOf(zone, name, reading.problem)) {
            zones.push_back(std::move(*characteristic));
        } else {
            return reading;
        }
    }
    if (!zones.empty()) {
        try {
            reading.zones.emplace(std::move(zones));
        } catch (const analysis::ZoneError& error) {
            reading.problem = QString::fromStdString(error.what());
            return reading;
        }
    }
    reading.given = givenK0(texts.k0, reading.problem);
    return reading;
}

std::optional<DistanceTexts> rememberedDistance(const platform::Desktop& desktop,
                                                const QString& station) {
    const QVariant zones = desktop.remembered(keyOf(station, "zones"));
    const QVariant k0 = desktop.remembered(keyOf(station, "k0"));
    if (!zones.isValid() && !k0.isValid()) {
        return std::nullopt;
    }
    DistanceTexts texts;
    for (const QString& row : zones.toStringList()) {
        const QStringList fields = row.split(kFieldSeparator);
        if (fields.size() != 8) {
            continue;  // written by a later version, or damaged: not guessed at
        }
        texts.zones.push_back({fields[0], loopsOf(fields[1]), fields[2] == QLatin1String("quad"),
                               fields[3], fields[4], fields[5], fields[6], fields[7]});
    }
    const QStringList k0Fields = k0.toStringList();
    if (k0Fields.size() == 4) {
        texts.k0.source = k0Fields[0] == QLatin1String("given")      ? K0Source::Given
                          : k0Fields[0] == QLatin1String("separate") ? K0Source::Separate
                                                                     : K0Source::Line;
        texts.k0.k0 = k0Fields[1];
        texts.k0.reRl = k0Fields[2];
        texts.k0.xeXl = k0Fields[3];
    }
    return texts;
}

void rememberDistance(platform::Desktop& desktop, const QString& station,
                      const DistanceTexts& texts) {
    QStringList zones;
    for (const ZoneTexts& zone : texts.zones) {
        zones << QStringList{stored(zone.name),
                             loopsWord(zone.loops),
                             zone.quadrilateral ? QStringLiteral("quad") : QStringLiteral("mho"),
                             stored(zone.reach),
                             stored(zone.angle),
                             stored(zone.offset),
                             stored(zone.resistiveReach),
                             stored(zone.tilt)}
                     .join(kFieldSeparator);
    }
    const K0Texts& k0 = texts.k0;
    const QString source = k0.source == K0Source::Given      ? QStringLiteral("given")
                           : k0.source == K0Source::Separate ? QStringLiteral("separate")
                                                             : QStringLiteral("line");
    desktop.remember(keyOf(station, "zones"), zones);
    desktop.remember(keyOf(station, "k0"),
                     QStringList{source, stored(k0.k0), stored(k0.reRl), stored(k0.xeXl)});
}

}  // namespace trivane::app
