// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_dialogs.h"

#include <QStringList>
#include <algorithm>
#include <vector>

#include "app/recording/group_dialog.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/ratio_dialog.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/value_basis.h"

namespace trivane::app {

using comtrade::ValueBasis;

GroupDialog* askForGroup(RecordView& record, QWidget& owner) {
    std::vector<GroupDialog::Channel> channels;
    for (const comtrade::AnalogChannel& channel : record.session().source().config.analog) {
        channels.push_back({recordText(channel.name), recordText(channel.unit)});
    }
    auto* dialog = new GroupDialog(channels, record.rememberedGroup(), &owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &record,
                     [&record, dialog] { record.formGroup(dialog->group()); });
    dialog->open();
    return dialog;
}

RatioDialog* askForRatios(RecordView& record, QWidget& owner, std::optional<ValueBasis> then) {
    const recording::RecordingSession& session = record.session();
    const auto& analog = session.readConfig().analog;
    std::vector<bool> asked(analog.size(), false);
    for (const recording::ChannelGroup& group : session.groups()) {
        for (const std::size_t channel : group.channels) {
            asked[channel] = true;
        }
    }
    for (const std::size_t channel : record.shownChannels()) {
        asked[channel] = true;
    }
    std::vector<RatioDialog::Row> rows;
    for (std::size_t c = 0; c < analog.size(); ++c) {
        if (!asked[c] || !session.takesRatio(c) || !ratioApplies(analog[c])) {
            continue;
        }
        RatioDialog::Row row{c,
                             recordText(analog[c].name),
                             recordText(analog[c].unit),
                             analog[c].scaling,
                             std::nullopt,
                             std::nullopt};
        if (session.givenRatio(c)) {
            row.primary = analog[c].primary;
            row.secondary = analog[c].secondary;
        }
        rows.push_back(row);
    }
    if (rows.empty()) {
        return nullptr;
    }
    const QString why =
        then ? QStringLiteral(
                   "%1 values need the transformer ratios of these channels, which "
                   "the record does not give.")
                   .arg(basisName(*then))
             : QStringLiteral(
                   "The record gives these channels no transformer ratio. Give those "
                   "you know; a row left blank stays without one.");
    auto* dialog = new RatioDialog(std::move(rows), why, &owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setEveryRowNeeded(then.has_value());
    QObject::connect(dialog, &QDialog::accepted, &record, [&record, dialog, then] {
        record.giveRatios(dialog->ratios());
        if (then) {
            record.chooseBasis(*then);
        }
    });
    dialog->open();
    return dialog;
}

LineDataDialog* askForLine(RecordView& record, QWidget& owner) {
    std::vector<ValueBasis> offered;
    for (const ValueBasis basis :
         {ValueBasis::AsRecorded, ValueBasis::Primary, ValueBasis::Secondary}) {
        const bool entered = record.lineTexts() && record.lineTexts()->basis == basis;
        if (basis == ValueBasis::AsRecorded || record.session().offers(basis) ||
            basis == record.session().basis() || entered) {
            offered.push_back(basis);
        }
    }
    auto* dialog =
        new LineDataDialog(record.lineTexts(), record.session().basis(), offered, &owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &record,
                     [&record, dialog] { record.setLine(dialog->line(), dialog->texts()); });
    dialog->open();
    return dialog;
}

}  // namespace trivane::app
