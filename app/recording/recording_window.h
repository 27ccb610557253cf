// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

#include "recording/recording_session.h"

class QMenu;
class QMenuBar;
class TGUI_F;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

class GrippedSplitter;
class GroupDialog;
class LineDataDialog;
class PaneColumn;
class RatioDialog;
class RecordReport;
class RecordView;

/// One open record in a window of its own: panels that each observe the
/// record's view and draw themselves (the panes over the time axis, the
/// figures and diagram at the cursor, the texts in tabs beside them), laid
/// out here with the menus. The sizes the user drags the window's seams to
/// are remembered for the next record.
class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    RecordingWindow(std::unique_ptr<recording::RecordingSession> session, TGUI_F& calculator,
                    trivane::platform::Desktop& desktop, QWidget* parent = nullptr);
    ~RecordingWindow() override;

    RecordView& record() const { return *record_; }
    /// The window's one panel of type `Panel`.
    template <class Panel>
    Panel& panel() const {
        return *findChild<Panel*>();
    }
    const PaneColumn& panes() const { return *panes_; }

    /// The Record menu's questions, each a dialog that does not block.
    GroupDialog* editGroup();
    /// Null where every channel of the groups, and every one shown, has the
    /// ratio its record gives.
    RatioDialog* editRatios();
    LineDataDialog* editLine();
    /// What Print and Save as PDF put on paper.
    const RecordReport& report() const { return *report_; }

    /// The record read again in the code page remembered for its station,
    /// in a window that takes this one's place; null, having said why, where
    /// it cannot be read so.
    RecordingWindow* reopen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildSide(TGUI_F& calculator);
    void buildRecordMenu(QMenuBar& bar);
    void addStatusJumps(QMenu& menu);
    void listPanes();
    void reportFailure(const QString& caption, const QString& text);
    void sizeToScreen(QWidget& side);

    TGUI_F& calculator_;
    trivane::platform::Desktop& desktop_;
    RecordView* record_;
    std::unique_ptr<RecordReport> report_;
    PaneColumn* panes_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    GrippedSplitter* split_ = nullptr;
};

}  // namespace trivane::app
