// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_choices.h"

#include <QCryptographicHash>
#include <QUrl>
#include <QVariant>

#include "platform/desktop.h"

namespace trivane::app {
namespace {

// Names may hold "/", which settings would read as a group.
QString encoded(const QString& name) {
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString rotationKey(const QString& station) {
    return QStringLiteral("recordings/%1/rotation").arg(encoded(station));
}

QString codePageKey(const QString& station) {
    return QStringLiteral("recordings/%1/codePage").arg(encoded(station));
}

// A group is kept for records laid out alike: the same station and the same
// channels in the same order, which a digest of their names stands for.
QString groupKey(const comtrade::RecordConfig& config) {
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const comtrade::AnalogChannel& channel : config.analog) {
        digest.addData(QByteArray::fromStdString(channel.name));
        digest.addData(QByteArrayView("\n"));
    }
    return QStringLiteral("recordings/%1/group-%2")
        .arg(encoded(QString::fromStdString(config.station)),
             QString::fromLatin1(digest.result().toHex()));
}

}  // namespace

std::optional<PhaseRotation> rememberedRotation(const platform::Desktop& desktop,
                                                const QString& station) {
    const QString value = desktop.remembered(rotationKey(station)).toString();
    if (value == QStringLiteral("ACB")) {
        return PhaseRotation::ACB;
    }
    if (value == QStringLiteral("ABC")) {
        return PhaseRotation::ABC;
    }
    return std::nullopt;
}

void rememberRotation(platform::Desktop& desktop, const QString& station, PhaseRotation rotation) {
    desktop.remember(rotationKey(station), rotation == PhaseRotation::ACB ? QStringLiteral("ACB")
                                                                          : QStringLiteral("ABC"));
}

std::optional<comtrade::CodePage> rememberedCodePage(const platform::Desktop& desktop,
                                                     const QString& station) {
    return comtrade::codePageNamed(
        desktop.remembered(codePageKey(station)).toString().toStdString());
}

void rememberCodePage(platform::Desktop& desktop, const QString& station,
                      std::optional<comtrade::CodePage> page) {
    desktop.remember(codePageKey(station),
                     page ? QVariant(QString::fromLatin1(
                                comtrade::codePageName(*page).data(),
                                static_cast<qsizetype>(comtrade::codePageName(*page).size())))
                          : QVariant());
}

std::optional<FormedGroup> rememberedGroup(const platform::Desktop& desktop,
                                           const comtrade::RecordConfig& config) {
    const QStringList parts = desktop.remembered(groupKey(config)).toStringList();
    if (parts.size() != 5 ||
        (parts[0] != QStringLiteral("current") && parts[0] != QStringLiteral("voltage"))) {
        return std::nullopt;
    }
    FormedGroup group;
    group.quantity = parts[0] == QStringLiteral("voltage") ? recording::Quantity::Voltage
                                                           : recording::Quantity::Current;
    group.phases = {parts[1], parts[2], parts[3]};
    group.neutral = parts[4];
    return group;
}

void rememberGroup(platform::Desktop& desktop, const comtrade::RecordConfig& config,
                   const FormedGroup& group) {
    desktop.remember(
        groupKey(config),
        QStringList{group.quantity == recording::Quantity::Voltage ? QStringLiteral("voltage")
                                                                   : QStringLiteral("current"),
                    group.phases[0], group.phases[1], group.phases[2], group.neutral});
}

}  // namespace trivane::app
