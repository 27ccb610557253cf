// SPDX-License-Identifier: GPL-3.0-or-later
// The system's print dialog and printers, in a module of its own: Qt's print
// support is loaded when the user first prints, not with every window.

#include <QDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>
#include <QWidget>
#include <QtGlobal>

extern "C" {

/// Asks which printer, modal to `view`, then has `paint` draw the view on it.
/// 1 printed, 0 cancelled, -1 the printer failed.
Q_DECL_EXPORT int trivane_print_view(QWidget* view, const QString* title,
                                     void (*paint)(QWidget&, QPagedPaintDevice&, const QString&)) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(*title);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, view);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    paint(*view, printer, *title);
    return printer.printerState() == QPrinter::Error ? -1 : 1;
}
}
