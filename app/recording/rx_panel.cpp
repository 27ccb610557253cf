// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/rx_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"
#include "app/recording/rx_plot.h"
#include "app/recording/time_view.h"
#include "app/recording/zones_dialog.h"
#include "comtrade/record_error.h"
#include "engine/decimal_format.h"
#include "formats/result_fields.h"
#include "formats/rx_diagram.h"
#include "formats/window_table.h"
#include "platform/result_format.h"

namespace trivane::app {
namespace {

using analysis::Loop;

constexpr int kImpedanceDecimals = 2;
// Room for the loops' buttons, the list's columns and the cursor's figures
// beside a diagram that keeps the rest.
constexpr int kSideColumns = 28;

QString timeText(double seconds) {
    std::string text;
    appendResultNumber(text, seconds, recording::kTimeDecimals);
    return platform::withDecimalSeparator(QString::fromStdString(text));
}

QString impedanceText(std::complex<double> z, const QString& unit) {
    const auto part = [](double value) {
        return platform::withDecimalSeparator(QString::fromStdString(
            formatDecimal(static_cast<long double>(value), kImpedanceDecimals)));
    };
    return QStringLiteral("%1 %2 j%3 %4")
        .arg(part(z.real()), z.imag() < 0 ? QStringLiteral("-") : QStringLiteral("+"),
             part(std::abs(z.imag())), unit);
}

QString loopText(Loop loop) {
    return QString::fromLatin1(analysis::loopName(loop).data(),
                               static_cast<qsizetype>(analysis::loopName(loop).size()));
}

}  // namespace

RxPanel::RxPanel(RecordView& record, platform::Desktop& desktop, QWidget* parent)
    : QWidget(parent),
      record_(record),
      desktop_(desktop),
      heading_(new QLabel(this)),
      plot_(new RxPlot(this)),
      cursor_(new QLabel(this)),
      notes_(new QLabel(this)),
      entries_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("rxPanel"));
    // The plot takes the panel's whole height, which a tab has little of;
    // the title and subtitle head the column beside it, where they wrap.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(plot_, 1);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    heading_->setObjectName(QStringLiteral("rxHeading"));
    heading_->setWordWrap(true);
    side->addWidget(heading_);

    auto* loops = new QHBoxLayout;
    loops->setSpacing(2);
    for (const Loop loop : analysis::kLoops) {
        auto* button = new QToolButton(this);
        button->setText(loopText(loop));
        button->setObjectName(QStringLiteral("loop") + loopText(loop));
        button->setCheckable(true);
        button->setToolTip(QStringLiteral("Draw the %1 loop").arg(loopText(loop)));
        connect(button, &QToolButton::toggled, this, [this, loop](bool drawn) {
            // The user's choice from here on, until the record is closed.
            if (drawn != drawsLoop(loop)) {
                chooseLoop(loop, drawn);
            }
        });
        loopButtons_[static_cast<std::size_t>(loop)] = button;
        loops->addWidget(button);
    }
    loops->addStretch(1);
    side->addLayout(loops);

    auto* tools = new QHBoxLayout;
    const auto tool = [this, tools](const QString& text, const QString& name, const QString& tip,
                                    auto act) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(name);
        button->setToolTip(tip);
        connect(button, &QToolButton::clicked, this, act);
        tools->addWidget(button);
    };
    const auto middle = [this] { return QPointF(plot_->width() / 2.0, plot_->height() / 2.0); };
    tool(QStringLiteral("+"), QStringLiteral("zoomIn"), QStringLiteral("Zoom in (or the wheel)"),
         [this, middle] { plot_->zoomAbout(middle(), 1.5); });
    tool(QStringLiteral("\u2212"), QStringLiteral("zoomOut"), QStringLiteral("Zoom out"),
         [this, middle] { plot_->zoomAbout(middle(), 1.0 / 1.5); });
    tool(QStringLiteral("Fit"), QStringLiteral("fitPlot"),
         QStringLiteral("The whole picture again (or a double click)"), [this] { plot_->fit(); });
    tools->addStretch(1);
    auto* zones = new QPushButton(QStringLiteral("Zones and k0..."), this);
    zones->setObjectName(QStringLiteral("editZones"));
    connect(zones, &QPushButton::clicked, this, [this] { editZones(); });
    tools->addWidget(zones);
    side->addLayout(tools);

    cursor_->setObjectName(QStringLiteral("rxCursor"));
    cursor_->setWordWrap(true);
    cursor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side->addWidget(cursor_);
    notes_->setObjectName(QStringLiteral("rxNotes"));
    notes_->setWordWrap(true);
    side->addWidget(notes_);

    entries_->setObjectName(QStringLiteral("zoneEntries"));
    entries_->setRootIsDecorated(false);
    entries_->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("Loop"),
                               QStringLiteral("Zone"), QStringLiteral("Entered (s)"),
                               QStringLiteral("Left (s)"), QStringLiteral("Stayed (s)"),
                               QStringLiteral("Cycles")});
    entries_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    entries_->setToolTip(QStringLiteral("Double-click an entry to put the cursor there"));
    connect(entries_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        record_.moveCursorToTime(item->data(0, Qt::UserRole).toDouble());
    });
    side->addWidget(entries_, 1);
    const int sideWidth = fontMetrics().averageCharWidth() * kSideColumns;
    heading_->setMaximumWidth(sideWidth);
    cursor_->setMaximumWidth(sideWidth);
    notes_->setMaximumWidth(sideWidth);
    entries_->setMaximumWidth(sideWidth);

    if (const auto remembered = rememberedDistance(desktop_, record_.station())) {
        const DistanceReading reading = readDistance(*remembered);
        if (reading.problem.isEmpty()) {
            distance_ = *remembered;
            zones_ = reading.zones;
            givenK0_ = reading.given;
        }
    }
    connect(&record_, &RecordView::eventsChanged, this, &RxPanel::followAgain);
    connect(&record_, &RecordView::cursorMoved, this, &RxPanel::redraw);
    connect(&record_, &RecordView::groupChosen, this, &RxPanel::redraw);
}

RxPanel::~RxPanel() = default;

void RxPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        follow();
    }
    redraw();
    takeRoom();
}

void RxPanel::takeRoom() {
    // A square plot as wide as the diagram's column, with its scale and
    // legend; no more than the splitter can give.
    const int wanted = plot_->width() + 14 * fontInfo().pixelSize();
    QWidget* within = this;
    QSplitter* splitter = nullptr;
    for (QWidget* up = parentWidget(); up != nullptr; within = up, up = up->parentWidget()) {
        splitter = qobject_cast<QSplitter*>(up);
        if (splitter != nullptr && splitter->orientation() == Qt::Vertical) {
            break;
        }
        splitter = nullptr;
    }
    if (tookRoom_ || splitter == nullptr || height() >= wanted) {
        return;
    }
    tookRoom_ = true;
    const int ours = splitter->indexOf(within);
    QList<int> sizes = splitter->sizes();
    int total = 0;
    for (const int size : sizes) {
        total += size;
    }
    // What lies above keeps a third at least: the cursor's figures too
    // are read while the loops are.
    int gain = std::min(wanted - height(), total * 2 / 3 - sizes[ours]);
    for (int i = 0; i < sizes.size() && gain > 0; ++i) {
        if (i == ours) {
            continue;
        }
        const int spare = sizes[i] - splitter->widget(i)->minimumSizeHint().height();
        const int taken = std::clamp(spare, 0, gain);
        sizes[i] -= taken;
        sizes[ours] += taken;
        gain -= taken;
    }
    splitter->setSizes(sizes);
}

void RxPanel::followAgain() {
    stale_ = true;
    if (isVisible()) {
        follow();
        redraw();
    }
}

std::optional<analysis::GroundCompensation> RxPanel::compensation() const {
    if (givenK0_) {
        return givenK0_;
    }
    if (const auto& line = record_.events().settings().line) {
        return analysis::GroundCompensation::ofLine(*line);
    }
    return std::nullopt;
}

void RxPanel::follow() {
    stale_ = false;
    followed_.reset();
    followFailed_.clear();
    const recording::RecordingSession& session = record_.session();
    if (session.estimates()) {
        try {
            followed_ = analysis::followLoops(
                session.source(), session.settings(), record_.events().events(), compensation(),
                zones_ ? &*zones_ : nullptr, analysis::TrajectoryLoops::Every);
        } catch (const comtrade::RecordError& error) {
            followFailed_ = QString::fromStdString(error.what());
        }
    }
    listEntries();
}

std::optional<std::size_t> RxPanel::drawnSource() const {
    if (!followed_ || followed_->sources.empty()) {
        return std::nullopt;
    }
    const auto chosen = static_cast<std::size_t>(record_.chosenGroup());
    const auto& sources = followed_->sources;
    for (const bool byCurrent : {true, false}) {
        for (std::size_t s = 0; s < sources.size(); ++s) {
            if ((byCurrent ? sources[s].currentGroup : sources[s].voltageGroup) == chosen) {
                return s;
            }
        }
    }
    return 0;
}

std::array<bool, 6> RxPanel::faultedLoops(std::size_t source) const {
    std::array<bool, 6> loops{};
    bool any = false;
    for (const analysis::FaultFinding& fault : record_.events().events().faults) {
        if (fault.kind && fault.group == followed_->sources[source].currentGroup) {
            for (const Loop loop : analysis::faultedLoops(*fault.kind)) {
                loops[static_cast<std::size_t>(loop)] = true;
                any = true;
            }
        }
    }
    if (!any) {
        loops.fill(true);
    }
    return loops;
}

bool RxPanel::drawsLoop(Loop loop) const {
    const auto source = drawnSource();
    if (chosen_) {
        return (*chosen_)[static_cast<std::size_t>(loop)];
    }
    return source && faultedLoops(*source)[static_cast<std::size_t>(loop)];
}

void RxPanel::chooseLoop(Loop loop, bool drawn) {
    std::array<bool, 6> loops{};
    for (const Loop l : analysis::kLoops) {
        loops[static_cast<std::size_t>(l)] = drawsLoop(l);
    }
    loops[static_cast<std::size_t>(loop)] = drawn;
    chosen_ = loops;
    redraw();
}

analysis::LoopValues RxPanel::atCursor(std::size_t source) const {
    analysis::LoopValues values;
    analysis::LoopImpedances loops(record_.session().analysis(), compensation());
    for (const recording::GroupWindow& window : record_.session().atCursor()) {
        loops.take(window, [&](const analysis::LoopWindow& w) {
            if (w.source == source) {
                values = w.impedances;
            }
        });
    }
    return values;
}

void RxPanel::redraw() {
    if (!isVisible()) {
        return;
    }
    const recording::RecordingSession& session = record_.session();
    const std::optional<std::size_t> source = drawnSource();
    QStringList notes;
    RxPicture picture;
    if (!session.estimates()) {
        picture.title = "R-X diagram";
        notes
            << QStringLiteral("No phasors are estimated: %1.").arg(recordText(session.noPhasors()));
    } else if (!followFailed_.isEmpty()) {
        picture.title = "R-X diagram";
        notes << followFailed_;
    } else {
        std::vector<analysis::LoopTrajectory> drawn;
        if (source) {
            for (const analysis::LoopTrajectory& t : followed_->trajectories) {
                if (t.source == *source && drawsLoop(t.loop)) {
                    drawn.push_back(t);
                }
            }
        }
        RxSettings settings;
        if (const auto& line = record_.events().settings().line) {
            settings.line = line->z1;
        }
        if (zones_) {
            settings.zones = zones_->characteristics();
        }
        settings.compensation = compensation();
        settings.decimals = kImpedanceDecimals;
        settings.decimalPoint = platform::decimalSeparatorUtf8();
        settings.stepSeconds = followed_->stepSeconds;
        picture = rxPictureOf(drawn, record_.events().events(), followed_->sources,
                              session.analysis(), settings);
        if (!source) {
            notes << QStringLiteral(
                "No current group has a voltage group measured with it: there are no loops.");
        } else if (!followed_->sources[*source].inOhms) {
            notes << QStringLiteral(
                "The units are not volts over amperes: R and X are their "
                "ratio, not ohms, and are not held to the zones.");
        }
        if (!settings.compensation) {
            notes << QStringLiteral(
                "The ground loops have no impedance: they need a k0, from "
                "the line data or given under Zones and k0.");
        }
        if (!zones_) {
            notes << QStringLiteral("No zones are entered for this station.");
        }
    }
    QStringList at;
    if (source) {
        const analysis::LoopValues values = atCursor(*source);
        const QString unit = QString::fromStdString(picture.unit);
        for (const Loop loop : analysis::kLoops) {
            if (!drawsLoop(loop)) {
                continue;
            }
            const auto& z = values[static_cast<std::size_t>(loop)];
            if (z) {
                picture.marks.push_back({loop, std::string(analysis::loopName(loop)), *z});
            }
            at << QStringLiteral("%1: %2").arg(
                loopText(loop), z ? impedanceText(*z, unit) : QStringLiteral("none"));
        }
        picture.marksName = "at the cursor";
    }
    cursor_->setText(at.isEmpty()
                         ? QString()
                         : QStringLiteral("At the cursor, window ending at %1 ms:\n%2")
                               .arg(milliseconds(session.cursorSeconds() - record_.time().origin()),
                                    at.join(QLatin1Char('\n'))));
    notes_->setText(notes.join(QLatin1Char('\n')));
    notes_->setVisible(!notes.isEmpty());
    for (const Loop loop : analysis::kLoops) {
        QToolButton* button = loopButtons_[static_cast<std::size_t>(loop)];
        const QSignalBlocker quiet(button);
        button->setChecked(drawsLoop(loop));
        button->setEnabled(source.has_value());
    }
    // Above the page, where the lines wrap to the panel's width.
    QString heading = QStringLiteral("<b>%1</b><br>%2")
                          .arg(QString::fromStdString(picture.title).toHtmlEscaped(),
                               QString::fromStdString(picture.subtitle).toHtmlEscaped());
    if (!picture.note.empty()) {
        heading += QStringLiteral("<br><small>%1</small>")
                       .arg(QString::fromStdString(picture.note).toHtmlEscaped());
    }
    heading_->setText(heading);
    picture.title.clear();
    picture.subtitle.clear();
    picture.note.clear();
    plot_->showPicture(std::move(picture));
}

void RxPanel::listEntries() {
    entries_->clear();
    if (!followed_) {
        return;
    }
    const recording::RecordingSession& session = record_.session();
    const double frequency = session.analysis().frequencyHz();
    for (const analysis::ZoneEntry& entry : followed_->entries) {
        const auto& group =
            session.analysis().groups()[followed_->sources[entry.source].currentGroup];
        QString cycles;
        if (entry.leftSeconds) {
            std::string text;
            appendResultNumber(text, (*entry.leftSeconds - entry.enteredSeconds) * frequency,
                               kImpedanceDecimals);
            cycles = platform::withDecimalSeparator(QString::fromStdString(text));
        }
        auto* item = new QTreeWidgetItem(
            entries_,
            {recordText(group.name), loopText(entry.loop), recordText(entry.zone),
             timeText(entry.enteredSeconds),
             entry.leftSeconds ? timeText(*entry.leftSeconds) : QStringLiteral("still inside"),
             entry.leftSeconds ? timeText(*entry.leftSeconds - entry.enteredSeconds)
                               : QStringLiteral("-"),
             entry.leftSeconds ? cycles : QStringLiteral("-")});
        item->setData(0, Qt::UserRole, entry.enteredSeconds);
        for (int c = 3; c < entries_->columnCount(); ++c) {
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

QStringList RxPanel::zoneEntryRows() const {
    QStringList rows;
    for (int i = 0; i < entries_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = entries_->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < entries_->columnCount(); ++c) {
            cells << item->text(c);
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

QString RxPanel::cursorText() const {
    return cursor_->text();
}

QString RxPanel::notesText() const {
    return notes_->text();
}

ZonesDialog* RxPanel::editZones() {
    const comtrade::ValueBasis basis = record_.session().basis();
    const QString ohms = basis == comtrade::ValueBasis::Primary     ? QStringLiteral("primary")
                         : basis == comtrade::ValueBasis::Secondary ? QStringLiteral("secondary")
                                                                    : QStringLiteral("recorded");
    auto* dialog =
        new ZonesDialog(distance_, ohms, record_.events().settings().line.has_value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { takeDistance(dialog->texts(), dialog->reading()); });
    dialog->open();
    return dialog;
}

void RxPanel::takeDistance(const DistanceTexts& texts, const DistanceReading& reading) {
    distance_ = texts;
    zones_ = reading.zones;
    givenK0_ = reading.given;
    rememberDistance(desktop_, record_.station(), distance_);
    followAgain();
}

}  // namespace trivane::app
