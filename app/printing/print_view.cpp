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

/// Asks which printer, modal to `owner`, then has `paint` draw `report` on
/// it, at the screen's resolution as the report asks. 1 printed, 0
/// cancelled, -1 the printer failed.
Q_DECL_EXPORT int trivane_print_report(QWidget* owner, const QString* title, const void* report,
                                       int (*paint)(const void*, QPagedPaintDevice&)) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setDocName(*title);
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    paint(report, printer);
    return printer.printerState() == QPrinter::Error ? -1 : 1;
}
}
