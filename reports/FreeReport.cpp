/*
 * Loads report templates from the program's Report folder and writes the period onto them. Callers
 * load first, then fill and show the report they get back.
 */
#include "FreeReport.h"

#include "ReportControls.h"
#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

Report *FreeReport::load(const QString &fileName)
{
    // One object serves every load, so callers must not delete it or keep it across another load.
    Report &report = *DataModule1->receiptPrinter().frReportFree;
    const QString path = DataModule1->programFolder().path(QStringLiteral("Report/") + fileName);
    try {
        if (report.loadFromFile(path))
            return &report;
        Dialogs::showMessage(QStringLiteral("报表模板不存在：") + fileName);
    } catch (const ReportError &e) {
        Dialogs::error(QStringLiteral("报表模板无法读取：") + e.message());
    }
    // Reached after either message, so callers just stop on null.
    return nullptr;
}

void FreeReport::showPeriod(Report &report, const QDateTime &from, const QDateTime &to)
{
    const QString period = QStringLiteral("期间：%1 -->> %2")
                               .arg(ReportControls::dateTimeText(from), ReportControls::dateTimeText(to));
    // Every page gets the text, hidden ones included.
    for (int p = 0; p < report.pageCount(); ++p)
        report.content().setText(p, QStringLiteral("Period"), period);
}
