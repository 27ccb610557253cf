// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class TGUI_F;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class RecordView;

/// What the figures at the cursor are taken on to, as buttons under them:
/// the calculator, the clipboard, a file. Says why where it cannot, in a
/// message box of the window it is in.
class FigureActions : public QWidget {
    Q_OBJECT
public:
    FigureActions(RecordView& record, TGUI_F& calculator, platform::Desktop& desktop,
                  QWidget* parent);

    /// Writes the cursor's phasors of the chosen group into the calculator
    /// and runs Calculate, or says why not and changes nothing.
    void useInCalculator();
    /// Puts every group's figures at the cursor on the clipboard as cells
    /// and as HTML tables, with their context, the measures between the
    /// cursors, the status changes and what happened in the record.
    void copyFigures();
    /// Asks where and what, then writes it: the table of windows a cycle,
    /// half a cycle or a sample apart, the samples between the cursors or
    /// the status changes as CSV; the summary of what happened, or the
    /// figures at the cursor as Copy gives them, as text.
    void exportTable();

private:
    void reportFailure(const QString& caption, const QString& text);
    void enableCopy();

    RecordView& record_;
    QPointer<TGUI_F> calculator_;
    platform::Desktop& desktop_;
    QPushButton* copy_;
};

}  // namespace trivane::app
