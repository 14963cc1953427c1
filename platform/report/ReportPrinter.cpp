#include "ReportPrinter.h"

#include <QApplication>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QShortcut>

#include "PdfTextMap.h"
#include "platform/base/PrivateFile.h"
#include "platform/ui/Dialogs.h"

namespace ReportPrinter {

namespace {

Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

QPageLayout pageLayout(const LaidOutPage &page)
{
    // Paper sizes are named upright; a wide page is upright paper turned.
    const bool wide = page.width > page.height;
    const QSizeF upright = wide ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    const QPageSize size(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const auto orientation = wide ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

template<typename Device>
void paintAll(const PageModel &model, Device *device)
{
    QPainter painter;
    for (int i = 0; i < model.pages.size(); ++i) {
        const LaidOutPage &page = model.pages[i];
        device->setPageLayout(pageLayout(page));
        if (i == 0) {
            if (!painter.begin(device))
                throw ReportError(QStringLiteral("打印机无法开始打印"));
        } else if (!device->newPage()) {
            throw ReportError(QStringLiteral("打印机无法换页"));
        }
        paintPage(page, painter, device->resolution());
    }
    if (painter.isActive() && !painter.end())
        throw ReportError(QStringLiteral("打印机未能完成打印"));
}

}

void paintPage(const LaidOutPage &page, QPainter &painter, double dpi)
{
    const double s = dpi / 25.4;   // device dots per millimetre
    auto device = [s](const QRectF &mm) { return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s); };
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PageItem &item : page.items) {
        const QRectF r = device(item.rect);
        QPen pen(Qt::black);
        pen.setWidthF(qMax(item.width * s, 1.0));
        switch (item.kind) {
        case ReportObjectKind::Text: {
            painter.save();
            painter.setFont(reportFont(item));
            painter.setPen(Qt::black);
            if (item.frame) {
                QPen frame(Qt::black);
                frame.setWidthF(qMax(0.2 * s, 1.0));
                painter.setPen(frame);
                painter.drawRect(r);
                painter.setPen(Qt::black);
            }
            painter.setClipRect(r.adjusted(-1, -1, 1, 1));
            const QRectF inner = item.frame ? r.adjusted(0.5 * s, 0, -0.5 * s, 0) : r;
            painter.drawText(inner, int(item.align) | (item.wrap ? Qt::TextWordWrap : 0), item.text);
            painter.restore();
            break;
        }
        case ReportObjectKind::Line:
            if (item.dash)
                pen.setDashPattern({4, 3});
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportObjectKind::Rect:
            painter.setPen(pen);
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case ReportObjectKind::Picture: {
            const QSizeF fitted = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.x() + (r.width() - fitted.width()) / 2, r.y() + (r.height() - fitted.height()) / 2,
                                fitted.width(), fitted.height());
            painter.drawImage(target, item.image);
            break;
        }
        }
    }
}

void paint(const PageModel &model, QPrinter *printer)
{
    // A print to a file ("打印到文件" in the print dialog, from the preview or
    // anywhere else) is written as every PDF of ours is: searchable and
    // private. The preview draws on a printer of its own kind, never a file.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()
        && printer->paintEngine()->type() == QPaintEngine::Pdf) {
        writePdf(model, printer->outputFileName(), printer->docName());
        return;
    }
    printer->setFullPage(true);
    paintAll(model, printer);
}

void writePdf(const PageModel &model, const QString &fileName, const QString &title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("QUOM"));
        if (model.pages.isEmpty()) {
            // Still a valid document: one blank page of a receipt's width.
            LaidOutPage blank;
            blank.width = 80;
            blank.height = 100;
            PageModel one;
            one.pages << blank;
            paintAll(one, &writer);
        } else {
            paintAll(model, &writer);
        }
    }
    const QByteArray pdf = PdfTextMap::readAs(buffer.data(), PdfTextMap::printedIn(model));
    // Receipts and reports name customers and their money: like the
    // database and the grid exports, readable by the program's account alone.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(PrivateFile::OwnerOnly)
        || file.write(pdf) != pdf.size() || !file.commit())
        throw ReportError(QStringLiteral("无法写入文件：%1").arg(fileName));
}

Handler setHandler(Handler handler)
{
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

void print(const PageModel &model, const PrintJob &job)
{
    if (currentHandler()) {
        currentHandler()(model, job);
        return;
    }
    if (model.pages.isEmpty())
        return;
    if (QPrinterInfo::defaultPrinter().isNull())
        throw ReportError(QStringLiteral("没有可用的打印机，请在系统中设置默认打印机"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(job.documentName);
    printer.setCopyCount(qMax(1, job.copies));
    printer.setCollateCopies(job.collate);
    paint(model, &printer);
    if (printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("打印机报告错误"));
}

int preview(const PageModel &model, const QString &title, QWidget *parent)
{
    // The window worked in: a question box closed just before may leave no
    // window active for a moment, and the modal window under it is that one.
    QWidget *owner = parent ? parent->window() : QApplication::activeModalWidget();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("预览") : title);
    dialog.resize(900, 700);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&model](QPrinter *target) {
        try {
            paint(model, target);
        } catch (const ReportError &e) {
            Dialogs::error(QStringLiteral("报表打印失败：") + e.message());
        }
    });
    // Worked by keys alone: Ctrl+P prints what is shown on the default
    // printer, as a print without the preview does, and Esc closes.
    auto *printNow = new QShortcut(QKeySequence::Print, &dialog);
    QObject::connect(printNow, &QShortcut::activated, &dialog, [&dialog, &model, title] {
        try {
            print(model, {title, 1, false});
        } catch (const ReportError &e) {
            Dialogs::error(QStringLiteral("报表打印失败：") + e.message());
            return;
        }
        dialog.accept();
    });
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), &dialog);
    QObject::connect(close, &QShortcut::activated, &dialog, &QDialog::reject);
    const int result = Dialogs::execModal(&dialog);
    // Where no window manager hands the keyboard back, the window worked in
    // takes it again instead of leaving it to no window until clicked.
    if (owner && owner->isVisible())
        owner->activateWindow();
    return result;
}

}
