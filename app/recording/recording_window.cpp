// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/recording_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/status_events.h"
#include "app/calculator/GUI.h"
#include "app/calculator/calculator_inputs.h"
#include "app/diagram/phasor_diagram_view.h"
#include "app/recording/channel_traces.h"
#include "app/recording/companion_tabs.h"
#include "app/recording/gripped_splitter.h"
#include "app/recording/group_dialog.h"
#include "app/recording/line_data_dialog.h"
#include "app/recording/pane_menu.h"
#include "app/recording/record_table.h"
#include "app/recording/status_plot.h"
#include "app/recording/time_view.h"
#include "app/recording/trace_plot.h"
#include "app/recording/view_output.h"
#include "app/recording/window_copy.h"
#include "app/results/result_figures.h"
#include "comtrade/record_error.h"
#include "formats/event_summary_rows.h"
#include "formats/line_text.h"
#include "formats/phase_styles.h"
#include "formats/phasor_diagram.h"
#include "formats/window_diagram.h"
#include "platform/desktop.h"
#include "platform/file_save.h"
#include "platform/frame_placement.h"
#include "platform/result_format.h"
#include "recording/record_summary.h"

namespace trivane::app {
namespace {

using comtrade::ValueBasis;
using recording::ChannelGroup;
using recording::PhasorFilter;

// The colour every picture gives phase `p`, so that waveform and diagram
// read alike. The waveforms stay solid: dashes along a trace of a few
// samples per pixel would break it into noise.
QColor phaseColour(std::size_t p) {
    const std::string_view colour = kPhaseStyles[p].line.colour;
    return QColor::fromString(QLatin1String(colour.data(), static_cast<qsizetype>(colour.size())));
}

const QColor kZeroColour(0x44, 0x44, 0x44);
const QColor kPositiveColour(0x2e, 0x7d, 0x32);
const QColor kNegativeColour(0x8e, 0x24, 0xaa);
const QColor kUnbalanceColour(0xef, 0x6c, 0x00);
const QString kPhaseNames[3] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString hertz(double value) {
    return platform::withDecimalSeparator(QString::number(value, 'g', 10)) + QStringLiteral(" Hz");
}

// Milliseconds to the microsecond, as the window's times are shown.
QString milliseconds(double seconds) {
    return platform::withDecimalSeparator(QString::number(seconds * 1000.0, 'f', 3));
}

QString ratesText(const recording::RecordSummary& summary) {
    if (summary.rates.empty()) {
        return QStringLiteral("from the timestamps");
    }
    QStringList rates;
    for (const comtrade::RateSection& section : summary.rates) {
        rates << hertz(section.rateHz);
    }
    return rates.join(QStringLiteral(", "));
}

QString durationText(const recording::RecordSummary& summary) {
    QString samples = QStringLiteral("%1 samples").arg(summary.samples);
    if (!summary.durationSeconds) {
        return samples;
    }
    return QStringLiteral("%1 ms, %2").arg(milliseconds(*summary.durationSeconds), samples);
}

QString groupLabel(const ChannelGroup& group, const comtrade::RecordConfig& config) {
    QStringList names;
    for (const std::size_t channel : group.channels) {
        names << text(config.analog[channel].name);
    }
    return QStringLiteral("%1 (%2)").arg(text(group.name), names.join(QStringLiteral(", ")));
}

QString unitOf(const ChannelGroup& group, const comtrade::RecordConfig& config) {
    return text(config.analog[group.channels[0]].unit);
}

QString twoDecimals(double value) {
    return platform::formatTwoDecimals(value);
}

// The components with the ratios the record's table gives, so that the
// figures, the copy and the exported CSV agree.
SequenceComponents shownComponents(const recording::WindowValues& values) {
    return values.figures.components;
}

}  // namespace

RecordingWindow::RecordingWindow(std::unique_ptr<recording::RecordingSession> session,
                                 TGUI_F& calculator, platform::Desktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(std::move(session)),
      events_(std::make_unique<analysis::SessionEvents>(*session_)),
      calculator_(&calculator),
      desktop_(desktop) {
    setAttribute(Qt::WA_DeleteOnClose);
    const QString file = QFileInfo(text(session_->source().configFile)).fileName();
    setWindowTitle(QStringLiteral("%1 - Trivane").arg(file));

    const std::vector<double>& t = session_->samples().seconds;
    time_ = new TimeView(t.front(), t.back(), this);

    auto* layout = new QVBoxLayout(this);
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(header_);
    buildMenu(layout);
    buildControls(layout);

    auto* split = new GrippedSplitter(Qt::Horizontal, this);
    auto* plots = new QSplitter(Qt::Vertical, split);
    plots_ = plots;
    sequence_ = new TracePlot(*time_, QString(), plots);
    sequence_->setObjectName(QStringLiteral("sequence"));
    connect(sequence_, &TracePlot::cursorMoved, this,
            [this](double seconds) { moveCursorTo(session_->sampleNearest(seconds)); });
    channels_ = new ChannelTraces(*time_, *plots, *sequence_, this);
    connect(channels_, &ChannelTraces::cursorMoved, this,
            [this](double seconds) { moveCursorTo(session_->sampleNearest(seconds)); });
    viewMenu_ = addPaneMenu(*qobject_cast<QMenuBar*>(layout->menuBar()));
    buildWaveforms();
    status_ = new StatusPlot(*time_, nullptr);
    status_->setObjectName(QStringLiteral("status"));
    connect(status_, &StatusPlot::cursorMoved, this,
            [this](double seconds) { moveCursorTo(session_->sampleNearest(seconds)); });
    auto* statusScroll = new QScrollArea(plots);
    statusScroll->setWidget(status_);
    statusScroll->setWidgetResizable(true);
    statusScroll->setFrameShape(QFrame::NoFrame);
    statusScroll->setVisible(!session_->source().config.status.empty());

    // The figures scroll where the screen is short (a small screen, a large
    // font), so that they never push the window past the screen's edge; the
    // buttons stay below them, in reach however far they scroll.
    auto* sidePane = new QWidget(split);
    auto* sidePaneLayout = new QVBoxLayout(sidePane);
    sidePaneLayout->setContentsMargins(0, 0, 0, 0);
    auto* sideScroll = new QScrollArea(sidePane);
    sidePaneLayout->addWidget(sideScroll, 1);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    auto* side = new QWidget(sideScroll);
    sideScroll->setWidget(side);
    auto* sideLayout = new QVBoxLayout(side);
    cursorText_ = new QLabel(side);
    cursorText_->setObjectName(QStringLiteral("cursorText"));
    sideLayout->addWidget(cursorText_);
    figuresHeading_ = new QLabel(side);
    sideLayout->addWidget(figuresHeading_);
    diagram_ = new PhasorDiagramView(side);
    diagram_->setObjectName(QStringLiteral("diagram"));
    // Narrower than the diagram window's: the plots need the width more.
    diagram_->setMinimumPictureSize(QSize(360, 166));
    // The side's height goes to the diagram, whose four panels need it to
    // keep their text at the window's size; the table waits in a tab.
    sideLayout->addWidget(diagram_, 1);
    eventText_ = new QLabel(side);
    eventText_->setObjectName(QStringLiteral("eventText"));
    eventText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    eventText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    eventText_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    values_ = new QLabel(side);
    values_->setObjectName(QStringLiteral("values"));
    values_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* tabs = new QTabWidget(side);
    const auto scrolled = [tabs](QWidget* label) {
        auto* scroll = new QScrollArea(tabs);
        scroll->setWidget(label);
        scroll->setWidgetResizable(true);
        return scroll;
    };
    QWidget* const figures = diagram_->figuresWidget();
    figures->setObjectName(QStringLiteral("figures"));
    tabs->addTab(scrolled(figures), QStringLiteral("Figures"));
    tabs->addTab(scrolled(eventText_), QStringLiteral("What Happened"));
    tabs->addTab(scrolled(values_), QStringLiteral("Samples at the Cursor"));
    addCompanionTabs(*tabs, comtrade::companionTexts(session_->source().configFile));
    // Room for a few rows of figures or events however much the diagram
    // would take.
    tabs->setMinimumHeight(eventText_->fontMetrics().lineSpacing() * 8);
    tabs->setMaximumHeight(eventText_->fontMetrics().lineSpacing() * 11);
    sideLayout->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    useInCalculator_ = new QPushButton(QStringLiteral("Use in Calculator"), sidePane);
    useInCalculator_->setObjectName(QStringLiteral("useInCalculator"));
    connect(useInCalculator_, &QPushButton::clicked, this, &RecordingWindow::useInCalculator);
    copy_ = new QPushButton(QStringLiteral("Copy"), sidePane);
    copy_->setObjectName(QStringLiteral("copy"));
    connect(copy_, &QPushButton::clicked, this, &RecordingWindow::copyFigures);
    export_ = new QPushButton(QStringLiteral("Export..."), sidePane);
    export_->setObjectName(QStringLiteral("export"));
    connect(export_, &QPushButton::clicked, this, &RecordingWindow::exportTable);
    buttons->addWidget(useInCalculator_);
    buttons->addWidget(copy_);
    buttons->addWidget(export_);
    // In line with the figures above them.
    const QMargins inside = sideLayout->contentsMargins();
    buttons->setContentsMargins(inside.left(), 0, inside.right(), inside.bottom());
    sidePaneLayout->addLayout(buttons);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({760, 520});
    layout->addWidget(split, 1);

    sequence_->setFocusPolicy(Qt::StrongFocus);
    applyRemembered();

    if (const auto remembered = rememberedLine(desktop_, station())) {
        const LineReading reading =
            readLine({"Z1", remembered->z1.toStdString()}, {"Z0", remembered->z0.toStdString()},
                     {"Length", remembered->length.toStdString()});
        if (reading.model) {
            lineTexts_ = remembered;
            events_->setLine(reading.model);
        }
    }
    time_->setTrigger(events_->events().triggerSeconds);
    timeOrigin_->setEnabled(events_->events().triggerSeconds.has_value());

    showHeader();
    showTraces();
    showStatus();
    showEvents();
    // A fault record is opened for its fault: start there when one was found.
    if (!goToFault()) {
        showCursor();
    }
    // Room for the plots and a readable diagram where the screen has it; on a
    // small screen or at a large font, what fits.
    platform::fitCentredOnScreen(*this, QSize(1300, 1000));
    // The side as wide as it needs, up to 11/20: at a large font the
    // diagram's two panels abreast outgrow its usual share, and the plots,
    // which read at any width, give way.
    const QMargins margins = layout->contentsMargins();
    const int splitWidth = width() - margins.left() - margins.right() - split->handleWidth();
    // The diagram's least width as it asks for it now: the side's layout,
    // never shown yet, still holds what it asked for before a record was drawn.
    const QMargins sideMargins = sideLayout->contentsMargins();
    const int sideNeeds =
        std::max(side->sizeHint().width(),
                 diagram_->minimumSizeHint().width() + sideMargins.left() + sideMargins.right());
    const int sideWidth =
        std::min(splitWidth * 11 / 20,
                 std::max(splitWidth * 2 / 5,
                          sideNeeds + sideScroll->verticalScrollBar()->sizeHint().width()));
    split->setSizes({splitWidth - sideWidth, sideWidth});
    if (!waveforms_.empty()) {
        waveforms_.front()->setFocus();
    }
}

RecordingWindow::~RecordingWindow() = default;

void RecordingWindow::fillGroupChoice() {
    const QSignalBlocker quiet(groupChoice_);
    groupChoice_->clear();
    const auto& groups = session_->groups();
    for (const ChannelGroup& group : groups) {
        groupChoice_->addItem(groupLabel(group, session_->source().config));
    }
    // Currents are what a fault record is opened for.
    const auto current = std::find_if(groups.begin(), groups.end(), [](const ChannelGroup& g) {
        return g.quantity == recording::Quantity::Current;
    });
    group_ = current != groups.end() ? static_cast<int>(current - groups.begin()) : 0;
    groupChoice_->setCurrentIndex(group_);
    groupChoice_->setEnabled(!groups.empty());
}

void RecordingWindow::buildWaveforms() {
    for (TracePlot* plot : waveforms_) {
        // Out of the splitter at once; deleted once no event refers to it.
        plot->hide();
        plot->setParent(nullptr);
        plot->deleteLater();
    }
    waveforms_.clear();
    for (std::size_t g = 0; g < session_->groups().size(); ++g) {
        auto* plot = new TracePlot(*time_, text(session_->groups()[g].name), nullptr);
        plot->setObjectName(QStringLiteral("waveform%1").arg(g));
        plot->setFocusPolicy(Qt::StrongFocus);
        connect(plot, &TracePlot::cursorMoved, this,
                [this](double seconds) { moveCursorTo(session_->sampleNearest(seconds)); });
        plots_->insertWidget(static_cast<int>(g), plot);
        waveforms_.push_back(plot);
    }
    std::vector<std::pair<QString, QWidget*>> panes;
    for (std::size_t g = 0; g < waveforms_.size(); ++g) {
        panes.emplace_back(text(session_->groups()[g].name), waveforms_[g]);
    }
    // New groups show every pane, the sequence components where there are any.
    sequence_->setVisible(session_->estimates());
    if (session_->estimates()) {
        panes.emplace_back(QStringLiteral("Sequence Components"), sequence_);
    }
    listPanes(*viewMenu_, panes);
}

void RecordingWindow::applyRemembered() {
    const comtrade::RecordConfig& config = session_->source().config;
    if (const auto rotation = rememberedRotation(desktop_, station());
        rotation && *rotation != session_->rotation()) {
        try {
            session_->setRotation(*rotation);
        } catch (const comtrade::RecordError&) {
            // Shown as read; the combo says which rotation holds.
        }
    }
    if (const auto group = rememberedGroup(desktop_, config)) {
        // A layout that changed under the same names is taken as found.
        std::array<std::string, 3> names;
        for (std::size_t p = 0; p < 3; ++p) {
            names[p] = group->phases[p].toStdString();
        }
        try {
            if (group->quantity == recording::Quantity::Voltage) {
                session_->setGroups(names, std::nullopt);
            } else {
                session_->setGroups(std::nullopt, names);
            }
            buildWaveforms();
            fillGroupChoice();
            if (!group->neutral.isEmpty()) {
                showChannel(recording::channelNamed(config, session_->source().configFile,
                                                    group->neutral.toStdString()),
                            true);
            }
        } catch (const comtrade::RecordError&) {
        }
    }
    rotationChoice_->setCurrentIndex(rotationChoice_->findData(int(session_->rotation())));
    if (!session_->estimates()) {
        for (std::size_t c = 0; c < config.analog.size(); ++c) {
            channels_->show(c, true, config, session_->samples());
        }
    }
}

void RecordingWindow::showAnalysis() {
    buildWaveforms();
    fillGroupChoice();
    rotationChoice_->setCurrentIndex(rotationChoice_->findData(int(session_->rotation())));
    showHeader();
    showRecomputed();
}

void RecordingWindow::chooseRotation(PhaseRotation rotation) {
    changeSession(QStringLiteral("Rotation"), [&] {
        session_->setRotation(rotation);
        rememberRotation(desktop_, station(), rotation);
    });
    const int group = group_;
    showAnalysis();
    chooseGroup(group);
}

bool RecordingWindow::formGroup(const FormedGroup& group) {
    const comtrade::RecordConfig& config = session_->source().config;
    std::array<std::string, 3> names;
    for (std::size_t p = 0; p < 3; ++p) {
        names[p] = group.phases[p].toStdString();
    }
    // The other quantity's groups stay as they are: the one formed before,
    // or else all that were found.
    const recording::EstimateSettings& settings = session_->settings();
    std::optional<std::array<std::string, 3>> voltages = settings.voltages;
    std::optional<std::array<std::string, 3>> currents = settings.currents;
    (group.quantity == recording::Quantity::Voltage ? voltages : currents) = names;
    std::optional<std::size_t> neutral;
    try {
        if (!group.neutral.isEmpty()) {
            neutral = recording::channelNamed(config, session_->source().configFile,
                                              group.neutral.toStdString());
        }
        session_->setGroups(voltages, currents);
    } catch (const comtrade::RecordError& error) {
        reportFailure(QStringLiteral("Form Group"), QString::fromStdString(error.what()));
        return false;
    }
    rememberGroup(desktop_, config, group);
    for (const QString& phase : group.phases) {
        const auto c =
            recording::channelNamed(config, session_->source().configFile, phase.toStdString());
        channels_->show(c, false, config, session_->samples());
    }
    if (neutral) {
        channels_->show(*neutral, true, config, session_->samples());
    }
    showAnalysis();
    const auto formed = std::find_if(
        session_->groups().begin(), session_->groups().end(), [&](const ChannelGroup& g) {
            return g.quantity == group.quantity && config.analog[g.channels[0]].name == names[0];
        });
    if (formed != session_->groups().end()) {
        chooseGroup(static_cast<int>(formed - session_->groups().begin()));
    }
    return session_->estimates();
}

GroupDialog* RecordingWindow::editGroup() {
    QStringList channels;
    for (const comtrade::AnalogChannel& channel : session_->source().config.analog) {
        channels << text(channel.name);
    }
    auto* dialog =
        new GroupDialog(channels, rememberedGroup(desktop_, session_->source().config), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { formGroup(dialog->group()); });
    dialog->open();
    return dialog;
}

RatioDialog* RecordingWindow::editRatios() {
    std::vector<RatioDialog::Row> rows;
    const auto& analog = session_->source().config.analog;
    for (std::size_t c = 0; c < analog.size(); ++c) {
        if (session_->takesRatio(c)) {
            rows.push_back({c, text(analog[c].name), text(analog[c].unit), analog[c].scaling});
        }
    }
    if (rows.empty()) {
        return nullptr;
    }
    auto* dialog = new RatioDialog(std::move(rows), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { giveRatios(dialog->ratios()); });
    dialog->open();
    return dialog;
}

void RecordingWindow::giveRatios(const std::vector<GivenRatio>& ratios) {
    for (const GivenRatio& ratio : ratios) {
        try {
            session_->giveRatio(ratio.channel, ratio.primary, ratio.secondary, ratio.recordedAs);
        } catch (const comtrade::RecordError& error) {
            reportFailure(QStringLiteral("Transformer Ratios"),
                          QString::fromStdString(error.what()));
        }
    }
    const int group = group_;
    showAnalysis();
    chooseGroup(group);
}

void RecordingWindow::showChannel(std::size_t channel, bool shown) {
    channels_->show(channel, shown, session_->source().config, session_->samples());
}

void RecordingWindow::buildControls(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Group:"), this));
    groupChoice_ = new QComboBox(this);
    groupChoice_->setObjectName(QStringLiteral("groupChoice"));
    fillGroupChoice();
    connect(groupChoice_, &QComboBox::currentIndexChanged, this, &RecordingWindow::chooseGroup);
    row->addWidget(groupChoice_);

    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    filterChoice_ = new QComboBox(this);
    filterChoice_->setObjectName(QStringLiteral("filterChoice"));
    filterChoice_->addItem(QStringLiteral("Full-cycle DFT"), int(PhasorFilter::FullCycle));
    filterChoice_->addItem(QStringLiteral("Half-cycle DFT"), int(PhasorFilter::HalfCycle));
    filterChoice_->addItem(QStringLiteral("Cosine filter"), int(PhasorFilter::Cosine));
    connect(filterChoice_, &QComboBox::activated, this, [this](int index) {
        chooseFilter(static_cast<PhasorFilter>(filterChoice_->itemData(index).toInt()));
    });
    row->addWidget(filterChoice_);

    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Values:"), this));
    basisChoice_ = new QComboBox(this);
    basisChoice_->setObjectName(QStringLiteral("basisChoice"));
    basisChoice_->addItem(QStringLiteral("As recorded"), int(ValueBasis::AsRecorded));
    basisChoice_->addItem(QStringLiteral("Primary"), int(ValueBasis::Primary));
    basisChoice_->addItem(QStringLiteral("Secondary"), int(ValueBasis::Secondary));
    connect(basisChoice_, &QComboBox::activated, this, [this](int index) {
        chooseBasis(static_cast<ValueBasis>(basisChoice_->itemData(index).toInt()));
    });
    row->addWidget(basisChoice_);

    row->addSpacing(12);
    // Some relays write their samples divided by √2, so that a sine's peak
    // reads its RMS value.
    rmsScaled_ = new QCheckBox(QStringLiteral("Peaks read RMS"), this);
    rmsScaled_->setObjectName(QStringLiteral("rmsScaled"));
    rmsScaled_->setToolTip(
        QStringLiteral("The record's samples are its values divided by \u221A2: multiply them "
                       "by \u221A2 before estimation"));
    connect(rmsScaled_, &QCheckBox::toggled, this, &RecordingWindow::chooseRmsScaled);
    row->addWidget(rmsScaled_);
    row->addStretch(1);
    layout->addLayout(row);

    // A second row, so that the window fits a small screen at a large font.
    row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Times from:"), this));
    timeOrigin_ = new QComboBox(this);
    timeOrigin_->setObjectName(QStringLiteral("timeOrigin"));
    timeOrigin_->addItem(QStringLiteral("First sample"));
    timeOrigin_->addItem(QStringLiteral("Trigger"));
    connect(timeOrigin_, &QComboBox::activated, this,
            [this](int index) { countFromTrigger(index == 1); });
    row->addWidget(timeOrigin_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Rotation:"), this));
    rotationChoice_ = new QComboBox(this);
    rotationChoice_->setObjectName(QStringLiteral("rotationChoice"));
    rotationChoice_->addItem(QStringLiteral("A-B-C"), int(PhaseRotation::ABC));
    rotationChoice_->addItem(QStringLiteral("A-C-B"), int(PhaseRotation::ACB));
    connect(rotationChoice_, &QComboBox::activated, this, [this](int index) {
        chooseRotation(static_cast<PhaseRotation>(rotationChoice_->itemData(index).toInt()));
    });
    row->addWidget(rotationChoice_);

    const bool hasStatus = !session_->source().config.status.empty();
    row->addSpacing(12);
    auto* statusLabel = new QLabel(QStringLiteral("Status:"), this);
    row->addWidget(statusLabel);
    statusFilter_ = new QLineEdit(this);
    statusFilter_->setObjectName(QStringLiteral("statusFilter"));
    statusFilter_->setPlaceholderText(QStringLiteral("names holding..."));
    statusFilter_->setClearButtonEnabled(true);
    row->addWidget(statusFilter_);
    allStatus_ = new QCheckBox(QStringLiteral("Unchanging too"), this);
    allStatus_->setObjectName(QStringLiteral("allStatus"));
    row->addWidget(allStatus_);
    const auto refilter = [this] { filterStatus(statusFilter_->text(), allStatus_->isChecked()); };
    connect(statusFilter_, &QLineEdit::textChanged, this, refilter);
    connect(allStatus_, &QCheckBox::toggled, this, refilter);
    for (QWidget* widget :
         {static_cast<QWidget*>(statusLabel), static_cast<QWidget*>(statusFilter_),
          static_cast<QWidget*>(allStatus_)}) {
        widget->setVisible(hasStatus);
    }
    row->addStretch(1);
    layout->addLayout(row);
}

void RecordingWindow::buildMenu(QVBoxLayout* layout) {
    auto* bar = new QMenuBar(this);
    QMenu* record = bar->addMenu(QStringLiteral("&Record"));
    QAction* goTo = record->addAction(QStringLiteral("&Go to Fault"));
    goTo->setObjectName(QStringLiteral("goToFault"));
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(goTo, &QAction::triggered, this, [this] {
        if (!goToFault()) {
            reportFailure(QStringLiteral("Go to Fault"),
                          QStringLiteral("No fault was found in this record."));
        }
    });
    QAction* line = record->addAction(QStringLiteral("&Line Data..."));
    line->setObjectName(QStringLiteral("lineData"));
    connect(line, &QAction::triggered, this, [this] { editLine(); });
    QAction* group = record->addAction(QStringLiteral("&Form Group..."));
    group->setObjectName(QStringLiteral("formGroup"));
    connect(group, &QAction::triggered, this, [this] { editGroup(); });
    QAction* ratios = record->addAction(QStringLiteral("Transformer Ra&tios..."));
    ratios->setObjectName(QStringLiteral("transformerRatios"));
    connect(ratios, &QAction::triggered, this, [this] {
        if (editRatios() == nullptr) {
            reportFailure(QStringLiteral("Transformer Ratios"),
                          QStringLiteral("Every channel has the ratio its record gives."));
        }
    });
    QMenu* single = record->addMenu(QStringLiteral("Show C&hannel"));
    single->setObjectName(QStringLiteral("showChannel"));
    const auto& analog = session_->source().config.analog;
    for (std::size_t c = 0; c < analog.size(); ++c) {
        QAction* channel = single->addAction(text(analog[c].name));
        channel->setCheckable(true);
        connect(channel, &QAction::toggled, this, [this, c](bool shown) { showChannel(c, shown); });
    }
    connect(single, &QMenu::aboutToShow, this, [this, single] {
        const QList<QAction*> actions = single->actions();
        for (qsizetype c = 0; c < actions.size(); ++c) {
            const QSignalBlocker quiet(actions[c]);
            actions[c]->setChecked(channels_->shows(static_cast<std::size_t>(c)));
        }
    });
    record->addSeparator();
    QAction* reference = record->addAction(QStringLiteral("Set &Reference Cursor"));
    reference->setObjectName(QStringLiteral("referenceCursor"));
    reference->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(reference, &QAction::triggered, this, &RecordingWindow::toggleReferenceCursor);
    record->addSeparator();
    // The calculator's Copy Results key; plain Ctrl+C stays with selected text.
    QAction* copy = record->addAction(QStringLiteral("&Copy"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(copy, &QAction::triggered, this, &RecordingWindow::copyFigures);
    QAction* exportAction = record->addAction(QStringLiteral("&Export..."));
    connect(exportAction, &QAction::triggered, this, &RecordingWindow::exportTable);
    record->addSeparator();
    const QFileInfo file(text(session_->source().configFile));
    new ViewOutput(
        *record, *this, desktop_, file.absoluteFilePath(),
        file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".pdf"));
    layout->setMenuBar(bar);
}

QString RecordingWindow::station() const {
    return text(session_->source().config.station);
}

QString RecordingWindow::eventText() const {
    if (!session_->estimates()) {
        return QStringLiteral("No phasors are estimated: %1.").arg(text(session_->noPhasors()));
    }
    return text(
        recording::summaryText(events_->events(), session_->analysis(), events_->settings(), 2));
}

void RecordingWindow::showEvents() {
    eventText_->setText(eventText());
}

void RecordingWindow::showStatus() {
    filterStatus(statusFilter_->text(), allStatus_->isChecked());
}

void RecordingWindow::filterStatus(const QString& filter, bool all) {
    const comtrade::RecordConfig& config = session_->source().config;
    const analysis::StatusHistory& history = events_->status();
    std::vector<StatusLine> lines(config.status.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        lines[k].name = text(config.status[k].name);
        lines[k].initial = k < history.initial.size() && history.initial[k];
    }
    for (const analysis::StatusChange& change : history.changes) {
        lines[change.channel].changes.push_back(change.seconds);
    }
    std::vector<StatusLine> shown;
    for (StatusLine& line : lines) {
        if ((all || !line.changes.empty()) &&
            line.name.contains(filter.trimmed(), Qt::CaseInsensitive)) {
            shown.push_back(std::move(line));
        }
    }
    status_->setLines(std::move(shown));
}

void RecordingWindow::toggleReferenceCursor() {
    const double seconds = session_->cursorSeconds();
    time_->setReference(time_->reference() == seconds ? std::nullopt
                                                      : std::optional<double>(seconds));
    showCursor();
}

QString RecordingWindow::valuesText() const {
    const auto sampleText = [](double value) {
        return std::isfinite(value) ? platform::withDecimalSeparator(QString::number(value, 'g', 7))
                                    : QStringLiteral("missing");
    };
    const comtrade::RecordConfig& config = session_->source().config;
    const comtrade::HeldSamples& samples = session_->samples();
    const std::size_t at = session_->cursor();
    std::optional<std::size_t> reference;
    if (time_->reference()) {
        reference = session_->sampleNearest(*time_->reference());
    }
    QStringList heading{QStringLiteral("Channel"), QStringLiteral("Unit"),
                        QStringLiteral("At the cursor")};
    if (reference) {
        heading << QStringLiteral("At the reference") << QStringLiteral("Difference");
    }
    QStringList rows{heading.join(QLatin1Char('\t'))};
    for (std::size_t c = 0; c < config.analog.size(); ++c) {
        const double value = samples.analog[c][at];
        QStringList row{text(config.analog[c].name), text(config.analog[c].unit),
                        sampleText(value)};
        if (reference) {
            const double before = samples.analog[c][*reference];
            row << sampleText(before) << sampleText(value - before);
        }
        rows << row.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

void RecordingWindow::showValues() {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    bool heading = true;
    for (const QString& line : valuesText().split(QLatin1Char('\n'))) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : line.split(QLatin1Char('\t'))) {
            html += (heading ? QStringLiteral("<th align=\"left\">%1</th>")
                             : QStringLiteral("<td>%1</td>"))
                        .arg(cell.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
        heading = false;
    }
    values_->setText(html + QStringLiteral("</table>"));
}

void RecordingWindow::countFromTrigger(bool fromTrigger) {
    const std::optional<double> trigger = events_->events().triggerSeconds;
    const bool fromIt = fromTrigger && trigger.has_value();
    time_->setOrigin(fromIt ? *trigger : 0.0);
    timeOrigin_->setCurrentIndex(fromIt ? 1 : 0);
    showCursor();
}

bool RecordingWindow::goToFault() {
    const std::vector<analysis::FaultFinding>& faults = events_->events().faults;
    if (faults.empty()) {
        return false;
    }
    const auto ofGroup =
        std::find_if(faults.begin(), faults.end(), [this](const analysis::FaultFinding& f) {
            return f.group == static_cast<std::size_t>(group_);
        });
    const analysis::FaultFinding& fault = ofGroup != faults.end() ? *ofGroup : faults.front();
    chooseGroup(static_cast<int>(fault.group));
    moveCursorTo(session_->sampleNearest(fault.detection.fault.seconds));
    return true;
}

LineDataDialog* RecordingWindow::editLine() {
    const QString ohms = session_->basis() == ValueBasis::Primary     ? QStringLiteral("primary")
                         : session_->basis() == ValueBasis::Secondary ? QStringLiteral("secondary")
                                                                      : QStringLiteral("recorded");
    auto* dialog = new LineDataDialog(lineTexts_, ohms, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        lineTexts_ = dialog->texts();
        setLine(dialog->line());
    });
    dialog->open();
    return dialog;
}

void RecordingWindow::setLine(const std::optional<analysis::LineModel>& line) {
    try {
        events_->setLine(line);
    } catch (const comtrade::RecordError& error) {
        reportFailure(QStringLiteral("Line Data"), QString::fromStdString(error.what()));
        return;
    }
    if (!line) {
        lineTexts_.reset();
    }
    rememberLine(desktop_, station(), line ? lineTexts_ : std::nullopt);
    showEvents();
}

void RecordingWindow::showHeader() {
    const recording::RecordSummary summary =
        session_->estimates() ? recording::summarize(session_->analysis(), session_->samples())
                              : recording::summarizeRecord(session_->source(), session_->samples());
    const auto row = [](const QString& name, const QString& value) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
            .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
    };
    QString left =
        row(QStringLiteral("Station"), text(summary.station)) +
        row(QStringLiteral("Device"), text(summary.device)) +
        row(QStringLiteral("Revision"), QString::number(summary.revision)) +
        row(QStringLiteral("Format"), text(std::string(comtrade::formatName(summary.format))));
    QString right = row(QStringLiteral("Nominal frequency"),
                        summary.nominalFrequencyHz ? hertz(*summary.nominalFrequencyHz)
                                                   : QStringLiteral("not given")) +
                    row(QStringLiteral("Sample rate"), ratesText(summary)) +
                    row(QStringLiteral("Start"), text(summary.start.isoText())) +
                    row(QStringLiteral("Duration"), durationText(summary)) +
                    row(QStringLiteral("Trigger"),
                        events_->events().triggerSeconds
                            ? QStringLiteral("%1 ms after the first sample")
                                  .arg(milliseconds(*events_->events().triggerSeconds))
                            : QStringLiteral("not placed by the record"));
    // What the record gets wrong, read past or cut off, said where it is seen.
    if (!session_->breaksOff().empty()) {
        right += row(QStringLiteral("Data breaks off"), text(session_->breaksOff()));
    }
    for (const std::string& warning : session_->source().config.warnings) {
        right += row(QStringLiteral("Warning"), text(warning));
    }
    if (session_->estimates()) {
        for (const std::string& warning : session_->analysis().warnings()) {
            right += row(QStringLiteral("Warning"), text(warning));
        }
    }
    if (!session_->estimates()) {
        right += row(QStringLiteral("Phasors"),
                     QStringLiteral("not estimated: %1").arg(text(session_->noPhasors())));
    }

    header_->setText(QStringLiteral("<table><tr><td><table>%1</table></td><td width=\"24\"></td>"
                                    "<td><table>%2</table></td></tr></table>")
                         .arg(left, right));
}

void RecordingWindow::showTraces() {
    const comtrade::RecordConfig& config = session_->source().config;
    const comtrade::HeldSamples& samples = session_->samples();
    for (std::size_t g = 0; g < waveforms_.size(); ++g) {
        const ChannelGroup& group = session_->groups()[g];
        std::vector<Trace> traces;
        for (std::size_t p = 0; p < 3; ++p) {
            traces.push_back({text(config.analog[group.channels[p]].name), phaseColour(p),
                              &samples.seconds, &samples.analog[group.channels[p]], false});
        }
        waveforms_[g]->setTraces(std::move(traces), unitOf(group, config));
    }
    channels_->refresh(config, samples);
    if (!session_->estimates()) {
        sequence_->hide();
        return;
    }
    const ChannelGroup& chosen = session_->groups()[static_cast<std::size_t>(group_)];
    const recording::SequenceSeries& s = session_->sequence(static_cast<std::size_t>(group_));
    // "|I0|": the digit is an argument of its own, or "%10" would be read as
    // the tenth placeholder.
    const auto magnitudeOf = [name = text(chosen.name)](int sequence) {
        return QStringLiteral("|%1%2|").arg(name, QString::number(sequence));
    };
    sequence_->setTraces(
        {{magnitudeOf(0), kZeroColour, &s.seconds, &s.zero},
         {magnitudeOf(1), kPositiveColour, &s.seconds, &s.positive},
         {magnitudeOf(2), kNegativeColour, &s.seconds, &s.negative},
         {QStringLiteral("unbalance"), kUnbalanceColour, &s.seconds, &s.unbalance, true}},
        unitOf(chosen, config), QStringLiteral("ratio"));
}

void RecordingWindow::showCursor() {
    const double seconds = session_->cursorSeconds();
    time_->setCursor(seconds, session_->windowSeconds());
    QString at = QStringLiteral("Window ending at %1 ms%2 (sample %3)")
                     .arg(milliseconds(seconds - time_->origin()))
                     .arg(time_->origin() != 0.0 ? QStringLiteral(" from the trigger") : QString())
                     .arg(session_->cursor() + 1);
    if (time_->reference()) {
        at += QStringLiteral("\n\u0394t = %1 ms from the reference cursor")
                  .arg(milliseconds(seconds - *time_->reference()));
    }
    cursorText_->setText(at);
    showValues();
    showFigures();
}

void RecordingWindow::showFigures() {
    if (!session_->estimates()) {
        figuresHeading_->clear();
        showNoFigures(QStringLiteral("No phasors are estimated: %1. The channels are shown as "
                                     "traces; Record > Form Group chooses three of them as the "
                                     "phases of one group.")
                          .arg(text(session_->noPhasors())));
        return;
    }
    const auto group = static_cast<std::size_t>(group_);
    const ChannelGroup& chosen = session_->groups()[group];
    const QString unit = unitOf(chosen, session_->source().config);
    const recording::GroupWindow& window = session_->atCursor()[group];
    // Where the reference has no signal, the angles are from a stand-in.
    const auto& analog = session_->source().config.analog;
    const std::size_t reference = session_->analysis().referenceChannel();
    const QString standIn =
        window.values && window.reference != reference
            ? QStringLiteral(", angles from %1: %2 has no signal")
                  .arg(text(analog[window.reference].name), text(analog[reference].name))
            : QString();
    figuresHeading_->setText(
        QStringLiteral("<b>%1</b>%2%3")
            .arg(text(chosen.name).toHtmlEscaped(),
                 unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit.toHtmlEscaped()),
                 standIn.toHtmlEscaped()));
    const std::optional<recording::WindowValues>& values = window.values;
    if (!values) {
        const std::string reason = recording::gapReasonText(window, session_->filter(),
                                                            session_->analysis().frequencyHz());
        showNoFigures(session_->cursor() < session_->firstWholeWindow()
                          ? QStringLiteral("No whole window at the cursor: it lies before the "
                                           "first whole cycle.")
                      : reason.empty()
                          ? QStringLiteral("The window at the cursor touches missing samples.")
                          : QStringLiteral("No phasors at the cursor: %1.").arg(text(reason)));
        return;
    }
    if (values->noSignal) {
        // Noise drawn to the diagram's full length would pass for phasors.
        showNoFigures(QStringLiteral("No signal in %1 at the cursor: A %2, B %3, C %4%5 is below "
                                     "what the record resolves, so its ratios would be those of "
                                     "noise.")
                          .arg(text(chosen.name), twoDecimals(values->phases[0].magnitude),
                               twoDecimals(values->phases[1].magnitude),
                               twoDecimals(values->phases[2].magnitude),
                               unit.isEmpty() ? QString() : QStringLiteral(" ") + unit));
        return;
    }
    const SequenceComponents components = shownComponents(*values);
    QList<QStringList> figures;
    DiagramSet diagram;
    try {
        figures = diagramFigures(values->phases, components);
        diagram = recording::diagramSetOf(*values, session_->analysis().settings().rotation, 2);
    } catch (const ArithmeticFault&) {
        showNoFigures(
            QStringLiteral("The window at the cursor is beyond the range of the "
                           "calculation."));
        return;
    }
    // The phases first, under the same heading as the components.
    for (std::size_t p = 0; p < 3; ++p) {
        figures.insert(static_cast<qsizetype>(p) + 1, phasorRow(kPhaseNames[p], values->phases[p]));
    }
    figures_ = figures;
    diagram_->showDiagram(std::move(diagram), figures_);
    copy_->setEnabled(true);
}

void RecordingWindow::showNoFigures(const QString& why) {
    figures_.clear();
    diagram_->clearDiagram(why);
    copy_->setEnabled(false);
}

QString RecordingWindow::figuresText() const {
    QStringList lines;
    for (const QStringList& row : figures_) {
        lines << row.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

WindowContext RecordingWindow::context() const {
    const comtrade::RecordConfig& config = session_->source().config;
    const ChannelGroup& group = session_->groups()[static_cast<std::size_t>(group_)];
    QStringList channels;
    for (const std::size_t channel : group.channels) {
        channels << text(config.analog[channel].name);
    }
    QString values = basisChoice_->currentText();
    if (session_->rmsScaled()) {
        values += QStringLiteral(", samples multiplied by \u221A2");
    }
    return {text(session_->source().configFile),
            cursorText_->text().replace(QLatin1Char('\n'), QStringLiteral("; ")),
            text(group.name),
            channels.join(QStringLiteral(", ")),
            filterChoice_->currentText(),
            values,
            unitOf(group, config)};
}

void RecordingWindow::copyFigures() {
    // A record that gives no phasors has no figures, nor a group to name.
    if (!session_->estimates() || figures_.isEmpty()) {
        return;
    }
    // The figures as shown, with what a reader needs to trust them and what
    // happened in the record, so that a pasted window keeps its context.
    auto* mime = new QMimeData;
    const WindowContext shown = context();
    mime->setText(windowCopyText(shown, figures_, eventText()));
    mime->setHtml(windowCopyHtml(shown, figures_, eventText()));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void RecordingWindow::moveCursorTo(std::size_t index) {
    session_->setCursor(index);
    showCursor();
}

void RecordingWindow::stepCursor(int steps, bool wholeCycles) {
    if (wholeCycles) {
        moveCursorTo(session_->cycleStep(steps));
        return;
    }
    const std::size_t cursor = session_->cursor();
    const std::size_t index = steps < 0
                                  ? cursor - std::min(cursor, static_cast<std::size_t>(-steps))
                                  : cursor + static_cast<std::size_t>(steps);
    moveCursorTo(index);
}

void RecordingWindow::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
        case Qt::Key_Left:
            stepCursor(-1, shift);
            break;
        case Qt::Key_Right:
            stepCursor(1, shift);
            break;
        case Qt::Key_Home:
            moveCursorTo(0);
            break;
        case Qt::Key_End:
            moveCursorTo(session_->samples().size() - 1);
            break;
        // A page is the stretch of time in view.
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const double page = time_->end() - time_->start();
            const double to =
                session_->cursorSeconds() + (event->key() == Qt::Key_PageUp ? -page : page);
            moveCursorTo(session_->sampleNearest(to));
            break;
        }
        default:
            QWidget::keyPressEvent(event);
    }
}

void RecordingWindow::chooseGroup(int group) {
    if (group < 0 || group >= static_cast<int>(session_->groups().size())) {
        return;
    }
    group_ = group;
    if (groupChoice_->currentIndex() != group) {
        groupChoice_->setCurrentIndex(group);
    }
    showTraces();
    showFigures();
}

void RecordingWindow::reportFailure(const QString& caption, const QString& message) {
    desktop_.messageBox(this, message, caption, QMessageBox::Warning, QMessageBox::Ok);
}

void RecordingWindow::changeSession(const QString& caption, const std::function<void()>& change) {
    try {
        change();
    } catch (const comtrade::RecordError& error) {
        reportFailure(caption, QString::fromStdString(error.what()));
    }
}

void RecordingWindow::showRecomputed() {
    // Every change of the session's estimates comes through here.
    events_->refresh();
    showTraces();
    showEvents();
    showCursor();
}

void RecordingWindow::chooseFilter(PhasorFilter filter) {
    changeSession(QStringLiteral("Filter"), [&] { session_->setFilter(filter); });
    filterChoice_->setCurrentIndex(filterChoice_->findData(int(session_->filter())));
    showRecomputed();
}

void RecordingWindow::chooseBasis(ValueBasis basis) {
    changeSession(QStringLiteral("Values"), [&] { session_->setBasis(basis); });
    basisChoice_->setCurrentIndex(basisChoice_->findData(int(session_->basis())));
    showRecomputed();
}

void RecordingWindow::chooseRmsScaled(bool rmsScaled) {
    changeSession(QStringLiteral("Values"), [&] { session_->setRmsScaled(rmsScaled); });
    const QSignalBlocker quiet(rmsScaled_);
    rmsScaled_->setChecked(session_->rmsScaled());
    showRecomputed();
}

void RecordingWindow::useInCalculator() {
    const QString caption = QStringLiteral("Use in Calculator");
    if (calculator_ == nullptr) {
        return;
    }
    if (!session_->estimates()) {
        reportFailure(
            caption,
            inputsLeftAsTheyWere(
                QStringLiteral("No phasors are estimated: %1.").arg(text(session_->noPhasors()))));
        return;
    }
    const auto group = static_cast<std::size_t>(group_);
    const std::optional<recording::WindowValues>& values = session_->atCursor()[group].values;
    if (!values) {
        reportFailure(caption, inputsLeftAsTheyWere(QStringLiteral(
                                   "The window at the cursor has no phasors: it lies before the "
                                   "first whole cycle or touches missing samples.")));
        return;
    }
    // The values as the figures beside them show them.
    const QString problem = calculatorBoundsProblem(*calculator_, values->phases, twoDecimals);
    if (problem.isEmpty()) {
        calculateWith(*calculator_, values->phases);
        calculator_->raise();
        calculator_->activateWindow();
        return;
    }
    // The inputs would pull the values to their bounds; a record with
    // transformer ratios may fit as secondary values.
    const bool secondaryOffered =
        session_->basis() != ValueBasis::Secondary && session_->offers(ValueBasis::Secondary);
    if (secondaryOffered) {
        std::optional<recording::WindowValues> secondary;
        try {
            secondary = session_->atCursorIn(ValueBasis::Secondary, group);
        } catch (const comtrade::RecordError&) {
            secondary.reset();
        }
        if (secondary && calculatorBoundsProblem(*calculator_, secondary->phases).isEmpty()) {
            const QString unit = unitOf(session_->groups()[group], session_->source().config);
            const QString offer =
                QStringLiteral("%1\n\nUse the secondary values instead: %2, %3 and %4%5?")
                    .arg(problem, twoDecimals(secondary->phases[0].magnitude),
                         twoDecimals(secondary->phases[1].magnitude),
                         twoDecimals(secondary->phases[2].magnitude),
                         unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
            if (desktop_.messageBox(this, offer, caption, QMessageBox::Question,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
                calculateWith(*calculator_, secondary->phases);
                calculator_->raise();
                calculator_->activateWindow();
            }
            return;
        }
    }
    reportFailure(caption, inputsLeftAsTheyWere(problem));
}

void RecordingWindow::exportTable() {
    const QString caption = QStringLiteral("Export");
    const QFileInfo record(text(session_->source().configFile));
    QString chosenFilter;
    const QString path = desktop_.saveFileName(
        this, caption,
        record.absolutePath() + QLatin1Char('/') + record.completeBaseName() +
            QStringLiteral(".csv"),
        QStringLiteral("CSV files (*.csv);;Summary of what happened (*.txt);;Figures at the "
                       "cursor (*.txt)"),
        chosenFilter);
    if (path.isEmpty()) {
        return;
    }
    const bool figures = chosenFilter.startsWith(QStringLiteral("Figures"));
    if (figures && figures_.isEmpty()) {
        reportFailure(caption, QStringLiteral("The window at the cursor has no figures to write."));
        return;
    }
    std::string table;
    std::string breaksOff;
    try {
        table = figures ? windowCopyText(context(), figures_, eventText()).toStdString()
                : chosenFilter.startsWith(QStringLiteral("Summary")) ||
                        path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                    ? eventText().toStdString()
                    : recordTableCsv(*session_, 2, &breaksOff);
    } catch (const comtrade::RecordError& error) {
        reportFailure(caption, QString::fromStdString(error.what()));
        return;
    }
    const QString failure = platform::saveFileWhole(path, QByteArray::fromStdString(table));
    if (!failure.isEmpty()) {
        reportFailure(caption, failure);
        return;
    }
    if (!breaksOff.empty()) {
        reportFailure(caption, QStringLiteral("The table holds the windows before the record's "
                                              "data breaks off:\n%1")
                                   .arg(text(breaksOff)));
    }
}

}  // namespace trivane::app
