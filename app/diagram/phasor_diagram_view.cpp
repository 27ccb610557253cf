// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diagram/phasor_diagram_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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

Drawing windowDiagram(DiagramSet set) {
    set.decimalPoint = platform::decimalSeparatorUtf8();
    return phasorDiagram(set);
}

// Paints the diagram straight from its shapes at the widget's size: a
// cursor that moves costs one painting per frame the screen shows.
class PhasorDiagramView::Picture : public QWidget {
public:
    explicit Picture(QWidget* parent) : QWidget(parent) {
        setMinimumSize(520, 240);
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, QColor(0x55, 0x55, 0x55));
        setPalette(white);
    }

    void setDiagram(std::optional<Drawing> diagram, const QString& blank) {
        diagram_ = std::move(diagram);
        blank_ = blank;
        update();
    }

    const std::optional<Drawing>& diagram() const { return diagram_; }

    QImage picture() const { return diagram_ ? drawingImage(*diagram_, size()) : QImage(); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        if (!diagram_) {
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, blank_);
            return;
        }
        paintDrawing(painter, *diagram_, QRectF(rect()));
    }

private:
    std::optional<Drawing> diagram_;
    QString blank_;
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

void PhasorDiagramView::showDiagram(Drawing diagram, const QList<QStringList>& figures) {
    picture_->setDiagram(std::move(diagram), QString());
    figures_->setText(figuresHtml(figures));
}

void PhasorDiagramView::clearDiagram(const QString& why) {
    picture_->setDiagram(std::nullopt, why);
    figures_->clear();
}

void PhasorDiagramView::setMinimumPictureSize(QSize size) {
    picture_->setMinimumSize(size);
}

QByteArray PhasorDiagramView::svg() const {
    const std::optional<Drawing>& diagram = picture_->diagram();
    return diagram ? QByteArray::fromStdString(svgOf(*diagram)) : QByteArray();
}

QImage PhasorDiagramView::picture() const {
    return picture_->picture();
}

QString PhasorDiagramView::figuresText() const {
    return figures_->text();
}

}  // namespace trivane::app
