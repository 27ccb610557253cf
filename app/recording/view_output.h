// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <memory>

class QMenu;
class QPagedPaintDevice;
class QWidget;

namespace trivane::platform {
class Desktop;
}

namespace trivane::app {

/// What Print and Save as PDF put on paper: pages laid out for whatever
/// page the device has, drawn at its resolution.
class PagedReport {
public:
    virtual ~PagedReport() = default;
    /// Draws every page on `device`, which is at the screen's resolution
    /// so that the window's texts keep their size; returns the pages drawn.
    virtual int paint(QPagedPaintDevice& device) const = 0;
};

/// The paper a report is saved on: A4 or Letter, upright or across.
struct PaperChoice {
    QString name;  ///< "A4 portrait", as the file dialog offers it
    QPageLayout layout;
};

/// The four papers, the one `remembered` names (else the one the user's
/// country uses) first.
std::vector<PaperChoice> paperChoices(const QString& remembered);

/// Writes `report` as PDF to `path` on `layout`'s page, at `dpi`; an empty
/// text, or why not.
QString writeReportPdf(const PagedReport& report, const QPageLayout& layout, int dpi,
                       const QString& path, const QString& title);

/// Where a report is printed. Windows take one so that tests can see the
/// request instead of a print dialog.
class ViewPrinter {
public:
    virtual ~ViewPrinter() = default;
    /// Asks which printer, modal to `owner`, then prints `report` on it;
    /// false where the user cancelled or the printer failed.
    virtual bool print(QWidget& owner, const PagedReport& report, const QString& title) = 0;
    /// Why the last print failed, in words; empty where it printed or was
    /// cancelled.
    virtual QString failure() const { return {}; }
};

/// The system's print dialog and printers, from the printing module beside
/// the program.
std::unique_ptr<ViewPrinter> systemViewPrinter();

/// Print and Save as PDF of a window's report, added to one of its menus.
class ViewOutput : public QObject {
    Q_OBJECT
public:
    /// `report` must outlive this object.
    ViewOutput(QMenu& menu, QWidget& owner, const PagedReport& report, platform::Desktop& desktop,
               QString title, QString suggestedPdf);

    void setPrinter(ViewPrinter& printer) { printer_ = &printer; }

    /// Prints the report through the printer.
    bool print();
    /// Asks where and on which paper, then writes the report as PDF; says
    /// why where it cannot.
    void savePdf();

private:
    QWidget& owner_;
    const PagedReport& report_;
    platform::Desktop& desktop_;
    QString title_;
    QString suggestedPdf_;
    std::unique_ptr<ViewPrinter> systemPrinter_;
    ViewPrinter* printer_;
};

}  // namespace trivane::app
