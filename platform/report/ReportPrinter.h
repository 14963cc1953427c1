#pragma once

#include <QString>
#include <functional>

#include "ReportLayout.h"

class QPainter;
class QPrinter;
class QWidget;

// Paints laid-out pages: on the system's printer through its print service,
// into a PDF file, or in the preview.
namespace ReportPrinter {

struct PrintJob
{
    QString documentName;
    int copies = 1;
    bool collate = false;
};

// Paints every page on the printer, each page at its own paper size.
// Throws ReportError when the printer cannot be started.
void paint(const PageModel &model, QPrinter *printer);
// Paints one page on a painter whose device has the given resolution (dots per inch).
void paintPage(const LaidOutPage &page, QPainter &painter, double dpi);
// Writes the pages into a PDF file. Throws ReportError.
void writePdf(const PageModel &model, const QString &fileName, const QString &title = QString());

// Where prints go: the system's default printer unless a handler is installed
// (tests print into a list or a PDF file instead). Returns the previous one.
using Handler = std::function<void(const PageModel &, const PrintJob &)>;
Handler setHandler(Handler handler);
// Prints without a dialog. A report without pages prints nothing.
// Throws ReportError (no printer, the printer refused the job).
void print(const PageModel &model, const PrintJob &job);

// The preview window; printing from there uses the preview's own print command.
int preview(const PageModel &model, const QString &title, QWidget *parent = nullptr);

}
