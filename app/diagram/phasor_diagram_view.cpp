// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diagram/phasor_diagram_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <optional>

#include "app/diagram/drawing_painter.h"
#include "platform/result_format.h"

namespace trivane::app {
namespace {

QString figuresHtml(const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const bool heading = r == 0 || c == 0;
            html += QStringLiteral("<%1 align=\"%2\" style=\"padding: 0 8px\">%3</%1>")
                        .arg(heading ? QStringLiteral("th") : QStringLiteral("td"),
                             c == 0 ? QStringLiteral("left") : QStringLiteral("right"),
                             rows[r][c].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace

// Lays the diagram out for the widget's area and the window's text size,
// again only when either changes: a cursor that moves costs one layout and
// one painting per frame the screen shows.
class PhasorDiagramView::Picture : public QWidget {
public:
    explicit Picture(QWidget* parent) : QWidget(parent), floor_(520, 240) {
        setMinimumSize(floor_);
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
        setPalette(white);
    }

    void setDiagram(std::optional<DiagramSet> set, const QString& blank) {
        set_ = std::move(set);
        blank_ = blank;
        laidOut_.reset();
        fitMinimum();
        update();
    }

    void setFloor(QSize size) {
        floor_ = size;
        fitMinimum();
    }

    const std::optional<DiagramSet>& set() const { return set_; }

    // The file page's proportions at `width`, or taller where the text at
    // the window's size needs it.
    int comfortableHeight(int width) const {
        if (!set_) {
            return floor_.height();
        }
        const Drawing page = phasorDiagram(*set_);
        const double proportional = width * page.height / page.width;
        const double needed = smallestRoom(*set_, textSize(), width).height;
        return std::max(floor_.height(), qCeil(std::max(proportional, needed)));
    }

    const std::optional<Drawing>& drawing() const {
        const QSize at = size();
        const double text = textSize();
        if (set_ && (!laidOut_ || laidOutAt_ != at || laidOutText_ != text)) {
            laidOut_ = phasorDiagram(*set_, {double(at.width()), double(at.height()), text});
            laidOutAt_ = at;
            laidOutText_ = text;
        }
        return laidOut_;
    }

    QImage picture() const {
        const std::optional<Drawing>& shown = drawing();
        return shown ? drawingImage(*shown, size()) : QImage();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        const std::optional<Drawing>& shown = drawing();
        if (!shown) {
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, blank_);
            return;
        }
        paintDrawing(painter, *shown, QRectF(rect()));
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        fitMinimum();
    }

    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            fitMinimum();
        }
    }

private:
    double textSize() const { return fontInfo().pixelSize(); }

    // As tall as the diagram needs at the width it is given, so that a short
    // side scrolls rather than shrinking the text below the window's.
    void fitMinimum() {
        QSize needed = floor_;
        if (set_) {
            const double narrowest = smallestRoom(*set_, textSize()).width;
            const double tall = smallestRoom(*set_, textSize(), width()).height;
            needed = needed.expandedTo(QSize(qCeil(narrowest), qCeil(tall)));
        }
        if (needed != minimumSize()) {
            setMinimumSize(needed);
        }
    }

    QSize floor_;
    std::optional<DiagramSet> set_;
    QString blank_;
    mutable std::optional<Drawing> laidOut_;
    mutable QSize laidOutAt_;
    mutable double laidOutText_ = 0.0;
};

PhasorDiagramView::PhasorDiagramView(QWidget* parent)
    : QWidget(parent), picture_(new Picture(this)), figures_(new QLabel(this)) {
    figures_->setTextFormat(Qt::RichText);
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    figures_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_, 1);
    layout->addWidget(figures_);
}

void PhasorDiagramView::showDiagram(DiagramSet set, const QList<QStringList>& figures) {
    set.decimalPoint = platform::decimalSeparatorUtf8();
    picture_->setDiagram(std::move(set), QString());
    figures_->setText(figuresHtml(figures));
}

void PhasorDiagramView::clearDiagram(const QString& why) {
    picture_->setDiagram(std::nullopt, why);
    figures_->clear();
}

int PhasorDiagramView::comfortableHeight(int width) const {
    return picture_->comfortableHeight(width) + layout()->spacing() + figures_->sizeHint().height();
}

void PhasorDiagramView::setMinimumPictureSize(QSize size) {
    picture_->setFloor(size);
}

QWidget* PhasorDiagramView::figuresWidget() const {
    return figures_;
}

QByteArray PhasorDiagramView::svg() const {
    const std::optional<DiagramSet>& set = picture_->set();
    return set ? QByteArray::fromStdString(phasorDiagramSvg(*set)) : QByteArray();
}

QImage PhasorDiagramView::picture() const {
    return picture_->picture();
}

Drawing PhasorDiagramView::shownDrawing() const {
    const std::optional<Drawing>& shown = picture_->drawing();
    return shown ? *shown : Drawing{};
}

QRectF PhasorDiagramView::shownPage() const {
    const Drawing shown = shownDrawing();
    return fittedPage(shown.width, shown.height, QRectF(picture_->rect()));
}

QString PhasorDiagramView::figuresText() const {
    return figures_->text();
}

}  // namespace trivane::app
