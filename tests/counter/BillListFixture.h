/*
 * Prepares a store for tests that list bills and print their receipts. SetUp builds the base
 * store, copies the templates into its folder and only then asks for the printer; tests afterwards
 * fill the tables through add().
 */
#pragma once

#include <QDir>
#include <QFile>

#include "tests/core/BillStoreFixture.h"
#include "core/ReceiptPrinter.h"

// The bill tables, the shipped receipt templates and the run's receipt printer,
// with an operator logged in; writers for bills as the search lists them.
class BillListTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        BillStoreTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString reports = QDir(folder->path()).filePath(QStringLiteral("Report"));
        QDir().mkpath(reports);
        const QDir source(QStringLiteral(QUOM_RESOURCES_DIR "/Report"));
        // QFile::copy does not overwrite and returns false on failure, so a template that cannot
        // be copied ends the set-up here.
        for (const QString &name : source.entryList({QStringLiteral("*.frf")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(reports).filePath(name)));
        printer = &DataModule1->receiptPrinter();   // made now, so that it loads the templates just copied
        DataModule1->LoginNo = QStringLiteral("E01");
    }

    static QDateTime at(int day, int hour, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second));
    }

    // The defaults make a complete bill, so a test names the number and just the fields it is
    // about.
    struct Bill
    {
        const char *no;
        const char *kind = "正常";
        const char *customer = "M001";
        QDateTime time = at(10, 10);
        const char *amount = "0", *thisPaid = "0", *unpaid = "0";
        const char *prepaidNo = "";
        const char *clerk = "E01";
        QDateTime ready = {};
        const char *live = "Online";
    };

    // Writes in two steps: addBill inserts the row, then the update sets the earlier bill's
    // number, the clerk and the ready time. The update finds its row by out_s_no, so each bill
    // needs a number of its own.
    void add(const Bill &b)
    {
        BillRow r;
        r.no = QString::fromUtf8(b.no);
        r.kind = QString::fromUtf8(b.kind);
        r.customer = QString::fromUtf8(b.customer);
        r.time = b.time;
        r.amount = b.amount;
        r.thisPaid = b.thisPaid;
        r.unpaid = b.unpaid;
        r.live = QString::fromUtf8(b.live);
        addBill(r);
        db().exec(QStringLiteral("update out_stock set out_s_prepaid_no = ?, out_s_empl_no = ?, out_s_readytime = ? "
                                 "where out_s_no = ?"),
                  {QString::fromUtf8(b.prepaidNo), QString::fromUtf8(b.clerk), b.ready, r.no});
    }

    // Points at the printer reached through DataModule1 and is not deleted here; null until SetUp
    // has copied the templates.
    ReceiptPrinter *printer = nullptr;
};
