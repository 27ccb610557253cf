// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/recording_window.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/diagram/phasor_diagram_view.h"
#include "app/recording/channel_panes.h"
#include "app/recording/companion_tabs.h"
#include "app/recording/cursor_panel.h"
#include "app/recording/figure_actions.h"
#include "app/recording/figures_panel.h"
#include "app/recording/frequency_pane.h"
#include "app/recording/gripped_splitter.h"
#include "app/recording/pane_column.h"
#include "app/recording/pane_menu.h"
#include "app/recording/pane_set.h"
#include "app/recording/record_choices.h"
#include "app/recording/record_dialogs.h"
#include "app/recording/record_header_panel.h"
#include "app/recording/record_report.h"
#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/rx_panel.h"
#include "app/recording/samples_panel.h"
#include "app/recording/sequence_pane.h"
#include "app/recording/settings_bar.h"
#include "app/recording/status_events_panel.h"
#include "app/recording/status_pane.h"
#include "app/recording/time_view.h"
#include "app/recording/view_output.h"
#include "app/recording/waveform_panes.h"
#include "app/recording/what_happened_panel.h"
#include "comtrade/record_error.h"
#include "platform/desktop.h"
#include "platform/frame_placement.h"

namespace trivane::app {
namespace {

// Where the seams the user drags are remembered, for every record alike.
const QString kPanesAndSideKey = QStringLiteral("recordingWindow/panesAndSide");
const QString kDiagramAndTextsKey = QStringLiteral("recordingWindow/diagramAndTexts");

QScrollArea* scrolled(QWidget* inside, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(inside);
    scroll->setWidgetResizable(true);
    return scroll;
}

}  // namespace

RecordingWindow::RecordingWindow(std::unique_ptr<recording::RecordingSession> session,
                                 TGUI_F& calculator, platform::Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window),
      calculator_(calculator),
      desktop_(desktop),
      record_(new RecordView(std::move(session), desktop, this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    const QString file = QFileInfo(recordText(record_->session().source().configFile)).fileName();
    setWindowTitle(QStringLiteral("%1 - Trivane").arg(file));
    connect(record_, &RecordView::refused, this, &RecordingWindow::reportFailure);
    connect(record_, &RecordView::ratiosNeeded, this,
            [this](comtrade::ValueBasis basis) { askForRatios(*record_, *this, basis); });
    connect(record_, &RecordView::reopenAsked, this, &RecordingWindow::reopen);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->addWidget(new RecordHeaderPanel(*record_, this));
    layout->addWidget(new SettingsBar(*record_, this));

    split_ = new GrippedSplitter(Qt::Horizontal, this);
    // The panes against the record's time axis, top to bottom: a kind of
    // pane is one set, added here.
    panes_ = new PaneColumn(record_->time(), split_);
    panes_->addPanes(new WaveformPanes(*record_, panes_));
    panes_->addPanes(new ChannelPanes(*record_, panes_));
    panes_->addPanes(new SequencePane(*record_, panes_));
    panes_->addPanes(new FrequencyPane(*record_, panes_));
    panes_->addPanes(new StatusPane(*record_, panes_));
    report_ = std::make_unique<RecordReport>(*record_, *panes_, *this, file);
    buildRecordMenu(*bar);
    viewMenu_ = addPaneMenu(*bar);
    layout->setMenuBar(bar);
    listPanes();
    connect(panes_, &PaneColumn::panesChanged, this, &RecordingWindow::listPanes);
    QWidget* side = buildSide(calculator);
    split_->setStretchFactor(0, 3);
    split_->setStretchFactor(1, 2);
    layout->addWidget(split_, 1);

    // A fault record is opened for its fault: start there when one was found.
    record_->goToFault();
    sizeToScreen(*side);
    const std::vector<QWidget*> panes = panes_->panes();
    if (!panes.empty()) {
        panes.front()->setFocus();
    }
}

RecordingWindow::~RecordingWindow() = default;

QWidget* RecordingWindow::buildSide(TGUI_F& calculator) {
    // The figures over the texts, the seam between them the user's to drag:
    // a long summary of what happened, or a header file, takes what room it
    // is given. The buttons stay below both, in reach however they scroll.
    auto* side = new QWidget(split_);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new GrippedSplitter(Qt::Vertical, side);
    texts->setObjectName(QStringLiteral("diagramAndTexts"));
    texts->setChildrenCollapsible(false);
    auto* atCursor = new QWidget(texts);
    auto* atCursorLayout = new QVBoxLayout(atCursor);
    atCursorLayout->addWidget(new CursorPanel(*record_, atCursor));
    auto* figures = new FiguresPanel(*record_, atCursor);
    atCursorLayout->addWidget(figures, 1);
    auto* top = scrolled(atCursor, texts);
    top->setFrameShape(QFrame::NoFrame);
    texts->addWidget(top);

    auto* tabs = new QTabWidget(texts);
    tabs->setObjectName(QStringLiteral("texts"));
    tabs->addTab(scrolled(figures->table(), tabs), QStringLiteral("Figures"));
    tabs->addTab(new WhatHappenedPanel(*record_, tabs), QStringLiteral("What Happened"));
    tabs->addTab(new SamplesPanel(*record_, tabs), QStringLiteral("Samples at the Cursor"));
    if (!record_->session().source().config.status.empty()) {
        tabs->addTab(new StatusEventsPanel(*record_, tabs), QStringLiteral("Status Events"));
    }
    tabs->addTab(new RxPanel(*record_, desktop_, tabs), QStringLiteral("R-X Diagram"));
    addCompanionTabs(*tabs, comtrade::companionTexts(record_->session().source().configFile));
    tabs->setMinimumHeight(tabs->fontMetrics().lineSpacing() * 5);
    texts->addWidget(tabs);
    texts->setStretchFactor(0, 1);
    if (!texts->keepSizesIn(desktop_, kDiagramAndTextsKey)) {
        // A few rows of figures or events below the diagram at first.
        const int textHeight = tabs->fontMetrics().lineSpacing() * 11;
        texts->setSizes({std::max(1, texts->height() - textHeight), textHeight});
    }
    sideLayout->addWidget(texts, 1);
    auto* actions = new FigureActions(*record_, calculator, desktop_, side);
    // In line with the figures above them.
    const QMargins inside = atCursorLayout->contentsMargins();
    actions->layout()->setContentsMargins(inside.left(), 0, inside.right(), inside.bottom());
    sideLayout->addWidget(actions);
    return side;
}

void RecordingWindow::sizeToScreen(QWidget& side) {
    // Room for the plots and a readable diagram where the screen has it; on
    // a small screen or at a large font, what fits.
    platform::fitCentredOnScreen(*this, QSize(1300, 1000));
    if (split_->keepSizesIn(desktop_, kPanesAndSideKey)) {
        return;
    }
    // The side as wide as it needs, up to 11/20: at a large font the
    // diagram's two panels abreast outgrow its usual share, and the plots,
    // which read at any width, give way.
    const QMargins margins = layout()->contentsMargins();
    const int splitWidth = width() - margins.left() - margins.right() - split_->handleWidth();
    const int sideNeeds = std::max(side.sizeHint().width(),
                                   panel<FiguresPanel>().diagram().minimumSizeHint().width() +
                                       2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                                       style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const int sideWidth = std::min(splitWidth * 11 / 20, std::max(splitWidth * 2 / 5, sideNeeds));
    split_->setSizes({splitWidth - sideWidth, sideWidth});
}

void RecordingWindow::listPanes() {
    std::vector<std::pair<QString, QWidget*>> listed;
    for (QWidget* pane : panes_->listedPanes()) {
        listed.emplace_back(pane->windowTitle(), pane);
    }
    // A group's pane is hidden in the record's view, so that the pane made
    // anew when the groups are (a ratio given, a rotation) stays hidden.
    app::listPanes(*viewMenu_, listed, [this](QWidget* pane, bool shown) {
        const QString key = pane->property(kPaneKey).toString();
        if (key.isEmpty()) {
            pane->setVisible(shown);
        } else {
            record_->showPane(key, shown);
        }
    });
}

RecordingWindow* RecordingWindow::reopen() {
    const recording::RecordingSession& session = record_->session();
    comtrade::TextOptions text;
    text.codePage = rememberedCodePage(desktop_, record_->codePageStation());
    std::unique_ptr<recording::RecordingSession> again;
    try {
        again = std::make_unique<recording::RecordingSession>(session.source().configFile, text);
    } catch (const comtrade::RecordError& error) {
        reportFailure(QStringLiteral("Text"), QString::fromStdString(error.what()));
        return nullptr;
    }
    auto* window = new RecordingWindow(std::move(again), calculator_, desktop_, parentWidget());
    window->setGeometry(geometry());
    window->record().moveCursorTo(session.cursor());
    window->record().countFromTrigger(record_->countsFromTrigger());
    window->show();
    // Closed once this call, which came from one of its own controls, is over.
    close();
    return window;
}

void RecordingWindow::reportFailure(const QString& caption, const QString& text) {
    desktop_.messageBox(this, text, caption, QMessageBox::Warning, QMessageBox::Ok);
}

GroupDialog* RecordingWindow::editGroup() {
    return askForGroup(*record_, *this);
}

RatioDialog* RecordingWindow::editRatios() {
    return askForRatios(*record_, *this, std::nullopt);
}

LineDataDialog* RecordingWindow::editLine() {
    return askForLine(*record_, *this);
}

void RecordingWindow::buildRecordMenu(QMenuBar& bar) {
    QMenu* record = bar.addMenu(QStringLiteral("&Record"));
    const auto add = [this, record](const QString& text, const QString& name, auto slot) {
        QAction* action = record->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("&Go to Fault"), QStringLiteral("goToFault"), [this] {
        if (!record_->goToFault()) {
            reportFailure(QStringLiteral("Go to Fault"),
                          QStringLiteral("No fault was found in this record."));
        }
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    add(QStringLiteral("&Line Data..."), QStringLiteral("lineData"), [this] { editLine(); });
    add(QStringLiteral("Distance &Zones..."), QStringLiteral("distanceZones"),
        [this] { panel<RxPanel>().editZones(); });
    add(QStringLiteral("&Form Group..."), QStringLiteral("formGroup"), [this] { editGroup(); });
    add(QStringLiteral("Transformer Ra&tios..."), QStringLiteral("transformerRatios"), [this] {
        if (editRatios() == nullptr) {
            reportFailure(QStringLiteral("Transformer Ratios"),
                          QStringLiteral("Every channel of the groups, and every channel shown, "
                                         "has the ratio its record gives or none applies to "
                                         "it."));
        }
    });
    QMenu* single = record->addMenu(QStringLiteral("Show C&hannel"));
    single->setObjectName(QStringLiteral("showChannel"));
    const auto& analog = record_->session().source().config.analog;
    for (std::size_t c = 0; c < analog.size(); ++c) {
        QAction* channel = single->addAction(recordText(analog[c].name));
        channel->setCheckable(true);
        connect(channel, &QAction::toggled, this,
                [this, c](bool shown) { record_->showChannel(c, shown); });
    }
    connect(single, &QMenu::aboutToShow, this, [this, single] {
        const QList<QAction*> actions = single->actions();
        for (qsizetype c = 0; c < actions.size(); ++c) {
            const QSignalBlocker quiet(actions[c]);
            actions[c]->setChecked(record_->showsChannel(static_cast<std::size_t>(c)));
        }
    });
    record->addSeparator();
    add(QStringLiteral("Set &Reference Cursor"), QStringLiteral("referenceCursor"), [this] {
        record_->toggleReferenceCursor();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    if (!record_->session().source().config.status.empty()) {
        addStatusJumps(*record);
    }
    record->addSeparator();
    // The calculator's Copy Results key; plain Ctrl+C stays with selected text.
    add(QStringLiteral("&Copy"), QStringLiteral("copyFigures"), [this] {
        panel<FigureActions>().copyFigures();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    add(QStringLiteral("&Export..."), QStringLiteral("exportTable"),
        [this] { panel<FigureActions>().exportTable(); });
    record->addSeparator();
    const QFileInfo file(recordText(record_->session().source().configFile));
    new ViewOutput(
        *record, *this, *report_, desktop_, file.absoluteFilePath(),
        file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".pdf"));
}

void RecordingWindow::addStatusJumps(QMenu& menu) {
    // Beside the keys that step the cursor: Ctrl goes from change to change.
    struct Jump {
        const char* text;
        const char* name;
        bool forward;
        bool anyChannel;
        QKeyCombination key;
    };
    const Jump jumps[] = {
        {"&Next Status Change", "nextStatusChange", true, true, Qt::CTRL | Qt::Key_Right},
        {"Pre&vious Status Change", "previousStatusChange", false, true, Qt::CTRL | Qt::Key_Left},
        {"Next Change of the Chosen Channel", "nextChosenChange", true, false,
         Qt::CTRL | Qt::SHIFT | Qt::Key_Right},
        {"Previous Change of the Chosen Channel", "previousChosenChange", false, false,
         Qt::CTRL | Qt::SHIFT | Qt::Key_Left}};
    for (const Jump& jump : jumps) {
        QAction* action = menu.addAction(QString::fromLatin1(jump.text));
        action->setObjectName(QString::fromLatin1(jump.name));
        action->setShortcut(QKeySequence(jump.key));
        connect(action, &QAction::triggered, this,
                [this, forward = jump.forward, any = jump.anyChannel] {
                    record_->jumpToStatusChange(forward, any);
                });
    }
}

void RecordingWindow::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const recording::RecordingSession& session = record_->session();
    switch (event->key()) {
        case Qt::Key_Left:
            record_->stepCursor(-1, shift);
            break;
        case Qt::Key_Right:
            record_->stepCursor(1, shift);
            break;
        case Qt::Key_Home:
            record_->moveCursorTo(0);
            break;
        case Qt::Key_End:
            record_->moveCursorTo(session.samples().size() - 1);
            break;
        // A page is the stretch of time in view.
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const double page = record_->time().end() - record_->time().start();
            record_->moveCursorToTime(session.cursorSeconds() +
                                      (event->key() == Qt::Key_PageUp ? -page : page));
            break;
        }
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace trivane::app
