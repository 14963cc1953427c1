/*
 * Lets a bill test print through the real receipt printer and inspect the page models instead of
 * paper. Setup copies the templates into the test's own folder, then puts a handler in front of
 * ReportPrinter that stores what each print job hands over. A test adds rows through the bill
 * helpers, prints through the receipt printer and reads the captured pages by item name. The
 * handler is shared by the whole process, so teardown puts the earlier one back.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <vector>

#include "core/SettingsSchema.h"
#include "core/ReceiptPrinter.h"
#include "platform/report/ReportPrinter.h"
#include "tests/support/CoreFixture.h"

// A program folder with the shipped templates, the run's receipt printer
// (without the settings window, as a bill window prints), and a small bill:
// a member's three lines.
class BillTest : public CoreTest
{
protected:
    struct Printed
    {
        PageModel model;
        int copies = 0;
    };

    void SetUp() override
    {
        registerSettingsSchema();
        CoreTest::SetUp();
        // A fatal assertion in the base setup only returns from that function, so without this
        // check the steps below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        copyTemplates();
        m_previous = ReportPrinter::setHandler([this](const PageModel &m, const ReportPrinter::PrintJob &job) {
            printed.push_back({m, job.copies});
        });
        printer();   // made now, so that it loads the templates just copied
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must not stay installed once the test object is
        // gone.
        ReportPrinter::setHandler(m_previous);
        CoreTest::TearDown();
    }

    ReceiptPrinter &printer() { return DataModule1->receiptPrinter(); }
    QString reportFolder() const { return QDir(folder->path()).filePath(QStringLiteral("Report")); }

    void copyTemplates()
    {
        QDir().mkpath(reportFolder());
        const QDir source(QStringLiteral(QUOM_RESOURCES_DIR "/Report"));
        // QFile::copy does not overwrite, so a second call on the same folder would fail the
        // assertion.
        for (const QString &name : source.entryList({QStringLiteral("*.frf")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(reportFolder()).filePath(name))) << name.toStdString();
    }

    // Each item holds six values in column order: goods number, length, width, quantity, price,
    // amount. The header's money is fixed whatever the items are: 66.50, of which 50.00 is paid
    // now and 16.50 unpaid.
    void addBill(const QString &no, const QString &customer, const QList<QVariantList> &items)
    {
        // Adds C0001 whichever customer the bill names; the fifth value feeds the exists test, so
        // further bills don't insert the member twice.
        db().exec(QStringLiteral("insert into customer_master(cust_no, cust_name, card_no, cust_club_name) "
                                 "select ?, ?, ?, ? where not exists (select 1 from customer_master where cust_no = ?)"),
                  {QStringLiteral("C0001"), QStringLiteral("张小红"), QStringLiteral("C0001"), QStringLiteral("金卡"),
                   QStringLiteral("C0001")});
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_prepaid_no, out_s_time, out_s_cust_no, out_s_amount, "
                                 "out_s_prepaid, out_s_addpaid, out_s_paid, out_s_readytime, out_s_empl_no, out_s_memo, "
                                 "out_s_type, out_s_thispaid, out_s_unpaid) values (?, '', ?, ?, ?, 0, 0, 0, ?, 'admin', ?, "
                                 "'正常', ?, ?)"),
                  {no, QDateTime(QDate(2026, 12, 14), QTime(9, 31, 5)), customer, 66.5,
                   QDateTime(QDate(2026, 12, 15), QTime(18, 0)), QStringLiteral("加急"), 50.0, 16.5});
        int n = 0;
        for (const QVariantList &item : items) {
            // Bill number and a line number counted from 1 go ahead of the item's six values,
            // filling the eight placeholders.
            db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, Length, Width, "
                                     "out_s_num, out_s_price, out_s_amount, Score) values (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                      QVariantList{no, QString::number(++n)} + item);
        }
    }

    void addGoods()
    {
        const struct { const char *no, *name, *special; } goods[] = {
            {"0135", "5寸光面冲印", "5寸"}, {"0201", "证件照", "1寸"}, {"0302", "木质相框", "7寸 胡桃色"}};
        for (const auto &g : goods)
            db().exec(QStringLiteral("insert into good_master(good_no, good_name, good_special) values (?, ?, ?)"),
                      {QString::fromUtf8(g.no), QString::fromUtf8(g.name), QString::fromUtf8(g.special)});
    }

    // The member's bill G001: three lines, 66.50 in all.
    void addMemberBill()
    {
        addGoods();
        // The lines add up to the header's fixed amount: 24 × 0.80 = 19.20, 1 × 15 = 15.00, 2 ×
        // 16.15 = 32.30, together 66.50.
        addBill(QStringLiteral("G001"), QStringLiteral("C0001"),
                {{QStringLiteral("0135"), 12.7, 8.9, 24, 0.8, 19.2},
                 {QStringLiteral("0201"), 2.5, 3.5, 1, 15, 15},
                 {QStringLiteral("0302"), 0, 0, 2, 16.15, 32.3}});
    }

    // Gives an empty list when no item carries the name.
    static QStringList texts(const PageModel &model, const char *name)
    {
        QStringList out;
        for (const PageItem *item : model.named(QString::fromUtf8(name)))
            out << item->text;
        return out;
    }

    std::vector<Printed> printed;

private:
    ReportPrinter::Handler m_previous;
};
