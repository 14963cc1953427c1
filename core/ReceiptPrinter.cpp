/*
 * Keeps the receipt reports loaded and fills, adjusts, prints or previews them by a template
 * number from 1 to 10. All reports read the same four datasets through one shared source list, so
 * a bill is opened first, then texts and visibility are set on the chosen report, and then it is
 * printed. Opening another bill changes the data under every report, not just one.
 */
#include "ReceiptPrinter.h"

#include <QApplication>

#include "DataModule.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"

namespace {
// The position is the template number less one and must stay in step with the list in receipt():
// number 4 loads "Get.frf" into frReport4.
const char *const kReceiptFiles[] = {"Consume.frf", "PreGet.frf", "PreCheck.frf", "Get.frf",       "CP.frf",
                                     "CPQJ.frf",    "Send.frf",   "SIGN.frf",     "CHECKSIGN.frf", "GetAccount.frf"};
}

ReceiptPrinter::ReceiptPrinter(TDataModule1 &dataModule, QObject *parent) : QObject(parent), m_dataModule(dataModule)
{
    Connection *db = dataModule.ADOConnection1.get();
    ADOQuery1 = new Dataset(db, this);
    ADOQuery2 = new Dataset(db, this);
    ADOQuery3 = new Dataset(db, this);
    ADOQuery4 = new Dataset(db, this);
    m_data1 = std::make_unique<DatasetReportData>(ADOQuery1);
    m_data2 = std::make_unique<DatasetReportData>(ADOQuery2);
    m_data3 = std::make_unique<DatasetReportData>(ADOQuery3);
    m_data4 = std::make_unique<DatasetReportData>(ADOQuery4);
    m_sources.add(QStringLiteral("ADOQuery1"), m_data1.get());
    m_sources.add(QStringLiteral("ADOQuery2"), m_data2.get());
    m_sources.add(QStringLiteral("ADOQuery3"), m_data3.get());
    m_sources.add(QStringLiteral("ADOQuery4"), m_data4.get());
    // Each report holds the address of m_sources, so that list has to stay in place as long as the
    // reports do.
    for (auto *r : {&frReport1, &frReport2, &frReport3, &frReport4, &frReport5, &frReport6, &frReport7, &frReport8,
                    &frReport9, &frReport10, &frReportFree, &frReportDesign})
        *r = std::make_unique<Report>(&m_sources);
    // Comes after the loop above, because loading dereferences the reports it creates.
    LoadReceiptTemplates();
}

ReceiptPrinter::~ReceiptPrinter() = default;

Report *ReceiptPrinter::receipt(int templateNo) const
{
    const std::unique_ptr<Report> *reports[] = {&frReport1, &frReport2, &frReport3, &frReport4, &frReport5,
                                                &frReport6, &frReport7, &frReport8, &frReport9, &frReport10};
    // Callers rely on the null for a number out of range. frReportFree and frReportDesign have no
    // number and can't be reached here.
    if (templateNo < 1 || templateNo > 10)
        return nullptr;
    return reports[templateNo - 1]->get();
}

QString ReceiptPrinter::receiptFile(int templateNo)
{
    if (templateNo < 1 || templateNo > 10)
        return QString();
    return QString::fromLatin1(kReceiptFiles[templateNo - 1]);
}

void ReceiptPrinter::LoadReceiptTemplates()
{
    for (int t = 1; t <= 10; ++t) {
        const QString path = m_dataModule.programFolder().path(QStringLiteral("Report/") + receiptFile(t));
        // Caught per template, so one unreadable file doesn't keep the remaining ones from
        // loading.
        try {
            receipt(t)->loadFromFile(path);
        } catch (const ReportError &e) {
            // The report keeps what it held; the shop learns why its receipt did not change.
            Dialogs::error(QStringLiteral("报表模板无法读取：") + e.message());
        }
    }
}

void ReceiptPrinter::OpenReceipt(const QString &billNo, const ReceiptQuery &query)
{
    m_dataModule.OpenQuery(query.sql(), ADOQuery1, {billNo});
}

void ReceiptPrinter::SetReceiptText(int templateNo, const QString &objectName, const QString &text)
{
    // A number out of range is ignored without a message.
    if (Report *r = receipt(templateNo))
        r->content().setText(0, objectName, text);
}

void ReceiptPrinter::SetReceiptObjectVisible(int templateNo, const QString &objectName, bool visible)
{
    if (Report *r = receipt(templateNo))
        r->content().setVisible(0, objectName, visible);
}

bool ReceiptPrinter::PrintReceipt(int templateNo, int copies)
{
    Report *r = receipt(templateNo);
    if (!r)
        return false;
    // In preview mode the receipt is shown instead of printed, and copies plays no part.
    if (m_dataModule.Preview)
        return r->showReport(QApplication::activeWindow());
    return r->print(copies);
}

bool ReceiptPrinter::PreviewReceipt(int templateNo)
{
    Report *r = receipt(templateNo);
    // Shows the receipt whatever the Preview setting is; false for a number out of range.
    return r && r->showReport(QApplication::activeWindow());
}
