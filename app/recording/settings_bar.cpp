// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/settings_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/recording/record_texts.h"
#include "app/recording/record_view.h"

namespace trivane::app {

using comtrade::ValueBasis;
using recording::PhasorFilter;

namespace {

QComboBox* comboNamed(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

}  // namespace

SettingsBar::SettingsBar(RecordView& record, QWidget* parent) : QWidget(parent), record_(record) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Group:"), this));
    group_ = comboNamed(QStringLiteral("groupChoice"), this);
    // As wide as its longest group where there is room; where there is none
    // (a record of many long names), narrower rather than the window wider.
    group_->setMinimumWidth(group_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 16);
    connect(group_, &QComboBox::currentIndexChanged, &record_, &RecordView::chooseGroup);
    row->addWidget(group_);

    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    filter_ = comboNamed(QStringLiteral("filterChoice"), this);
    for (const PhasorFilter f :
         {PhasorFilter::FullCycle, PhasorFilter::HalfCycle, PhasorFilter::Cosine}) {
        filter_->addItem(filterName(f), int(f));
    }
    connect(filter_, &QComboBox::activated, this, [this](int index) {
        record_.chooseFilter(static_cast<PhasorFilter>(filter_->itemData(index).toInt()));
    });
    row->addWidget(filter_);

    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Values:"), this));
    basis_ = comboNamed(QStringLiteral("basisChoice"), this);
    for (const ValueBasis b :
         {ValueBasis::AsRecorded, ValueBasis::Primary, ValueBasis::Secondary}) {
        basis_->addItem(basisName(b), int(b));
    }
    connect(basis_, &QComboBox::activated, this, [this](int index) {
        record_.chooseBasis(static_cast<ValueBasis>(basis_->itemData(index).toInt()));
        // Until the ratios it asks for are given, the values stay as they are.
        showSettings();
    });
    row->addWidget(basis_);

    row->addSpacing(12);
    // Some relays write their samples divided by √2, so that a sine's peak
    // reads its RMS value.
    rmsScaled_ = new QCheckBox(QStringLiteral("Peaks read RMS"), this);
    rmsScaled_->setObjectName(QStringLiteral("rmsScaled"));
    rmsScaled_->setToolTip(
        QStringLiteral("The record's samples are its values divided by \u221A2: multiply them "
                       "by \u221A2 before estimation"));
    connect(rmsScaled_, &QCheckBox::toggled, &record_, &RecordView::chooseRmsScaled);
    row->addWidget(rmsScaled_);
    // Empty: the record's frequency, measured and followed as it departs
    // from the declared one; a number fixes it, as --frequency does.
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Frequency:"), this));
    frequency_ = new QLineEdit(this);
    frequency_->setObjectName(QStringLiteral("frequencyChoice"));
    frequency_->setPlaceholderText(QStringLiteral("as measured"));
    frequency_->setToolTip(
        QStringLiteral("Hz every window is estimated at; empty: the record's own, measured "
                       "from its signals and followed where it departs from the declared one"));
    frequency_->setMaximumWidth(frequency_->fontMetrics().horizontalAdvance(QStringLiteral("M")) *
                                8);
    connect(frequency_, &QLineEdit::editingFinished, this, [this] {
        const QString text = frequency_->text().trimmed();
        const std::optional<double> given = record_.session().givenFrequency();
        if (text.isEmpty()) {
            if (given) {
                record_.chooseFrequency(std::nullopt);
            }
            return;
        }
        bool number = false;
        double hz = locale().toDouble(text, &number);
        if (!number) {
            hz = text.toDouble(&number);
        }
        if (!number) {
            emit record_.refused(QStringLiteral("Frequency"),
                                 QStringLiteral("%1 is not a number of hertz").arg(text));
            showSettings();
            return;
        }
        if (!given || *given != hz) {
            record_.chooseFrequency(hz);
        }
    });
    row->addWidget(frequency_);
    row->addStretch(1);
    rows->addLayout(row);

    // A second row, so that the window fits a small screen at a large font.
    row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Times from:"), this));
    timeOrigin_ = comboNamed(QStringLiteral("timeOrigin"), this);
    timeOrigin_->addItem(QStringLiteral("First sample"));
    timeOrigin_->addItem(QStringLiteral("Trigger"));
    connect(timeOrigin_, &QComboBox::activated, this,
            [this](int index) { record_.countFromTrigger(index == 1); });
    row->addWidget(timeOrigin_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Rotation:"), this));
    rotation_ = comboNamed(QStringLiteral("rotationChoice"), this);
    rotation_->addItem(QStringLiteral("A-B-C"), int(PhaseRotation::ABC));
    rotation_->addItem(QStringLiteral("A-C-B"), int(PhaseRotation::ACB));
    connect(rotation_, &QComboBox::activated, this, [this](int index) {
        record_.chooseRotation(static_cast<PhaseRotation>(rotation_->itemData(index).toInt()));
    });
    row->addWidget(rotation_);

    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Text:"), this));
    codePage_ = comboNamed(QStringLiteral("codePageChoice"), this);
    codePage_->setToolTip(
        QStringLiteral("The code page of the record's names where they are not "
                       "UTF-8; remembered for the station's records"));
    codePage_->addItem(QStringLiteral("As its bytes read"), -1);
    for (const comtrade::CodePage page :
         {comtrade::CodePage::Utf8, comtrade::CodePage::Latin1, comtrade::CodePage::Windows1251,
          comtrade::CodePage::Gbk}) {
        const std::string_view name = comtrade::codePageName(page);
        codePage_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                           int(page));
    }
    const std::optional<comtrade::CodePage> page = record_.codePage();
    codePage_->setCurrentIndex(codePage_->findData(page ? int(*page) : -1));
    connect(codePage_, &QComboBox::activated, this, [this](int index) {
        const int chosen = codePage_->itemData(index).toInt();
        record_.chooseCodePage(chosen < 0 ? std::nullopt
                                          : std::optional(static_cast<comtrade::CodePage>(chosen)));
    });
    row->addWidget(codePage_);

    const bool hasStatus = !record_.session().source().config.status.empty();
    row->addSpacing(12);
    auto* statusLabel = new QLabel(QStringLiteral("Status:"), this);
    row->addWidget(statusLabel);
    auto* statusFilter = new QLineEdit(this);
    statusFilter->setObjectName(QStringLiteral("statusFilter"));
    statusFilter->setPlaceholderText(QStringLiteral("names or patterns: TRP, 52*"));
    statusFilter->setToolTip(
        QStringLiteral("The status channels listed: names, or parts of names, parted by "
                       "commas; * and ? match any characters and any one character"));
    statusFilter->setClearButtonEnabled(true);
    row->addWidget(statusFilter);
    auto* allStatus = new QCheckBox(QStringLiteral("Unchanging too"), this);
    allStatus->setObjectName(QStringLiteral("allStatus"));
    row->addWidget(allStatus);
    const auto refilter = [this, statusFilter, allStatus] {
        record_.filterStatus(statusFilter->text(), allStatus->isChecked());
    };
    connect(statusFilter, &QLineEdit::textChanged, this, refilter);
    connect(allStatus, &QCheckBox::toggled, this, refilter);
    for (QWidget* widget : {static_cast<QWidget*>(statusLabel), static_cast<QWidget*>(statusFilter),
                            static_cast<QWidget*>(allStatus)}) {
        widget->setVisible(hasStatus);
    }
    row->addStretch(1);
    rows->addLayout(row);

    fillGroups();
    showSettings();
    connect(&record_, &RecordView::groupsChanged, this, &SettingsBar::fillGroups);
    connect(&record_, &RecordView::estimatesChanged, this, &SettingsBar::showSettings);
    connect(&record_, &RecordView::eventsChanged, this, &SettingsBar::showSettings);
    connect(&record_, &RecordView::originChanged, this, &SettingsBar::showSettings);
    connect(&record_, &RecordView::groupChosen, group_, &QComboBox::setCurrentIndex);
}

void SettingsBar::fillGroups() {
    const QSignalBlocker quiet(group_);
    group_->clear();
    const recording::RecordingSession& session = record_.session();
    for (const recording::ChannelGroup& group : session.groups()) {
        group_->addItem(groupLabel(group, session.source().config));
    }
    group_->setCurrentIndex(record_.chosenGroup());
    group_->setEnabled(!session.groups().empty());
}

void SettingsBar::showSettings() {
    const recording::RecordingSession& session = record_.session();
    filter_->setCurrentIndex(filter_->findData(int(session.filter())));
    basis_->setCurrentIndex(basis_->findData(int(session.basis())));
    rotation_->setCurrentIndex(rotation_->findData(int(session.rotation())));
    {
        const QSignalBlocker quiet(rmsScaled_);
        rmsScaled_->setChecked(session.rmsScaled());
    }
    timeOrigin_->setCurrentIndex(record_.countsFromTrigger() ? 1 : 0);
    const std::optional<double> given = session.givenFrequency();
    frequency_->setText(given ? locale().toString(*given, 'g', 10) : QString());
    timeOrigin_->setEnabled(record_.events().events().triggerSeconds.has_value());
}

}  // namespace trivane::app
