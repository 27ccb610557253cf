// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/diagram/phasor_diagram_view.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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

QByteArray windowDiagramSvg(DiagramSet set) {
    set.decimalPoint = platform::decimalSeparatorUtf8();
    return QByteArray::fromStdString(phasorDiagramSvg(set));
}

QImage renderSvg(const QByteArray& svg, QSize area) {
    QBuffer buffer;
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    const QSize natural = reader.size();
    if (!natural.isValid() || area.isEmpty()) {
        return {};
    }
    const QSize fitted = natural.scaled(area, Qt::KeepAspectRatio);
    reader.setScaledSize(fitted);
    const QImage drawn = reader.read();
    if (drawn.isNull()) {
        return {};
    }
    QImage canvas(area, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2,
                      drawn);
    return canvas;
}

// Paints the diagram at its own size; drawn again only when it is painted
// after the size or the diagram changed, so a cursor that moves faster than
// the screen redraws costs one drawing per frame.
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

    void setSvg(const QByteArray& svg, const QString& blank) {
        svg_ = svg;
        blank_ = blank;
        cache_ = QImage();
        update();
    }

    QImage picture() const {
        if (cache_.size() != size()) {
            cache_ = svg_.isEmpty() ? QImage() : renderSvg(svg_, size());
        }
        return cache_;
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        if (svg_.isEmpty()) {
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, blank_);
            return;
        }
        const QImage drawn = picture();
        if (drawn.isNull()) {
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                             QStringLiteral("The diagram cannot be drawn: Qt's SVG image "
                                            "plugin is missing."));
            return;
        }
        painter.drawImage(0, 0, drawn);
    }

private:
    QByteArray svg_;
    QString blank_;
    mutable QImage cache_;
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

void PhasorDiagramView::showDiagram(const QByteArray& svg, const QList<QStringList>& figures) {
    svg_ = svg;
    picture_->setSvg(svg_, QString());
    figures_->setText(figuresHtml(figures));
}

void PhasorDiagramView::clearDiagram(const QString& why) {
    svg_.clear();
    picture_->setSvg(svg_, why);
    figures_->clear();
}

void PhasorDiagramView::setMinimumPictureSize(QSize size) {
    picture_->setMinimumSize(size);
}

QImage PhasorDiagramView::picture() const {
    return picture_->picture();
}

QString PhasorDiagramView::figuresText() const {
    return figures_->text();
}

}  // namespace trivane::app
