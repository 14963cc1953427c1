#pragma once

#include <QObject>
#include <memory>

#include "ReceiptQuery.h"
#include "platform/report/Report.h"

class Dataset;
class TDataModule1;

// The one receipt printer of the program: templates 1 to 10 from "Report",
// the free report of the report windows, the design report, and the datasets
// the templates read. Every bill window prints through it in three steps:
// OpenReceipt for its bill, SetReceiptText / SetReceiptObjectVisible on the
// first page, PrintReceipt. The data module owns the run's printer
// (TDataModule1::receiptPrinter()); the settings window only shows it.
class ReceiptPrinter : public QObject
{
    Q_OBJECT
public:
    // Loads the templates at once, as the program does at start-up.
    explicit ReceiptPrinter(TDataModule1 &dataModule, QObject *parent = nullptr);
    ~ReceiptPrinter() override;

    std::unique_ptr<Report> frReport1, frReport2, frReport3, frReport4, frReport5, frReport6, frReport7, frReport8,
        frReport9, frReport10;
    std::unique_ptr<Report> frReportFree;
    std::unique_ptr<Report> frReportDesign;
    Dataset *ADOQuery1;   // the receipt data of one bill
    Dataset *ADOQuery2;   // the report windows' scratch rows
    Dataset *ADOQuery3;   // their sums
    Dataset *ADOQuery4;   // the data of template 10

    // Templates 1 to 10 by number; nullptr outside.
    Report *receipt(int templateNo) const;
    static QString receiptFile(int templateNo);
    // Loads templates 1 to 10 from "Report". A file that is not there leaves
    // its report as it was (empty at start-up); one that cannot be read says why.
    void LoadReceiptTemplates();
    // Opens ADOQuery1 on one bill's receipt data.
    void OpenReceipt(const QString &billNo, const ReceiptQuery &query);
    // An object the template does not hold is passed over.
    void SetReceiptText(int templateNo, const QString &objectName, const QString &text);
    void SetReceiptObjectVisible(int templateNo, const QString &objectName, bool visible);
    // The preview when the Preview setting is on (copies unused), else that
    // many copies without a dialog. False when nothing came out (the reason
    // has been shown).
    bool PrintReceipt(int templateNo, int copies);
    bool PreviewReceipt(int templateNo);

private:
    TDataModule1 &m_dataModule;
    ReportSources m_sources;
    std::unique_ptr<DatasetReportData> m_data1, m_data2, m_data3, m_data4;
};
