// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_dialogs.h"

#include <QStringList>

#include "app/recording/group_dialog.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/ratio_dialog.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"

namespace trivane::app {

using comtrade::ValueBasis;

GroupDialog* askForGroup(RecordView& record, QWidget& owner) {
    QStringList channels;
    for (const comtrade::AnalogChannel& channel : record.session().source().config.analog) {
        channels << recordText(channel.name);
    }
    auto* dialog = new GroupDialog(channels, record.rememberedGroup(), &owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &record,
                     [&record, dialog] { record.formGroup(dialog->group()); });
    dialog->open();
    return dialog;
}

RatioDialog* askForRatios(RecordView& record, QWidget& owner) {
    std::vector<RatioDialog::Row> rows;
    const recording::RecordingSession& session = record.session();
    const auto& analog = session.source().config.analog;
    for (std::size_t c = 0; c < analog.size(); ++c) {
        if (session.takesRatio(c)) {
            rows.push_back(
                {c, recordText(analog[c].name), recordText(analog[c].unit), analog[c].scaling});
        }
    }
    if (rows.empty()) {
        return nullptr;
    }
    auto* dialog = new RatioDialog(std::move(rows), &owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &record,
                     [&record, dialog] { record.giveRatios(dialog->ratios()); });
    dialog->open();
    return dialog;
}

LineDataDialog* askForLine(RecordView& record, QWidget& owner) {
    const ValueBasis basis = record.session().basis();
    const QString ohms = basis == ValueBasis::Primary     ? QStringLiteral("primary")
                         : basis == ValueBasis::Secondary ? QStringLiteral("secondary")
                                                          : QStringLiteral("recorded");
    auto* dialog = new LineDataDialog(record.lineTexts(), ohms, &owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, &record,
                     [&record, dialog] { record.setLine(dialog->line(), dialog->texts()); });
    dialog->open();
    return dialog;
}

}  // namespace trivane::app
