#pragma once

#include <QScopeGuard>

#include "tests/app/BooksDayPhotoSteps.h"

// The shop day's other steps: orders through the desks and both settlements,
// credit business, stock, points and voids.
class BooksDayOrderSteps : public BooksDayPhotoSteps
{
protected:
    // ---- orders ----------------------------------------------------------

    // 订单管理: an order of the kind with its deposit.
    QString order(const char *step, const QString &kind, const QString &cust,
                  const QList<std::pair<QString, QString>> &lines, const QString &deposit)
    {
        TOrderForm w;
        w.setBillType(kind);
        show(w);
        w.RzBitBtn14->click();
        show(w);
        customer(w, cust);
        for (const auto &[code, quantity] : lines)
            line(w, code, quantity);
        type(w.DBEdit8, deposit);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // Picks the order in a list window's rows; false when it is not listed.
    static bool pick(Dataset *rows, const QString &no)
    {
        for (int r = 0; r < rows->recordCount(); ++r)
            if (rows->valueAt(r, rows->fieldIndex(QStringLiteral("out_s_no"))).toString() == no) {
                rows->setRecNo(r);
                return true;
            }
        return false;
    }

    // 修片, 调色, 扩片: each desk marks the order done.
    template <class Desk>
    void desk(const QString &no)
    {
        Desk d;
        d.show();
        d.RzBitBtn1Click();
        ASSERT_TRUE(pick(d.ADOQuery1, no)) << d.windowTitle().toStdString() << " does not list " << no.toStdString();
        d.dxDBGrid1DblClick();
    }
    void desks(const QString &no)
    {
        desk<TOrderXPForm>(no);
        desk<TOrderTSForm>(no);
        desk<TOrderKPForm>(no);
    }

    template <class S>
    std::unique_ptr<S> settlement(const QString &no)
    {
        auto s = std::make_unique<S>();
        s->show();
        s->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(s.get()));
        // The orders of the last days: one taken days ago is settled today too.
        s->RzMaskEdit1->setText(
            DataModule1->GetServerTime().addDays(-10).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QTest::keyClick(s.get(), Qt::Key_F5);
        EXPECT_TRUE(pick(s->ADOQuery1, no)) << "the settlement does not list " << no.toStdString();
        QTest::keyClick(s.get(), Qt::Key_F9);
        return s;
    }

    // 订单结帐: paid as typed; the list empties at the save, so 欠收 is read as saved.
    void settleOrder(const char *step, const QString &no, const QString &paid)
    {
        auto w = settlement<TOrderCheckForm>(no);
        type(w->DBEdit8, paid);
        w->DBEdit10->setFocus();
        const std::optional<QString> shown = shownText(w->DBEdit9);
        const Money taken = w->ADOQuery1->asMoney(QStringLiteral("out_s_thispaid"));
        const size_t mark = printed.size();
        QTest::keyClick(w.get(), Qt::Key_F10);
        EXPECT_FALSE(w->settling()) << step;
        // The settlement is a bill of its own, dated when the money is taken.
        record(step, OrderSql::followUpNo(no), QStringLiteral("M001"), shown, taken, mark);
    }

    // 预收结帐: the rest paid as proposed; its pick-up row stays on view.
    QString settlePrepaid(const char *step, const QString &no)
    {
        auto w = settlement<TOrderYSCheckForm>(no);
        return saveSettlement(step, *w);
    }

    // F10 in 预收结帐: the settlement saved, its pick-up row on view.
    QString saveSettlement(const char *step, TOrderYSCheckForm &w)
    {
        w.CheckBox1->setFocus();
        const size_t mark = printed.size();
        QTest::keyClick(&w, Qt::Key_F10);
        EXPECT_FALSE(w.settling()) << step;
        return record(step, w.ADOQuery3->asString(QStringLiteral("out_s_no")),
                      w.ADOQuery3->asString(QStringLiteral("out_s_cust_no")), shownText(w.DBEdit22),
                      w.ADOQuery3->asMoney(QStringLiteral("out_s_thispaid")), mark)
            .no;
    }

    // 预收结帐 of a member who may owe nothing: 追加收款 typed short is
    // refused at F10 and writes nothing; the rest paid, it is saved.
    QString settlePrepaidRefusedThenPaid(const char *step, const QString &no, const QString &short_)
    {
        auto w = settlement<TOrderYSCheckForm>(no);
        const QString rest = w->DBEdit20->text();
        type(w->DBEdit20, short_);
        w->CheckBox1->setFocus();
        {
            ScriptedDialogs boxes{ExpectedDialog(QMessageBox::NoIcon, AppTitle, "该客户额度不足，不容许欠款！")};
            QTest::keyClick(w.get(), Qt::Key_F10);
            EXPECT_TRUE(boxes.done()) << step << ": not refused";
        }
        EXPECT_TRUE(w->settling()) << step;
        EXPECT_EQ(stored("out_s_type", no), QStringLiteral("预收")) << step << ": the refused settlement wrote the order";
        EXPECT_EQ(count(QStringLiteral("select count(*) from out_stock where out_s_prepaid_no = ?"), {no}), 0)
            << step << ": the refused settlement wrote a pick-up";
        type(w->DBEdit20, rest);
        return saveSettlement(step, *w);
    }

    // 签单业务 (the money window): the whole amount on account.
    QString billOnAccount(const char *step, const QString &cust, const QString &code, const QString &quantity)
    {
        TSignMoneyForm w;
        show(w);
        customer(w, cust);
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, 2, code);
        key(Qt::Key_Return);
        cell(w, 10, quantity);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 签单: goods taken on a credit slip.
    QString creditSlip(const char *step, const QString &cust, const QString &code, const QString &quantity)
    {
        TSIGNForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        cell(w, 2, code);
        key(Qt::Key_Return);
        cell(w, 8, quantity);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // 签单结帐: part of the slip settled, paid as typed.
    QString slipSettlement(const char *step, const QString &cust, const QString &code, const QString &quantity,
                           const QString &paid)
    {
        TCheckSignForm w;
        show(w);
        key(Qt::Key_F8);
        customer(w, cust);
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, code.at(0).toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), code.mid(1));
        key(Qt::Key_Return);
        cell(w, 8, quantity);
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        type(w.DBEdit8, paid);
        key(Qt::Key_Return);
        const size_t mark = printed.size();
        {
            ScriptedDialogs boxes{printQuestion()};
            key(Qt::Key_F10);
        }
        return recordFrame(step, w, mark).no;
    }

    // ---- stock -----------------------------------------------------------

    static void stockLine(TStockBillFrame &w, const QString &code, const QString &quantity)
    {
        if (w.ADOQuery2->state() != Dataset::State::Insert)
            w.RzBitBtn5Click();
        QAbstractItemModel *m = w.DBGrid1->model();
        m->setData(m->index(w.ADOQuery2->recNo(), TStockBillFrame::ColGoodsNo), code);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        m->setData(m->index(w.ADOQuery2->recNo(), TStockBillFrame::ColNum), quantity);
        for (int i = 0; i < 4; ++i)   // quantity, discount, price, amount
            QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    }
    void stockReceipt(const QList<std::pair<QString, QString>> &lines)
    {
        TInStock_FM w;
        show(w);
        w.RzBitBtn7Click();
        QTest::keyClicks(w.RzDBButtonEdit1, QStringLiteral("S01"));
        QTest::keyClick(w.RzDBButtonEdit1, Qt::Key_Return);
        for (const auto &[code, quantity] : lines)
            stockLine(w, code, quantity);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << "入库";
    }
    void transfer(const QString &to, const QList<std::pair<QString, QString>> &lines)
    {
        TDistributeStockForm w;
        show(w);
        w.RzBitBtn7Click();
        w.DBComboBox1->setEditText(to);
        for (const auto &[code, quantity] : lines)
            stockLine(w, code, quantity);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << "调拨";
    }

    // ---- a second site ---------------------------------------------------

    QString receivedTransferNo;   // sent by 门市2's counter to 门市1

    // 调拨管理 at the counter of another site, which sends the goods.
    QString transferFrom(const QString &site, const QString &to, const QList<std::pair<QString, QString>> &lines)
    {
        const QString here = DataModule1->Position;
        DataModule1->Position = site;
        const auto back = qScopeGuard([here] { DataModule1->Position = here; });
        TDistributeStockForm w;
        show(w);
        w.RzBitBtn7Click();
        EXPECT_EQ(w.ComboBox2->currentText(), site) << "调拨 from " << site.toStdString();
        w.DBComboBox1->setEditText(to);
        for (const auto &[code, quantity] : lines)
            stockLine(w, code, quantity);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << "调拨 from " << site.toStdString();
        return w.DBEdit1->text();
    }
    // The counter that received a transfer finds it in 调拨查询 and adds to
    // it: the goods still leave the site that sent them.
    void changeReceivedTransfer(const QString &receiptNo, const QList<std::pair<QString, QString>> &lines)
    {
        TDistributeStockForm w;
        show(w);
        w.Edit1->setText(receiptNo);
        w.RzBitBtn15Click();
        ASSERT_EQ(w.ADOQuery1->recordCount(), 1) << "调拨查询 finds " << receiptNo.toStdString();
        const QString billNo = w.ADOQuery1->asString(QStringLiteral("in_s_prepaid_no"));
        const QString from = db().scalar(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {billNo}).toString();
        EXPECT_EQ(w.ComboBox2->currentText(), from) << "调出位置 of " << receiptNo.toStdString();
        w.RzBitBtn17Click();
        for (const auto &[code, quantity] : lines)
            stockLine(w, code, quantity);
        w.RzBitBtn12Click();
        EXPECT_EQ(w.billMode(), QStringLiteral("保存")) << "调拨 " << receiptNo.toStdString() << " changed";
        EXPECT_EQ(db().scalar(QStringLiteral("select [Position] from out_stock where out_s_no = ?"), {billNo}).toString(), from)
            << "the sending site of " << receiptNo.toStdString() << " after its change";
    }
    // 单据检索 of the day, every operator's bills: its money footers count
    // the sales, never the goods a transfer moved between the sites.
    void expectSearchMoneyIsTheSales()
    {
        TSearchForm w;
        w.show();
        w.Edit3->clear();
        const QDate today = DataModule1->GetServerTime().date();
        w.DateTimePicker1->setDate(today);
        w.DateTimePicker2->setDate(today);
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
        int transfers = 0;
        for (int r = 0; r < w.ADOQuery1->recordCount(); ++r)
            transfers += w.ADOQuery1->valueAt(r, w.ADOQuery1->fieldIndex(QStringLiteral("out_s_type"))).toString()
                == QStringLiteral("调出");
        EXPECT_GE(transfers, 2) << "单据检索 lists the day's transfers";
        const struct { const char *caption, *column; } footers[] = {
            {"业务金额", "out_s_amount"}, {"本单预收款", "out_s_prepaid"}, {"已收款", "out_s_paid"},
            {"追收款", "out_s_addpaid"}, {"本次实际收款", "out_s_thispaid"},
        };
        for (const auto &f : footers) {
            const QString sales = Money::fromVariant(
                db().scalar(QStringLiteral("select coalesce(sum(%1), 0) from out_stock where lower([Delete]) = 'online' "
                                           "and out_s_type <> '调出' and out_s_time >= ? and out_s_time < ?")
                                .arg(QLatin1String(f.column)),
                            {today.startOfDay(), today.addDays(1).startOfDay()})).toString();
            int column = 0;
            while (column < w.DBGrid1->columnCount() && w.DBGrid1->column(column).caption != QString::fromUtf8(f.caption))
                ++column;
            EXPECT_EQ(w.DBGrid1->footerText(column).toStdString(), sales.toStdString())
                << "单据检索's " << f.caption << " (left) against the day's bills but the transfers (right)";
        }
    }

    // ---- points and voids ------------------------------------------------

    void payPoints(const QString &cust, const QString &points)
    {
        TPayScoreForm w;
        w.show();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        type(w.RzDBButtonEdit1, cust);
        type(w.DBEdit1, points);
        // His bills earned no points today: a payment beyond what he has is
        // refused, and spends nothing.
        ScriptedDialogs boxes{{QMessageBox::Question, "确认", "是否保存该记录信息？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle,
                               QStringLiteral("该会员的积分不足，不能支付！\n可用积分：0，支付积分：") + points}};
        QTest::mouseClick(w.SpeedButton4, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "积分支付";
        EXPECT_EQ(count(QStringLiteral("select count(*) from PayScore where CustomerNo = ?"), {cust}), 0);
    }

    // 退单 in the void window: the money the bill took goes back.
    void voidBill(const QString &no)
    {
        TReturnForm w;
        w.Edit1->setText(no);
        const QDate today = DataModule1->GetServerTime().date();
        w.DateTimePicker1->setDate(today.addDays(-1));
        w.DateTimePicker2->setDate(today.addDays(1));
        QTest::mouseClick(w.RzBitBtn15, Qt::LeftButton);
        ASSERT_EQ(w.ADOQuery1->recordCount(), 1) << "the void window finds " << no.toStdString();
        ScriptedDialogs boxes{{QMessageBox::Warning, "警告", "是否退单？", QMessageBox::Yes},
                              {QMessageBox::NoIcon, AppTitle, "退单成功！"}};
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        EXPECT_TRUE(boxes.done()) << "void of " << no.toStdString();
        if (Bill *b = find(no))
            b->voided = true;
    }
};
