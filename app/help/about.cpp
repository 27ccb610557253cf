// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/help/about.h"

#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QTextDocument>
#include <QTextOption>

TAboutBox* AboutBox = nullptr;

namespace trivane::app {

QPixmap aboutPicture(qreal devicePixelRatio) {
    // A screen of twice the density or more gets the picture drawn at twice
    // the pixels, so that it stays sharp; it keeps its size on the box.
    const bool dense = devicePixelRatio >= 1.5;
    // Named as JPEG so that Qt's libjpeg reader decodes it without sniffing.
    QImageReader reader(
        dense ? QStringLiteral(":/trivane/about@2x.jpg") : QStringLiteral(":/trivane/about.jpg"),
        QByteArrayLiteral("jpeg"));
    QPixmap picture = QPixmap::fromImage(reader.read());
    picture.setDevicePixelRatio(dense ? 2.0 : 1.0);
    return picture;
}

}  // namespace trivane::app

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setupUi(this);

    // Designed in 8-point type at 96 dpi: 11 pixels on any screen.
    QFont boxFont = font();
    boxFont.setPixelSize(11);
    setFont(boxFont);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/trivane/icons/trivane-32.png")));
    // The notice is there to be read and copied, not edited.
    disclamer->setReadOnly(true);
    setFixedSize(374, 323);

    Image1->setPixmap(trivane::app::aboutPicture(devicePixelRatioF()));

    QTextOption centred = disclamer->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    disclamer->document()->setDefaultTextOption(centred);
    // The first line only just fits the memo's width; the default margin of
    // four pixels would wrap it and push the address out of sight.
    disclamer->document()->setDocumentMargin(1);
    QPalette memoPalette = disclamer->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
    disclamer->setPalette(memoPalette);

    // The designed text is a placeholder; the box shows the project's version.
    Version->setText(QStringLiteral("Version " TRIVANE_VERSION_SHORT));
    for (QLabel* label : {ProductName, Version, Copyright, Label1}) {
        label->adjustSize();
    }

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    OKButton->setFocus();
}
