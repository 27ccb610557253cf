// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/record_view.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/recording/record_texts.h"
#include "app/recording/status_filter.h"
#include "app/recording/time_view.h"
#include "app/recording/value_basis.h"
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
            line_ = reading.model;
            lineBasis_ = remembered->basis;
            locateOnLine();
            events_->refresh();
        }
    }
    codePageStation_ = station();
    if (session_->textOptions().codePage) {
        try {
            codePageStation_ =
                recordText(comtrade::openRecord(session_->source().configFile).config.station);
        } catch (const comtrade::RecordError&) {
            // Read once, it reads again; where it no longer does, as named.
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
    if (const auto rotation = rememberedRotation(desktop_, station());
        rotation && *rotation != session_->rotation()) {
        try {
            session_->setRotation(*rotation);
        } catch (const comtrade::RecordError&) {
            // Shown as read; the settings say which rotation holds.
        }
    }
    // Read afresh after each change: the session shows the record anew.
    if (const auto group = app::rememberedGroup(desktop_, session_->source().config)) {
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
                showChannel(recording::channelNamed(session_->source().config,
                                                    session_->source().configFile,
                                                    group->neutral.toStdString()),
                            true);
            }
        } catch (const comtrade::RecordError&) {
        }
    }
    if (!session_->estimates()) {
        for (std::size_t c = 0; c < session_->source().config.analog.size(); ++c) {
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
    time_->follow(session_->cursorSeconds());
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

std::optional<double> RecordView::inceptionSeconds() const {
    const std::vector<analysis::FaultFinding>& faults = events_->events().faults;
    if (faults.empty()) {
        return std::nullopt;
    }
    const auto ofGroup =
        std::find_if(faults.begin(), faults.end(), [this](const analysis::FaultFinding& f) {
            return f.group == static_cast<std::size_t>(group_);
        });
    return (ofGroup != faults.end() ? *ofGroup : faults.front()).detection.inceptionSeconds;
}

std::optional<double> RecordView::cycleHertz() const {
    if (session_->estimates()) {
        return session_->analysis().frequencyHz();
    }
    return session_->source().config.nominalFrequency;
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
    locateOnLine();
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
    if (basis == session_->basis()) {
        return;
    }
    const std::vector<std::size_t> lacking = channelsLackingRatio(basis);
    if (!lacking.empty()) {
        emit ratiosNeeded(basis, lacking);
        return;
    }
    changeSession(QStringLiteral("Values"), [&] { session_->setBasis(basis); });
    recomputed(false);
}

std::vector<std::size_t> RecordView::channelsLackingRatio(ValueBasis basis) const {
    return app::channelsLackingRatio(*session_, channels_, basis);
}

std::optional<comtrade::CodePage> RecordView::codePage() const {
    return session_->textOptions().codePage;
}

void RecordView::chooseCodePage(std::optional<comtrade::CodePage> page) {
    if (page == codePage()) {
        return;
    }
    rememberCodePage(desktop_, codePageStation_, page);
    emit reopenAsked();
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

void RecordView::chooseFrequency(std::optional<double> hz) {
    changeSession(QStringLiteral("Frequency"), [&] { session_->setFrequency(hz); });
    recomputed(false);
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
    const std::optional<analysis::LineModel> before = line_;
    const std::optional<LineTexts> beforeTexts = lineTexts_;
    const ValueBasis beforeBasis = lineBasis_;
    line_ = line;
    lineTexts_ = line ? texts : std::nullopt;
    // Entered without texts: in the ohms of the values shown now.
    lineBasis_ = texts ? texts->basis : session_->basis();
    try {
        locateOnLine();
    } catch (const comtrade::RecordError& error) {
        line_ = before;
        lineTexts_ = beforeTexts;
        lineBasis_ = beforeBasis;
        locateOnLine();
        emit refused(QStringLiteral("Line Data"), QString::fromStdString(error.what()));
        return;
    }
    rememberLine(desktop_, station(), lineTexts_);
    emit eventsChanged();
}

void RecordView::locateOnLine() {
    lineProblem_.clear();
    if (!line_) {
        events_->setLine(std::nullopt);
        return;
    }
    const ValueBasis entered = lineBasis_;
    const std::optional<double> factor = ohmsFactor(*session_, entered);
    if (!factor) {
        lineProblem_ =
            QStringLiteral(
                "The line was entered in %1 ohms, and the %2 values shown "
                "do not convert them: the groups lack a transformer ratio "
                "or differ in theirs. Enter the line again in %2 ohms.")
                .arg(basisName(entered).toLower(), basisName(session_->basis()).toLower());
        events_->setLine(std::nullopt);
        return;
    }
    analysis::LineModel shown = *line_;
    shown.z1 *= *factor;
    shown.z0 *= *factor;
    events_->setLine(shown);
}

QString RecordView::eventText() const {
    if (!session_->estimates()) {
        return QStringLiteral("No phasors are estimated: %1.")
            .arg(recordText(session_->noPhasors()));
    }
    const QString summary = recordText(recording::summaryText(
        events_->events(), session_->analysis(), events_->settings(), 2, fromTrigger_));
    return lineProblem_.isEmpty()
               ? summary
               : summary + QStringLiteral("\n") + lineProblem_ + QStringLiteral("\n");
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

QString RecordView::groupPane(const recording::ChannelGroup& group) {
    return QStringLiteral("group %1 %2 %3")
        .arg(group.channels[0])
        .arg(group.channels[1])
        .arg(group.channels[2]);
}

void RecordView::showPane(const QString& key, bool shown) {
    if (shown == showsPane(key)) {
        return;
    }
    if (shown) {
        hiddenPanes_.remove(key);
    } else {
        hiddenPanes_.insert(key);
    }
    emit paneShown(key, shown);
}

std::vector<std::size_t> RecordView::channelsInView() const {
    std::vector<std::size_t> inView;
    for (const recording::ChannelGroup& group : session_->groups()) {
        if (showsPane(groupPane(group))) {
            inView.insert(inView.end(), group.channels.begin(), group.channels.end());
        }
    }
    for (const std::size_t channel : channels_) {
        if (std::find(inView.begin(), inView.end(), channel) == inView.end()) {
            inView.push_back(channel);
        }
    }
    return inView;
}

void RecordView::filterStatus(const QString& filter, bool all) {
    statusFilter_ = filter;
    allStatus_ = all;
    if (chosenStatus_ && !listsStatus(*chosenStatus_)) {
        chosenStatus_.reset();
        emit statusChosen();
    }
    emit statusFilterChanged();
}

bool RecordView::listsStatus(std::size_t channel) const {
    const auto& status = session_->source().config.status;
    return channel < status.size() &&
           statusNameMatches(recordText(status[channel].name), statusFilter_);
}

std::vector<StatusEventRow> RecordView::statusEvents() const {
    std::vector<bool> listed(session_->source().config.status.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        listed[k] = listsStatus(k);
    }
    return statusEventRows(events_->status(), listed, inceptionSeconds());
}

void RecordView::chooseStatus(std::optional<std::size_t> channel) {
    if (channel && !listsStatus(*channel)) {
        channel.reset();
    }
    if (channel == chosenStatus_) {
        return;
    }
    chosenStatus_ = channel;
    emit statusChosen();
}

bool RecordView::jumpToStatusChange(bool forward, bool anyChannel) {
    const QString caption = QStringLiteral("Status Changes");
    if (!anyChannel && !chosenStatus_) {
        emit refused(caption, QStringLiteral("No status channel is chosen: choose one by its row "
                                             "in Status Events or by its name in the status "
                                             "pane."));
        return false;
    }
    const std::optional<std::size_t> to = statusChangeFrom(
        statusEvents(), session_->cursor(), forward, anyChannel ? std::nullopt : chosenStatus_);
    if (!to) {
        const QString which =
            anyChannel ? QStringLiteral("status channel listed")
                       : recordText(session_->source().config.status[*chosenStatus_].name);
        emit refused(caption, forward
                                  ? QStringLiteral("No %1 changes after the cursor.").arg(which)
                                  : QStringLiteral("No %1 changes before the cursor.").arg(which));
        return false;
    }
    moveCursorTo(*to);
    return true;
}

}  // namespace trivane::app
