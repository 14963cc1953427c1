#include "stock/InStock.h"

#include <QApplication>

#include "StockFixture.h"
#include "platform/ui/DateField.h"

namespace {

class InStockTest : public StockTest
{
protected:
    void TearDown() override
    {
        window.reset();
        StockTest::TearDown();
    }

    TInStock_FM &open()
    {
        window = std::make_unique<TInStock_FM>();
        show(*window);
        return *window;
    }

    // New, supplier S01 with Enter, then the lines.
    void enter(const QList<std::pair<QString, QString>> &lines)
    {
        TInStock_FM &w = *window;
        w.RzBitBtn7Click();
        // New leaves the placeholder code ready to be typed over.
        EXPECT_EQ(QApplication::focusWidget(), w.RzDBButtonEdit1);
        QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("S01"));
        QTest::keyClick(w.RzDBButtonEdit1, Qt::Key_Return);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
    }

    QString saved()
    {
        window->RzBitBtn12Click();
        EXPECT_EQ(window->billMode(), QStringLiteral("保存"));
        return window->DBEdit1->text();
    }

    void modifySite(const QString &site)
    {
        window->RzBitBtn17Click();
        window->DBComboBox1->setEditText(site);
    }

    std::unique_ptr<TInStock_FM> window;
};

TEST_P(InStockTest, SaveBooksModificationRebooksAtTheNewSiteDeleteTakesBack)
{
    TInStock_FM &w = open();
    enter({{"G1", "3"}, {"G2", "2"}});
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("27.50"));
    const QString no = saved();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(inStock("in_s_type", no), QStringLiteral("购入"));
    EXPECT_EQ(inStock("in_s_supp_no", no), QStringLiteral("S01"));
    EXPECT_EQ(money("in_stock", "in_s_unpaid", "in_s_no", no), QStringLiteral("0.00"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ? and in_s_item_no in ('00001', '00002')"),
                    {no}),
              2);
    EXPECT_EQ(money("in_stock_item", "in_s_price", "in_s_good_no", QStringLiteral("G1")), QStringLiteral("2.50"));
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 3.0);
    EXPECT_EQ(counter("InNum", "G2", "门市1"), 2.0);

    // Moved to 门市2: taken off where it was booked, booked where it stands now.
    modifySite(QStringLiteral("门市2"));
    EXPECT_EQ(saved(), no);
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 0.0);
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 3.0);
    EXPECT_EQ(counter("InNum", "G2", "门市2"), 2.0);

    // A modification without changes leaves the counters as they were.
    w.RzBitBtn17Click();
    saved();
    // One receipt shown has no neighbour to step to, after a save or a 取消 alike.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(w.RzBitBtn9->isEnabled());
        EXPECT_FALSE(w.RzBitBtn10->isEnabled());
        w.RzBitBtn17Click();
        w.RzBitBtn11Click();
    }
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 3.0);
    EXPECT_EQ(counter("InNum", "G2", "门市2"), 2.0);

    ScriptedDialogs boxes{{QMessageBox::Question, "删除", "是否删除该帐单？", QMessageBox::Ok}};
    w.RzBitBtn8Click();
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(inStock("[Delete]", no), QStringLiteral("Offline"));
    EXPECT_EQ(inStock("DeleteOperator", no), DataModule1->LoginNo);
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {no}), 2);
    EXPECT_EQ(counter("InNum", "G1", "门市2"), 0.0);
    EXPECT_EQ(counter("InNum", "G2", "门市2"), 0.0);
    EXPECT_EQ(w.ADOQuery1->recordCount(), 0);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 0);
}

TEST_P(InStockTest, ADeletedReceiptIsShownButNothingChangesItAgain)
{
    TInStock_FM &w = open();
    enter({{"G1", "4"}});
    const QString no = saved();
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "删除", "是否删除该帐单？", QMessageBox::Ok}};
        w.RzBitBtn8Click();
    }
    w.CheckBox1->setChecked(false);
    w.RzBitBtn15Click();
    ASSERT_EQ(w.ADOQuery1->recordCount(), 1);
    EXPECT_EQ(w.dxDBGrid1->textColor(), QColor(Qt::red));
    EXPECT_EQ(w.ADOQuery2->recordCount(), 1);

    for (QPushButton *action : {w.RzBitBtn17, w.RzBitBtn5, w.RzBitBtn8}) {
        SCOPED_TRACE(action->text().toStdString());
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该单据已经删除。"}};
        action->click();
        EXPECT_TRUE(boxes.done());
        EXPECT_FALSE(w.inEntry());
    }
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 0.0);

    // Deleted meanwhile at another counter: the delete and the save refuse.
    EXPECT_THROW(InStockSql::deleteReceipt(db(), no, QStringLiteral("E02"), QDateTime::currentDateTime()),
                 InStockSql::DeletedDocument);
    w.CheckBox1->setChecked(true);
    enter({{"G1", "5"}});
    const QString second = saved();
    w.RzBitBtn17Click();
    InStockSql::deleteReceipt(db(), second, QStringLiteral("E02"), QDateTime::currentDateTime());
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该单据已经删除。"}};
        w.RzBitBtn12Click();
    }
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 0.0);
}

TEST_P(InStockTest, OddLinesAndSites)
{
    TInStock_FM &w = open();
    // A negative quantity is stored and lowers the counter; its delete puts it back.
    enter({{"G1", "-2"}});
    const QString negative = saved();
    EXPECT_EQ(counter("InNum", "G1", "门市1"), -2.0);
    EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", negative), QStringLiteral("-5.00"));
    {
        ScriptedDialogs boxes{{QMessageBox::Question, "删除", "是否删除该帐单？", QMessageBox::Ok}};
        w.RzBitBtn8Click();
    }
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 0.0);

    // A site the shop does not have: refused, the receipt stays to be put
    // right. A workstation's site without counter rows yet gets them with it.
    enter({{"G1", "7"}});
    w.DBComboBox1->setEditText(QStringLiteral("仓库"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "入库位置“仓库”不是本店的站点，请重新输入！"}};
        w.RzBitBtn12Click();
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    db().exec(QStringLiteral("insert into Register(ComputerNo, Head, [Position]) values ('PC-5', 'B', '门市5')"));
    w.DBComboBox1->setEditText(QStringLiteral("门市5"));
    saved();
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock where [Position] = '仓库'")), 0);
    EXPECT_EQ(counter("InNum", "G1", "门市5"), 7.0);
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 0.0);

    // Only the blank trailing line: no lines, total 0, supplier placeholder accepted.
    w.RzBitBtn7Click();
    w.RzBitBtn5Click();
    const QString empty = saved();
    EXPECT_EQ(inStock("in_s_supp_no", empty), QStringLiteral("000000000"));
    EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", empty), QStringLiteral("0.00"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {empty}), 0);
}

TEST_P(InStockTest, UnpaidFollowsEveryModification)
{
    TInStock_FM &w = open();
    enter({{"G2", "3"}});
    w.DBEdit6->setFocus();
    w.DBEdit6->selectAll();
    QTest::keyClicks(w.DBEdit6, QStringLiteral("10"));
    const QString no = saved();
    EXPECT_EQ(money("in_stock", "in_s_unpaid", "in_s_no", no), QStringLiteral("20.00"));

    w.RzBitBtn5Click();   // a line added to a shown receipt opens it for modification
    EXPECT_EQ(w.billMode(), QStringLiteral("修改"));
    line(w, QStringLiteral("G1"), QStringLiteral("4"));
    w.DBEdit6->setFocus();
    w.DBEdit6->selectAll();
    QTest::keyClicks(w.DBEdit6, QStringLiteral("10"));
    saved();
    EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", no), QStringLiteral("40.00"));
    EXPECT_EQ(money("in_stock", "in_s_unpaid", "in_s_no", no), QStringLiteral("30.00"));
    EXPECT_EQ(counter("InNum", "G1", "门市1"), 4.0);
}

TEST_P(InStockTest, EntryRefusals)
{
    TInStock_FM &w = open();
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "当前无可以修改的帐单。"},
                              {QMessageBox::NoIcon, AppTitle, "当前无可以删除的帐单。"},
                              {QMessageBox::NoIcon, AppTitle, " 空单不能新增明细"}};
        w.RzBitBtn17Click();
        w.RzBitBtn8Click();
        w.RzBitBtn5Click();
    }
    w.RzBitBtn7Click();
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "该供货商编码并不存在，请管理员开通！"}};
        w.RzDBButtonEdit1->setFocus();
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("S99"));
        QTest::keyClick(w.RzDBButtonEdit1, Qt::Key_Return);
    }
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！"}};
        w.RzBitBtn5Click();
        cell(w, TStockBillFrame::ColGoodsNo, QStringLiteral("NOPE"));
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
    }
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "请输入供货商编码"}};
        w.RzDBButtonEdit1->selectAll();
        QTest::keyClick(w.RzDBButtonEdit1, Qt::Key_Delete);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock")), 0);
}

TEST_P(InStockTest, UnknownGoodsNeverReachTheReceipt)
{
    TInStock_FM &w = open();
    enter({{"G1", "2"}});
    // Refused at its Enter, and again at the save when the operator goes on regardless.
    cell(w, TStockBillFrame::ColGoodsNo, QStringLiteral("300"));
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！"},
                              {QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！"}};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
        w.RzBitBtn12Click();
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_EQ(w.billMode(), QStringLiteral("新增帐单"));
    EXPECT_EQ(w.ADOQuery2->asString(QStringLiteral("in_s_good_no")), QStringLiteral("300"));
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock")), 0);

    // A code changed after its own Enter is caught when the line completes.
    cell(w, TStockBillFrame::ColGoodsNo, QStringLiteral("G2"));
    w.DBGrid1->setFocus();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColNum);
    cell(w, TStockBillFrame::ColGoodsNo, QStringLiteral("300"));
    w.DBGrid1->setSelectedIndex(TStockBillFrame::ColAmount);
    {
        ScriptedDialogs boxes{{QMessageBox::NoIcon, AppTitle, "没有此编码的商品，请重新输入编码！"}};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        EXPECT_TRUE(boxes.done());
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColGoodsNo);
    EXPECT_EQ(w.ADOQuery2->recordCount(), 2);

    // Put right, the receipt saves with both lines.
    cell(w, TStockBillFrame::ColGoodsNo, QStringLiteral("G2"));
    const QString no = saved();
    EXPECT_EQ(count(QStringLiteral("select count(*) from in_stock_item where in_s_no = ?"), {no}), 2);
    EXPECT_EQ(counter("InNum", "G2", "门市1"), 1.0);
}

TEST_P(InStockTest, ATypedPriceOutlivesAChangedQuantity)
{
    TInStock_FM &w = open();
    enter({});
    const auto enterIn = [this, &w](int column, const QString &text) {
        w.DBGrid1->setFocus();
        w.DBGrid1->setSelectedIndex(column);
        cell(w, column, text);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    };
    const auto walkToTheEnd = [&w] {
        while (w.DBGrid1->SelectedIndex() != TStockBillFrame::ColAmount)
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    };
    const auto price = [&w] { return w.ADOQuery2->asMoney(QStringLiteral("in_s_price")).toString(); };
    const auto amount = [&w] { return w.ADOQuery2->asMoney(QStringLiteral("in_s_amount")).toString(); };

    // G2 lists at 10.00; the supplier charged 6.50.
    w.RzBitBtn5Click();
    enterIn(TStockBillFrame::ColGoodsNo, QStringLiteral("G2"));
    enterIn(TStockBillFrame::ColNum, QStringLiteral("3"));
    enterIn(TStockBillFrame::ColPrice, QStringLiteral("6.5"));
    EXPECT_EQ(amount(), QStringLiteral("19.50"));
    walkToTheEnd();
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    const QString no = saved();
    EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", no), QStringLiteral("19.50"));

    // The quantity changes, Enter walks the whole line: the price stays.
    w.RzBitBtn17Click();
    w.ADOQuery2->first();
    enterIn(TStockBillFrame::ColNum, QStringLiteral("4"));
    walkToTheEnd();
    EXPECT_EQ(price(), QStringLiteral("6.50"));
    EXPECT_EQ(amount(), QStringLiteral("26.00"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(w.DBEdit9->text(), QStringLiteral("26.00"));

    // A new discount prices the line from the list again.
    w.ADOQuery2->cancel();   // the blank line that completing one starts
    w.ADOQuery2->first();
    enterIn(TStockBillFrame::ColDiscount, QStringLiteral("0.5"));
    EXPECT_EQ(price(), QStringLiteral("5.00"));
    EXPECT_EQ(amount(), QStringLiteral("20.00"));
    saved();
    EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", no), QStringLiteral("20.00"));
    EXPECT_EQ(counter("InNum", "G2", "门市1"), 4.0);
}

TEST_P(InStockTest, TabWalksTheTypedFieldsInTheirPlacesOnScreen)
{
    TInStock_FM &w = open();
    // What New stamps is greyed in every mode, the time as the number and the operator.
    const QList<QWidget *> stamped{w.DBEdit1, w.DBEdit5, w.DBEdit2};
    for (QWidget *box : stamped)
        EXPECT_FALSE(box->isEnabled());
    w.RzBitBtn7Click();
    for (QWidget *box : stamped)
        EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(tabWalk(w.RzDBButtonEdit1, 4), (QList<QWidget *>{w.DBEdit6, w.DBComboBox1, w.DBEdit4, w.DBGrid1}));
}

TEST_P(InStockTest, AQuantityWhoseAmountNoReceiptHoldsIsTakenBack)
{
    TInStock_FM &w = open();
    enter({});
    w.RzBitBtn5Click();
    cell(w, TStockBillFrame::ColGoodsNo, QStringLiteral("G2"));
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    cell(w, TStockBillFrame::ColNum, QStringLiteral("100000000000000"));
    {
        ScriptedDialogs boxes{ExpectedDialog::startingWith(QMessageBox::Critical, AppTitle, "金额超出可记录的范围：")};
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    EXPECT_EQ(w.DBGrid1->SelectedIndex(), TStockBillFrame::ColNum);
    EXPECT_TRUE(w.ADOQuery2->isNull(QStringLiteral("in_s_num")));
    EXPECT_EQ(w.ADOQuery2->asMoney(QStringLiteral("in_s_amount")).toString(), QStringLiteral("0.00"));
    cell(w, TStockBillFrame::ColNum, QStringLiteral("3"));
    for (int column : {TStockBillFrame::ColNum, TStockBillFrame::ColDiscount, TStockBillFrame::ColPrice,
                       TStockBillFrame::ColAmount}) {
        ASSERT_EQ(w.DBGrid1->SelectedIndex(), column);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    const QString no = saved();
    EXPECT_EQ(money("in_stock", "in_s_amount", "in_s_no", no), QStringLiteral("30.00"));
}

TEST_P(InStockTest, SearchFindsByNumberSupplierDayAndValidity)
{
    const struct { const char *no, *supplier, *time, *live; } rows[] = {
        {"R20260301001", "S01", "2026-03-01 09:00:00", "Online"},
        {"R20260302001", "S02", "2026-03-02 23:59:59", "Online"},
        {"R20260303001", "S01", "2026-03-03 00:00:00", "Online"},
        {"R20260302002", "S0%", "2026-03-02 10:00:00", "Offline"},
    };
    for (const auto &r : rows)
        db().exec(QStringLiteral("insert into in_stock(in_s_no, in_s_supp_no, in_s_time, in_s_type, [Delete]) "
                                 "values (?, ?, ?, '购入', ?)"),
                  {QString::fromLatin1(r.no), QString::fromLatin1(r.supplier),
                   QDateTime::fromString(QString::fromLatin1(r.time), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                   QString::fromLatin1(r.live)});
    TInStock_FM &w = open();
    const struct { const char *from, *to, *supplier, *number; bool live; QStringList found; } cases[] = {
        {"2026-03-02", "2026-03-02", "", "", true, {"R20260302001"}},
        {"2026-03-03", "2026-03-01", "", "", true, {"R20260301001", "R20260302001", "R20260303001"}},
        {"2026-03-02", "", "", "", true, {"R20260301001", "R20260302001", "R20260303001"}},
        {"", "", " S01 ", "", true, {"R20260301001", "R20260303001"}},
        {"", "", "", "0302", false, {"R20260302002"}},
        {"", "", "%", "", true, {}},
        {"", "", "%", "", false, {"R20260302002"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.supplier + " " + c.number);
        w.RzDateTimeEdit1->setText(QString::fromLatin1(c.from));
        w.RzDateTimeEdit2->setText(QString::fromLatin1(c.to));
        w.Edit2->setText(QString::fromLatin1(c.supplier));
        w.Edit1->setText(QString::fromLatin1(c.number));
        w.CheckBox1->setChecked(c.live);
        w.RzBitBtn15Click();
        QStringList found;
        for (int row = 0; row < w.ADOQuery1->recordCount(); ++row)
            found << w.ADOQuery1->valueAt(row, w.ADOQuery1->fieldIndex(QStringLiteral("in_s_no"))).toString();
        EXPECT_EQ(found, c.found);
    }

    // 上单 and 下单 walk the list found and stop at its ends.
    w.RzDateTimeEdit1->clear();
    w.Edit1->clear();
    w.Edit2->clear();
    w.CheckBox1->setChecked(true);
    w.RzBitBtn15Click();
    EXPECT_FALSE(w.RzBitBtn9->isEnabled());
    w.RzBitBtn10Click();
    w.RzBitBtn10Click();
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("R20260303001"));
    EXPECT_FALSE(w.RzBitBtn10->isEnabled());
    w.RzBitBtn10Click();
    w.RzBitBtn9Click();
    EXPECT_EQ(w.DBEdit1->text(), QStringLiteral("R20260302001"));
    EXPECT_TRUE(w.RzBitBtn9->isEnabled() && w.RzBitBtn10->isEnabled());
}

QUOM_INSTANTIATE_ENGINES(InStockTest);

}
