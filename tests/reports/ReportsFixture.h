/*
 * Prepares a bill database for report tests, with the report templates copied into a Report folder
 * beside it and operator E01 set as logged in. The writers insert rows with plain SQL and book
 * nothing, so a test that needs stock counters or customer sums moved has to book the bill itself
 * once its lines are in. Results are then read back through rows(), which turns a dataset into
 * strings that can be compared as one list.
 */
#pragma once

#include <QDir>
#include <QFile>

#include "core/ReceiptPrinter.h"
#include "platform/report/Report.h"
#include "reports/ReportsSchema.h"
#include "tests/core/BillStoreFixture.h"

// The bill tables with the shipped report templates and an operator logged
// in, and short writers for goods, customers, bills and lines.
class ReportsTest : public BillStoreTest
{
protected:
    void SetUp() override
    {
        // Declared before the base SetUp, so that the report tables are already known when the
        // database is prepared.
        registerReportsSchema();
        BillStoreTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it must be asked
        // for here before folder and DataModule1 are used.
        if (HasFatalFailure())
            return;
        const QString reports = QDir(folder->path()).filePath(QStringLiteral("Report"));
        QDir().mkpath(reports);
        const QDir source(QStringLiteral(QUOM_RESOURCES_DIR "/Report"));
        for (const QString &name : source.entryList({QStringLiteral("*.frf")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(reports).filePath(name)));
        DataModule1->LoginNo = QStringLiteral("E01");
    }

    ReceiptPrinter &printer() { return DataModule1->receiptPrinter(); }
    Report &freeReport() { return *printer().frReportFree; }

    // The year is fixed at 2005: at(11, 2) is 2 November 2005, 10:00:00.
    static QDateTime at(int month, int day, const char *time = "10:00:00")
    {
        return QDateTime(QDate(2005, month, day), QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm:ss")));
    }

    void goods(const char *code, const QVariant &type)
    {
        db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_special, good_type) values (?, ?, ?, ?)"),
                  {QString::fromUtf8(code), QString::fromUtf8(code) + QStringLiteral("品"), QStringLiteral("规格"), type});
    }
    // The four running sums start at 0, so whatever a test later reads from them was booked by its
    // own bills.
    void customer(const char *code, const char *name, const char *opening = "0")
    {
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, cust_phone, card_state, "
                                 "cust_accounts_st, ConsumeAmount, PaidAmount, FreeAmount, LeftAmount) "
                                 "values (?, ?, '555', '正常', ?, 0, 0, 0, 0)"),
                  {QString::fromUtf8(code), QString::fromUtf8(name), money(opening)});
    }

    // Filled with designated initializers, which must name the members in the order declared here.
    struct Bill
    {
        const char *no;
        const char *kind = "正常";
        const char *customer = "M001";
        QDateTime time = at(11, 29);
        const char *amount = "0", *thisPaid = "0", *unpaid = "0", *freePaid = "0";
        const char *clerk = "E01";
        const char *live = "Online";
        int sended = 0;
    };
    void bill(const Bill &b)
    {
        BillRow r;
        r.no = QString::fromUtf8(b.no);
        r.kind = QString::fromUtf8(b.kind);
        r.customer = QString::fromUtf8(b.customer);
        r.time = b.time;
        r.amount = b.amount;
        r.thisPaid = b.thisPaid;
        r.unpaid = b.unpaid;
        r.freePaid = b.freePaid;
        r.live = QString::fromUtf8(b.live);
        addBill(r);
        // BillRow is given neither clerk nor sended, so they are set afterwards on the row that
        // addBill wrote.
        db().exec(QStringLiteral("update out_stock set out_s_empl_no = ?, Sended = ? where out_s_no = ?"),
                  {QString::fromUtf8(b.clerk), b.sended, r.no});
    }
    // Price and discount are always 1 and the amount is stored as given, so quantity 1 with amount
    // 2 is possible.
    void line(const char *billNo, const char *item, const char *goods, double quantity, const char *amount)
    {
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num, "
                                 "out_s_discount, out_s_price, out_s_amount) values (?, ?, ?, ?, 1, 1, ?)"),
                  {QString::fromUtf8(billNo), QString::fromUtf8(item), QString::fromUtf8(goods), quantity, money(amount)});
    }

    // The named columns of every row, blank-separated; null shows as "-".
    static QStringList rows(Dataset &d, const QStringList &fields)
    {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            QStringList cells;
            for (const QString &f : fields) {
                const QVariant v = d.valueAt(r, d.fieldIndex(f));
                // Numbers pass through Money, so 3 reads as 3.00 whichever numeric type the engine
                // returned.
                if (v.isNull())
                    cells << QStringLiteral("-");
                else if (Dataset::isNumberType(v.metaType()) || v.metaType() == QMetaType::fromType<Money>())
                    cells << Money::fromVariant(v).toString(2);
                else
                    cells << Dataset::toText(v);
            }
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
};
