#pragma once

#include <QDir>
#include <QFile>
#include <vector>

#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportTemplate.h"

// The shipped templates laid into a program folder and loaded by the run's
// receipt printer; what a bill window prints is kept here instead of going
// to a printer, or fails as a printer that is not ready would.
class ReceiptCapture
{
public:
    struct Printed
    {
        PageModel model;
        int copies = 0;
    };

    explicit ReceiptCapture(const QString &programFolder)
    {
        const QString target = QDir(programFolder).filePath(QStringLiteral("Report"));
        QDir().mkpath(target);
        const QDir source(QStringLiteral(QUOM_RESOURCES_DIR "/Report"));
        for (const QString &name : source.entryList({QStringLiteral("*.frf")}, QDir::Files))
            QFile::copy(source.filePath(name), QDir(target).filePath(name));
        DataModule1->receiptPrinter().LoadReceiptTemplates();
        m_previous = ReportPrinter::setHandler([this](const PageModel &m, const ReportPrinter::PrintJob &job) {
            if (fails)
                throw ReportError(QStringLiteral("打印机未就绪"));
            printed.push_back({m, job.copies});
        });
    }
    ~ReceiptCapture() { ReportPrinter::setHandler(m_previous); }
    ReceiptCapture(const ReceiptCapture &) = delete;
    ReceiptCapture &operator=(const ReceiptCapture &) = delete;

    // The texts of a page's objects of that name.
    static QStringList texts(const PageModel &model, const char *name)
    {
        QStringList out;
        for (const PageItem *item : model.named(QString::fromUtf8(name)))
            out << item->text;
        return out;
    }

    std::vector<Printed> printed;
    bool fails = false;

private:
    ReportPrinter::Handler m_previous;
};
