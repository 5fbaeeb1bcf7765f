/*
 * Carries out the print preview and the spreadsheet export of a DeskReport. preview sets up a
 * high-resolution printer with the report's page layout and lets the preview dialog repaint the
 * report on demand through paintReport. It also adds a save-as-PDF action. exportSpreadsheet asks
 * for a file, writes it with writeXlsx and opens it on the desktop. Both suggest a file named
 * after the report title in the home directory, and both add the extension when the operator left
 * it off.
 */
#include "ReportActions.h"

#include "FileChooser.h"
#include "Guarded.h"
#include "Modal.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "reports/DeskReports.h"
#include "reports/ReportPainter.h"

#include <QAction>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
// Characters that file systems refuse become underscores: for example, the title "Rooms 1/2" gives
// "Rooms 1_2.pdf" in the home folder.
QString suggestedFile(const DeskReport& report, const QString& extension)
{
    QString name = report.title;
    for (QChar& c : name)
        if (u"/\\:*?\"<>|"_s.contains(c))
            c = u'_';
    return QDir::home().filePath(name + extension);
}

// The check ignores case: "a.PDF" stays as it is, "a" becomes "a.pdf" and "a.txt" becomes
// "a.txt.pdf".
QString withExtension(QString path, const QString& extension)
{
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    return path;
}
} // namespace

void ReportActions::preview(TDm& dm, const DeskReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report.layout.pageLayout());
    printer.setDocName(report.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(u"ReportPreview"_s);
    dialog.setWindowTitle(report.title);
    // The preview may ask for painting many times, for example on a zoom or page change; each time
    // the whole report is painted again on the printer it passes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter* target) {
        paintReport(*target, report.layout, report.table, report.datePattern);
    });

    QAction* savePdf = new QAction(dm.text(TextKey{"bitbtn", "SavePdf"}), &dialog);
    savePdf->setObjectName(u"SavePdf"_s);
    QObject::connect(savePdf, &QAction::triggered, &dialog, [&dm, &report, &dialog] {
        guarded(dm, [&] {
            const QString chosen = FileChooser::saveFile(&dialog, dm.text(TextKey{"bitbtn", "SavePdf"}),
                                                         suggestedFile(report, u".pdf"_s), u"PDF (*.pdf)"_s);
            // An empty path means the operator cancelled, and nothing is written.
            if (chosen.isEmpty())
                return;
            writePdf(dm, report, withExtension(chosen, u".pdf"_s));
        });
    });
    // The action goes on the preview's toolbar when there is one; otherwise it is added to the
    // dialog itself.
    if (QToolBar* tools = dialog.findChild<QToolBar*>())
        tools->addAction(savePdf);
    else
        dialog.addAction(savePdf);
    Modal::exec(dialog);
}

void ReportActions::exportSpreadsheet(TDm& dm, const DeskReport& report, QWidget* parent)
{
    const QString chosen = FileChooser::saveFile(parent, dm.text(TextKey{"bitbtn", "bitbtn14"}),
                                                 suggestedFile(report, u".xlsx"_s), u"Excel (*.xlsx)"_s);
    if (chosen.isEmpty())
        return;
    const QString path = withExtension(chosen, u".xlsx"_s);
    writeXlsx(dm, report, path);
    // The file is written before it is opened, so it stays even when no application can open it;
    // the message shows its path with native separators.
    if (!Desktop::openFile(path))
        dm.messages().show(
            u"Hint"_s, MessageIcon::Information,
            dm.text(TextKey{"Message", "MsgExportNotOpened"}).arg(QDir::toNativeSeparators(path)));
}
