// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/companion_tabs.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace trivane::app {

void addCompanionTabs(QTabWidget& tabs, const std::vector<comtrade::CompanionText>& texts) {
    for (const comtrade::CompanionText& text : texts) {
        const QString kind = QString::fromStdString(text.kind);
        // Plain text: a recorder's "<b>" is shown as written, never as markup.
        auto* view = new QPlainTextEdit(&tabs);
        view->setObjectName(QStringLiteral("companion") + kind);
        view->setReadOnly(true);
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view->setPlainText(QString::fromStdString(text.text));
        const int index = tabs.addTab(view, kind);
        tabs.setTabToolTip(index, QString::fromStdString(text.file));
    }
}

}  // namespace trivane::app
