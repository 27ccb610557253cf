// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace trivane::app {

/// A page whose inline SVG drawings are replaced by images that refer to
/// them, for a viewer that renders images but not inline SVG.
struct PageWithFigures {
    QString html;
    QStringList figures;  ///< each drawing's SVG text, in page order
};

/// The URL scheme of the images that stand for the drawings.
inline constexpr const char* kFigureScheme = "trivane-figure";

/// Replaces each `<svg>…</svg>` of `html` by an `<img>` of the same size
/// whose source is `trivane-figure:N`, N counting from 0; its title becomes
/// the image's alternative text.
PageWithFigures takeInlineFigures(const QString& html);

/// The drawing's size as its width and height attributes give it, or an
/// invalid size where they do not.
QSize figureSize(const QString& svg);

}  // namespace trivane::app
