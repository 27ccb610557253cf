// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/recording_commands.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <new>

#include "app/calculator/GUI.h"
#include "app/recording/recent_records.h"
#include "app/recording/record_choices.h"
#include "app/recording/recording_window.h"
#include "comtrade/record_error.h"
#include "platform/desktop.h"
#include "recording/recording_session.h"

namespace trivane::app {
namespace {

const QString kOpenCaption = QStringLiteral("Open Recording");

QStringList droppedRecords(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && RecordingCommands::isRecordName(url.toLocalFile())) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

}  // namespace

RecordingCommands::RecordingCommands(TGUI_F& calculator)
    : QObject(&calculator), calculator_(calculator) {
    QMenuBar* const menuBar = calculator.MainMenu1;
    auto* const file = new QMenu(QStringLiteral("File"), menuBar);
    file->setObjectName(QStringLiteral("File1"));
    QAction* const open = file->addAction(QStringLiteral("Open Recording..."));
    open->setObjectName(QStringLiteral("OpenRecording1"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, &RecordingCommands::openRecordingDialog);
    recent_ = new RecentRecords(
        *file, [this]() -> platform::Desktop& { return calculator_.desktop(); },
        [this](const QString& path) { openRecording(path); });
    const QList<QAction*> menus = menuBar->actions();
    menuBar->insertMenu(menus.isEmpty() ? nullptr : menus.front(), file);

    calculator.setAcceptDrops(true);
    calculator.installEventFilter(this);
}

bool RecordingCommands::isRecordName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QStringLiteral("cfg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QStringLiteral("cff"), Qt::CaseInsensitive) == 0;
}

QString RecordingCommands::recordFilter() {
    // Spelled as letter sets: file dialogs on case-sensitive file systems
    // match patterns case-sensitively, and recorders write .CFG as often.
    return QStringLiteral("COMTRADE records (*.[cC][fF][gG] *.[cC][fF][fF]);;All files (*)");
}

void RecordingCommands::openRecordingDialog() {
    const QString path =
        calculator_.desktop().openFileName(&calculator_, kOpenCaption, recordFilter());
    if (!path.isEmpty()) {
        openRecording(path);
    }
}

RecordingWindow* RecordingCommands::openRecording(const QString& path) {
    platform::Desktop& desktop = calculator_.desktop();
    std::unique_ptr<recording::RecordingSession> session;
    try {
        const std::string file = QFile::encodeName(path).toStdString();
        // The code page chosen for the station's records, under the name its
        // text reads as without one.
        comtrade::TextOptions text;
        text.codePage = rememberedCodePage(
            desktop, QString::fromStdString(comtrade::openRecord(file).config.station));
        session = std::make_unique<recording::RecordingSession>(file, text);
    } catch (const comtrade::RecordError& error) {
        desktop.messageBox(&calculator_, QString::fromStdString(error.what()), kOpenCaption,
                           QMessageBox::Warning, QMessageBox::Ok);
        return nullptr;
    } catch (const std::bad_alloc&) {
        desktop.messageBox(
            &calculator_,
            QStringLiteral("%1: there is not enough memory to hold the record.").arg(path),
            kOpenCaption, QMessageBox::Warning, QMessageBox::Ok);
        return nullptr;
    }
    recent_->add(path);
    auto* window = new RecordingWindow(std::move(session), calculator_, desktop, &calculator_);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool RecordingCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &calculator_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (!droppedRecords(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = droppedRecords(drop->mimeData());
            if (paths.isEmpty()) {
                return false;
            }
            drop->acceptProposedAction();
            // After the drop has finished: a message box inside it would
            // hold the dragging program as well.
            QTimer::singleShot(0, this, [this, paths] {
                for (const QString& path : paths) {
                    openRecording(path);
                }
            });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace trivane::app
