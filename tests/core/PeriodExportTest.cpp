/*
 * Runs period exports from a live database into a separate database file and checks both sides:
 * what the copy holds, and that the source is left as it was. The first fixture's tests insert
 * bills, call PeriodExport::write directly and query the connection it returns. The second
 * fixture's tests click through the TUpForm window, with its file dialogs and message boxes
 * scripted beforehand, and then look at the files on disk. Both suites are instantiated per
 * engine.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QDateEdit>
#include <gtest/gtest.h>

#include "core/PeriodExport.h"
#include "core/UpForm.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "tests/support/CoreFixture.h"

namespace {

class PeriodExportTest : public CoreTest
{
protected:
    // Gives the bill exactly one line, so a copy made of whole bills has as many lines as bills.
    // The tests compare the two counts on that basis.
    void addBill(const char *no, const QDateTime &time)
    {
        db().exec(QStringLiteral("insert into out_stock(out_s_no, out_s_time, out_s_cust_no, out_s_amount, out_s_type) "
                                 "values (?, ?, '999999999', 10, '正常')"),
                  {QString::fromLatin1(no), time});
        db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num) "
                                 "values (?, '1', '0135', 1)"),
                  {QString::fromLatin1(no)});
    }
    // Sorting by number lets a test compare the list directly with the expected one.
    static QStringList bills(Connection &c)
    {
        QStringList out;
        QSqlQuery q(c.database());
        c.run(q, QStringLiteral("select out_s_no from out_stock order by out_s_no"), {});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static int lines(Connection &c) { return c.scalar(QStringLiteral("select count(*) from out_stock_item")).toInt(); }

    // A fixed day instead of the clock's keeps the midnight boundaries repeatable.
    const QDate today{2026, 12, 14};
};

}

TEST_P(PeriodExportTest, TheCopyKeepsThePeriodsBillsAndLinesAndTheLiveDatabaseIsUnchanged)
{
    // The four times sit on both sides of each boundary. For the period 14 to 15 December, 00:00
    // on the 14th and 23:59:59 on the 15th belong, while 23:59:59 on the 13th and 00:00 on the
    // 16th do not: the last date counts as a whole day.
    addBill("A-YESTERDAY", QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    addBill("B-TODAY", QDateTime(today, QTime(0, 0)));
    addBill("C-TOMORROW", QDateTime(today.addDays(1), QTime(23, 59, 59)));
    addBill("D-LATER", QDateTime(today.addDays(2), QTime(0, 0)));
    // A line without a bill must stay out of the copy, or the copy would have more lines than
    // bills. In the live database it brings the final count to 4 + 1 = 5.
    db().exec(QStringLiteral("insert into out_stock_item(out_s_no, out_s_item_no, out_s_good_no, out_s_num) "
                             "values ('NO-BILL', '1', '0135', 1)"));
    const QString existing = folder->file(QStringLiteral("a.mdb"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }

    // The second period runs backwards, from the 17th to the 14th, and must give an empty copy
    // instead of an error. It is written to the same name as the first, so bills left over from
    // the earlier copy would show up here.
    const struct { QDate first, last; QStringList kept; } cases[] = {
        {today, today.addDays(1), {QStringLiteral("B-TODAY"), QStringLiteral("C-TOMORROW")}},
        {today.addDays(3), today, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString());
        // The name as the dialog returns it, with ".mdb" appended by the window.
        const QString file = existing + QStringLiteral(".mdb");
        auto copy = PeriodExport::write(db(), file, c.first, c.last);
        EXPECT_EQ(bills(*copy), c.kept);
        EXPECT_EQ(lines(*copy), c.kept.size());
        // The copy is a database of the program: it grows without a change and keeps its other tables.
        EXPECT_NO_THROW(Schema::instance().grow(*copy));
        EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from customer_master")).toInt(),
                  count(QStringLiteral("select count(*) from customer_master")));
        EXPECT_EQ(copy->engine(), Engine::Sqlite);
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
    EXPECT_EQ(bills(db()).size(), 4);
    EXPECT_EQ(lines(db()), 5);
}

TEST_P(PeriodExportTest, TheCopyIsOfOneMomentWhileAnotherCounterChangesBills)
{
    addBill("B-TODAY", QDateTime(today, QTime(10, 0)));
    // Another counter removes the bill, lines first, between the reading of
    // the bills and the reading of their lines.
    bool removed = false;
    // Reacts to the first whole-row select that names out_stock_item. Setting the flag before the
    // deletes limits this to one run, and the separate connection commits them independently of
    // the export.
    db().setStatementObserver([&](const QString &sql, const QVariantList &) {
        if (removed || !sql.simplified().startsWith(QLatin1String("select * from"), Qt::CaseInsensitive)
            || !sql.contains(QLatin1String("out_stock_item"), Qt::CaseInsensitive))
            return;
        removed = true;
        Connection other(folder->params());
        Transaction tx(other);
        other.exec(QStringLiteral("delete from out_stock_item where out_s_no = 'B-TODAY'"));
        other.exec(QStringLiteral("delete from out_stock where out_s_no = 'B-TODAY'"));
        tx.commit();
    });
    auto copy = PeriodExport::write(db(), folder->file(QStringLiteral("moment.mdb")), today, today);
    // The observer refers to a local of this test, so it is cleared before that goes out of scope.
    db().setStatementObserver({});
    // Either the bill with its line, or neither: never a bill without its lines.
    EXPECT_EQ(lines(*copy), bills(*copy).size());
}

TEST_P(PeriodExportTest, AFailureRemovesThePartialCopy)
{
    // The folder missing-dir is never created, so the copy has nowhere to go and the export has to
    // throw.
    const QString file = folder->file(QStringLiteral("missing-dir/x.mdb.mdb"));
    EXPECT_ANY_THROW(PeriodExport::write(db(), file, today, today));
    EXPECT_FALSE(QFile::exists(file));
}

QUOM_INSTANTIATE_ENGINES(PeriodExportTest);

class UpFormTest : public CoreTest
{
};

TEST_P(UpFormTest, ExportsToTheChosenNameWithMdbAppended)
{
    TUpForm w;
    const QDate today = DataModule1->GetServerTime().date();
    EXPECT_EQ(w.DateTimePicker1->date(), today);
    EXPECT_EQ(w.DateTimePicker2->date(), today.addDays(1));
    {
        // Only the file dialog is scripted for the cancelled round, since no message is expected
        // after it.
        ScriptedDialogs cancelled{ExpectedDialog::saveFile(QStringLiteral(" 数据上传数据库... "), QString())};
        QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    }
    const QString chosen = folder->file(QStringLiteral("a.mdb"));
    ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral(" 数据上传数据库... "), chosen),
                          {QMessageBox::NoIcon, AppTitle, "数据上传成功！"}};
    QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".mdb")));
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_P(UpFormTest, AnUnwritablePathTellsTheOperator)
{
    TUpForm w;
    // The chosen name "taken" becomes this folder's path once .mdb is appended.
    ASSERT_TRUE(QDir(folder->path()).mkdir(QStringLiteral("taken.mdb")));
    // A missing folder; a name whose copy would replace a folder; on the
    // embedded engine, the live database file itself.
    QStringList chosen{folder->file(QStringLiteral("no/a")), folder->file(QStringLiteral("taken"))};
    if (engine() == Engine::Sqlite)
        chosen << folder->file(QStringLiteral("QUOM"));
    for (const QString &name : chosen) {
        SCOPED_TRACE(name.toStdString());
        ScriptedDialogs boxes{ExpectedDialog::saveFile(QStringLiteral(" 数据上传数据库... "), name),
                              {QMessageBox::NoIcon, AppTitle, "数据上传出错，请再试。"}};
        QTest::mouseClick(w.SpeedButton7, Qt::LeftButton);
    }
    EXPECT_TRUE(QFileInfo(folder->file(QStringLiteral("taken.mdb"))).isDir());
    // The shop's database is still where the next start opens it.
    if (engine() == Engine::Sqlite) {
        EXPECT_TRUE(QFileInfo(folder->file(QStringLiteral("QUOM.mdb"))).isFile());
    }
    // Reading rows through the live connection shows the data is still reachable after the failed
    // exports.
    EXPECT_GT(count(QStringLiteral("select count(*) from employee_master")), 0);
}

QUOM_INSTANTIATE_ENGINES(UpFormTest);
