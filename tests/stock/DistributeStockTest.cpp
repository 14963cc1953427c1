#include "stock/DistributeStock.h"

#include <functional>

#include "StockFixture.h"
#include "core/BillBooking.h"
#include "core/DataModule.h"
#include "platform/ui/DateField.h"
#include "stock/InStock.h"

namespace {

class DistributeStockTest : public StockTest
{
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        if (HasFatalFailure())
            return;
        // Other workstations and their sites; this one stands at 门市1.
        for (const char *row : {"PC-2|门市2", "PC-3|门市3", "PC-10|门市10"}) {
            const QStringList parts = QString::fromUtf8(row).split(QLatin1Char('|'));
            db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values (?, 'B', ?)"),
                      {parts[0], parts[1]});
        }
        db().exec(QStringLiteral("insert into GoodsCheck(Good_no, [Position], InNum, PosNum, BadNum, WorkShopNum) "
                                 "values ('G1', '门市3', 0, 0, 0, 0)"));
    }
    void TearDown() override
    {
        window.reset();
        StockTest::TearDown();
    }

    TDistributeStockForm &open()
    {
        window = std::make_unique<TDistributeStockForm>();
        show(*window);
        return *window;
    }

    void enter(const QString &to, const QList<std::pair<QString, QString>> &lines)
    {
        TDistributeStockForm &w = *window;
        w.RzBitBtn7Click();
        w.DBComboBox1->setEditText(to);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
    }

    std::unique_ptr<TDistributeStockForm> window;
};

TEST_P(DistributeStockTest, OpensWithTheOtherSitesAndThisOneSending)
{
    TDistributeStockForm &w = open();
    QStringList offered;
    for (int i = 0; i < w.DBComboBox1->count(); ++i)
        offered << w.DBComboBox1->itemText(i);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"门市10", "门市2", "门市3"}));
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("门市1"));
    EXPECT_TRUE(w.RzDateTimeEdit1->isEmpty());
}

TEST_P(DistributeStockTest, TabWalksTheSitesBeforeTheMemo)
{
    TDistributeStockForm &w = open();
    w.RzBitBtn7Click();
    EXPECT_EQ(tabWalk(w.DBComboBox1, 3), (QList<QWidget *>{w.ComboBox2, w.DBEdit4, w.DBGrid1}));
}

TEST_P(DistributeStockTest, SitesMissingEqualOrUnknownAreRefusedBeforeANumberIsDrawn)
{
    TDistributeStockForm &w = open();
    // A transfer without goods moves nothing: Enter in the memo, which saves, refuses it too.
    const struct { const char *to, *from, *message; bool lines = true; } cases[] = {
        {"", "门市1", "请输入调入位置信息"},
        {"门市2", "", "请输入调出位置信息"},
        {"门市1", "门市1", "请调入调出位置信息不可相同。"},
        // Goods sent to or from a site the shop does not have would be counted nowhere.
        {"门市9", "门市1", "调入位置“门市9”不是本店的站点，请重新输入！"},
        {"门市2", "门市9", "调出位置“门市9”不是本店的站点，请重新输入！"},
        {"门市2", "门市1", "调拨单没有商品明细，请先输入调拨的商品！", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        enter(QString::fromUtf8(c.to), c.lines ? QList<std::pair<QString, QString>>{{"G1", "1"}}
                                               : QList<std::pair<QString, QString>>{});
        w.ComboBox2->setCurrentText(QString::fromUtf8(c.from));
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, c.message}};
        if (c.lines) {
            w.RzBitBtn12Click();
        } else {
            w.DBEdit4->setFocus();
            QTest::keyClick(w.DBEdit4, Qt::Key_Return);
        }
        EXPECT_TRUE(boxes.done());
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        EXPECT_TRUE(w.DBEdit1->text().isEmpty());
        w.RzBitBtn11Click();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock")), 0);
}

TEST_P(DistributeStockTest, SaveModifyAndDeleteMoveBothHalvesTogether)
{
    TDistributeStockForm &w = open();
    enter(QStringLiteral("门市2"), {{"G1", "3"}, {"G2", "1"}});
    w.RzBitBtn12Click();
    ASSERT_EQ(w.billMode(), QStringLiteral("保存"));
    const QString in = w.DBEdit1->text();
    const QString out = inStock("in_s_prepaid_no", in);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_TRUE(in.contains(QLatin1Char('R')));
    EXPECT_TRUE(out.contains(QLatin1Char('G')));
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_prepaid_no from out_stock where out_s_no = ?"), {out}).toString(), in);
    EXPECT_EQ(db().scalar(QStringLiteral("select out_s_type from out_stock where out_s_no = ?"), {out}).toString(),
              QStringLiteral("调出"));
    EXPECT_EQ(db().scalar(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {out}).toString(),
              QStringLiteral("门市1"));
    EXPECT_EQ(inStock("in_s_type", in), QStringLiteral("调入"));
    EXPECT_EQ(inStock("in_s_supp_no", in), QStringLiteral("XXXX"));
    EXPECT_EQ(money("in_stock", "in_s_thispaid", "in_s_no", in), QStringLiteral("17.50"));
    EXPECT_EQ(money("out_stock", "out_s_amount", "out_s_no", out), QStringLiteral("17.50"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {out}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {in}), 2);
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 3.0);
    EXPECT_EQ(counter("PosNum", "G1", "门市1"), 3.0);
    EXPECT_EQ(counter("PosNum", "G2", "门市1"), 1.0);

    // The receiving site changes; the sending site is the stored one, not to be typed.
    w.RzBitBtn17Click();
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("门市1"));
    EXPECT_FALSE(w.ComboBox2->isEnabled());
    w.DBComboBox1->setEditText(QStringLiteral("门市3"));
    w.RzBitBtn12Click();
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 0.0);
    EXPECT_EQ(counter("InNum", "G1", "门市3"), 3.0);
    EXPECT_EQ(counter("PosNum", "G1", "门市1"), 3.0);
    EXPECT_EQ(counter("PosNum", "G1", "门市2"), 0.0);
    EXPECT_EQ(db().scalar(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {out}).toString(),
              QStringLiteral("门市1"));

    // 删除明细 removes a line here too; both halves follow it.
    w.RzBitBtn17Click();
    w.ADOQuery2->first();
    w.RzBitBtn6Click();
    w.RzBitBtn12Click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {out}), 1);
    EXPECT_EQ(counter("PosNum", "G1", "门市1"), 0.0);
    EXPECT_EQ(money("out_stock", "out_s_thispaid", "out_s_no", out), QStringLiteral("10.00"));

    {
        ScriptedDialogs boxes{{QMessageBox::Question, "删除", "是否删除该帐单？", QMessageBox::Ok},
                              {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        w.RzBitBtn8Click();
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_EQ(inStock("[Delete]", in), QStringLiteral("Offline"));
    EXPECT_EQ(db().scalar(QStringLiteral("select [Delete] from out_stock where out_s_no = ?"), {out}).toString(),
              QStringLiteral("Offline"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {in}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock_item where out_s_no = ?"), {out}), 1);
    for (const char *site : {"门市1", "门市2", "门市3"})
        for (const char *goods : {"G1", "G2"})
            for (const char *column : {"InNum", "PosNum"})
                EXPECT_EQ(counter(column, QString::fromLatin1(goods), QString::fromUtf8(site)), 0.0)
                    << site << goods << column;
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);
}

TEST_P(DistributeStockTest, ATransferIsChangedAtTheCounterOfTheSiteThatReceivedIt)
{
    // 门市2's counter sends goods to 门市1.
    DataModule1->Position = QStringLiteral("门市2");
    TDistributeStockForm &sender = open();
    enter(QStringLiteral("门市1"), {{"G1", "5"}});
    EXPECT_EQ(sender.ComboBox2->currentText(), QStringLiteral("门市2"));
    sender.RzBitBtn12Click();
    ASSERT_EQ(sender.billMode(), QStringLiteral("保存"));
    const QString in = sender.DBEdit1->text();
    const QString out = inStock("in_s_prepaid_no", in);

    // 门市1's counter finds it, sees where it came from and adds a line.
    DataModule1->Position = QStringLiteral("门市1");
    TDistributeStockForm &w = open();
    w.Edit1->setText(in);
    w.RzBitBtn15Click();
    ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("门市2"));
    EXPECT_FALSE(w.ComboBox2->isEnabled());
    w.RzBitBtn17Click();
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("门市2"));
    EXPECT_FALSE(w.ComboBox2->isEnabled());
    line(w, QStringLiteral("G2"), QStringLiteral("1"));
    if (qEnvironmentVariableIsSet("QUOM_TEST_SHOTS"))
        w.grab().save(QStringLiteral("/tmp/transfer-received.png"));
    w.RzBitBtn12Click();   // no box: the sites differ
    EXPECT_EQ(w.billMode(), QStringLiteral("保存"));
    EXPECT_EQ(db().scalar(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {out}).toString(),
              QStringLiteral("门市2"));
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 5.0);
    EXPECT_EQ(counter("PosNum", "G1", "门市2"), 5.0);
    EXPECT_EQ(counter("InNum", "G2", "门市1"), 1.0);
    EXPECT_EQ(counter("PosNum", "G2", "门市2"), 1.0);
    EXPECT_EQ(counter("PosNum", "G2", "门市1"), 0.0);

    // The next transfer of this counter leaves from its own site again.
    w.RzBitBtn7Click();
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("门市1"));
    EXPECT_TRUE(w.ComboBox2->isEnabled());
    w.RzBitBtn11Click();
    EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("门市2"));
}

TEST_P(DistributeStockTest, ALineIsStoredOnlyWithAQuantityAboveZeroAndItsPrice)
{
    TDistributeStockForm &w = open();
    const QString refused = QStringLiteral("调拨数量必须大于0，请重新输入数量！");
    const QString repriced = QStringLiteral("明细的实际单价和小计已按定价、折扣和数量重新计算，请核对后再保存！");
    const QString unknown = QStringLiteral("没有此编码的商品，请重新输入编码！");
    const struct { const char *name; QStringList code; const char *quantity; QString atEnter; } cases[] = {
        {"a transfer of -1", {"G2"}, "-1", refused},
        {"a transfer of 0", {"G2"}, "0", refused},
        // The code put right after its refusal, and saved without Enter.
        {"an unpriced line", {"NOPE", "G2"}, nullptr, unknown},
    };
    int saved = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.RzBitBtn7Click();
        w.DBComboBox1->setEditText(QStringLiteral("门市2"));
        w.RzBitBtn5Click();
        {
            ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, c.atEnter}};
            cell(w, TStockBillFrame::ColGoodsNo, c.code.first());
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
            if (c.quantity) {
                cell(w, TStockBillFrame::ColNum, QString::fromLatin1(c.quantity));
                QTest::keyClick(w.DBGrid1, Qt::Key_Return);
                EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColNum);
            }
            EXPECT_TRUE(boxes.done());
        }
        if (c.quantity) {
            // Refused at the save as well, before a number is drawn.
            ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, refused}};
            w.RzBitBtn12Click();
            EXPECT_TRUE(boxes.done());
            EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
            cell(w, TStockBillFrame::ColNum, QStringLiteral("1"));
        } else {
            cell(w, TStockBillFrame::ColGoodsNo, c.code.last());
        }
        {
            // What the save would store differs from what the line shows:
            // it is shown, and saved when saved again.
            ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, repriced}};
            w.RzBitBtn12Click();
            EXPECT_TRUE(boxes.done());
        }
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("in_s_price")).toString(), QStringLiteral("10.00"));
        EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("10.00"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock where in_s_no is not null")), saved);
        w.RzBitBtn12Click();
        ASSERT_EQ(w.billMode(), QStringLiteral("保存"));
        ++saved;
        const QString in = w.DBEdit1->text();
        EXPECT_EQ(money("in_stock_item", "in_s_price", "in_s_no", in), QStringLiteral("10.00"));
        EXPECT_EQ(money("out_stock", "out_s_amount", "out_s_no", inStock("in_s_prepaid_no", in)),
                  QStringLiteral("10.00"));
    }
    EXPECT_EQ(counter("InNum", "G2", "门市2"), 3.0);
    EXPECT_EQ(counter("PosNum", "G2", "门市1"), 3.0);
}

TEST_P(DistributeStockTest, ALostConnectionIsToldAsSuchAndAFailedNewLeavesNothingToChange)
{
    if (engine() != Engine::Postgres)
        GTEST_SKIP() << "the embedded database has no connection to lose";
    const auto endSession = [this] {
        const int pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        Connection admin(folder->params());
        ASSERT_TRUE(admin.scalar(QStringLiteral("select pg_terminate_backend(?, 60000)"), {pid}).toBool());
    };
    const char *lost = "与数据库服务器的连接已断开，本次操作没有完成，也没有保存任何内容。请重试。";
    TDistributeStockForm &w = open();
    auto receipts = std::make_unique<TInStock_FM>();
    show(*receipts);
    for (TStockBillFrame *frame : {static_cast<TStockBillFrame *>(&w), static_cast<TStockBillFrame *>(receipts.get())}) {
        SCOPED_TRACE(frame->windowTitle().toStdString());
        show(*frame);
        frame->RzBitBtn7Click();
        frame->RzBitBtn5Click();
        cell(*frame, TStockBillFrame::ColGoodsNo, QStringLiteral("G1"));
        endSession();
        ScriptedDialogs boxes{{QMessageBox::Critical, AppTitle, lost}};
        QTest::keyClick(frame->DBGrid1, Qt::Key_Return);
        EXPECT_TRUE(boxes.done());
        EXPECT_EQ(frame->DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
        frame->RzBitBtn11Click();
    }
    receipts.reset();
    show(w);

    enter(QStringLiteral("门市2"), {{"G1", "2"}});
    w.RzBitBtn12Click();
    ASSERT_EQ(w.billMode(), QStringLiteral("保存"));
    const QString in = w.DBEdit1->text();
    endSession();
    {
        ScriptedDialogs boxes{{QMessageBox::Critical, AppTitle, lost},
                              {QMessageBox::NoIcon, AppTitle, " 空单不能新增明细"}};
        w.RzBitBtn7Click();
        EXPECT_TRUE(w.DBEdit1->text().isEmpty());
        w.RzBitBtn5Click();
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_FALSE(w.inEntry());
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {in}), 1);
    // The connection back, New starts a new one.
    w.RzBitBtn7Click();
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
}

// Another counter froze in the middle of a save that holds the goods'
// counters: each stock window says the busy sentence alone, keeps the
// document as typed, and saves it once the other lets go.
TEST_P(DistributeStockTest, ASaveWaitingPastTheBoundIsToldTheDatabaseIsBusyAndKeepsTheDocument)
{
    db().exec(engine() == Engine::Sqlite ? QStringLiteral("pragma busy_timeout = 50")
                                         : QStringLiteral("set lock_timeout = 50"));
    TDistributeStockForm &w = open();
    auto receipts = std::make_unique<TInStock_FM>();
    for (TStockBillFrame *frame : {static_cast<TStockBillFrame *>(&w), static_cast<TStockBillFrame *>(receipts.get())}) {
        SCOPED_TRACE(frame->windowTitle().toStdString());
        const int lines = count(QStringLiteral("select count(*) from in_stock_item"));
        show(*frame);
        frame->RzBitBtn7Click();
        if (frame == &w)
            w.DBComboBox1->setEditText(QStringLiteral("门市2"));
        else
            frame->RzDBButtonEdit1->setText(QStringLiteral("S01"));
        line(*frame, QStringLiteral("G1"), QStringLiteral("2"));
        {
            Connection other(folder->params());
            other.begin();   // the embedded file's write lock
            other.exec(QStringLiteral("update GoodsCheck set InNum = InNum"));
            ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle,
                                   "数据库正被其他程序占用，本次操作没有完成，也没有保存任何内容。请稍候重试。"}};
            frame->RzBitBtn12Click();
            EXPECT_TRUE(boxes.done());
            other.rollback();
        }
        EXPECT_EQ(frame->billMode(), QStringLiteral("新增帐单"));
        EXPECT_EQ(frame->ADOQuery2->recordCount(), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item")), lines);
        frame->RzBitBtn12Click();
        EXPECT_EQ(frame->billMode(), QStringLiteral("保存"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {frame->DBEdit1->text()}),
                  1);
    }
}

TEST_P(DistributeStockTest, TheReceiptWindowShowsATransferButChangesNeitherHalf)
{
    TDistributeStockForm &w = open();
    enter(QStringLiteral("门市2"), {{"G1", "4"}});
    w.RzBitBtn12Click();
    ASSERT_EQ(w.billMode(), QStringLiteral("保存"));
    const QString in = w.DBEdit1->text();
    const QString out = inStock("in_s_prepaid_no", in);

    TInStock_FM receipts;
    show(receipts);
    // Found by the search, and opened from the goods ledger.
    receipts.RzBitBtn15Click();
    ASSERT_EQ(receipts.ADOQuery1->recordCount(), 1);
    const std::pair<QPushButton *, const char *> actions[] = {
        {receipts.RzBitBtn17, "调拨单请在调拨管理中修改。"},
        {receipts.RzBitBtn5, "调拨单请在调拨管理中修改。"},
        {receipts.RzBitBtn8, "调拨单请在调拨管理中删除。"},
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (const auto &[action, message] : actions) {
            SCOPED_TRACE(action->text().toStdString());
            ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, message}};
            action->click();
            EXPECT_TRUE(boxes.done());
            EXPECT_FALSE(receipts.inEntry());
        }
        receipts.showReceipt(in);
    }
    // Even a receiving half somehow held open is not saved on its own.
    receipts.ADOQuery1->edit();
    receipts.SetBillMode(QStringLiteral("修改"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "调拨单请在调拨管理中修改。"}};
        receipts.RzBitBtn12Click();
        EXPECT_TRUE(boxes.done());
    }
    receipts.RzBitBtn11Click();

    EXPECT_EQ(inStock("[Delete]", in), QStringLiteral("Online"));
    EXPECT_EQ(db().scalar(QStringLiteral("select [Delete] from out_stock where out_s_no = ?"), {out}).toString(),
              QStringLiteral("Online"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {in}), 1);
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 4.0);
    EXPECT_EQ(counter("PosNum", "G1", "门市1"), 4.0);

    // The transfer window still takes both halves back together.
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "删除", "是否删除该帐单？", QMessageBox::Ok},
                              {QMessageBox::NoIcon, AppTitle, "删除成功！"}};
        w.RzBitBtn8Click();
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 0.0);
    EXPECT_EQ(counter("PosNum", "G1", "门市1"), 0.0);
}

TEST_P(DistributeStockTest, ReceiptAndTransferShareOneNumberSequence)
{
    TDistributeStockForm &w = open();
    enter(QStringLiteral("门市2"), {{"G1", "1"}});
    w.RzBitBtn12Click();
    const QString first = w.DBEdit1->text();
    enter(QStringLiteral("门市3"), {{"G1", "1"}});
    w.RzBitBtn12Click();
    const QString second = w.DBEdit1->text();
    EXPECT_EQ(first.left(first.size() - 3), second.left(second.size() - 3));
    EXPECT_EQ(second.right(3).toInt(), first.right(3).toInt() + 1);
    // A transfer is two linked halves.
    EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = ?"), {first}), 1);
}

TEST_P(DistributeStockTest, SearchListsReceivingHalvesBySiteAndDay)
{
    const struct { const char *no, *type, *site, *time; } rows[] = {
        {"R20260301001", "调入", "门市1", "2026-03-01 10:00:00"},
        {"R20260301002", "调入", "门市10", "2026-03-01 23:59:59"},
        {"R20260302001", "调入", "门市2", "2026-03-02 00:00:00"},
        {"R20260301003", "购入", "门市1", "2026-03-01 11:00:00"},
    };
    for (const auto &r : rows)
        db().exec(QStringLiteral("insert into in_stock(in_s_no, in_s_type, [Position], in_s_time) values (?, ?, ?, ?)"),
                  {QString::fromLatin1(r.no), QString::fromUtf8(r.type), QString::fromUtf8(r.site),
                   QDateTime::fromString(QString::fromLatin1(r.time), QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    TDistributeStockForm &w = open();
    const struct { const char *from, *to, *site; QStringList found; } cases[] = {
        {"2026-03-01", "2026-03-01", "", {"R20260301001", "R20260301002"}},
        {"", "", "门市1", {"R20260301001", "R20260301002"}},
        {"2026-03-02", "2026-03-01", "", {"R20260301001", "R20260301002", "R20260302001"}},
        {"", "", " 门市1", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.site);
        w.RzDateTimeEdit1->setText(QString::fromLatin1(c.from));
        w.RzDateTimeEdit2->setText(QString::fromLatin1(c.to));
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.site));
        w.RzBitBtn15Click();
        QStringList found;
        for (int row = 0; row < w.ADOQuery1->recordCount(); ++row)
            found << w.ADOQuery1->valueAt(row, w.ADOQuery1->fieldIndex(QStringLiteral("in_s_no"))).toString();
        EXPECT_EQ(found, c.found);
    }
}

QUOM_INSTANTIATE_ENGINES(DistributeStockTest);

}
