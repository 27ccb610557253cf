// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/about.h"

#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QTextDocument>
#include <QTextOption>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setupUi(this);

    // Designed in 8-point type at 96 dpi: 11 pixels on any screen.
    QFont boxFont = font();
    boxFont.setPixelSize(11);
    setFont(boxFont);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/trivane/icons/trivane-32.png")));
    setFixedSize(374, 323);

    // Named as JPEG so that Qt's libjpeg reader decodes it without sniffing.
    QImageReader pictureReader(QStringLiteral(":/trivane/about.jpg"), QByteArrayLiteral("jpeg"));
    Image1->setPixmap(QPixmap::fromImage(pictureReader.read()));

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
