// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_view.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/recording/record_texts.h"
#include "app/recording/time_view.h"
#include "comtrade/record_error.h"
#include "formats/event_summary_rows.h"
#include "formats/line_text.h"
#include "platform/desktop.h"

namespace trivane::app {

using comtrade::ValueBasis;
using recording::ChannelGroup;
using recording::PhasorFilter;

RecordView::RecordView(std::unique_ptr<recording::RecordingSession> session,
                       platform::Desktop& desktop, QObject* parent)
    : QObject(parent),
      session_(std::move(session)),
      time_(new TimeView(session_->samples().seconds.front(), session_->samples().seconds.back(),
                         this)),
      desktop_(desktop) {
    applyRemembered();
    // After the remembered settings, so that what happened is of the
    // estimates the window opens with.
    events_ = std::make_unique<analysis::SessionEvents>(*session_);
    if (const auto remembered = rememberedLine(desktop_, station())) {
        const LineReading reading =
            readLine({"Z1", remembered->z1.toStdString()}, {"Z0", remembered->z0.toStdString()},
                     {"Length", remembered->length.toStdString()});
        if (reading.model) {
            lineTexts_ = remembered;
            events_->setLine(reading.model);
        }
    }
    group_ = usualGroup();
    time_->setTrigger(events_->events().triggerSeconds);
    time_->setCursor(session_->cursorSeconds(), session_->windowSeconds());
    connect(time_, &TimeView::rangeChanged, this, &RecordView::rangeChanged);
}

RecordView::~RecordView() = default;

QString RecordView::station() const {
    return recordText(session_->source().config.station);
}

void RecordView::applyRemembered() {
    const comtrade::RecordConfig& config = session_->source().config;
    if (const auto rotation = rememberedRotation(desktop_, station());
        rotation && *rotation != session_->rotation()) {
        try {
            session_->setRotation(*rotation);
        } catch (const comtrade::RecordError&) {
            // Shown as read; the settings say which rotation holds.
        }
    }
    if (const auto group = app::rememberedGroup(desktop_, config)) {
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
            if (!group->neutral.isEmpty()) {
                showChannel(recording::channelNamed(config, session_->source().configFile,
                                                    group->neutral.toStdString()),
                            true);
            }
        } catch (const comtrade::RecordError&) {
        }
    }
    if (!session_->estimates()) {
        for (std::size_t c = 0; c < config.analog.size(); ++c) {
            showChannel(c, true);
        }
    }
}

int RecordView::usualGroup() const {
    // Currents are what a fault record is opened for.
    const auto& groups = session_->groups();
    const auto current = std::find_if(groups.begin(), groups.end(), [](const ChannelGroup& g) {
        return g.quantity == recording::Quantity::Current;
    });
    return current != groups.end() ? static_cast<int>(current - groups.begin()) : 0;
}

const ChannelGroup* RecordView::chosen() const {
    if (!session_->estimates()) {
        return nullptr;
    }
    return &session_->groups()[static_cast<std::size_t>(group_)];
}

void RecordView::moveCursorTo(std::size_t index) {
    session_->setCursor(index);
    time_->setCursor(session_->cursorSeconds(), session_->windowSeconds());
    emit cursorMoved();
}

void RecordView::moveCursorToTime(double seconds) {
    moveCursorTo(session_->sampleNearest(seconds));
}

void RecordView::stepCursor(int steps, bool wholeCycles) {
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

void RecordView::toggleReferenceCursor() {
    const double seconds = session_->cursorSeconds();
    time_->setReference(time_->reference() == seconds ? std::nullopt
                                                      : std::optional<double>(seconds));
    emit referenceMoved();
}

std::optional<std::size_t> RecordView::referenceSample() const {
    if (!time_->reference()) {
        return std::nullopt;
    }
    return session_->sampleNearest(*time_->reference());
}

void RecordView::countFromTrigger(bool fromTrigger) {
    const std::optional<double> trigger = events_->events().triggerSeconds;
    const bool fromIt = fromTrigger && trigger.has_value();
    fromTrigger_ = fromIt;
    time_->setOrigin(fromIt ? *trigger : 0.0);
    emit originChanged();
}

bool RecordView::goToFault() {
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

void RecordView::chooseGroup(int group) {
    if (group < 0 || group >= static_cast<int>(session_->groups().size()) || group == group_) {
        return;
    }
    group_ = group;
    emit groupChosen(group_);
}

void RecordView::changeSession(const QString& caption, const std::function<void()>& change) {
    try {
        change();
    } catch (const comtrade::RecordError& error) {
        emit refused(caption, QString::fromStdString(error.what()));
    }
}

void RecordView::recomputed(bool groupsAnew) {
    // Every change of the session's estimates comes through here.
    events_->refresh();
    time_->setTrigger(events_->events().triggerSeconds);
    time_->setCursor(session_->cursorSeconds(), session_->windowSeconds());
    if (group_ >= static_cast<int>(session_->groups().size())) {
        group_ = usualGroup();
    }
    if (groupsAnew) {
        emit groupsChanged();
    }
    emit estimatesChanged();
    emit groupChosen(group_);
    emit eventsChanged();
    emit cursorMoved();
}

void RecordView::chooseFilter(PhasorFilter filter) {
    changeSession(QStringLiteral("Filter"), [&] { session_->setFilter(filter); });
    recomputed(false);
}

void RecordView::chooseBasis(ValueBasis basis) {
    changeSession(QStringLiteral("Values"), [&] { session_->setBasis(basis); });
    recomputed(false);
}

void RecordView::chooseRmsScaled(bool rmsScaled) {
    changeSession(QStringLiteral("Values"), [&] { session_->setRmsScaled(rmsScaled); });
    recomputed(false);
}

void RecordView::chooseRotation(PhaseRotation rotation) {
    changeSession(QStringLiteral("Rotation"), [&] {
        session_->setRotation(rotation);
        rememberRotation(desktop_, station(), rotation);
    });
    recomputed(true);
}

bool RecordView::formGroup(const FormedGroup& group) {
    const comtrade::RecordConfig& config = session_->source().config;
    const std::string& file = session_->source().configFile;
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
            neutral = recording::channelNamed(config, file, group.neutral.toStdString());
        }
        session_->setGroups(voltages, currents);
    } catch (const comtrade::RecordError& error) {
        emit refused(QStringLiteral("Form Group"), QString::fromStdString(error.what()));
        return false;
    }
    rememberGroup(desktop_, config, group);
    // The phases go into the group's pane; a neutral keeps one of its own.
    for (const QString& phase : group.phases) {
        showChannel(recording::channelNamed(config, file, phase.toStdString()), false);
    }
    if (neutral) {
        showChannel(*neutral, true);
    }
    const auto& groups = session_->groups();
    const auto formed = std::find_if(groups.begin(), groups.end(), [&](const ChannelGroup& g) {
        return g.quantity == group.quantity && config.analog[g.channels[0]].name == names[0];
    });
    group_ = formed != groups.end() ? static_cast<int>(formed - groups.begin()) : usualGroup();
    recomputed(true);
    return session_->estimates();
}

std::optional<FormedGroup> RecordView::rememberedGroup() const {
    return app::rememberedGroup(desktop_, session_->source().config);
}

void RecordView::giveRatios(const std::vector<GivenRatio>& ratios) {
    for (const GivenRatio& ratio : ratios) {
        changeSession(QStringLiteral("Transformer Ratios"), [&] {
            session_->giveRatio(ratio.channel, ratio.primary, ratio.secondary, ratio.recordedAs);
        });
    }
    recomputed(true);
}

void RecordView::setLine(const std::optional<analysis::LineModel>& line,
                         const std::optional<LineTexts>& texts) {
    lineTexts_ = texts;
    try {
        events_->setLine(line);
    } catch (const comtrade::RecordError& error) {
        emit refused(QStringLiteral("Line Data"), QString::fromStdString(error.what()));
        return;
    }
    if (!line) {
        lineTexts_.reset();
    }
    rememberLine(desktop_, station(), lineTexts_);
    emit eventsChanged();
}

QString RecordView::eventText() const {
    if (!session_->estimates()) {
        return QStringLiteral("No phasors are estimated: %1.")
            .arg(recordText(session_->noPhasors()));
    }
    return recordText(
        recording::summaryText(events_->events(), session_->analysis(), events_->settings(), 2));
}

void RecordView::showChannel(std::size_t channel, bool shown) {
    if (channel >= session_->source().config.analog.size() || shown == showsChannel(channel)) {
        return;
    }
    const auto at = std::lower_bound(channels_.begin(), channels_.end(), channel);
    if (shown) {
        channels_.insert(at, channel);
    } else {
        channels_.erase(at);
    }
    emit channelShown(channel, shown);
}

bool RecordView::showsChannel(std::size_t channel) const {
    return std::binary_search(channels_.begin(), channels_.end(), channel);
}

void RecordView::filterStatus(const QString& filter, bool all) {
    statusFilter_ = filter;
    allStatus_ = all;
    emit statusFilterChanged();
}

}  // namespace trivane::app
