// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QMenu;
class QPagedPaintDevice;
class QWidget;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// Draws `view` as it is on screen onto the first page of `device`, under
/// `title`, scaled to fit the page with its proportions kept.
void paintViewOnPage(QWidget& view, QPagedPaintDevice& device, const QString& title);

/// Writes `view` as a one-page PDF to `path`; an empty text, or why not.
QString writeViewPdf(QWidget& view, const QString& path, const QString& title);

/// Where a view is printed. Windows take one so that tests can see the
/// request instead of a print dialog.
class ViewPrinter {
public:
    virtual ~ViewPrinter() = default;
    /// Asks which printer, modal to `view`, then prints it; false where the
    /// user cancelled or the printer failed.
    virtual bool print(QWidget& view, const QString& title) = 0;
    /// Why the last print failed; empty where it printed or was cancelled.
    virtual QString failure() const { return {}; }
};

/// The system's print dialog and printers.
std::unique_ptr<ViewPrinter> systemViewPrinter();

/// Print and Save as PDF of a window, added to one of its menus.
class ViewOutput : public QObject {
    Q_OBJECT
public:
    ViewOutput(QMenu& menu, QWidget& view, platform::Desktop& desktop, QString title,
               QString suggestedPdf);

    void setPrinter(ViewPrinter& printer) { printer_ = &printer; }

    /// Prints the view through the printer.
    bool print();
    /// Asks where, then writes the view as PDF; says why where it cannot.
    void savePdf();

private:
    QWidget& view_;
    platform::Desktop& desktop_;
    QString title_;
    QString suggestedPdf_;
    std::unique_ptr<ViewPrinter> systemPrinter_;
    ViewPrinter* printer_;
};

}  // namespace trivane::app
