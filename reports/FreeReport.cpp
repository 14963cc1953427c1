#include "FreeReport.h"

#include "core/DataModule.h"
#include "core/ReceiptPrinter.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

Report *FreeReport::load(const QString &fileName)
{
    Report &report = *DataModule1->receiptPrinter().frReportFree;
    const QString path = DataModule1->programFolder().path(QStringLiteral("Report/") + fileName);
    try {
        if (report.loadFromFile(path))
            return &report;
        Dialogs::showMessage(QStringLiteral("报表模板不存在：") + fileName);
    } catch (const ReportError &e) {
        Dialogs::error(QStringLiteral("报表模板无法读取：") + e.message());
    }
    return nullptr;
}
