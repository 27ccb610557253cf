// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recording/pane_column.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "app/recording/gripped_splitter.h"
#include "app/recording/pane_set.h"
#include "app/recording/time_axis.h"

namespace trivane::app {

void dropPane(QWidget* pane) {
    pane->hide();
    pane->setParent(nullptr);
    pane->deleteLater();
}

/// The seam under a pane; dragging it makes the pane above taller or shorter.
class PaneColumn::Grip : public QWidget {
public:
    Grip(PaneColumn& column, QWidget& pane, QWidget* parent)
        : QWidget(parent), column_(column), pane_(&pane) {
        setCursor(Qt::SplitVCursor);
        setObjectName(pane.objectName() + QStringLiteral("Grip"));
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        paintGrip(painter, *this, Qt::Vertical);
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressY_ = event->globalPosition().y();
        heightAtPress_ = pane_ ? pane_->height() : 0;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (pane_ && event->buttons().testFlag(Qt::LeftButton)) {
            column_.setPaneHeight(
                pane_, heightAtPress_ + static_cast<int>(event->globalPosition().y() - pressY_));
        }
    }

private:
    PaneColumn& column_;
    QPointer<QWidget> pane_;
    double pressY_ = 0.0;
    int heightAtPress_ = 0;
};

/// The panes and their grips, laid out by hand: each pane the height it
/// asks for, all stretched alike where the column is taller than they are.
class PaneColumn::Stack : public QWidget {
public:
    struct Entry {
        QPointer<QWidget> pane;
        Grip* grip;
        int height;  ///< as asked for or dragged to
    };

    explicit Stack(QWidget* parent) : QWidget(parent) {}

    std::vector<Entry> entries;

    /// Height of everything at the heights asked for.
    int askedHeight() const {
        int total = 0;
        for (const Entry& e : entries) {
            if (shows(e)) {
                total += e.height + e.grip->height();
            }
        }
        return total;
    }

    int widest() const {
        int widest = 0;
        for (const Entry& e : entries) {
            if (e.pane) {
                widest = std::max(widest, e.pane->minimumSizeHint().width());
            }
        }
        return widest;
    }

    static bool shows(const Entry& e) { return e.pane && !e.pane->isHidden(); }

    void layOut() {
        const int asked = askedHeight();
        int spare = std::max(0, height() - asked);
        int heights = 0;
        for (const Entry& e : entries) {
            heights += shows(e) ? e.height : 0;
        }
        int y = 0;
        for (const Entry& e : entries) {
            if (!shows(e)) {
                e.grip->hide();
                continue;
            }
            // A share of the spare room as large as the pane: all stretch alike.
            const int share =
                heights > 0 ? static_cast<int>(static_cast<long long>(spare) * e.height / heights)
                            : 0;
            spare -= share;
            heights -= e.height;
            e.pane->setGeometry(0, y, width(), e.height + share);
            y += e.height + share;
            e.grip->setGeometry(0, y, width(), e.grip->height());
            e.grip->show();
            y += e.grip->height();
        }
    }

protected:
    void resizeEvent(QResizeEvent* /*event*/) override { layOut(); }
};

PaneColumn::PaneColumn(TimeView& time, QWidget* parent)
    : QScrollArea(parent), stack_(new Stack(this)), axis_(new TimeAxis(time, this)) {
    setObjectName(QStringLiteral("paneColumn"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(stack_);
    // The panes scroll a pane's title at a time.
    verticalScrollBar()->setSingleStep(fontMetrics().lineSpacing() * 2);
    axis_->setObjectName(QStringLiteral("timeAxis"));
    setViewportMargins(0, 0, 0, axis_->sizeHint().height());
    viewport()->installEventFilter(this);
}

void PaneColumn::addPanes(PaneSet* set) {
    set->setParent(this);
    sets_.push_back(set);
    connect(set, &PaneSet::panesChanged, this, &PaneColumn::takePanes);
    takePanes();
}

std::vector<QWidget*> PaneColumn::panes() const {
    std::vector<QWidget*> all;
    for (const PaneSet* set : sets_) {
        const std::vector<QWidget*> panes = set->panes();
        all.insert(all.end(), panes.begin(), panes.end());
    }
    return all;
}

std::vector<QWidget*> PaneColumn::listedPanes() const {
    std::vector<QWidget*> listed;
    for (const PaneSet* set : sets_) {
        if (set->listed()) {
            const std::vector<QWidget*> panes = set->panes();
            listed.insert(listed.end(), panes.begin(), panes.end());
        }
    }
    return listed;
}

void PaneColumn::takePanes() {
    std::vector<Stack::Entry> before = std::move(stack_->entries);
    stack_->entries.clear();
    for (QWidget* pane : panes()) {
        const auto kept = std::find_if(before.begin(), before.end(),
                                       [pane](const Stack::Entry& e) { return e.pane == pane; });
        if (kept != before.end()) {
            stack_->entries.push_back(*kept);
            before.erase(kept);
            continue;
        }
        // New panes show, as tall as they ask, unless their set hid them.
        const bool hidden = pane->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                            pane->testAttribute(Qt::WA_WState_Hidden);
        pane->setParent(stack_);
        pane->installEventFilter(this);
        pane->setVisible(!hidden);
        auto* grip = new Grip(*this, *pane, stack_);
        grip->resize(grip->width(), gripWidth(*this));
        stack_->entries.push_back(
            {pane, grip, std::max(pane->sizeHint().height(), pane->minimumSizeHint().height())});
    }
    // Those a set no longer gives are out of sight until it gives them again.
    for (const Stack::Entry& gone : before) {
        if (gone.pane && gone.pane->parent() == stack_) {
            // Out of the column, it is out of sight; one its set hid stays so
            // when it is given again.
            gone.pane->removeEventFilter(this);
            gone.pane->setParent(nullptr);
        }
        delete gone.grip;
    }
    fitStack();
    emit panesChanged();
}

void PaneColumn::setPaneHeight(QWidget* pane, int height) {
    // What is shown now is what the user dragged from: every pane keeps the
    // height it has on screen, and only this one changes.
    for (Stack::Entry& e : stack_->entries) {
        if (Stack::shows(e)) {
            e.height = e.pane->height();
        }
    }
    for (Stack::Entry& e : stack_->entries) {
        if (e.pane == pane) {
            e.height = std::max(height, pane->minimumSizeHint().height());
        }
    }
    fitStack();
}

void PaneColumn::keyPressEvent(QKeyEvent* event) {
    // Up and Down scroll the panes; the keys that move the cursor (Left,
    // Right, Home, End, the pages) go on to the window.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->ignore();
}

QSize PaneColumn::minimumSizeHint() const {
    // As narrow as a pane can be and as short as one pane and the axis:
    // more scroll.
    int oneRow = 0;
    for (const Stack::Entry& e : stack_->entries) {
        if (Stack::shows(e)) {
            oneRow = e.pane->minimumSizeHint().height();
            break;
        }
    }
    return {std::max(stack_->widest(), axis_->minimumSizeHint().width()) +
                verticalScrollBar()->sizeHint().width(),
            oneRow + axis_->sizeHint().height()};
}

void PaneColumn::fitStack() {
    const QSize room = viewport()->size();
    stack_->resize(room.width(), std::max(room.height(), stack_->askedHeight()));
    stack_->layOut();
    updateGeometry();
}

void PaneColumn::placeAxis() {
    const QRect inside = viewport()->geometry();
    axis_->setGeometry(inside.left(), inside.bottom() + 1, inside.width(),
                       axis_->sizeHint().height());
}

bool PaneColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::Resize) {
        placeAxis();
        fitStack();
    } else if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        // Hidden from the View menu, or shown again.
        fitStack();
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace trivane::app
