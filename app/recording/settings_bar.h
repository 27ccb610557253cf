// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace trivane::app {

class RecordView;

/// The settings of a record's view above its panes: the group, the filter,
/// the values and their scaling, where times count from, the rotation, the
/// code page of the record's text and which status channels are listed. Each control sets the view,
/// and shows what the view holds after the change (a record may refuse one).
class SettingsBar : public QWidget {
    Q_OBJECT
public:
    SettingsBar(RecordView& record, QWidget* parent);

private:
    void fillGroups();
    void showSettings();

    RecordView& record_;
    QComboBox* group_;
    QComboBox* filter_;
    QComboBox* basis_;
    QCheckBox* rmsScaled_;
    QComboBox* timeOrigin_;
    QComboBox* rotation_;
    QComboBox* codePage_;
    QLineEdit* frequency_;
};

}  // namespace trivane::app
